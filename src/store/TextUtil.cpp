/*
 * Provides text helpers for search and replace, and for joining lines into one.
 */
#include "TextUtil.h"

namespace store {

QString replaceText(const QString& text, const QString& find, const QString& replacement, int start,
                    int count, int compare) {
    QString result = text;
    if (find.isEmpty())
        return result;
    // Any compare value other than 1 means an exact match.
    const Qt::CaseSensitivity cs = compare == 1 ? Qt::CaseInsensitive : Qt::CaseSensitive;
    const qsizetype from = qMax(0, start - 1);
    int done = 0;
    // Each search starts again at from, so text that a replacement forms with its neighbours is
    // matched again: "aaa" with "aa" replaced by "a" becomes "aa" and then "a".
    for (qsizetype at = result.indexOf(find, from, cs); at >= 0;
         at = result.indexOf(find, from, cs)) {
        result.replace(at, find.size(), replacement);
        if (count >= 0 && ++done >= count)
            break;
        // A replacement that contains the searched text would never end.
        if (replacement.contains(find, cs))
            break;
    }
    return result;
}

QString removeLineBreaks(const QString& text) {
    QString out = text;
    out.remove(u'\r');
    out.remove(u'\n');
    return out;
}

} // namespace store
