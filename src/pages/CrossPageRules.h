#pragma once

// What ties the pages together on screen: the figures one page shares with another as the
// user types them, the balances of received against spent funds, and the report-wide check
// with each problem put on its page and box.

#include "Page.h"
#include "store/Number.h"
#include "store/Report.h"
#include "store/Rules.h"

#include <QList>
#include <QString>

#include <vector>

class QLineEdit;

namespace pages {

class FundingTotals;
class WorkIndicatorsPage;

// One problem of the report: the page it is on and what is wrong there.
struct Finding {
    QString formName;
    Problem problem;
    // Not an error: something the user should know and decide, which refuses nothing.
    bool notice = false;
};

// Writes a figure of the work indicators page into the total it feeds, if it feeds one,
// creating only that page.
void shareFigure(PageHost& host, const WorkIndicatorsPage& work, const QLineEdit* indicator);

// Received minus spent, for all sources and for the city finance allocation alone, as the
// pages show them now.
store::rules::Balances balances(const FundingTotals& received, const QString& spent,
                                const QString& citySpent);

// The parts a report must hold before it is printed or handed in, as the saved report lacks
// them: each with the page that writes it and what to do there.
QList<Finding> completenessProblems(const store::Report& saved);

// The stored values the pages keep without showing them, in page order, as notices.
QList<Finding> keptValueNotices(PageHost& host);

// What the report-wide check lists, judged by the rules of the report (store/Rules.h) on the
// saved report ("Data.xml") with every page written into it, each problem with its box: the
// pages' problems in page order, those between pages, what the saved report lacks, then the
// kept values. While the pages do not hold the report (after a start) the saved report is
// judged as it stands. Generating and submitting refuse for every entry but the notices, and
// for nothing else of the report.
QList<Finding> checkReport(PageHost& host);

} // namespace pages
