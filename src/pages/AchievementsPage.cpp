#include "AchievementsPage.h"

#include <QDateEdit>
#include <QLineEdit>

namespace pages {
namespace {
enum Column { Name, No, Date };
} // namespace

AchievementsPage::AchievementsPage(PageHost& host, QWidget* parent)
    : ResultPage(host, QStringLiteral("Form8"), QStringLiteral("成果及成效—成果"), button::Talents,
                 button::Awards, parent) {
    // No key filter: the box itself refuses what is no whole number, with a beep.
    txtCGZS = countBox(QStringLiteral("txtCGZS"), 4, std::nullopt);
    addCountLine({{QStringLiteral("鉴定成果总数"), txtCGZS, QStringLiteral("项")}});

    rows = addList(
        {{QStringLiteral("成果名称"), QStringLiteral("txtName"), CellKind::Text, 200, {}, {}, 3},
         {QStringLiteral("鉴定组织单位"), QStringLiteral("txtNo"), CellKind::Text, 200, {}, {}, 3},
         {QStringLiteral("鉴定日期"),
          QStringLiteral("txtDate"),
          CellKind::Date,
          0,
          {},
          QStringLiteral("yyyy.MM.dd"),
          1}});
    txtName = columnCells<QLineEdit>(rows, Name);
    txtNo = columnCells<QLineEdit>(rows, No);
    txtDate = columnCells<QDateEdit>(rows, Date);

    setBindings({
        FieldBinding{form::cgcx, field::JDCHG_ZSH, store::FieldType::Int, txtCGZS, Conv::Number},
        ListBinding{form::jdcg,
                    {{field::CGMC, store::FieldType::String, Conv::Text, cellsOf(txtName)},
                     {field::JDDW, store::FieldType::String, Conv::Text, cellsOf(txtNo)},
                     {field::JDRQ, store::FieldType::String, Conv::Date, cellsOf(txtDate)}}},
    });
    Form_Load();
}

void AchievementsPage::Form_Load() {
    // The count box is outside the numbered sequence; it comes first, where it stands.
    setTabSequence(QList<QWidget*>{txtCGZS} + rows->tabSequence());
}

} // namespace pages
