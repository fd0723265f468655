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
