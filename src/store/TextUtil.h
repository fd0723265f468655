#pragma once

#include <QString>

namespace store {

// Replaces occurrences of find in text, searching from start (1-based) each time again,
// up to count replacements (-1 for all). compare: 0 exact, 1 ignoring case.
QString replaceText(const QString& text, const QString& find, const QString& replacement,
                    int start = 1, int count = -1, int compare = 0);

// Removes every CR and LF.
QString removeLineBreaks(const QString& text);

} // namespace store
