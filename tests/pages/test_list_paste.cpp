/*
 * Tests the patents and equipment list pages: how blank date pickers are saved and read back, and
 * how a tab- and line-separated block pasted from a spreadsheet spreads over the rows. The fixture
 * pins "today" before each test and clears it afterwards. Each test has its own temporary program
 * folder and fake host. Pastes that skip cells show one message listing them, and a single Ctrl+Z
 * takes the whole paste back.
 */
#include "FakePages.h"
#include "TestSupport.h"
#include "pages/EquipmentPage.h"
#include "pages/PatentsPage.h"
#include "store/Clock.h"
#include "store/Paths.h"
#include "store/Report.h"
#include "store/ReportReader.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using pages::EquipmentPage;
using pages::PatentsPage;
using testing_support::answerMessages;
using testing_support::FakeHost;
using testing_support::TempProgramFolder;
using testing_support::typeText;

namespace {

class ListPages : public ::testing::Test {
protected:
    // Pinning today makes the date given to an undated row predictable, which is why row 0 below
    // expects "2009-7-15".
    void SetUp() override { store::setTodayForTests(QDate(2009, 7, 15)); }
    // Passing a null QDate removes the pin, so the date does not carry into other tests.
    void TearDown() override { store::setTodayForTests(QDate()); }
    TempProgramFolder folder;
    FakeHost host;
};

// What a row of the patents page shows, cell by cell.
QString rowOf(const PatentsPage& page, int r) {
    // Cells are joined with '|', so empty cells show as nothing between bars, as in "坏日期|X2|||".
    const QDateEdit* date = page.txtDate[size_t(r)];
    return QStringList{page.txtName[size_t(r)]->text(), page.txtNo[size_t(r)]->text(),
                       date->text().trimmed(), page.txtGB[size_t(r)]->text(),
                       page.txtLB[size_t(r)]->currentText()}
        .join(u'|');
}

// Takes a snapshot of every result row, so a test can check that undo put each cell back.
QStringList rowsOf(const PatentsPage& page) {
    QStringList rows;
    for (int r = 0; r < pages::kResultRows; ++r)
        rows << rowOf(page, r);
    return rows;
}

} // namespace

TEST_F(ListPages, AnEmptyRowShowsNoDateAndAFilledRowStoresWhatItAlwaysDid) {
    PatentsPage page(host);
    for (QDateEdit* picker : page.txtDate)
        EXPECT_TRUE(picker->text().trimmed().isEmpty()) << picker->objectName().toStdString();

    typeText(page.txtName[0], u"赤潮监测浮标"_s);
    typeText(page.txtName[1], u"水质传感器"_s);
    page.txtDate[1]->setDate(QDate(2008, 5, 1));
    // saveFun returns an empty string when the save succeeds.
    ASSERT_EQ(page.saveFun(), QString());
    const store::Report saved = store::ReportReader::readFile(store::dataFilePath());
    const store::Table& table = saved.table(store::form::sqzl);
    ASSERT_EQ(table.rows.size(), 2u); // the empty rows' dates store nothing
    // A row filled without its date is stored with today's, as before.
    EXPECT_EQ(table.rows[0].record.text(store::field::SHQSHQSJ), u"2009-7-15");
    EXPECT_EQ(table.rows[1].record.text(store::field::SHQSHQSJ), u"2008-5-1");
    // What the user did not set still shows blank.
    EXPECT_TRUE(page.txtDate[0]->text().trimmed().isEmpty());

    // Read back, a stored row shows its date and the empty rows none.
    PatentsPage again(host);
    // Loading and saving again must still store only two rows, so a blank picker is not turned
    // into a dated row.
    again.load(saved);
    EXPECT_EQ(again.txtDate[1]->date(), QDate(2008, 5, 1));
    EXPECT_TRUE(again.txtDate[2]->text().trimmed().isEmpty());
    ASSERT_EQ(again.saveFun(), QString());
    EXPECT_EQ(
        store::ReportReader::readFile(store::dataFilePath()).table(store::form::sqzl).rows.size(),
        2u);
}

