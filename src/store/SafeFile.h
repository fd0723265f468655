#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QFile;

namespace store {

// Every file of the user's work is written through here, so that a failed write (a full
// disk, a size limit, a read-only folder) is noticed before anything reports success.
// Failures are returned as a message for the user in Chinese naming the cause and the file;
// the technical text goes to error.log.

// Every temporary file the program writes beside its target starts with this and ends in six
// random letters and digits, so one rule finds what an interrupted run left anywhere.
constexpr char kWritingPrefix[] = ".esp-writing-";

// Replaces path with bytes through a temporary file in the same folder that is flushed to
// disk, checked and then renamed over the target, so the target is either the old file or
// the new one, never half written. A file marked read-only is refused even for a privileged
// user, as a read-only report must stay as it is. Returns an empty text on success; *cause,
// when given, gets the cause alone, for a message that does not name path.
QString writeFileAtomically(const QString& path, const QByteArray& bytes, QString* cause = nullptr);

// writeFileAtomically, then the file read back and compared with bytes: for a file handed to
// someone else (an exported report, a table), which must hold exactly what was meant.
QString writeAndReadBack(const QString& path, const QByteArray& bytes);

// Reads the whole of one of the program's own files into *bytes. Returns an empty text on
// success.
QString readWholeFile(const QString& path, QByteArray* bytes);

// A file the user named (an attachment, a package, a recovery copy): only a regular file is
// taken. A device, a pipe, a socket or a folder is refused at once, never waited for or read
// without end. Both return an empty text, or the cause in Chinese without the file's name.
QString openUserFile(const QString& path, QFile& file);
// Reads at most cap bytes; a longer file is refused with tooLargeCause().
QString readUserFile(const QString& path, qint64 cap, QByteArray* bytes);
QString tooLargeCause();

// Copies from over to through writeFileAtomically. *sourceUnreadable tells a source that
// could not be read (typically held open by another program) from a failed write.
QString copyFileAtomically(const QString& from, const QString& to, bool* sourceUnreadable = nullptr,
                           QString* cause = nullptr);

// Renames a finished file over target, replacing it in one step.
QString replaceFile(const QString& finished, const QString& target);
QString replaceFile(const QString& finished, const QString& target, QString* cause);

// The user's message for a write of path that reached the disk but read back different; the
// technical text is logged.
QString writeFailure(const QString& path, const QString& technicalText);

// Removes the temporary files (kWritingPrefix) an interrupted run left in folder, unless
// another running copy of the program is writing there. Only names the program makes.
void removeWritingLeftovers(const QString& folder);

// Held while a temporary file is written into a folder other than the work folder, so a
// second copy of the program does not take it for a leftover.
class WritingLock {
public:
    explicit WritingLock(const QString& folder);
    ~WritingLock();
    WritingLock(const WritingLock&) = delete;
    WritingLock& operator=(const WritingLock&) = delete;

private:
    struct Impl;
    Impl* d_;
};

} // namespace store
