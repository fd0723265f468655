/*
 * Builds the awards page: a total box and three level boxes on one count line, then a row list of
 * awarded results with name, award, grade and date columns. Each widget is bound either to a field
 * of the cgcx form or to a column of the hjcg list, so saving and loading go through those
 * bindings. Every edit of a level box runs txtCG1_Change, which rewrites the total from the three
 * levels, so the total follows its parts. Form_Load runs last in the constructor: it sets the tab
 * order and fills the grade column from the DENGJI code list.
 */
#include "AwardsPage.h"

#include "Money.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

namespace pages {
namespace {
// Column indices in the order the addList call below declares them; columnCells and loadCodeList
// pick a column by this index, so the two must be changed together.
enum Column { Name, No, Grade, Date };
} // namespace

AwardsPage::AwardsPage(PageHost& host, QWidget* parent)
    : ResultPage(host, QStringLiteral("Form9"), QStringLiteral("成果及成效-获奖"),
                 button::Achievements, button::Summary, parent) {
    txtCG = totalBox(QStringLiteral("txtCG"));
    // Names run txtCG1_0 to txtCG1_2 in the order national, provincial or ministerial, other; each
    // takes at most 4 digits.
    for (size_t i = 0; i < txtCG1.size(); ++i)
        txtCG1[i] = countBox(QStringLiteral("txtCG1_%1").arg(i), 4, ui::KeyFilterKind::Digit,
                             [this] { txtCG1_Change(); });
    const QString unit = QStringLiteral("项");
    addCountLine({{QStringLiteral("获奖成果总数"), txtCG, unit},
                  {QStringLiteral("其中：国家级"), txtCG1[0], unit},
                  {QStringLiteral("省部级"), txtCG1[1], unit},
                  {QStringLiteral("其他奖"), txtCG1[2], unit}});

    rows = addList(
        {{QStringLiteral("成果名称"), QStringLiteral("txtName"), CellKind::Text, 200, {}, {}, 3},
         {QStringLiteral("奖励名称"), QStringLiteral("txtNo"), CellKind::Text, 200, {}, {}, 3},
         {QStringLiteral("等级"), QStringLiteral("cmb1"), CellKind::List, 0, {}, {}, 2},
         {QStringLiteral("授奖日期"),
          QStringLiteral("txtDate"),
          CellKind::Date,
          0,
          {},
          QStringLiteral("yyyy.MM.dd"),
          1}});
    txtName = columnCells<QLineEdit>(rows, Name);
    txtNo = columnCells<QLineEdit>(rows, No);
    cmb1 = columnCells<QComboBox>(rows, Grade);
    txtDate = columnCells<QDateEdit>(rows, Date);

    // The three level boxes and the total go to separate fields of the same cgcx form, so the
    // stored total is whatever the total box shows at save time.
    setBindings({
        FieldBinding{form::cgcx, field::HJCHG_ZSH, store::FieldType::Int, txtCG, Conv::Number},
        FieldBinding{form::cgcx, field::HJCHG_GJ, store::FieldType::Int, txtCG1[0], Conv::Number},
        FieldBinding{form::cgcx, field::HJCHG_SHSH, store::FieldType::Int, txtCG1[1], Conv::Number},
        FieldBinding{form::cgcx, field::HJCHG_QT, store::FieldType::Int, txtCG1[2], Conv::Number},
        ListBinding{form::hjcg,
                    {{field::CGMC, store::FieldType::String, Conv::Text, cellsOf(txtName)},
                     {field::JLMC, store::FieldType::String, Conv::Text, cellsOf(txtNo)},
                     {field::DJ, store::FieldType::String, Conv::Choice, cellsOf(cmb1)},
                     {field::SJRQ, store::FieldType::String, Conv::Date, cellsOf(txtDate)}}},
    });
    Form_Load();
}

void AwardsPage::Form_Load() {
    // The total comes first, then the three levels, then the row grid's own sequence.
    setTabSequence(QList<QWidget*>{txtCG, txtCG1[0], txtCG1[1], txtCG1[2]} + rows->tabSequence());
    // Only the grade column is a list; its items come from the DENGJI entries of the code table,
    // selected by the form9 key.
    loadCodeList(rows, Grade, QStringLiteral("DENGJI"), QStringLiteral("form9"));
}

// Runs on every change of any level box, so the total is always recomputed from all three boxes
// rather than adjusted by the one that changed.
void AwardsPage::txtCG1_Change() {
    txtCG->setText(sumOf(QList<QLineEdit*>(txtCG1.begin(), txtCG1.end())).toPlainText());
}

} // namespace pages
