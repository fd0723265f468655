#pragma once

// What goes into which text form field of the Word report: computed from the saved report
// document and a few values that live only on the pages. Knows nothing of Word files.

#include "store/PlanCategory.h"
#include "store/XmlDocument.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace report {

// The plan category that selects the innovation-fund template and expenditure page.
inline QString innovationFundCategory() {
    return store::innovationFundCategory();
}

// Values the report takes from the live pages rather than from "Data.xml", as the pages
// display them. The submit page fills this in.
struct LivePageValues {
    QString planCategory; // cmbJhlb of the project information page, as displayed

    // Funding-source page (FundingSourcesPage), total row 7.
    QString fundingBudgetTotal;     // txtYuS(7)
    QString fundingAdjustmentTotal; // txtPiZH(7)
    QString fundingReceivedTotal;   // txtShiJ(7)

    // The expenditure page chosen by the plan category (Form12_1 when it equals the
    // innovation fund, else ExpenditurePage): total row 13 and the two balances.
    QString expenditureBudgetTotal; // txtYuS(13)
    QString expenditureActualTotal; // txtShiJZ(13)
    QString cityBudgetTotal;        // txtHD(13)
    QString cityAdjustmentTotal;    // txtPiZH(13)
    QString cityActualTotal;        // txtShiJ(13)
    QString overallBalance;         // txtYuS(14)
    QString cityBalance;            // txtJieYU
};

struct Assignment {
    QString field; // form-field name
    QString text;
    bool operator==(const Assignment& o) const { return field == o.field && text == o.text; }
};

// The ordered assignments for the report. A value whose source is missing from the document
// gives no assignment, so its form field keeps the template's content; a field assigned twice
// keeps the later text. The date of the report is store::today(). unread, when given,
// collects the stored fields ("form/field") the map looked for and did not find.
std::vector<Assignment> bookmarkMap(const store::XmlDocument& data, const LivePageValues& live,
                                    QStringList* unread = nullptr);

// The text rules, exposed for the generator and the tests.
namespace rules {
// "200903" -> "2009年03月"; "" stays "".
QString month(const QString& yyyymm);
// A count or figure as stored, an entry left on the way to a number completed
// (".5" -> "0.5", "12." -> "12"; store::completeNumber).
QString number(const QString& text);
// "" for exactly "0", otherwise the number with two decimals ("12.5" -> "12.50", ".5" ->
// "0.50"); a text that is no number is written as it stands.
QString amount(const QString& text);
// "0" for exactly "0", otherwise as amount().
QString balance(const QString& text);
// Consecutive pieces of at most pieceLength characters, one per field of a family of
// fieldCount fields; the last field takes all that remains. A surrogate pair is never cut.
std::vector<QString> pieces(const QString& text, int fieldCount, int pieceLength = 200);
} // namespace rules

} // namespace report
