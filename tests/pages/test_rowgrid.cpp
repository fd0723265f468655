/*
 * Tests for RowGrid, which builds a grid of editor widgets from column descriptions and a row
 * count. The first test checks that each cell's object name is its column's name plus a zero-based
 * row suffix, that the (row, column) accessors return those widgets, and that tab order, list
 * items, stored-text conversion and the column key filter work. The second test shows the grid on
 * screen. It checks that a loaded text keeps its caret at the start, that the tooltip follows the
 * full text, and that fitColumn keeps a sample fully visible in a squeezed grid.
 */
#include "TestSupport.h"
#include "pages/Binding.h"
#include "pages/RowGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

#include <gtest/gtest.h>

using pages::CellKind;
using pages::RowGrid;

TEST(RowGrid, NamesCellsByColumnAndRowAndTabsRowByRow) {
    RowGrid grid(
        {{QStringLiteral("名称"), QStringLiteral("txtName"), CellKind::Text, 100, {}, QString(), 1},
         {QStringLiteral("日期"),
          QStringLiteral("txtDate"),
          CellKind::Date,
          0,
          {},
          QStringLiteral("yyyy.MM.dd"),
          1},
         {QStringLiteral("类别"), QStringLiteral("txtLB"), CellKind::List, 0, {}, QString(), 1},
         {QStringLiteral("数"), QStringLiteral("txtNum"), CellKind::Text, 4,
          ui::KeyFilterKind::Digit, QString(), 1}},
        3);
    EXPECT_EQ(grid.rowCount(), 3);
    // Cell names join the column's object name and the zero-based row with "_", so row 2 of
    // "txtName" is "txtName_2". The typed accessors take (row, column).
    EXPECT_EQ(grid.findChild<QLineEdit*>(QStringLiteral("txtName_2")), grid.text(2, 0));
    EXPECT_EQ(grid.findChild<QDateEdit*>(QStringLiteral("txtDate_0")), grid.date(0, 1));
    EXPECT_EQ(grid.findChild<QComboBox*>(QStringLiteral("txtLB_1")), grid.list(1, 2));
    EXPECT_EQ(grid.text(0, 0)->maxLength(), 100);
    // With three rows the valid rows are 0 to 2, so row 3 gives nullptr instead of a widget.
    EXPECT_EQ(grid.cell(3, 0), nullptr);
    EXPECT_EQ(grid.columnIndex(QStringLiteral("txtLB")), 2);

    const QList<QWidget*> order = grid.tabSequence();
    // Tab order runs row by row, so 4 columns × 3 rows = 12 widgets. Row 0 fills indexes 0–3,
    // which puts row 1's first cell at index 4.
    ASSERT_EQ(order.size(), 12);
    EXPECT_EQ(order[4], grid.cell(1, 0));

    grid.setListItems(2, {QStringLiteral("发明专利"), QStringLiteral("实用新型")});
    EXPECT_EQ(grid.list(2, 2)->count(), 2);
    EXPECT_EQ(grid.list(2, 2)->currentIndex(), -1);
    grid.list(1, 2)->setCurrentIndex(1);
    grid.date(1, 1)->setDate(QDate(2008, 5, 1));
    // Conv::Choice stores the selected item's text. Conv::PatentDate stores year-month-day without
    // leading zeros, whatever the cell's "yyyy.MM.dd" display format is.
    EXPECT_EQ(pages::storedText(grid.cell(1, 2), pages::Conv::Choice), QStringLiteral("实用新型"));
    EXPECT_EQ(pages::storedText(grid.cell(1, 1), pages::Conv::PatentDate),
              QStringLiteral("2008-5-1"));

    // The column's key filter is attached to every cell.
    QTest::keyClicks(grid.text(2, 3), QStringLiteral("1a2"));
    // The Digit filter drops the letter, so typing "1a2" leaves "12".
    EXPECT_EQ(grid.text(2, 3)->text(), QStringLiteral("12"));
}

// A text put in from a loaded report shows its beginning, which names the thing; the whole
// text is the tooltip and stays current as the user types. A fitted column shows its sample
// whole even when the grid is squeezed.
TEST(RowGrid, LoadedTextShowsItsBeginningAndTheWholeTextAsTooltip) {
    RowGrid grid({{QStringLiteral("专利名称"),
                   QStringLiteral("txtName"),
                   CellKind::Text,
                   100,
                   {},
                   QString(),
                   4},
                  {QStringLiteral("申请/授权号"),
                   QStringLiteral("txtNo"),
                   CellKind::Text,
                   100,
                   {},
                   QString(),
                   1}},
                 2);
    const QString number = QStringLiteral("ZL202310123456.7");
    // The column is fitted to the sample before the grid is squeezed to 120 pixels, which is
    // narrower than the two columns would otherwise take.
    grid.fitColumn(1, number);
    grid.resize(120, grid.sizeHint().height());
    grid.show();
    QApplication::setActiveWindow(&grid);
    // The window must be exposed and active before the test measures widget widths or gives focus
    // for typing.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));

    QLineEdit* name = grid.text(0, 0);
    const QString title = QStringLiteral("一种赤潮监测浮标的锚系装置及其布放回收方法");
    // assign moves the caret to 0 so that the start of a long title is the visible part.
    pages::assign(name, pages::Conv::Text, title);
    EXPECT_EQ(name->cursorPosition(), 0);
    EXPECT_EQ(name->toolTip(), title);

    // Typing at the end keeps the caret there.
    name->setFocus();
    name->end(false);
    testing_support::typeText(name, QStringLiteral("甲"));
    // After typing one character at the end, the caret sits one past the old length.
    EXPECT_EQ(name->cursorPosition(), title.size() + 1);
    EXPECT_EQ(name->toolTip(), title + QStringLiteral("甲"));

    QLineEdit* no = grid.text(1, 1);
    pages::assign(no, pages::Conv::Text, number);
    EXPECT_EQ(no->cursorPosition(), 0);
    // This builds the style option the way QLineEdit does, so subElementRect returns the text area
    // left inside the frame. That area's width is then compared with the sample's pixel advance.
    QStyleOptionFrame option;
    option.initFrom(no);
    option.lineWidth = no->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, no);
    const QRect shown = no->style()->subElementRect(QStyle::SE_LineEditContents, &option, no);
    EXPECT_GE(shown.width(), no->fontMetrics().horizontalAdvance(number))
        << "box " << no->width() << " wide";
}
