/*
 * Writes, reads and copies the user's files so that any failure becomes a Chinese message naming
 * the file and its cause, with the technical text sent to the error log. A write goes to a
 * prefixed temporary file beside the target, has its size checked, is synced to disk, and is then
 * renamed over the target by replaceFile. writeAndReadBack and copyFileAtomically build on that
 * write. WritingLock holds a lock file in the target's folder during the write, so
 * removeWritingLeftovers in another running copy leaves the temporary file alone; both skip the
 * work folder.
 */
#include "SafeFile.h"

#include "ErrorLog.h"
#include "FileError.h"
#include "Paths.h"
#include "Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace store {
namespace {

// Paths in messages and in the log use the platform's separators, such as backslashes on Windows.
QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

void logTechnical(const QString& procedure, const QString& path, const QString& technicalText) {
    appendErrorLog(technicalText + QStringLiteral(" (") + shown(path) + u')', kErrFileAccess,
                   QStringLiteral("SafeFile"), procedure);
}

// Logs the technical text as a write failure and returns the user's message, built from the path
// and the cause.
QString failure(const QString& path, const QString& technicalText, const QString& cause) {
    logTechnical(QStringLiteral("write"), path, technicalText);
    return QStringLiteral("无法写入文件 %1：%2。").arg(shown(path), cause);
}

// Given only to a file that did not exist before: read and write for the owner, read for everyone
// else.
constexpr auto kNewFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                     QFileDevice::ReadUser | QFileDevice::WriteUser |
                                     QFileDevice::ReadGroup | QFileDevice::ReadOther;

// The lock's name has four characters after the prefix, not six, so the leftover pattern below
// never matches it.
QString lockPath(const QString& folder) {
    return QDir(folder).filePath(QString::fromLatin1(kWritingPrefix) + QStringLiteral("lock"));
}

// A second copy of the program on another work folder may write into the same folder.
bool isWorkFolder(const QString& folder) {
    // The folder is cleaned and made absolute first, so a relative path or one with "." or ".."
    // parts still counts as the work folder.
    return QDir::cleanPath(QDir(folder).absolutePath()) == workFolder();
}

} // namespace

struct WritingLock::Impl {
    explicit Impl(const QString& folder) : lock(lockPath(folder)) {}
    QLockFile lock;
};

// For the work folder d_ stays null, which the destructor's delete accepts, and no lock file is
// made.
WritingLock::WritingLock(const QString& folder) : d_(nullptr) {
    if (isWorkFolder(folder))
        return;
    d_ = new Impl(folder);
    // A lock held by a copy that ended abruptly is taken over at once.
    d_->lock.setStaleLockTime(0);
    // Tries once and does not wait for another holder.
    d_->lock.tryLock(0);
}

WritingLock::~WritingLock() {
    delete d_;
}

void removeWritingLeftovers(const QString& folder) {
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return;
    // This is the same lock file WritingLock takes, so a folder another copy is writing into is
    // left untouched.
    QLockFile lock(lockPath(folder));
    lock.setStaleLockTime(0);
    // The work folder is this process's alone once it holds the program's lock.
    if (!isWorkFolder(folder) && !lock.tryLock(0))
        return;
    // libzip writes its own temporary file beside ours, with six more characters.
    static const QRegularExpression leftover(
        QStringLiteral("^%1[A-Za-z0-9]{6}(\\.[A-Za-z0-9]{6})?$")
            .arg(QRegularExpression::escape(QString::fromLatin1(kWritingPrefix))));
    const QDir dir(folder);
    // Hidden entries are listed because the prefix starts with a dot, which makes these files
    // hidden on Unix-like systems.
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        if (leftover.match(name).hasMatch())
            QFile::remove(dir.filePath(name));
    }
}

QString writeFailure(const QString& path, const QString& technicalText) {
    return failure(path, technicalText, QStringLiteral("写入后读回的内容与写入的不一致"));
}

// The write and the read each return a message that names the file; bytes that were stored but
// read back different go through writeFailure.
QString writeAndReadBack(const QString& path, const QByteArray& bytes) {
    if (QString why = writeFileAtomically(path, bytes); !why.isEmpty())
        return why;
    QByteArray back;
    if (QString why = readWholeFile(path, &back); !why.isEmpty())
        return why;
    return back == bytes ? QString() : writeFailure(path, QStringLiteral("read back differs"));
}

namespace {

QString writeAtomically(const QString& path, const QByteArray& bytes, QString* cause);

} // namespace

QString writeFileAtomically(const QString& path, const QByteArray& bytes, QString* cause) {
    QString why;
    // writeAtomically always writes a cause, so it gets a local string, and the cause is copied
    // out only when the caller asked for it.
    const QString message = writeAtomically(path, bytes, &why);
    if (cause)
        *cause = why;
    return message;
}

