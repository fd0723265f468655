#include "Widgets.h"

#include <QEvent>
#include <QWidget>

namespace ui {
namespace {
class WheelGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Wheel && !static_cast<QWidget*>(watched)->hasFocus()) {
            event->ignore(); // lets the scroll area behind it scroll instead
            return true;
        }
        return false;
    }
};
} // namespace

void ignoreWheelUnlessFocused(QWidget* widget) {
    widget->setFocusPolicy(Qt::StrongFocus);
    widget->installEventFilter(new WheelGuard(widget));
}

} // namespace ui

#include <QApplication>

namespace ui {

WaitCursor::WaitCursor() {
    QApplication::setOverrideCursor(Qt::WaitCursor);
}
WaitCursor::~WaitCursor() {
    QApplication::restoreOverrideCursor();
}

} // namespace ui

#include "store/Clock.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>

namespace ui {

DatePicker::DatePicker(const QString& displayFormat, QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(displayFormat);
    setCalendarPopup(true);
    ignoreWheelUnlessFocused(this);
}

void DatePicker::allowBlank() {
    // A space, not an empty text: an empty special text means there is none.
    setSpecialValueText(QStringLiteral(" "));
    setBlank();
}

bool DatePicker::isBlank() const {
    return !specialValueText().isEmpty() && date() == minimumDate();
}

void DatePicker::setBlank() {
    setDate(minimumDate());
}

void DatePicker::stepBy(int steps) {
    // The first step from no date shows today's, not a day of the earliest year.
    if (isBlank()) {
        setDate(store::today());
        return;
    }
    QDateEdit::stepBy(steps);
}

void DatePicker::keyPressEvent(QKeyEvent* event) {
    // A digit typed into no date starts from today's date, its first part selected to be
    // typed over.
    const QString text = event->text();
    if (isBlank() && text.size() == 1 && text.at(0).isDigit()) {
        setDate(store::today());
        setSelectedSection(sectionAt(0));
    }
    QDateEdit::keyPressEvent(event);
}

void DatePicker::mousePressEvent(QMouseEvent* event) {
    const bool blank = isBlank();
    QDateEdit::mousePressEvent(event);
    // The calendar opens on this month, not on the earliest one.
    if (blank && calendarPopup() && calendarWidget()) {
        const QDate today = store::today();
        calendarWidget()->setCurrentPage(today.year(), today.month());
    }
}

} // namespace ui

#include <QScreen>

#include <algorithm>

namespace ui {

QSize fittedSize(const QWidget* window, QSize wanted) {
    const QScreen* screen = window->screen();
    if (!screen)
        return wanted;
    return wanted.boundedTo(screen->availableGeometry().size() - kWindowDecoration);
}

void fitToScreen(QWidget* window, QSize wanted, bool fixed) {
    const QSize size = fittedSize(window, wanted);
    if (fixed)
        window->setFixedSize(size);
    else
        window->resize(size);
    const QScreen* screen = window->screen();
    if (!screen)
        return;
    // move() places the frame, which is the decoration larger than the window.
    const QRect area = screen->availableGeometry();
    const QSize frame = size + kWindowDecoration;
    window->move(area.left() + std::max(0, (area.width() - frame.width()) / 2),
                 area.top() + std::max(0, (area.height() - frame.height()) / 2));
}

} // namespace ui
