#pragma once

// The rules that tie pages together, in one place: the figures one page shares with
// another, the balances of received against spent funds, and what the whole report is
// checked for beyond each page's own rules.

#include "Page.h"
#include "store/Number.h"
#include "store/Report.h"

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

// A work-indicator figure that is also another page's total, paired with that total.
struct SharedFigure {
    QLineEdit* indicator; // typed on the work indicators page
    QLineEdit* total;     // follows it on a result page
    const char16_t* name;
    const char16_t* pageTitle;
};
// The pairs the pages have; a pair whose page the host does not serve is left out.
std::vector<SharedFigure> sharedFigures(PageHost& host);
// Writes a figure of the work indicators page into the total it feeds, if it feeds one,
// creating only that page.
void shareFigure(PageHost& host, const WorkIndicatorsPage& work, const QLineEdit* indicator);

// Received minus spent, for all sources and for the city finance allocation alone.
struct Balances {
    store::Decimal total;
    store::Decimal city;
};
Balances balances(const FundingTotals& received, const QString& spent, const QString& citySpent);

// Problems between pages: shared figures that disagree, more spent than received, the
// leader missing from the members. Page by page, without saving or showing anything.
QList<Finding> crossPageProblems(PageHost& host);

// The parts a report must hold before it is printed or handed in, as the saved report lacks
// them: each with the page that writes it and what to do there.
QList<Finding> completenessProblems(const store::Report& saved);

// The stored values the pages keep without showing them, in page order, as notices.
QList<Finding> keptValueNotices(PageHost& host);

// Every problem of the report: each page's own, in page order, then those between pages.
QList<Finding> pageProblems(PageHost& host);

// What the report-wide check lists: the pages' problems, what the saved report ("Data.xml")
// lacks, then the kept values. Generating and submitting refuse for every entry but the
// notices, and for nothing else of the report.
QList<Finding> checkReport(PageHost& host);

} // namespace pages
