#include "store/Clipboard.h"

#include <QDate>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

QString shown(const QList<QStringList>& rows) {
    QStringList out;
    for (const QStringList& row : rows)
        out << u"["_s + row.join(u'|') + u']';
    return out.join(QString());
}

} // namespace

TEST(Clipboard, ASpreadsheetBlockBecomesRowsOfCells) {
    struct Case {
        QString text;
        QString rows; // each row in brackets, cells split by "|"
    };
    const Case cases[] = {
        // Excel and WPS end every row, the last as well, with CR LF; Calc with LF.
        {u"甲\t乙\r\n丙\t丁\r\n"_s, u"[甲|乙][丙|丁]"_s},
        {u"甲\t乙\n丙\t丁"_s, u"[甲|乙][丙|丁]"_s},
        {u"甲\r丙\r"_s, u"[甲][丙]"_s},
        // Empty cells keep their places, at the end of a row as well.
        {u"\t乙\t\r\n"_s, u"[|乙|]"_s},
        // An empty row between two stays a row.
        {u"甲\n\n丙\n"_s, u"[甲][][丙]"_s},
        // A quoted cell holds line breaks, tabs and doubled quotes.
        {u"\"澄湾大学\n海洋学院\"\t2023-5-1\r\n"_s, u"[澄湾大学\n海洋学院|2023-5-1]"_s},
        {u"\"a\tb\"\t\"说\"\"好\"\"\"\n"_s, u"[a\tb|说\"好\"]"_s},
        {u"\"\"\tx\n"_s, u"[|x]"_s},
        // A quote inside a cell, or one never closed, is text.
        {u"12\"\t寸\n"_s, u"[12\"|寸]"_s},
        {u"\"未完\t续\n"_s, u"[\"未完|续]"_s},
        // One cell's text.
        {u"只有一格"_s, u"[只有一格]"_s},
        {QString(), QString()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shown(store::parseCellBlock(c.text)), c.rows) << c.text.toStdString();
}

TEST(Clipboard, ABlockIsTextWithATabOrALineBreak) {
    EXPECT_FALSE(store::isCellBlock(u"一格的文字"_s));
    EXPECT_TRUE(store::isCellBlock(u"一格\r\n"_s));
    EXPECT_TRUE(store::isCellBlock(u"甲\t乙"_s));
}

TEST(Clipboard, DatesInTheUsualChineseForms) {
    struct Case {
        QString text;
        QDate date; // invalid: no date
    };
    const Case cases[] = {
        {u"2023-5-1"_s, QDate(2023, 5, 1)},
        {u"2023/05/01"_s, QDate(2023, 5, 1)},
        {u"2023.5.1"_s, QDate(2023, 5, 1)},
        {u"2023年5月1日"_s, QDate(2023, 5, 1)},
        {u"2023年05月01"_s, QDate(2023, 5, 1)},
        {u" 2024-02-29 "_s, QDate(2024, 2, 29)},
        {u"2023-05-01 00:00:00"_s, QDate(2023, 5, 1)},
        {u"2023-5-1 8:30"_s, QDate(2023, 5, 1)},
        {u"2023-02-29"_s, QDate()},
        {u"2023-13-01"_s, QDate()},
        {u"23-5-1"_s, QDate()},
        {u"2023-5"_s, QDate()},
        {u"5/1/2023"_s, QDate()},
        {u"二〇二三年五月一日"_s, QDate()},
        {u"45047"_s, QDate()}, // a spreadsheet's day number is no date a person wrote
        {QString(), QDate()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(store::parseCellDate(c.text), c.date) << c.text.toStdString();
}
