/*
 * Imposes a limit on the size of files a process may write, either in a forked child for the
 * length of one action or in the current process for as long as an object lives.
 * inChildWithFileSizeLimit forks, sets the soft limit in the child, runs the action there and
 * sends its UTF-8 text back through a pipe. The parent reads until the stream ends, reaps the
 * child, and turns a death by signal into text. FileSizeLimit saves the current soft limit when
 * built and sets it back when destroyed. makeFifo makes a named pipe only its owner can read and
 * write.
 */
#include "FileSizeLimit.h"

#include <QByteArray>
#include <QFile>

#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace testing_support {
namespace {

// Long enough for any write a test makes; a child stuck on a lock inherited from another
// thread of the parent is ended instead of hanging the test run.
constexpr unsigned kChildSeconds = 60;

// Changes only the soft limit and keeps the hard limit read by getrlimit; setrlimit refuses a soft
// limit above the hard one, and either failing call gives false.
bool setSoftLimit(rlim_t limit) {
    rlimit value{};
    if (getrlimit(RLIMIT_FSIZE, &value) != 0)
        return false;
    value.rlim_cur = limit;
    return setrlimit(RLIMIT_FSIZE, &value) == 0;
}

// Loops because write may take fewer bytes than offered; on an error or a zero-byte write it stops
// quietly, so the parent then gets a shortened text.
void writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n <= 0)
            return;
        done += n;
    }
}

} // namespace

QString inChildWithFileSizeLimit(qint64 limitBytes, const std::function<QString()>& action) {
    int channel[2];
    if (::pipe(channel) != 0)
        return QStringLiteral("child process: no pipe");
    const pid_t pid = ::fork();
    if (pid < 0)
        return QStringLiteral("child process: fork failed");
    if (pid == 0) {
        ::close(channel[0]);
        ::alarm(kChildSeconds);
        int status = 0;
        if (!setSoftLimit(rlim_t(limitBytes))) {
            writeAll(channel[1], "child process: no limit");
            status = 1;
        } else {
            try {
                // Inside action a write past the limit fails with EFBIG instead of ending the
                // child, and the text the action returns is what the parent receives.
                writeAll(channel[1], action().toUtf8());
            } catch (...) {
                writeAll(channel[1], "child process: exception");
                status = 1;
            }
        }
        ::close(channel[1]);
        // No exit handlers: they belong to the parent (and the leak checker would report the
        // parent's objects).
        ::_exit(status);
    }
    ::close(channel[1]);
    QByteArray out;
    char buffer[4096];
    // End of stream comes only once every write end is closed; the parent closed its own copy just
    // above, otherwise this loop would wait forever.
    for (;;) {
        const ssize_t n = ::read(channel[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        out.append(buffer, n);
    }
    ::close(channel[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A child ended by the alarm arrives here as a signal; a child that exits with status 1 has
    // already put its reason into the pipe text.
    if (!WIFEXITED(status))
        return QStringLiteral("child process ended by signal %1").arg(WTERMSIG(status));
    return QString::fromUtf8(out);
}

FileSizeLimit::FileSizeLimit(qint64 limitBytes) {
    rlimit value{};
    getrlimit(RLIMIT_FSIZE, &value);
    previousSoftLimit_ = value.rlim_cur;
    setSoftLimit(rlim_t(limitBytes));
}

FileSizeLimit::~FileSizeLimit() {
    setSoftLimit(rlim_t(previousSoftLimit_));
}

bool makeFifo(const QString& path) {
    return ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

} // namespace testing_support
