/*
 * Turns a failed file operation into a reason for the user, in Chinese. fileFailureCause accepts a
 * C error number, a Qt file error with its path, or a file device, and it falls back first to the
 * platform's access probe and then to a generic text. writeAllTo writes bytes straight to the
 * file's descriptor through platform::writeAll, uses Qt's own write when direct writing is
 * unavailable, and returns an empty text on success or the cause on failure.
 */
#include "FileError.h"

#include "Platform.h"

#include <cerrno>
#include <cstring>

namespace store {
namespace {

// One entry of the lookup table: a C error number and the user's text for it.
struct Cause {
    int number;
    const char16_t* text;
};

// EDQUOT and ETXTBSY are not in every C library.
const Cause kCauses[] = {
    {ENOSPC, u"磁盘空间不足"},
#ifdef EDQUOT
    {EDQUOT, u"磁盘空间不足（超出配额）"},
#endif
    {EFBIG, u"文件超过了系统允许的大小"},
    {EROFS, u"磁盘是只读的，不能写入"},
    {ENOENT, u"文件不存在"},
    {ENOTDIR, u"文件夹不存在"},
    {EISDIR, u"是文件夹"},
    {ENXIO, u"不是普通文件"},
    {EBUSY, u"文件被其他程序占用"},
#ifdef ETXTBSY
    {ETXTBSY, u"文件被其他程序占用"},
#endif
    {EMFILE, u"同时打开的文件过多"},
    {ENAMETOOLONG, u"文件名过长"},
    {EIO, u"磁盘读写出错"},
};

} // namespace

QString unknownFileFailureCause() {
    return QStringLiteral("读写文件时出错");
}

// EACCES and EPERM are handled before the table because their text depends on whether the file was
// being read or written. The remaining numbers go through the table, where the first match wins. A
// number that matches nothing, including 0, yields the generic text.
QString fileFailureCause(int errorNumber, FileAccess access) {
    if (errorNumber == EACCES || errorNumber == EPERM)
        return access == FileAccess::Write ? QStringLiteral("没有写入权限")
                                           : QStringLiteral("没有读取权限");
    for (const Cause& c : kCauses)
        if (c.number == errorNumber)
            return QString::fromUtf16(c.text);
    return unknownFileFailureCause();
}

QString fileFailureCause(QFileDevice::FileError error, const QString& path, FileAccess access) {
    switch (error) {
    // On a read, ResourceError is left to the path probe below instead of being called a full
    // disk.
    case QFileDevice::ResourceError:
        // Qt's code for a full disk on writing (and too many open files on opening).
        if (access == FileAccess::Write)
            return fileFailureCause(ENOSPC);
        break;
    case QFileDevice::PermissionsError:
        return fileFailureCause(EACCES, access);
    default:
        break;
    }
    if (!path.isEmpty()) {
        // The probe returns 0 when it finds no error number for the path, and the generic text
        // follows.
        const int number = platform::accessErrorNumber(path, access == FileAccess::Write);
        if (number != 0)
            return fileFailureCause(number, access);
    }
    return unknownFileFailureCause();
}

QString fileFailureCause(const QFileDevice& file, FileAccess access) {
    return fileFailureCause(file.error(), file.fileName(), access);
}

// technicalText is written on every failure path without a null check, so callers must pass a
// valid pointer.
QString writeAllTo(QFileDevice& file, const QByteArray& bytes, QString* technicalText) {
    // Whatever Qt still holds goes first.
    if (file.flush()) {
        // writeAll returns 0 when every byte was written, a C error number when writing failed, or
        // kNoDirectWrite when the handle cannot be written directly.
        const int number = platform::writeAll(file.handle(), bytes.constData(), bytes.size());
        if (number == 0)
            return {};
        if (number != platform::kNoDirectWrite) {
            *technicalText = QString::fromLocal8Bit(std::strerror(number));
            return fileFailureCause(number);
        }
        // The fallback succeeds only when Qt accepts the full byte count and the flush that
        // follows also succeeds.
        if (file.write(bytes) == bytes.size() && file.flush())
            return {};
    }
    *technicalText = file.errorString();
    // Reached when the first flush fails or when the fallback write falls short.
    return fileFailureCause(file, FileAccess::Write);
}

} // namespace store
