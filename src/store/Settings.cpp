#include "Settings.h"

#include <QSettings>

namespace store {

void writeEspSetting(const QString& text) {
    QSettings settings(QStringLiteral("Quorl"), QStringLiteral("Quorl"));
    settings.beginGroup(QStringLiteral("PBXN"));
    settings.setValue(QStringLiteral("ESP_FILE"), text);
}

} // namespace store
