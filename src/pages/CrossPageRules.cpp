/*
 * Ties the pages together through the host. shareFigure copies a work-indicator figure into the
 * total box it feeds on the patents, publications or talents page. balances subtracts spent from
 * received funds, once for all sources and once for the city allocation. checkReport reads the
 * saved report and first notes what it lacks. It then writes every page into that copy when the
 * pages hold the report, runs the store's page, cross-page and completeness rules, and uses the
 * bindings each page returned when written to tie each finding back to a control.
 */
#include "CrossPageRules.h"

#include "BasicsPage.h"
#include "ExpenditurePage.h"
#include "FundingSourcesPage.h"
#include "FundingTotals.h"
#include "IndicatorPages.h"
#include "MembersPage.h"
#include "PatentsPage.h"
#include "PublicationsPage.h"
#include "TalentsPage.h"
#include "store/Paths.h"
#include "store/ReportReader.h"
#include "store/Rules.h"

#include <QLineEdit>

#include <map>

namespace pages {

using store::Decimal;

namespace {

// The boxes of the figures the report shares between pages (store/Rules.h judges them).
struct ShareRule {
    // Member pointer to the indicator box a rule watches; shareFigure reads it from the work page
    // and compares it with the changed box.
    QLineEdit* const WorkIndicatorsPage::*indicator;
    // Looks the receiving page up through the host; when the host returns no page the lambda
    // yields null and nothing is written.
    QLineEdit* (*total)(PageHost& host);
};

// shareFigure walks these in order and writes through every entry whose indicator matches the
// changed box.
const ShareRule kShared[] = {
    {&WorkIndicatorsPage::txtSq_SJ,
     [](PageHost& h) -> QLineEdit* {
         PatentsPage* p = h.patentsPage();
         return p ? p->txtZls1 : nullptr;
     }},
    {&WorkIndicatorsPage::txtFb_SJ,
     [](PageHost& h) -> QLineEdit* {
         PublicationsPage* p = h.publicationsPage();
         return p ? p->txt1 : nullptr;
     }},
    {&WorkIndicatorsPage::txtPy_SJ,
     [](PageHost& h) -> QLineEdit* {
         TalentsPage* p = h.talentsPage();
         return p ? p->txtRC : nullptr;
     }},
};

} // namespace

// Runs on every change of an indicator figure, so the totals follow keystroke by keystroke,
// and also when the loader or a new report sets it; writing the total raises that page's own
// change handling.
void shareFigure(PageHost& host, const WorkIndicatorsPage& work, const QLineEdit* indicator) {
    // Matching is by pointer identity, so a box not listed here leaves every page untouched;
    // typing 12 into txtSq_SJ sets the patents page's txtZls1 to "12".
    for (const ShareRule& rule : kShared)
        if (work.*rule.indicator == indicator)
            if (QLineEdit* total = rule.total(host))
                total->setText(indicator->text());
}

store::rules::Balances balances(const FundingTotals& received, const QString& spent,
                                const QString& citySpent) {
    // Both sides are parsed by Decimal::valueOf before subtracting: received 10.5 and spent 3.25
    // give a total balance of 7.25, and the city balance is worked out the same way.
    return {Decimal::valueOf(received.received()) - Decimal::valueOf(spent),
            Decimal::valueOf(received.cityReceived()) - Decimal::valueOf(citySpent)};
}

namespace {

// The control is looked up only when the finding names a place and its page is among the written
// bindings; otherwise it stays null and the problem is listed without a box.
Finding onPage(const store::rules::Finding& f, const std::map<QString, Bindings>& written) {
    QWidget* control = nullptr;
    if (f.place)
        if (const auto it = written.find(f.page); it != written.end())
            control = controlAt(it->second, f.place->form, f.place->field, f.place->row);
    return {f.page, {f.message, control}, f.notice};
}

} // namespace

QList<Finding> completenessProblems(const store::Report& saved) {
    QList<Finding> findings;
    for (const store::rules::Finding& f : store::rules::completenessProblems(saved))
        findings.push_back(onPage(f, {}));
    return findings;
}

QList<Finding> keptValueNotices(PageHost& host) {
    QList<Finding> findings;
    for (Page* page : host.reportPages())
        for (const KeptValue& kept : page->keptValues())
            findings.push_back({page->formName(), {kept.note, kept.control}, true});
    return findings;
}

QList<Finding> checkReport(PageHost& host) {
    // Read afresh on every check; the pages' current values are written into this in-memory report
    // below.
    store::Report report = store::ReportReader::readFile(store::dataFilePath());
    // What the saved report lacks, before the pages are written into it.
    const QList<store::rules::Finding> missing = store::rules::completenessProblems(report);
    // Bindings returned by each page's saveCopy, keyed by form name, so that onPage can find the
    // box of a finding.
    std::map<QString, Bindings> written;
    QList<Finding> own; // pages that judge by their own means, as the submit page
    // Read once, so that writing the pages and adding the kept-value notices are skipped together.
    const bool holding = host.pagesHoldReport();
    if (holding)
        for (Page* page : host.reportPages()) {
            written[page->formName()] = page->saveCopy(report, Rows::All);
            // Pages judged by store rules are left to pageProblems below, so their problems are
            // not listed twice.
            if (!store::rules::pagesWithRules().contains(page->formName()))
                for (const Problem& problem : page->check())
                    own.push_back({page->formName(), problem});
        }

    QList<Finding> findings;
    for (const QString& page : store::rules::pagesWithRules())
        for (const store::rules::Finding& f : store::rules::pageProblems(report, page))
            findings.push_back(onPage(f, written));
    findings += own;
    for (const store::rules::Finding& f : store::rules::crossPageProblems(report))
        findings.push_back(onPage(f, written));
    // missing was computed before the pages were written into the report, so it reflects the saved
    // file only.
    for (const store::rules::Finding& f : missing)
        findings.push_back(onPage(f, written));
    if (holding)
        findings += keptValueNotices(host);
    return findings;
}

} // namespace pages
