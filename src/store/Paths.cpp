#include "Paths.h"

#include <QDir>

namespace store {
namespace {
QString& folder() {
    static QString value;
    return value;
}
} // namespace

void setProgramFolder(const QString& f) {
    folder() = QDir::cleanPath(QDir(f).absolutePath());
}

QString programFolder() {
    return folder();
}

QString programPath(const QString& relativeName) {
    return folder() + u'/' + relativeName;
}

QString iniFilePath() {
    return programPath(QStringLiteral("init.ini"));
}
QString dataFilePath() {
    return programPath(QStringLiteral("Data.xml"));
}
QString templatePath() {
    return programPath(QStringLiteral("templet/Datatemplet.xml"));
}
QString attachFolder() {
    return programPath(QStringLiteral("attach"));
}

} // namespace store
