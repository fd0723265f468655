/*
 * Builds the appraised results page: a count box for the total, a three-column list of result
 * name, organizing unit and date, and a save that checks the count against the list before writing
 * both into the report document. The constructor picks the column cells by the Column enum, so the
 * enum order must match the order of the column specs given to addList.
 */
#include "Form8.h"

#include "store/ReportDoc.h"

#include <QDateEdit>
#include <QLineEdit>

namespace pages {
namespace {
// Indexes into the addList columns below: 0 name, 1 organizing unit, 2 date.
enum Column { Name, No, Date };
} // namespace

Form8::Form8(PageHost& host, QWidget* parent)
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

    Form_Load();
}

void Form8::Form_Load() {
    // The count box is outside the numbered sequence; it comes first, where it stands.
    setTabSequence(QList<QWidget*>{txtCGZS} + rows->tabSequence());
}

QString Form8::saveFun() {
    // Only a count above zero demands a first row; the message returned here takes the place of
    // the save, so nothing is written.
    if (numericValue(txtCGZS) > 0 && txtName[0]->text().trimmed().isEmpty())
        return QStringLiteral("必须填写鉴定成果情况,请在列表中填写鉴定成果情况!");

    // Every column is written with the type "String", the date included, since gridRows hands over
    // dates already formatted as yyyy.MM.dd.
    const QString text = QStringLiteral("String");
    return store::save::withReportDoc([&](store::XmlDocument& doc) {
        store::save::setSummaryField(doc, QStringLiteral("JDCHG_ZSH"), countText(txtCGZS));
        store::save::recordList(doc, QStringLiteral("jdcg"), QStringLiteral("cgqk"),
                                {{QStringLiteral("CGMC"), text},
                                 {QStringLiteral("JDDW"), text},
                                 {QStringLiteral("JDRQ"), text}},
                                gridRows(rows, QStringLiteral("yyyy.MM.dd")));
    });
}

} // namespace pages
