#include "Clipboard.h"

#include <QRegularExpression>

namespace store {

bool isCellBlock(const QString& text) {
    return text.contains(u'\t') || text.contains(u'\n') || text.contains(u'\r');
}

QList<QStringList> parseCellBlock(const QString& text) {
    QList<QStringList> rows;
    QStringList row;
    QString cell;
    const qsizetype n = text.size();
    qsizetype i = 0;
    bool cellStarted = false; // the row has a cell begun, even an empty one
    const auto endCell = [&] {
        row << cell;
        cell.clear();
    };
    const auto endRow = [&] {
        endCell();
        rows << row;
        row.clear();
        cellStarted = false;
    };
    while (i < n) {
        const QChar c = text.at(i);
        if (c == u'"' && cell.isEmpty()) {
            // A quoted cell: it ends at a quote that is not doubled. A quote that closes
            // nothing before the end leaves the text as typed, opening quote included.
            qsizetype j = i + 1;
            QString quoted;
            bool closed = false;
            while (j < n) {
                if (text.at(j) == u'"') {
                    if (j + 1 < n && text.at(j + 1) == u'"') {
                        quoted += u'"';
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                quoted += text.at(j++);
            }
            if (closed) {
                cell = quoted;
                i = j;
                // Text after the closing quote up to the separator belongs to the cell.
                while (i < n && text.at(i) != u'\t' && text.at(i) != u'\n' && text.at(i) != u'\r')
                    cell += text.at(i++);
                cellStarted = true;
                continue;
            }
        }
        if (c == u'\t') {
            endCell();
            cellStarted = true;
            ++i;
        } else if (c == u'\r' || c == u'\n') {
            endRow();
            i += c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n' ? 2 : 1;
        } else {
            cell += c;
            cellStarted = true;
            ++i;
        }
    }
    if (cellStarted || !cell.isEmpty())
        endRow();
    return rows;
}

QDate parseCellDate(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^\\s*(\\d{4})\\s*[-/.年]\\s*(\\d{1,2})\\s*[-/.月]\\s*(\\d{1,2})\\s*日?"
                       "(?:\\s+\\d{1,2}:\\d{2}(?::\\d{2})?)?\\s*$"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return {};
    return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
}

} // namespace store
