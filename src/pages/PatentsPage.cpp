/*
 * Builds the Form5 patents page on ResultPage, between the result indicators and publications
 * pages. Two count lines hold the applied and granted figures. A five-column list holds one patent
 * per row, above a note on how the totals relate. The constructor binds the eight counts to
 * integer fields of "jxbg" and the list columns to form "sqzl", then calls Form_Load. Form_Load
 * sets the tab order and fills the category column from a code list.
 */
#include "PatentsPage.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>

namespace pages {
namespace {
// Indices of the list columns; they must match the column order given to addList below.
enum Column { Name, No, Date, GB, LB };
} // namespace

PatentsPage::PatentsPage(PageHost& host, QWidget* parent)
    : ResultPage(host, QStringLiteral("Form5"), QStringLiteral("成果及成效—专利"),
                 button::ResultIndicators, button::Publications, parent) {
    // One stored figure with the actual patent applications of the work indicators page,
    // which alone is typed and fills this box; two boxes could otherwise disagree.
    txtZls1 = totalBox(QStringLiteral("txtZls1"));
    txtZls1->setToolTip(QStringLiteral("由“工作指标”页实际完成的申请专利数填入"));
    txtFm_SQ1 = countBox(QStringLiteral("txtFm_SQ1"), 4);
    txtXx_SQ1 = countBox(QStringLiteral("txtXx_SQ1"), 4);
    txtGw_SQ1 = countBox(QStringLiteral("txtGw_SQ1"), 4);
    txtZls2 = countBox(QStringLiteral("txtZls2"), 4);
    txtFm_SQ2 = countBox(QStringLiteral("txtFm_SQ2"), 4);
    txtXx_SQ2 = countBox(QStringLiteral("txtXx_SQ2"), 4);
    txtGw_SQ2 = countBox(QStringLiteral("txtGw_SQ2"), 4);
    const QString unit = QStringLiteral("项");
    // Each entry gives a caption, its box and the unit shown after it. The applied counts form one
    // line and the granted counts the next.
    addCountLine({{QStringLiteral("已申请专利"), txtZls1, unit},
                  {QStringLiteral("其中：发明专利"), txtFm_SQ1, unit},
                  {QStringLiteral("实用新型"), txtXx_SQ1, unit},
                  {QStringLiteral("申请国外专利"), txtGw_SQ1, unit}});
    addCountLine({{QStringLiteral("已授权专利"), txtZls2, unit},
                  {QStringLiteral("其中：发明专利"), txtFm_SQ2, unit},
                  {QStringLiteral("实用新型"), txtXx_SQ2, unit},
                  {QStringLiteral("国外授权"), txtGw_SQ2, unit}});

    // The date column uses dateFormat() for display. Its binding below converts with
    // Conv::PatentDate, and the category column is bound with Conv::Choice.
    rows = addList(
        {{QStringLiteral("专利名称"), QStringLiteral("txtName"), CellKind::Text, 100, {}, {}, 4},
         {QStringLiteral("申请/授权号"), QStringLiteral("txtNo"), CellKind::Text, 100, {}, {}, 2},
         {QStringLiteral("申请/授权时间"),
          QStringLiteral("txtDate"),
          CellKind::Date,
          0,
          {},
          dateFormat(),
          2},
         {QStringLiteral("国别"), QStringLiteral("txtGB"), CellKind::Text, 50, {}, {}, 1},
         {QStringLiteral("类别"), QStringLiteral("txtLB"), CellKind::List, 0, {}, {}, 2}},
        QStringLiteral("专利情况"));
    // Sizes the column to fit the sample text.
    rows->fitColumn(Name, QStringLiteral("一种赤潮监测浮标"));
    // A patent number in its standard form shows whole.
    rows->fitColumn(No, QStringLiteral("ZL202310123456.7"));
    // Each list holds one typed cell per row; the bindings below read and write through these
    // lists.
    txtName = columnCells<QLineEdit>(rows, Name);
    txtNo = columnCells<QLineEdit>(rows, No);
    txtDate = columnCells<QDateEdit>(rows, Date);
    txtGB = columnCells<QLineEdit>(rows, GB);
    txtLB = columnCells<QComboBox>(rows, LB);

    auto* note =
        new QLabel(QStringLiteral("专利总数=国内专利＋国外专利≥发明专利＋实用新型。"), this);
    addPart(note);

    // Bindings are written in this order: the eight counts first, then the patent list row by row.
    setBindings({
        FieldBinding{form::jxbg, field::SQZL, store::FieldType::Int, txtZls1, Conv::Number},
        FieldBinding{form::jxbg, field::FMZL, store::FieldType::Int, txtFm_SQ1, Conv::Number},
        FieldBinding{form::jxbg, field::SYXX, store::FieldType::Int, txtXx_SQ1, Conv::Number},
        FieldBinding{form::jxbg, field::GWZL, store::FieldType::Int, txtGw_SQ1, Conv::Number},
        FieldBinding{form::jxbg, field::YSQZL, store::FieldType::Int, txtZls2, Conv::Number},
        FieldBinding{form::jxbg, field::YSQZL_FMZL, store::FieldType::Int, txtFm_SQ2, Conv::Number},
        FieldBinding{form::jxbg, field::YSQZL_SYXX, store::FieldType::Int, txtXx_SQ2, Conv::Number},
        FieldBinding{form::jxbg, field::YSQZL_GWSQ, store::FieldType::Int, txtGw_SQ2, Conv::Number},
        ListBinding{
            form::sqzl,
            {{field::ZLMC, store::FieldType::String, Conv::Text, cellsOf(txtName)},
             {field::SHQSHQH, store::FieldType::String, Conv::Text, cellsOf(txtNo)},
             {field::SHQSHQSJ, store::FieldType::String, Conv::PatentDate, cellsOf(txtDate)},
             {field::GB, store::FieldType::String, Conv::Text, cellsOf(txtGB)},
             {field::LB, store::FieldType::String, Conv::Choice, cellsOf(txtLB)}}},
    });
    Form_Load();
}

void PatentsPage::Form_Load() {
    // The tab order runs through all the count boxes before the rows, whatever their place on the
    // screen.
    setTabSequence(QList<QWidget*>{txtZls1, txtFm_SQ1, txtXx_SQ1, txtGw_SQ1, txtZls2, txtFm_SQ2,
                                   txtXx_SQ2, txtGw_SQ2} +
                   rows->tabSequence());
    // Needs the rows built in the constructor, which is why Form_Load is called last there.
    loadCodeList(rows, LB, QStringLiteral("LEIBIE"), QStringLiteral("form5"));
}

} // namespace pages
