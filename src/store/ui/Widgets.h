#pragma once

class QWidget;

namespace ui {

// A list or date picker inside a scrolling page must not change its value when the wheel
// merely scrolls past it: it takes wheel events only while it has the focus.
void ignoreWheelUnlessFocused(QWidget* widget);

} // namespace ui

namespace ui {

// Shows the wait cursor for its lifetime, so the normal cursor returns also on failure.
class WaitCursor {
public:
    WaitCursor();
    ~WaitCursor();
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

} // namespace ui

#include <QDateEdit>

namespace ui {

// A date picker that Tab leaves as a whole, like every other control, instead of stepping
// through its year, month and day; the wheel changes it only while it has the focus.
class DatePicker : public QDateEdit {
    Q_OBJECT
public:
    explicit DatePicker(const QString& displayFormat, QWidget* parent = nullptr);

protected:
    // Past QDateTimeEdit on purpose: its own version steps through the sections.
    bool focusNextPrevChild(bool next) override {
        return QWidget::focusNextPrevChild(next); // NOLINT(bugprone-parent-virtual-call)
    }
};

} // namespace ui
