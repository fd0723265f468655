#pragma once

#include <QByteArray>
#include <QString>

namespace store {

// Replaces path with bytes through a temporary file in the same folder that is flushed to
// disk and then renamed over the target, so the target is either the old file or the new
// one, never half written. A file marked read-only is refused even for a privileged user,
// as a read-only report must stay as it is. Returns an empty text on success, otherwise a
// description of the failure for the user.
QString writeFileAtomically(const QString& path, const QByteArray& bytes);

} // namespace store
