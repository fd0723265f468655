/*
 * Builds the talent-training page: two count lines, a grid of trained people, and the bindings
 * that tie every box and grid column to stored fields. The constructor creates the boxes, lays
 * them out through addCountLine and addList, takes each grid column out as an array of typed
 * cells, and then binds them. Form_Load runs last because both the tab order and the degree list
 * need the grid to exist. An edit in any promoted-by-level box recomputes the promoted total. No
 * such handler is attached to the trained-people parts here.
 */
#include "TalentsPage.h"

#include "Money.h"
#include "store/ui/Common.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace pages {
namespace {
// Grid column indexes. They must follow the order of the ColumnSpec list passed to addList, since
// columnCells and loadCodeList pick columns by these numbers.
enum Column { Name, Age, Date, School, Degree };
} // namespace

TalentsPage::TalentsPage(PageHost& host, QWidget* parent)
    : ResultPage(host, QStringLiteral("Form7"), QStringLiteral("成果及成效—人才"),
                 button::Publications, button::Achievements, parent) {
    txtRC = totalBox(QStringLiteral("txtRC"));
    // The part boxes are named txtRC_1_0 to txtRC_1_3 with length 4. Unlike the promoted parts
    // below, they get no change handler, so txtRC is not summed from them here.
    for (size_t i = 0; i < txtRC_1.size(); ++i)
        txtRC_1[i] = countBox(QStringLiteral("txtRC_1_%1").arg(i), 4);
    txtJS = totalBox(QStringLiteral("txtJS"));
    // Each promoted part calls txtJS_1_Change on every edit, so after any change txtJS shows the
    // sum of all three parts.
    for (size_t i = 0; i < txtJS_1.size(); ++i)
        txtJS_1[i] = countBox(QStringLiteral("txtJS_1_%1").arg(i), 4, ui::KeyFilterKind::Digit,
                              [this] { txtJS_1_Change(); });

    const QString unit = QStringLiteral("人");
    addCountLine({{QStringLiteral("培养人才总数"), txtRC, unit},
                  {QStringLiteral("其中：博士后"), txtRC_1[0], unit},
                  {QStringLiteral("博士"), txtRC_1[1], unit},
                  {QStringLiteral("硕士"), txtRC_1[2], unit},
                  {QStringLiteral("学士"), txtRC_1[3], unit}});
    addCountLine({{QStringLiteral("晋升职称人数"), txtJS, unit},
                  {QStringLiteral("其中：正高级"), txtJS_1[0], unit},
                  {QStringLiteral("副高级"), txtJS_1[1], unit},
                  {QStringLiteral("中级"), txtJS_1[2], unit}});

    // ColumnSpec members in order: heading, control name, kind, max length, key filter, date
    // format, width share. An explicit {} leaves a member empty rather than taking its default, so
    // only the date column sets a format (yyyy.MM.dd). The school column is widest with share 4.
    rows = addList(
        {{QStringLiteral("姓名"), QStringLiteral("txtName"), CellKind::Text, 50, {}, {}, 2},
         {QStringLiteral("年龄"),
          QStringLiteral("txtNo"),
          CellKind::Text,
          3,
          ui::KeyFilterKind::Decimal,
          {},
          1},
         {QStringLiteral("毕业时间"),
          QStringLiteral("txtDate"),
          CellKind::Date,
          0,
          {},
          QStringLiteral("yyyy.MM.dd"),
          2},
         {QStringLiteral("毕业学校"), QStringLiteral("txtGB"), CellKind::Text, 100, {}, {}, 4},
         {QStringLiteral("取得学位"), QStringLiteral("cmbQtxw"), CellKind::List, 0, {}, {}, 2}});
    // One array per grid column, indexed by row, typed to match the column's CellKind. The arrays
    // are sized kResultRows.
    txtName = columnCells<QLineEdit>(rows, Name);
    txtNo = columnCells<QLineEdit>(rows, Age);
    txtDate = columnCells<QDateEdit>(rows, Date);
    txtGB = columnCells<QLineEdit>(rows, School);
    cmbQtxw = columnCells<QComboBox>(rows, Degree);
    // Every change to an age box is checked by clearIfNotNumeric, whatever way the text arrives.
    // Each lambda captures its own box, so a connection checks only that cell.
    for (QLineEdit* age : txtNo)
        connect(age, &QLineEdit::textChanged, this, [age] { ui::clearIfNotNumeric(age); });

    // Single counts go to form cgcx through Conv::Number. The five grid columns go together as one
    // ListBinding to form rcpy. The age is stored as a string through Conv::Figure, and the degree
    // through Conv::Choice.
    setBindings({
        FieldBinding{form::cgcx, field::PYRC_ZSH, store::FieldType::Int, txtRC, Conv::Number},
        FieldBinding{form::cgcx, field::PYRC_BSHH, store::FieldType::Int, txtRC_1[0], Conv::Number},
        FieldBinding{form::cgcx, field::PYRC_BSH, store::FieldType::Int, txtRC_1[1], Conv::Number},
        FieldBinding{form::cgcx, field::PYRC_SSH, store::FieldType::Int, txtRC_1[2], Conv::Number},
        FieldBinding{form::cgcx, field::PYRC_XSH, store::FieldType::Int, txtRC_1[3], Conv::Number},
        FieldBinding{form::cgcx, field::JSHZHCH_ZSH, store::FieldType::Int, txtJS, Conv::Number},
        FieldBinding{form::cgcx, field::JSHZHCH_ZHG, store::FieldType::Int, txtJS_1[0],
                     Conv::Number},
        FieldBinding{form::cgcx, field::JSHZHCH_FG, store::FieldType::Int, txtJS_1[1],
                     Conv::Number},
        FieldBinding{form::cgcx, field::JSHZHCH_ZHJ, store::FieldType::Int, txtJS_1[2],
                     Conv::Number},
        ListBinding{form::rcpy,
                    {{field::XM, store::FieldType::String, Conv::Text, cellsOf(txtName)},
                     {field::LN, store::FieldType::String, Conv::Figure, cellsOf(txtNo)},
                     {field::BYSJ, store::FieldType::String, Conv::Date, cellsOf(txtDate)},
                     {field::BYYX, store::FieldType::String, Conv::Text, cellsOf(txtGB)},
                     {field::XW, store::FieldType::String, Conv::Choice, cellsOf(cmbQtxw)}}},
    });
    // Called last, since it needs both the count boxes and the built grid.
    Form_Load();
}

void TalentsPage::Form_Load() {
    // Tab order puts each count line's total before its parts, then the grid cells row by row as
    // tabSequence gives them.
    QList<QWidget*> order{txtRC};
    order << txtRC_1[0] << txtRC_1[1] << txtRC_1[2] << txtRC_1[3] << txtJS;
    order << txtJS_1[0] << txtJS_1[1] << txtJS_1[2];
    setTabSequence(order + rows->tabSequence());
    // Fills the degree column's list cells from code list XUEWEI for form7. This works on the
    // grid's cells, so it must follow addList.
    loadCodeList(rows, Degree, QStringLiteral("XUEWEI"), QStringLiteral("form7"));
}

void TalentsPage::txtJS_1_Change() {
    // Rebuilds the total from all three parts rather than adjusting it by the change, so the total
    // is right whichever box changed, including a box that was cleared.
    txtJS->setText(sumOf(QList<QLineEdit*>(txtJS_1.begin(), txtJS_1.end())).toPlainText());
}

} // namespace pages
