#pragma once

// Turns the readable layout description of a Word template (resources/word/*.layout) into
// the template's document part. Used at build time only.
//
// A layout is a list of lines; blank lines and lines starting with '#' are skipped.
//   set NAME text            ${NAME} in later lines stands for text
//   include FILE             reads another layout file (path relative to this one)
//   cover-title / heading / subheading / para / line / center / right [OPTIONS] TEXT
//                            a paragraph of that kind; options: hei (黑体), bold, size=HALFPOINTS
//   blank [N]                N empty lines
//   page-break               the next paragraph starts a new page
//   table [noborder] [center] [size=HALFPOINTS] WIDTH...    a table, column widths in twips
//   [OPTIONS] | cell | cell | ...                           a row of the table
//   end                      ends the table
// Row options: head (repeated header row, shaded, bold), h=TWIPS (least height),
// repeat A..B or repeat N (one row per number, '#' in the row standing for it),
// each X,Y,Z (one row per item: '@' is the item, '#' its number from 1).
// A cell may begin with [options]: span=N, left, right, top, bold, hei (黑体), under (a
// line below the cell only), shade, vmerge (merged with the cells marked merged below it). "\\"
// starts a new paragraph in a cell; a paragraph starting with ">>" is right-aligned. In any text,
// {NAME} is a legacy text form field, {NAME:u} an underlined one, {@NAME} an empty bookmark.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace report::templet {

struct BuiltDocument {
    QByteArray documentXml;
    QStringList formFields; // in document order
    QStringList bookmarks;  // plain bookmarks, in document order
};

// The document part described by the layout file, or nothing with error set (file and line).
std::optional<BuiltDocument> buildDocument(const QString& layoutPath, QString* error);

} // namespace report::templet
