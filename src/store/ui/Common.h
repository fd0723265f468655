#pragma once

#include "store/Number.h"

#include <QString>
#include <QValidator>

class QComboBox;
class QKeyEvent;
class QLineEdit;
class QWidget;

namespace ui {

// Reports a failure a procedure guarded against: a message box with the error icon and
// the title "错误", then a line in "error.log". Installed as the store's error reporter.
void writeErrorLog(const QString& module, const QString& procedure, const QString& description,
                   int number);
void installErrorReporter();

// Keeps what the user types or pastes into a number box to numbers of its kind and what is
// on the way to one (store::classifyEntry). Anything else is refused as a whole: the box
// keeps its text and the system beeps. A paste is judged whole, before the box would cut
// it to its length; dropping text on the box is off. A whole number box refuses a typed
// point, and the fraction digits typed after it, saying why beside the box. Entering the box, by
// key or by click, selects its content, so what is typed replaces it. Text set from code is not
// refused here; the box's change handling decides about it with clearIfNotNumeric.
class NumberValidator : public QValidator {
    Q_OBJECT
public:
    NumberValidator(QLineEdit* box, store::NumberKind kind);
    State validate(QString& input, int& pos) const override;
    store::NumberKind kind() const { return kind_; }

signals:
    // An edit of the user was refused; the beep is connected to it.
    void refused();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Refuses, with the beep, a paste that would not leave a number in the box.
    bool refusePaste(const QString& pasted);
    // Refuses a typed character that would leave no whole number, with the hint.
    bool refuseTyped(const QKeyEvent& key);
    void showContextMenu(const QPoint& at);

    QLineEdit* box_;
    store::NumberKind kind_;
    mutable QString refusedText_;  // what validate refused last, until the box reports it
    bool selectOnRelease_ = false; // the focus came with a click that is not released yet
    bool fractionRefused_ = false; // a point was refused; digits typed on are its fraction
};

// Says briefly, beside the box, why what the user did was refused.
void showHint(QWidget* box, const QString& text);
// The hint of a whole number box.
QString wholeNumbersOnly();

// Makes box a number box of that kind; a numeric key filter does this on its own.
void acceptNumbers(QLineEdit* box, store::NumberKind kind);

// Empties the box when its text is no number and not on the way to one
// (store::holdsNumber); an empty box stays empty. What the user types never gets here
// unchecked, so this catches text set from code.
void clearIfNotNumeric(QLineEdit* box);

// The index of the first item whose item data equals the number in text, 0 when none does.
// Returns -1 (and leaves the list alone to the caller) when text is not a number.
int indexOfItemData(const QComboBox* list, const QString& text);

} // namespace ui
