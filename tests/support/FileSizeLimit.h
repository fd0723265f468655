#pragma once

// Real write failures for tests: a limit on the size of any file a process writes, as a full
// or limited file system imposes. Writes beyond it fail with EFBIG because the program
// ignores SIGXFSZ itself (store/Platform), as the test processes do at start.

#include <QString>
#include <QtGlobal>

#include <functional>

namespace testing_support {

// Runs action in a forked child process under the limit and returns the text it returned.
// Only code without widgets may run there (store and package functions, no message boxes).
// A child that crashes, hangs or throws gives a text starting with "child process".
QString inChildWithFileSizeLimit(qint64 limitBytes, const std::function<QString()>& action);

// The limit in this process while the object lives, for tests that need the real windows.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 limitBytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    quint64 previousSoftLimit_ = 0;
};

// A named pipe at path, for tests of files that are no regular file; false where there is none.
bool makeFifo(const QString& path);

} // namespace testing_support
