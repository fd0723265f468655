#pragma once

// A whole report typed into every page of the real main window, as a user fills it: the
// round trip and the golden documents start from the same values.

#include "TestSupport.h"
#include "store/Clock.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>
#include <string>
#include <vector>

namespace shell {
class frmMain;
}

namespace filling {

QString s(const char16_t* text);

// The plan category decides the expenditure page and its subjects.
struct Plan {
    const char16_t* category;    // 计划类别, under 十一五计划体系
    const char16_t* projectKind; // 项目类别 offered for that category
    const char16_t* special;     // 所属专项、领域 offered for that project kind
    const char16_t* expenditurePage;
    int expenditureRows;
};

inline constexpr Plan kOrdinaryPlan{u"产业技术攻关计划", u"一般项目", u"生物医药", u"Form12", 13};
inline constexpr Plan kInnovationFund{u"科技创新专项资金", u"公共技术服务平台",
                                      u"检测认证与技术转移平台", u"Form12_1", 9};

// One value entered into one control, as the user types or chooses it. Dates are ISO.
struct Entry {
    QString page;
    QString control;
    QString value;
};

inline const QString kLeader = QStringLiteral("陈静怡");
inline const QString kContract = QStringLiteral("CW2007-KJ-033");
inline const QString kUnit = QStringLiteral("澄湾市海洋环境监测中心");
// Its check character 3 passes the organisation-code check.
inline const QString kUnitCode = QStringLiteral("CW201107-3");

// Every control of every page, page by page in the order of the button column, with values
// that pass the pages' checks: the indicator figures agree with the totals of the result
// pages, the breakdowns add up, the expenditure budget stays within the sources' budget and
// both balances are not zero. Texts carry XML specials and line breaks; no two rows of a list
// look alike.
std::vector<Entry> wholeReport(const Plan& plan);

// The report pages of the plan, in the order of the button column.
QStringList reportPages(const Plan& plan);

// Types or chooses one value and checks that the control took it as given.
void enter(shell::frmMain& w, const Entry& e);

// Clicks a button of the column, answering the message boxes it raises.
std::vector<testing_support::SeenMessage> click(shell::frmMain& w, int index,
                                                const QStringList& answers = {});

// The page button that shows a page; both expenditure pages have the one button.
int buttonOf(const QString& page);

// Goes through the report pages in the order of the button column, as the user does; each
// switch saves the page left, the last one by going on to the submit page. `onPage` runs on
// each page while it is shown.
void visitEveryPage(shell::frmMain& w, const Plan& plan,
                    const std::function<void(const QString&)>& onPage);

// Fills every page of the plan as the user would, page by page.
void fillWholeReport(shell::frmMain& w, const Plan& plan);

std::string lines(const QStringList& list);
std::string texts(const std::vector<testing_support::SeenMessage>& seen);

class FixedToday {
public:
    explicit FixedToday(const QDate& date) { store::setTodayForTests(date); }
    ~FixedToday() { store::setTodayForTests(QDate()); }
    FixedToday(const FixedToday&) = delete;
    FixedToday& operator=(const FixedToday&) = delete;
};

} // namespace filling
