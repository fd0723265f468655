/*
 * Turns a typed name into a file name by replacing characters in place, then trimming trailing
 * dots and blanks, then falling back when nothing is left.
 */
#include "FileName.h"

namespace store {

QString safeFileName(const QString& name, const QString& fallback) {
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    QString out = name.trimmed();
    for (QChar& c : out)
        if (c.unicode() < 0x20 || c.unicode() == 0x7F || forbidden.contains(c))
            c = u'_';
    while (!out.isEmpty() && (out.back() == u'.' || out.back().isSpace()))
        out.chop(1);
    // This runs after the trim, so a name made only of dots is already empty here and gives
    // fallback.
    if (out.startsWith(u'.'))
        out[0] = u'_';
    return out.isEmpty() ? fallback : out;
}

} // namespace store
