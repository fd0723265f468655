#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

namespace store {

// Causes come from error codes only: the texts beside them are worded by the system, by
// libzip or by Qt's translation, and a text that changes with a language must not decide
// what the user is told.

enum class FileAccess { Read, Write };

// The cause of a failed file operation in words a user understands, for a C library error
// number (errno): "磁盘空间不足", "没有写入权限", "文件不存在", "是文件夹", ... A number with no
// known cause gives a general one.
QString fileFailureCause(int errorNumber, FileAccess access = FileAccess::Write);

// The cause of a failure Qt reported on the file at path. Qt keeps no error number, so the
// system is asked about access to path; Qt's own error code decides when it says nothing.
QString fileFailureCause(QFileDevice::FileError error, const QString& path, FileAccess access);
// The same for a file object that just failed.
QString fileFailureCause(const QFileDevice& file, FileAccess access);

// The general cause, when nothing more is known.
QString unknownFileFailureCause();

// Writes all of bytes to the open file straight through its handle, past Qt's buffer, whose
// failures lose the system's error number. Returns an empty text, or the cause as above with
// the technical text in *technicalText.
QString writeAllTo(QFileDevice& file, const QByteArray& bytes, QString* technicalText);

} // namespace store
