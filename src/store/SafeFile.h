#pragma once

#include <QByteArray>
#include <QString>

namespace store {

// Every file of the user's work is written through here, so that a failed write (a full
// disk, a size limit, a read-only folder) is noticed before anything reports success.
// Failures are returned as a message for the user in Chinese naming the cause; the
// technical text goes to error.log.

// Replaces path with bytes through a temporary file in the same folder that is flushed to
// disk, checked and then renamed over the target, so the target is either the old file or
// the new one, never half written. A file marked read-only is refused even for a privileged
// user, as a read-only report must stay as it is. Returns an empty text on success.
QString writeFileAtomically(const QString& path, const QByteArray& bytes);

// Reads the whole file into *bytes. Returns an empty text on success.
QString readWholeFile(const QString& path, QByteArray* bytes);

// Copies from over to through writeFileAtomically. *sourceUnreadable tells a source that
// could not be read (typically held open by another program) from a failed write.
QString copyFileAtomically(const QString& from, const QString& to,
                           bool* sourceUnreadable = nullptr);

// Renames a finished file over target, replacing it in one step.
QString replaceFile(const QString& finished, const QString& target);

// The user's message for a failed write of path, from the system's or a library's text,
// which is logged.
QString writeFailure(const QString& path, const QString& technicalText);

} // namespace store