namespace {

QString writeAtomically(const QString& path, const QByteArray& bytes, QString* causeOut) {
    const QString shownPath = shown(path);
    const auto failure = [&](const QString& technicalText, const QString& cause) {
        *causeOut = cause;
        return store::failure(path, technicalText, cause);
    };
    const QFileInfo info(path);
    // A folder, or a file with no write bit for anyone, is refused before anything is written, and
    // neither case is logged.
    if (info.exists()) {
        if (info.isDir()) {
            *causeOut = fileFailureCause(EISDIR);
            return QStringLiteral("无法写入文件 %1：%2。").arg(shownPath, *causeOut);
        }
        const auto writeBits =
            QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        if (!(info.permissions() & writeBits)) {
            *causeOut = QStringLiteral("文件是只读的");
            return QStringLiteral("无法写入文件 %1：%2。").arg(shownPath, *causeOut);
        }
    }
    const QString folder = info.absolutePath();
    const WritingLock lock(folder);
    // The temporary file is made in the target's own folder, so the rename below stays on one file
    // system and replaces the target in one step.
    QTemporaryFile file(
        QDir(folder).filePath(QString::fromLatin1(kWritingPrefix) + QStringLiteral("XXXXXX")));
    if (!file.open())
        return failure(file.errorString(),
                       fileFailureCause(file.error(), file.fileTemplate(), FileAccess::Write));
    // Straight to the file, so a failure shows here with its error number, while the old file
    // is still in place; the size on disk is checked too.
    QString why;
    QString cause = writeAllTo(file, bytes, &why);
    // For example, 60 bytes on disk for 100 given produces the log text "60 of 100 bytes written"
    // and an I/O cause.
    if (cause.isEmpty() && file.size() != bytes.size()) {
        why = QStringLiteral("%1 of %2 bytes written").arg(file.size()).arg(bytes.size());
        cause = fileFailureCause(EIO);
    }
    if (cause.isEmpty()) {
        if (const int number = platform::syncToDisk(file.handle())) {
            why = QString::fromLocal8Bit(std::strerror(number));
            cause = fileFailureCause(number);
        }
    }
    // Returning here lets the QTemporaryFile remove the unfinished file, and the target stays as
    // it was.
    if (!cause.isEmpty())
        return failure(why, cause);
    file.close();
    // The replacement keeps the old file's permissions; a new file gets kNewFilePermissions
    // instead of the temporary file's own.
    file.setPermissions(info.exists() ? info.permissions() : kNewFilePermissions);
    const QString replaced = replaceFile(file.fileName(), path, causeOut);
    // Once the rename succeeds, the temporary name no longer holds this file; after a failure,
    // auto-removal deletes it.
    if (replaced.isEmpty())
        file.setAutoRemove(false);
    return replaced;
}

} // namespace

QString readWholeFile(const QString& path, QByteArray* bytes) {
    QFile file(path);
    // A failed open and a read error both end in the logged message; in the second case *bytes
    // already holds what readAll returned.
    if (file.open(QIODevice::ReadOnly)) {
        *bytes = file.readAll();
        if (file.error() == QFileDevice::NoError)
            return {};
    }
    logTechnical(QStringLiteral("read"), path, file.errorString());
    return QStringLiteral("无法读取文件 %1：%2。")
        .arg(shown(path), fileFailureCause(file, FileAccess::Read));
}

QString openUserFile(const QString& path, QFile& file) {
    int number = 0;
    switch (platform::openRegularForReading(path, file, &number)) {
    case platform::OpenVerdict::Opened:
        return {};
    case platform::OpenVerdict::NotRegular:
        return QStringLiteral("不是普通文件（设备、管道或套接字）");
    case platform::OpenVerdict::Failed:
        break;
    }
    return fileFailureCause(number, FileAccess::Read);
}

QString tooLargeCause() {
    return QStringLiteral("文件过大");
}

QString readUserFile(const QString& path, qint64 cap, QByteArray* bytes) {
    QFile file;
    const QString refused = openUserFile(path, file);
    if (!refused.isEmpty())
        return refused;
    // The size is judged first, so an oversized file is refused without being read.
    if (file.size() > cap)
        return tooLargeCause();
    // The file may grow after it was judged; never more than cap bytes are taken.
    QByteArray read = file.read(cap + 1);
    if (file.error() != QFileDevice::NoError) {
        logTechnical(QStringLiteral("read"), path, file.errorString());
        return fileFailureCause(EIO, FileAccess::Read);
    }
    // For example, with cap 10, a file judged at 8 bytes that grew to 15 yields 11 bytes here,
    // which exceeds cap and is refused.
    if (read.size() > cap)
        return tooLargeCause();
    *bytes = std::move(read);
    return {};
}

QString copyFileAtomically(const QString& from, const QString& to, bool* sourceUnreadable,
                           QString* cause) {
    QByteArray bytes;
    const QString unreadable = readWholeFile(from, &bytes);
    if (sourceUnreadable)
        *sourceUnreadable = !unreadable.isEmpty();
    if (!unreadable.isEmpty())
        return unreadable;
    return writeFileAtomically(to, bytes, cause);
}

QString replaceFile(const QString& finished, const QString& target) {
    return replaceFile(finished, target, nullptr);
}

QString replaceFile(const QString& finished, const QString& target, QString* causeOut) {
    std::error_code error;
    std::filesystem::rename(QFileInfo(finished).filesystemAbsoluteFilePath(),
                            QFileInfo(target).filesystemAbsoluteFilePath(), error);
    if (error) {
        // The portable condition of the system's code is an errno value.
        const std::error_condition condition = error.default_error_condition();
        const QString cause = condition.category() == std::generic_category()
                                  ? fileFailureCause(condition.value())
                                  : unknownFileFailureCause();
        if (causeOut)
            *causeOut = cause;
        // The failure is logged and reported under the target's name, not the temporary file's.
        return failure(target, QString::fromLocal8Bit(error.message().c_str()), cause);
    }
    return {};
}

} // namespace store
