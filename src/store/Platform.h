#pragma once

// The one place for calls that differ between systems. Everything else goes through Qt or
// the C++ library.

#include <QString>
#include <QtGlobal>

class QFile;

namespace store::platform {

// A file-size limit then makes a write fail with EFBIG, reported like a full disk, instead
// of ending the program. Called first thing at start.
void ignoreFileSizeSignal();

// Whether permissions do not apply to this process (root on POSIX).
bool permissionsIgnored();

enum class OpenVerdict { Opened, Failed, NotRegular };

// Opens path for reading without waiting on a device or a pipe: a FIFO with no writer, a
// terminal or a socket is never waited for, and what was opened is judged by the opened
// handle itself, so nothing can be swapped in between. *errorNumber gets the system's error
// number on failure (or EISDIR for a folder).
OpenVerdict openRegularForReading(const QString& path, QFile& file, int* errorNumber);

// The system's error number that would refuse write (or read) access to path, which need
// not exist (its folder is asked then); 0 when none is found. Used to name the cause of a
// failure that Qt reported without one.
int accessErrorNumber(const QString& path, bool write);

// Flushes the file's data to the disk; the system's error number, or 0.
int syncToDisk(int handle);

// Writes all of size bytes to the open handle; the system's error number, or 0. False
// (-1) where the system has no such call: the caller writes through Qt then.
int writeAll(int handle, const char* data, qint64 size);
constexpr int kNoDirectWrite = -1;

} // namespace store::platform
