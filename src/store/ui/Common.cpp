#include "Common.h"

#include "Dialogs.h"
#include "store/ErrorLog.h"
#include "store/TextUtil.h"

#include <QComboBox>
#include <QLineEdit>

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
    bool ok = false;
    const long long value = text.trimmed().toLongLong(&ok);
    if (!ok)
        return -1;
    for (int i = 0; i < list->count(); ++i) {
        if (list->itemData(i).toLongLong() == value)
            return i;
    }
    return 0;
}

} // namespace ui
