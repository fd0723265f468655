#include "SafeFile.h"

#include "ErrorLog.h"
#include "FileError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace store {
namespace {

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

void logTechnical(const QString& procedure, const QString& path, const QString& technicalText) {
    appendErrorLog(technicalText + QStringLiteral(" (") + shown(path) + u')', kErrFileAccess,
                   QStringLiteral("SafeFile"), procedure);
}

// The failure text of the system call that just failed.
QString systemText() {
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString failure(const QString& path, const QString& technicalText, const QString& cause) {
    logTechnical(QStringLiteral("write"), path, technicalText);
    return QStringLiteral("无法写入文件 %1：%2。").arg(shown(path), cause);
}

// QSaveFile::commit() syncs too but ignores what the sync says.
bool syncToDisk(QFileDevice& file, QString* why) {
#ifdef Q_OS_UNIX
    if (::fsync(file.handle()) != 0 && errno != EINVAL && errno != EROFS) {
        *why = systemText();
        return false;
    }
#else
    Q_UNUSED(file);
    Q_UNUSED(why);
#endif
    return true;
}

} // namespace

QString writeFailure(const QString& path, const QString& technicalText) {
    return failure(path, technicalText, fileFailureCause(technicalText));
}

QString writeFileAtomically(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    if (info.exists()) {
        if (info.isDir())
            return QStringLiteral("无法写入文件 %1：这是一个文件夹。").arg(shown(path));
        const auto writeBits =
            QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        if (!(info.permissions() & writeBits))
            return QStringLiteral("无法写入文件 %1：文件是只读的。").arg(shown(path));
    }
    QSaveFile file(path);
    // Without this a read-only folder would make QSaveFile write in place.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return writeFailure(path, file.errorString());
    // A small write would only fill QSaveFile's buffer, and commit() does not notice when
    // writing that buffer out fails: the bytes go straight to the file and the size on disk is
    // checked here, while the old file is still in place.
    QString why;
    QString cause = writeAllTo(file, bytes, &why);
    if (cause.isEmpty() && file.size() != bytes.size()) {
        why = QStringLiteral("%1 of %2 bytes written").arg(file.size()).arg(bytes.size());
        cause = fileFailureCause(why);
    }
    if (cause.isEmpty() && !syncToDisk(file, &why))
        cause = fileFailureCause(why);
    if (!cause.isEmpty()) {
        file.cancelWriting();
        return failure(path, why, cause);
    }
    if (!file.commit())
        return writeFailure(path, file.errorString());
    return {};
}

QString readWholeFile(const QString& path, QByteArray* bytes) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        *bytes = file.readAll();
        if (file.error() == QFileDevice::NoError)
            return {};
    }
    logTechnical(QStringLiteral("read"), path, file.errorString());
    return QStringLiteral("无法读取文件 %1：%2。")
        .arg(shown(path), fileFailureCause(file.errorString()));
}

QString copyFileAtomically(const QString& from, const QString& to, bool* sourceUnreadable) {
    QByteArray bytes;
    const QString unreadable = readWholeFile(from, &bytes);
    if (sourceUnreadable)
        *sourceUnreadable = !unreadable.isEmpty();
    if (!unreadable.isEmpty())
        return unreadable;
    return writeFileAtomically(to, bytes);
}

QString replaceFile(const QString& finished, const QString& target) {
    std::error_code error;
    std::filesystem::rename(QFileInfo(finished).filesystemAbsoluteFilePath(),
                            QFileInfo(target).filesystemAbsoluteFilePath(), error);
    if (error)
        return writeFailure(target, QString::fromLocal8Bit(error.message().c_str()));
    return {};
}

} // namespace store
