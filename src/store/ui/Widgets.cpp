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

namespace ui {

DatePicker::DatePicker(const QString& displayFormat, QWidget* parent) : QDateEdit(parent) {
    setDisplayFormat(displayFormat);
    setCalendarPopup(true);
    ignoreWheelUnlessFocused(this);
}

} // namespace ui
