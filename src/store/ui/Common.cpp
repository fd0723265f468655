#include "Common.h"

#include "Dialogs.h"
#include "store/ErrorLog.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>

#include <cmath>
#include <limits>

namespace ui {

void writeErrorLog(const QString& module, const QString& procedure, const QString& description,
                   int number) {
    message(nullptr, description, Buttons::Ok, Icon::Critical, QStringLiteral("错误"));
    store::appendErrorLog(description, number, module, procedure);
}

void installErrorReporter() { store::setErrorReporter(&writeErrorLog); }

NumberValidator::NumberValidator(QLineEdit* box, store::NumberKind kind)
    : QValidator(box), kind_(kind) {
    // The box undoes a refused edit by itself; it reports the refusal with the refused text
    // still in place. A text too long for the box is cut silently, as before, and text set
    // from code (not a modification) is left to the change handling.
    connect(box, &QLineEdit::inputRejected, this, [this, box] {
        if (box->isModified() && store::classifyEntry(box->text(), kind_) == store::Entry::Invalid)
            emit refused();
    });
    connect(this, &NumberValidator::refused, this, [] { QApplication::beep(); });
}

QValidator::State NumberValidator::validate(QString& input, int&) const {
    // A partial entry is as acceptable as a complete one: the box must behave as a plain
    // box for Enter and leaving (returnPressed, editingFinished) whatever is typed so far.
    return store::classifyEntry(input, kind_) == store::Entry::Invalid ? Invalid : Acceptable;
}

void acceptNumbers(QLineEdit* box, store::NumberKind kind) {
    const auto* current = qobject_cast<const NumberValidator*>(box->validator());
    if (current && current->kind() == kind)
        return;
    delete current;
    box->setValidator(new NumberValidator(box, kind));
}

void clearIfNotNumeric(QLineEdit* box) {
    if (!store::holdsNumber(box->text()))
        box->setText(QString());
}

int indexOfItemData(const QComboBox* list, const QString& text) {
    // Any number converts, "3.0" or "1e1" as well as "03", and rounds like a conversion
    // to a whole number; one beyond the range of item data is a failure like a non-number.
    const std::optional<store::Decimal> parsed = store::Decimal::parse(text);
    const double number = parsed ? std::nearbyint(parsed->toDouble()) : 0.0;
    if (!parsed || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max())
        return -1;
    const int value = static_cast<int>(number);
    for (int i = 0; i < list->count(); ++i) {
        if (list->itemData(i).toInt() == value)
            return i;
    }
    return 0;
}

} // namespace ui
