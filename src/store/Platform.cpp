/*
 * Implements the calls that differ between systems: POSIX calls where Q_OS_UNIX is defined, and Qt
 * file queries elsewhere. Each call reports failure as a C error number, with 0 meaning none.
 */
#include "Platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <csignal>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace store::platform {

void ignoreFileSizeSignal() {
#ifdef SIGXFSZ
    std::signal(SIGXFSZ, SIG_IGN);
#endif
}

bool permissionsIgnored() {
#ifdef Q_OS_UNIX
    return ::geteuid() == 0;
#else
    return false;
#endif
}

OpenVerdict openRegularForReading(const QString& path, QFile& file, int* errorNumber) {
    *errorNumber = 0;
#ifdef Q_OS_UNIX
    int fd = -1;
    do {
        // O_NONBLOCK keeps open from waiting on a FIFO without a writer, and the call is retried
        // when a signal interrupts it.
        fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        *errorNumber = errno;
        return OpenVerdict::Failed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *errorNumber = S_ISDIR(st.st_mode) ? EISDIR : 0;
        ::close(fd);
        return *errorNumber ? OpenVerdict::Failed : OpenVerdict::NotRegular;
    }
    // Reads of a regular file block as usual.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // On success the QFile owns the descriptor and closes it; on failure the descriptor is closed
    // here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *errorNumber = EIO;
        return OpenVerdict::Failed;
    }
    return OpenVerdict::Opened;
#else
    const QFileInfo info(path);
    if (info.isDir()) {
        *errorNumber = EISDIR;
        return OpenVerdict::Failed;
    }
    if (info.exists() && !info.isFile())
        return OpenVerdict::NotRegular;
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        *errorNumber = info.exists() ? EACCES : ENOENT;
        return OpenVerdict::Failed;
    }
    return OpenVerdict::Opened;
#endif
}

int accessErrorNumber(const QString& path, bool write) {
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0) {
        // A missing file being read, or any other stat failure, reports stat's own error.
        if (errno != ENOENT || !write)
            return errno;
        // A file still to be made needs its folder.
        const QByteArray folder = QFile::encodeName(QFileInfo(path).absolutePath());
        if (::stat(folder.constData(), &st) != 0)
            return errno == ENOENT ? ENOTDIR : errno;
        // Creating the file needs write and search rights on its folder.
        return ::access(folder.constData(), W_OK | X_OK) != 0 ? errno : 0;
    }
    return ::access(name.constData(), write ? W_OK : R_OK) != 0 ? errno : 0;
#else
    const QFileInfo info(path);
    if (!info.exists())
        return write && QFileInfo(info.absolutePath()).isDir() ? 0 : ENOENT;
    return 0;
#endif
}

int syncToDisk(int handle) {
#ifdef Q_OS_UNIX
    // The fsync errors EINVAL and EROFS, from files that cannot be synced, are not reported.
    if (::fsync(handle) != 0 && errno != EINVAL && errno != EROFS)
        return errno;
#else
    Q_UNUSED(handle);
#endif
    return 0;
}

int writeAll(int handle, const char* data, qint64 size) {
#ifdef Q_OS_UNIX
    qint64 done = 0;
    while (done < size) {
        const ssize_t n = ::write(handle, data + done, size_t(size - done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes would loop forever, so it ends the write with EIO.
        if (n <= 0)
            return n < 0 ? errno : EIO;
        done += n;
    }
    return 0;
#else
    Q_UNUSED(handle);
    Q_UNUSED(data);
    Q_UNUSED(size);
    return kNoDirectWrite;
#endif
}

} // namespace store::platform
