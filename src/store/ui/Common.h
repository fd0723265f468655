#pragma once

#include <QString>

class QComboBox;
class QLineEdit;

namespace ui {

// Reports a failure a procedure guarded against: a message box with the error icon and
// the title "错误", then a line in "error.log". Installed as the store's error reporter.
void writeErrorLog(const QString& module, const QString& procedure, const QString& description,
                   int number);
void installErrorReporter();

// Empties the box when its text is not a number; an empty box stays empty.
void clearIfNotNumeric(QLineEdit* box);

// The index of the first item whose item data equals the number in text, 0 when none does.
// Returns -1 (and leaves the list alone to the caller) when text is not a number.
int indexOfItemData(const QComboBox* list, const QString& text);

} // namespace ui
