/*
 * Keeps two per-user values in the platform's settings store: the submission file's last reported
 * path, and the folder of the last attachment chosen.
 */
#include "Settings.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace store {

namespace {
const QString kSection = QStringLiteral("PBXN/ESP_FILE");
const QString kAttachmentFolder = QStringLiteral("PBXN/AttachmentFolder");

QSettings settings() {
    return QSettings(QStringLiteral("Quorl"), QStringLiteral("Quorl"));
}
} // namespace

void writeEspSetting(const QString& text) {
    settings().setValue(kSection, text);
}

QString readEspSetting() {
    return settings().value(kSection).toString();
}

QString attachmentFolder() {
    // A remembered folder that no longer exists is passed over in favour of the documents folder.
    const QString last = settings().value(kAttachmentFolder).toString();
    if (!last.isEmpty() && QFileInfo(last).isDir())
        return last;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
}

void rememberAttachmentFolder(const QString& chosenFile) {
    // Only the chosen file's folder is stored, as an absolute path.
    settings().setValue(kAttachmentFolder, QFileInfo(chosenFile).absolutePath());
}

} // namespace store
