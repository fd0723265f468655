#pragma once

// What goes into which text form field of the Word report, computed from the report model
// alone: the figures the pages compute (totals, balances, the plan category's label) are
// computed here again from the values printed. Knows nothing of Word files.

#include "store/PlanCategory.h"
#include "store/Report.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace report {

// The plan category that selects the innovation-fund template and expenditure page.
inline QString innovationFundCategory() {
    return store::innovationFundCategory();
}

// The plan category as the report prints it and the template is chosen by: the code table's
// label of the stored code (the code itself when the table lacks it); empty without one.
QString planCategory(const store::Report& report);

struct Assignment {
    QString field; // form-field name
    QString text;
    bool operator==(const Assignment& o) const { return field == o.field && text == o.text; }
};

// The ordered assignments for the report. A value whose source is missing from the report
// gives no assignment, so its form field keeps the template's content; a field assigned twice
// keeps the later text. The money totals and balances are always assigned. The date of the
// report is store::today(). unread, when given, collects the stored fields ("form/field") the
// map looked for and did not find. Linear in the size of the report.
std::vector<Assignment> bookmarkMap(const store::Report& report, QStringList* unread = nullptr);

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
