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

    // Lets the picker show no date: the earliest date it takes stands for "none" and is
    // shown blank, so an empty row does not seem to hold a date the user entered. Setting a
    // date from there (typing, stepping, the calendar) starts at today's date.
    void allowBlank();
    bool isBlank() const;
    void setBlank();

protected:
    // Past QDateTimeEdit on purpose: its own version steps through the sections.
    bool focusNextPrevChild(bool next) override {
        return QWidget::focusNextPrevChild(next); // NOLINT(bugprone-parent-virtual-call)
    }
    void stepBy(int steps) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

} // namespace ui

#include <QSize>

namespace ui {

// What a window manager adds around a window (title bar and borders), which
// QScreen::availableGeometry does not know before the window is shown.
inline constexpr QSize kWindowDecoration(16, 40);

// The largest size up to wanted that a window on the widget's screen can have with its
// title bar and borders inside the screen's available area.
QSize fittedSize(const QWidget* window, QSize wanted);
// Resizes a window to fittedSize (a fixed size if fixed) and centres it on the available
// area, so a screen smaller than the designed size never puts a part of it out of reach.
void fitToScreen(QWidget* window, QSize wanted, bool fixed = false);

} // namespace ui
