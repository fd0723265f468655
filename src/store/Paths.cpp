#include "Paths.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace store {
namespace {
struct Folders {
    QString resources;
    QString work;
};

Folders& folders() {
    static Folders value;
    return value;
}

QString absolute(const QString& folder) {
    // No folder stays none rather than becoming wherever the process runs.
    if (folder.isEmpty())
        return {};
    return QDir::cleanPath(QDir(folder).absolutePath());
}
} // namespace

void setFolders(const QString& resourceFolder, const QString& workFolder) {
    folders() = {absolute(resourceFolder), absolute(workFolder)};
}

void setProgramFolder(const QString& folder) {
    setFolders(folder, folder);
}

QString chooseWorkFolder(const QString& programFolder, const QString& userDataFolder) {
    // Creating a file is the only test that sees permissions, read-only disks and (on
    // Windows) folder access lists alike.
    QTemporaryFile probe(QDir(programFolder).filePath(QStringLiteral(".jxbg-probe-XXXXXX")));
    if (probe.open())
        return absolute(programFolder);
    // A folder that cannot be made shows up at the first save, with that save's message.
    QDir().mkpath(userDataFolder);
    return absolute(userDataFolder);
}

QString resourceFolder() {
    return folders().resources;
}

QString workFolder() {
    return folders().work;
}

QString resourcePath(const QString& relativeName) {
    return folders().resources + u'/' + relativeName;
}

QString workPath(const QString& relativeName) {
    return folders().work + u'/' + relativeName;
}

QString packageFolder() {
    if (folders().work == folders().resources)
        return folders().work;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return !documents.isEmpty() && QDir(documents).exists() ? documents : QDir::homePath();
}

QString iniFilePath() {
    return resourcePath(QStringLiteral("init.ini"));
}
QString templatePath() {
    return resourcePath(QStringLiteral("templet/Datatemplet.xml"));
}
QString dataFilePath() {
    return workPath(QStringLiteral("Data.xml"));
}
QString attachFolder() {
    return workPath(QStringLiteral("attach"));
}

} // namespace store