TEST_F(ListPages, ASpreadsheetBlockPastesIntoRowsAndOneUndoTakesItBack) {
    PatentsPage page(host);
    // The window must be shown and active, or the key clicks below never reach the focused box.
    page.show();
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    // Rows 7 and 9 are filled first, so the undo check covers cells that the paste overwrites.
    typeText(page.txtName[7], u"原有专利"_s);
    typeText(page.txtGB[9], u"中国"_s);
    const QStringList before = rowsOf(page);

    // As Excel puts it: CR LF rows, a quoted name holding a line break and quotes.
    const QString block =
        u"\"一种赤潮\n监测浮标\"\tZL200810012345.6\t2008-5-1\t中国\t发明专利\r\n"
        u"\"\"\"海星\"\"号浮标\"\tZL200920012345.1\t2009/05/01\t中国\t实用新型\r\n"
        u"传感器\t\t2009.6.30\t日本\t外观专利\r\n"
        u"监测仪\tX1\t2009年7月1日\t美国\t发明专利\r\n"
        u"坏日期\tX2\t2009-13-01\t\t\r\n"
        u"多一行\r\n"
        u"再多一行\r\n"_s;
    // The paste starts at row 4. Its first six lines land in rows 4 to 9, and the seventh is
    // reported as the one row beyond the page.
    QGuiApplication::clipboard()->setText(block);
    page.txtName[4]->setFocus();
    const auto seen =
        answerMessages([&] { QTest::keyClick(page.txtName[4], Qt::Key_V, Qt::ControlModifier); });

    // A quoted cell drops its line break, and "2009/05/01" on the next row shows as 2009-5-1.
    EXPECT_EQ(rowOf(page, 4), u"一种赤潮监测浮标|ZL200810012345.6|2008-5-1|中国|发明专利");
    EXPECT_EQ(rowOf(page, 5), u"\"海星\"号浮标|ZL200920012345.1|2009-5-1|中国|实用新型");
    // A category the list does not have is left out; the rest of the row goes in.
    EXPECT_EQ(rowOf(page, 6), u"传感器||2009-6-30|日本|");
    EXPECT_EQ(rowOf(page, 7), u"监测仪|X1|2009-7-1|美国|发明专利");
    // Month 13 leaves the date blank. The message numbers rows from 1, so page row 8 appears as
    // 第9行.
    EXPECT_EQ(rowOf(page, 8), u"坏日期|X2|||");
    // A line with a single cell fills only the name, so the "中国" typed earlier into row 9 stays.
    EXPECT_EQ(rowOf(page, 9), u"多一行|||中国|");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, u"以下内容未能粘贴：第7行“类别”（外观专利）；第9行“申请/授权时间”"
                            u"（2009-13-01）；超出本页的 1 行。");

    // One Ctrl+Z takes the whole paste back, every cell as it was.
    QTest::keyClick(page.txtGB[6], Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(rowsOf(page), before);
}

TEST_F(ListPages, PastedCellsPassTheBoxesFiltersAndASingleTextPastesAsUsual) {
    EquipmentPage page(host);
    page.show();
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    struct Case {
        QString price;
        QString count;
        QString date;
        QString shownPrice, shownCount, shownDate;
        bool refused;
    };
    // The clipboard line is date, price, count. The accepted cases show trimming and a normalised
    // date. In the refused cases each of the three cells fails its box's check, so one message
    // names all three.
    const Case cases[] = {
        {u"12.5"_s, u"3"_s, u"2008.1.2"_s, u"12.5"_s, u"3"_s, u"2008.01.02"_s, false},
        {u" 7 "_s, u"12"_s, u"2008-01-31"_s, u"7"_s, u"12"_s, u"2008.01.31"_s, false},
        {u"12a"_s, u"1.5"_s, u"昨天"_s, QString(), QString(), QString(), true},
        {u"123456789"_s, u"-2"_s, u"2008/2/30"_s, QString(), QString(), QString(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.price + u' ' + c.count + u' ' + c.date).toStdString());
        // The trailing newline makes even a single row a block paste.
        QGuiApplication::clipboard()->setText(c.date + u'\t' + c.price + u'\t' + c.count + u'\n');
        QDateEdit* date = page.txtDate(0);
        const auto seen =
            answerMessages([&] { QTest::keyClick(date, Qt::Key_V, Qt::ControlModifier); });
        EXPECT_EQ(page.txtDJ(0)->text(), c.shownPrice);
        EXPECT_EQ(page.txtNum(0)->text(), c.shownCount);
        EXPECT_EQ(date->text().trimmed(), c.shownDate);
        EXPECT_EQ(seen.size(), c.refused ? 1u : 0u);
        if (c.refused) {
            ASSERT_FALSE(seen.empty());
            EXPECT_TRUE(seen[0].text.contains(u"第1行“单价”"));
            EXPECT_TRUE(seen[0].text.contains(u"第1行“购置台数”"));
            EXPECT_TRUE(seen[0].text.contains(u"第1行“购买日期”"));
        }
        // Undoing after each case leaves row 0 empty for the next case.
        QTest::keyClick(date, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(page.txtDJ(0)->text().isEmpty());
        EXPECT_TRUE(date->text().trimmed().isEmpty());
    }

    // A text without tabs and line breaks is an ordinary paste, at the caret.
    typeText(page.txtName(0), u"水质"_s);
    // Text without tabs or line breaks goes in at the caret: it is appended to "水质", and row 1
    // stays empty.
    QGuiApplication::clipboard()->setText(u"分析仪"_s);
    const auto seen =
        answerMessages([&] { QTest::keyClick(page.txtName(0), Qt::Key_V, Qt::ControlModifier); });
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(page.txtName(0)->text(), u"水质分析仪");
    EXPECT_EQ(page.txtName(1)->text(), QString());
}
