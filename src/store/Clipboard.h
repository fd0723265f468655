#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

namespace store {

// A block of cells as spreadsheets (Excel, WPS 表格, LibreOffice Calc) put it on the clipboard
// as plain text: cells separated by tabs, rows by line breaks (CR LF, LF or CR), a cell in
// double quotes when it holds a line break, a tab or a quote, with a quote inside doubled.
// The line break closing the last row makes no row of its own. Rows keep their own number of
// cells; a text without a tab or a line break is one cell.
QList<QStringList> parseCellBlock(const QString& text);

// Whether a pasted text is more than one cell's plain text: it holds a tab or a line break.
bool isCellBlock(const QString& text);

// A date as people write it in a cell: "2023-5-1", "2023/05/01", "2023.5.1", "2023年5月1日",
// with blanks around it or a time of day after it ("2023-05-01 00:00:00"). Invalid when the
// text is no such date or no day of the calendar.
QDate parseCellDate(const QString& text);

} // namespace store
