#include "FileError.h"

#include <QFileDevice>

#include <cerrno>
#include <cstring>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace store {
namespace {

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
    {EACCES, u"没有写入权限"},
    {EPERM, u"没有写入权限"},
    {EROFS, u"磁盘是只读的，不能写入"},
    {ENOENT, u"文件不存在"},
    {ENOTDIR, u"文件夹不存在"},
    {EISDIR, u"这是一个文件夹，不是文件"},
    {EBUSY, u"文件被其他程序占用"},
#ifdef ETXTBSY
    {ETXTBSY, u"文件被其他程序占用"},
#endif
    {EMFILE, u"同时打开的文件过多"},
    {ENAMETOOLONG, u"文件名过长"},
    {EIO, u"磁盘读写出错"},
};

const char16_t* const kUnknown = u"读写文件时出错";
const char16_t* const kDamaged = u"文件已损坏";

// Texts that carry no error number: libzip's own ("No such file", "Not a zip archive") and
// Windows' messages, which Qt passes on as they are.
struct Phrase {
    const char* text;
    const char16_t* cause;
};
const Phrase kPhrases[] = {
    {"No such file", u"文件不存在"},
    {"cannot find the file", u"文件不存在"},
    {"cannot find the path", u"文件夹不存在"},
    {"Not a zip archive", kDamaged},
    {"Zip archive inconsistent", kDamaged},
    {"CRC error", kDamaged},
    {"Premature end of file", kDamaged},
    {"Compressed data invalid", kDamaged},
    {"Invalid or unitialized zip object", kDamaged},
    {"Multi-disk zip archives not supported", kDamaged},
    {"being used by another process", u"文件被其他程序占用"},
    {"locked a portion of the file", u"文件被其他程序占用"},
    {"Access is denied", u"没有写入权限"},
    {"Permission denied", u"没有写入权限"},
    {"not enough space on the disk", u"磁盘空间不足"},
    {"write-protected", u"磁盘是只读的，不能写入"},
};

} // namespace

QString fileFailureCause(int errorNumber) {
    for (const Cause& c : kCauses)
        if (c.number == errorNumber)
            return QString::fromUtf16(c.text);
    return QString::fromUtf16(kUnknown);
}

QString fileFailureCause(const QString& technicalText) {
    // Qt and libzip word their failures with the C library's own text for the error
    // number, in this process's locale, so the same text is looked for here.
    for (const Cause& c : kCauses) {
        const QString system = QString::fromLocal8Bit(std::strerror(c.number));
        if (!system.isEmpty() && technicalText.contains(system, Qt::CaseInsensitive))
            return QString::fromUtf16(c.text);
    }
    for (const Phrase& p : kPhrases)
        if (technicalText.contains(QLatin1String(p.text), Qt::CaseInsensitive))
            return QString::fromUtf16(p.cause);
    return QString::fromUtf16(kUnknown);
}

QString writeAllTo(QFileDevice& file, const QByteArray& bytes, QString* technicalText) {
#ifdef Q_OS_UNIX
    // Whatever Qt still holds goes first.
    if (file.flush()) {
        const int fd = file.handle();
        qsizetype done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
            if (n < 0 && errno == EINTR)
                continue;
            if (n <= 0) {
                const int number = n < 0 ? errno : EIO;
                *technicalText = QString::fromLocal8Bit(std::strerror(number));
                return fileFailureCause(number);
            }
            done += n;
        }
        return {};
    }
#else
    if (file.write(bytes) == bytes.size() && file.flush())
        return {};
#endif
    *technicalText = file.errorString();
    return fileFailureCause(*technicalText);
}

} // namespace store
