#pragma once

// What the report is checked for, as functions of the model: each page's own rules, the
// rules between pages, and what a report must hold before it is printed or handed in. The
// pages, the report-wide check, generation, submission and the check without a window all
// judge with these, so none can pass what another refuses.

#include "FieldNames.h"
#include "Number.h"
#include "Report.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>

namespace store::rules {

// The stored value a problem asks the user to put right.
struct Place {
    FormName form;
    FieldName field;
    // The row of a record list (its index in the table), or of a money table (its Source
    // less one); -1 for a field of a form.
    int row = -1;
};

// One problem of the report.
struct Finding {
    QString page; // the page that shows it, by its form name ("Form5")
    QString message;
    std::optional<Place> place; // none for a whole page
    // Not an error: something to know and decide, which refuses nothing.
    bool notice = false;
};

// The report's pages in order, by form name; a page with no rules of its own is left out.
const QStringList& pagesWithRules();
// The page's name as the user knows it ("成果及成效—专利"); the form name for another page.
QString pageCaption(QStringView page);

// The page's own rules, in the order the page checks them. A report in which none of the
// forms the page writes exists has nothing to judge: completeness() says that page is missing.
QList<Finding> pageProblems(const Report& report, QStringView page);
// Figures one page shares with another, more spent than received, the leader missing from
// the members.
QList<Finding> crossPageProblems(const Report& report);
// The parts a report must hold before it is printed or handed in, each with the page that
// writes it and what to do there.
QList<Finding> completenessProblems(const Report& report);

// Every page's problems in page order, then those between pages, then what is missing.
QList<Finding> check(const Report& report);

// Received minus spent, for all funds and for the city finance allocation alone, from the
// funding sources and the expenditure version the plan category puts in force.
struct Balances {
    Decimal total;
    Decimal city;
};
Balances balances(const Report& report);

// The rows of each money table: the funding sources, the city finance allocation among
// them, and the expenditure subjects of the two versions.
inline constexpr int kFundingSources = 7;
inline constexpr int kCityFinanceSource = 2;
inline constexpr int kOrdinarySubjects = 13;
inline constexpr int kFundSubjects = 9;
// The expenditure subjects in force for a plan category as its list shows it.
int expenditureSubjects(const QString& planCategory);

// Below this unit price (万元) an instrument is not a large one the list is for.
inline constexpr int kMinimumPrice = 5;
QString equipmentPriceMessage();
// A price as typed or stored is too low for the list; nothing or zero is no price.
bool priceTooLow(const QString& price);
// The papers indexed by SCI, EI and ISTP together exceed those published.
QString indexedPapersMessage();

} // namespace store::rules
