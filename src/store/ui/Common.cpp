#include "Common.h"

#include "Dialogs.h"
#include "store/ErrorLog.h"
#include "store/TextUtil.h"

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

void clearIfNotNumeric(QLineEdit* box) {
    if (!box->text().isEmpty() && !store::isNumeric(box->text()))
        box->setText(QString());
}

int indexOfItemData(const QComboBox* list, const QString& text) {
    // Any number converts, "3.0" or "1e1" as well as "03", and rounds like a conversion
    // to a whole number; one beyond the range of item data is a failure like a non-number.
    bool ok = false;
    const double number = std::nearbyint(text.trimmed().toDouble(&ok));
    if (!ok || !store::isNumeric(text) || number < std::numeric_limits<int>::min() ||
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
