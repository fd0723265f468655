#pragma once

#include <QObject>
#include <QString>

class QLineEdit;
class QWidget;

namespace ui {

// What a keystroke filter decided about one typed character code.
struct KeyDecision {
    int key = 0;          // the code that reaches the box; 0 drops the keystroke
    bool beep = false;    // sound the system beep
    bool sendTab = false; // move the focus on, as a Tab keystroke would
};

constexpr int kBackspace = 8;
constexpr int kTab = 9;
constexpr int kLineFeed = 10;
constexpr int kEnter = 13;

// Whole numbers: digits, backspace, tab and line feed pass; Enter moves on; anything
// else beeps and is dropped.
KeyDecision digitKeyPress(int key);
// Decimal numbers: as above plus one point, but nothing beeps.
KeyDecision decimalKeyPress(const QString& text, int key);
// Amounts with at most totalLength characters and decimals digits after the point;
// cursor is the caret position (0-based). Runs on what decimalKeyPress let through.
KeyDecision amountKeyPress(const QString& text, int cursor, int key, int totalLength, int decimals);

enum class KeyFilterKind { EnterMovesOn, Digit, Decimal, Amount };

// Applies one of the filters to a widget's typed characters. Keys that type nothing
// (arrows, Delete, Tab itself) and Ctrl shortcuts are left to the widget; Alt + key, once no
// mnemonic took it, is dropped without a beep. A numeric filter on a text box also
// makes it a number box (acceptNumbers): whole numbers for Digit, decimals otherwise; an
// Amount box is right-aligned, as money is read.
class KeyFilter : public QObject {
    Q_OBJECT
public:
    static KeyFilter* attach(QWidget* widget, KeyFilterKind kind, int totalLength = 8,
                             int decimals = 2);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    KeyFilter(QWidget* widget, KeyFilterKind kind, int totalLength, int decimals);
    KeyFilterKind kind_;
    int totalLength_;
    int decimals_;
};

} // namespace ui
