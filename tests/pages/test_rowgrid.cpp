#include "TestSupport.h"
#include "pages/RowGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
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
    EXPECT_EQ(grid.findChild<QLineEdit*>(QStringLiteral("txtName_2")), grid.text(2, 0));
    EXPECT_EQ(grid.findChild<QDateEdit*>(QStringLiteral("txtDate_0")), grid.date(0, 1));
    EXPECT_EQ(grid.findChild<QComboBox*>(QStringLiteral("txtLB_1")), grid.list(1, 2));
    EXPECT_EQ(grid.text(0, 0)->maxLength(), 100);
    EXPECT_EQ(grid.cell(3, 0), nullptr);
    EXPECT_EQ(grid.columnIndex(QStringLiteral("txtLB")), 2);

    const QList<QWidget*> order = grid.tabSequence();
    ASSERT_EQ(order.size(), 12);
    EXPECT_EQ(order[4], grid.cell(1, 0));

    grid.setListItems(2, {QStringLiteral("发明专利"), QStringLiteral("实用新型")});
    EXPECT_EQ(grid.list(2, 2)->count(), 2);
    EXPECT_EQ(grid.list(2, 2)->currentIndex(), -1);
    grid.list(1, 2)->setCurrentIndex(1);
    grid.date(1, 1)->setDate(QDate(2008, 5, 1));
    EXPECT_EQ(grid.value(1, 2), QStringLiteral("实用新型"));
    EXPECT_EQ(grid.value(1, 1), QStringLiteral("2008.05.01"));
    EXPECT_EQ(grid.value(1, 1, QStringLiteral("yyyy-M-d")), QStringLiteral("2008-5-1"));

    // The column's key filter is attached to every cell.
    QTest::keyClicks(grid.text(2, 3), QStringLiteral("1a2"));
    EXPECT_EQ(grid.text(2, 3)->text(), QStringLiteral("12"));
}
