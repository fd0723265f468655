#pragma once

#include <QByteArray>
#include <QString>

class QFileDevice;

namespace store {

// The cause of a failed file operation in words a user understands, from the technical
// text the system or a library gave ("No space left on device" becomes "磁盘空间不足").
// A text with no known cause gives a general one; the technical text belongs in error.log.
QString fileFailureCause(const QString& technicalText);

// The cause for a C library error number (errno).
QString fileFailureCause(int errorNumber);

// Writes all of bytes to the open file straight through its handle, past Qt's buffer, whose
// failures lose the system's error number. Returns an empty text, or the cause as above with
// the technical text in *technicalText.
QString writeAllTo(QFileDevice& file, const QByteArray& bytes, QString* technicalText);

} // namespace store
