/*
 * Tests for the final-accounts report pages (funding sources, both expenditure versions,
 * equipment, units and members), each built against an AccountsHost and a fresh TempProgramFolder.
 * A page reads and writes the data file at store::dataFilePath(), and storedRows turns one saved
 * Form back into flat text lines, so whole forms can be compared at once. answerMessages collects
 * every message box shown while its action runs and presses the given button texts in order. The
 * tests also read the host's clicks, packages and totals to see which page a button asked for, how
 * often a package was requested and which received figures a page handed over.
 */
#include "FakePages.h"
#include "TestSupport.h"
#include "pages/EquipmentPage.h"
#include "pages/ExpenditurePage.h"
#include "pages/FundingSourcesPage.h"
#include "pages/MembersPage.h"
#include "pages/UnitsPage.h"
#include "store/Paths.h"
#include "store/XmlDocument.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using pages::EquipmentPage;
using pages::ExpenditurePage;
using pages::FundingSourcesPage;
using pages::MembersPage;
using pages::UnitsPage;
using store::XmlDocument;
using testing_support::answerMessages;
using testing_support::FakeHost;
using testing_support::TempProgramFolder;
using testing_support::typeText;

namespace {

// The information message each of the two accounts pages shows on cmdPrevious, cmdNext and at the
// start of a save; tests compare it by its exact text.
const QString kUnitReminder = QStringLiteral("请确认金额单位为：万元!");
// Button texts handed to answerMessages; they must match the buttons exactly, mnemonic marker
// included, or the box is not answered as intended.
const QString kOk = QStringLiteral("确定");
const QString kYes = QStringLiteral("是(&Y)");
const QString kNo = QStringLiteral("否(&N)");

// A host that hands out the pages a test registered, as the main window hands out its pages.
class AccountsHost : public FakeHost {
public:
    // Looks the name up among the pages the test registered; an unregistered name gives nullptr,
    // so a page that asks for another page sees none unless the test put it in the map.
    pages::Page* page(const QString& name) override {
        const auto it = pages.find(name);
        return it == pages.end() ? nullptr : it->second;
    }
    // Not owned: the tests register pages that live on their own stack and outlive every use.
    std::map<QString, pages::Page*> pages;
};

// Finds a line edit by object name. The EXPECT records a failure but does not stop the test, so
// the pointer is returned even when null; tests use it to prove a named box exists and is the one
// an accessor returns.
QLineEdit* box(QWidget* page, const QString& name) {
    auto* found = page->findChild<QLineEdit*>(name);
    EXPECT_NE(found, nullptr) << name.toStdString();
    return found;
}

// The rows of a Form as stored on disk: the row element, its Source when it has one, then
// Name=text for every child in order.
QStringList storedRows(const QString& form) {
    // Loaded fresh on each call, so it always reflects the most recent save.
    XmlDocument doc;
    doc.load(store::dataFilePath());
    // Counts the Form anywhere in the document: two saves that appended instead of replacing would
    // fail here, and that is how the tests named "once" prove a second save leaves a single form.
    EXPECT_LE(doc.selectNodes(QStringLiteral("//Form[@Name='%1']").arg(form)).count(), 1);
    // Only direct children of a Form under the Data root count as rows.
    const auto rows = doc.selectNodes(QStringLiteral("/Data/Form[@Name='%1']/*").arg(form));
    QStringList out;
    for (int i = 0; i < rows.count(); ++i) {
        const auto row = rows.item(i);
        // For example, an Income row with Source 1 and cells KM, HDYSS, ... gives "Income 1 KM=...
        // HDYSS=100 ..."; a cell with empty text still appears, as "GGXH=".
        QString line = XmlDocument::name(row);
        if (XmlDocument::hasAttribute(row, QStringLiteral("Source")))
            line += u' ' + XmlDocument::attribute(row, QStringLiteral("Source"));
        const auto cells = XmlDocument::selectNodes(row, QStringLiteral("*"));
        for (int c = 0; c < cells.count(); ++c)
            line += u' ' + XmlDocument::attribute(cells.item(c), QStringLiteral("Name")) + u'=' +
                    XmlDocument::text(cells.item(c));
        out << line;
    }
    return out;
}

// Each test gets its own program folder and host, so a Data.xml written by one test is never seen
// by another.
class AccountsTest : public ::testing::Test {
protected:
    // Shows the page in an active window so focus moves for real.
    void activate(QWidget& page) {
        // Focus moves and focus-out checks, such as leaving a price box with Tab, only take effect
        // in an active window. An ASSERT here returns only from this helper; the calling test
        // keeps running.
        page.show();
        QApplication::setActiveWindow(&page);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    }

    TempProgramFolder folder;
    AccountsHost host;
};

} // namespace

// ---------------------------------------------------------------------------------------
// Both final-accounts pages

TEST_F(AccountsTest, AmountBoxesTakeSixDigitsBeforeThePointAndEightCharacters) {
    // Both accounts pages are built together, since the rule must hold for boxes of different
    // columns on different pages.
    FundingSourcesPage sources(host);
    ExpenditurePage expenditure(host, ExpenditurePage::Version::InnovationFund);
    // Each case is typed key by key, so the rule is applied on every keystroke. For example,
    // "123456.78" holds eight characters once "123456.7" is typed, so the final "8" is refused;
    // "12." stays because a trailing point is a valid half-typed amount.
    const std::pair<const char*, const char*> cases[] = {
        {"1234567", "123456"},     // a seventh digit before the point
        {"12.3.4", "12.34"},       // a second point
        {"1.234", "1.23"},         // a third decimal at the end
        {"12345.67", "12345.67"},  //
        {"123456.78", "123456.7"}, // the box holds eight characters
        {"a-1b", "1"},             // letters and signs are dropped
        {"12.", "12."},
    };
    for (QLineEdit* amount : {sources.txtYuS(0), sources.txtShiJ(6), expenditure.txtShiJZ(8)}) {
        for (const auto& [typed, shown] : cases) {
            amount->clear();
            typeText(amount, QString::fromLatin1(typed));
            EXPECT_EQ(amount->text(), QString::fromLatin1(shown))
                << amount->objectName().toStdString() << " " << typed;
        }
        // setText goes around the keyboard; text that breaks the rule is refused whole rather than
        // cut down, which leaves the box empty.
        amount->setText(QStringLiteral("12a")); // pasted
        EXPECT_EQ(amount->text(), QString());
    }
}

TEST_F(AccountsTest, ButtonsSwitchPagesAndTheAccountsPagesRemindOfTheUnitFirst) {
    // make builds a fresh page for each case; previous and next are the values host.clicks must
    // hold after the two buttons are clicked in that order; reminds says whether each click shows
    // the unit reminder.
    struct Case {
        std::function<std::unique_ptr<pages::Page>()> make;
        int previous;
        int next;
        bool reminds;
    };
    const Case cases[] = {
        {[&] { return std::make_unique<FundingSourcesPage>(host); }, 9, 11, true},
        {[&] {
             return std::make_unique<ExpenditurePage>(host, ExpenditurePage::Version::Ordinary);
         },
         10, 12, true},
        {[&] {
             return std::make_unique<ExpenditurePage>(host,
                                                      ExpenditurePage::Version::InnovationFund);
         },
         10, 12, true},
        {[&] { return std::make_unique<EquipmentPage>(host); }, 12, 14, false},
        {[&] { return std::make_unique<UnitsPage>(host); }, 13, 15, false},
        {[&] { return std::make_unique<MembersPage>(host); }, 14, 16, false},
    };
    for (const Case& c : cases) {
        // The host is shared by every case, so the recorded clicks are cleared before each page is
        // built.
        host.clicks.clear();
        const auto page = c.make();
        SCOPED_TRACE(page->objectName().toStdString());
        for (const char* name : {"cmdPrevious", "cmdNext"}) {
            auto* button = page->findChild<QPushButton*>(QString::fromLatin1(name));
            ASSERT_NE(button, nullptr);
            const auto seen = answerMessages([&] { QTest::mouseClick(button, Qt::LeftButton); });
            // ASSERT ends the whole test at the first page whose message count is wrong.
            ASSERT_EQ(seen.size(), c.reminds ? 1u : 0u);
            if (c.reminds) {
                EXPECT_EQ(seen[0].text, kUnitReminder);
                EXPECT_EQ(seen[0].icon, static_cast<int>(QMessageBox::Information));
            }
        }
        // The reminder does not hold the switch back: once answered, both buttons still ask the
        // host for their page.
        EXPECT_EQ(host.clicks, (std::vector<int>{c.previous, c.next}));
    }
}

// ---------------------------------------------------------------------------------------
// Funding sources

TEST_F(AccountsTest, Form11TotalsAreExactAndTheReceivedFiguresTravelToTheMainWindow) {
    FundingSourcesPage page(host);
    EXPECT_EQ(page.objectName(), QStringLiteral("Form11"));
    // Row 1 of the sources, whose actual figure is handed to the host as the city figure below.
    EXPECT_EQ(page.lblKM(1)->text(), QStringLiteral("市财政拨款"));
    // Row 7 of each column is its read-only total, showing "0" before anything is typed.
    EXPECT_TRUE(page.txtShiJ(7)->isReadOnly());
    EXPECT_EQ(page.txtShiJ(7)->text(), QStringLiteral("0"));

    typeText(page.txtYuS(0), QStringLiteral("0.1"));
    typeText(page.txtYuS(3), QStringLiteral("0.2"));
    // 0.1 + 0.2 shows "0.3", so totals are summed exactly rather than in binary floating point,
    // which would give 0.30000000000000004.
    EXPECT_EQ(page.txtYuS(7)->text(), QStringLiteral("0.3"));
    typeText(page.txtPiZH(2), QStringLiteral("12."));
    // The typed "12." counts as 12 and the total drops the trailing point.
    EXPECT_EQ(page.txtPiZH(7)->text(), QStringLiteral("12"));

    typeText(page.txtShiJ(1), QStringLiteral("5"));
    // host.totals.set takes the received figure first and the city figure second; typing in row 1
    // sets both.
    EXPECT_EQ(host.totals.cityReceived(), QStringLiteral("5"));
    EXPECT_EQ(host.totals.received(), QStringLiteral("5"));
    // Every change hands both figures over, so neither keeps a value the page has lost.
    host.totals.set(host.totals.received(), QStringLiteral("stale"));
    typeText(page.txtShiJ(4), QStringLiteral("10"));
    // 5 in row 1 plus 10 in row 4 gives 15 received, while the city figure goes back from "stale"
    // to row 1's 5.
    EXPECT_EQ(page.txtShiJ(7)->text(), QStringLiteral("15"));
    EXPECT_EQ(host.totals.received(), QStringLiteral("15"));
    EXPECT_EQ(host.totals.cityReceived(), QStringLiteral("5"));

    // "下一步" hands both figures over again before switching.
    host.totals.set(host.totals.received(), QStringLiteral("stale"));
    // The reminder is answered by answerMessages' default, after which the figures are handed over
    // again.
    answerMessages([&] { QTest::mouseClick(page.cmdNext, Qt::LeftButton); });
    EXPECT_EQ(host.totals.cityReceived(), QStringLiteral("5"));

    // Clearing from code, as a new report does, runs the rules too.
    for (int r = 0; r <= FundingSourcesPage::kSources; ++r)
        page.txtShiJ(r)->clear();
    EXPECT_EQ(page.txtShiJ(7)->text(), QStringLiteral("0"));
    EXPECT_EQ(host.totals.received(), QStringLiteral("0"));
}

TEST_F(AccountsTest, Form11AsksWithTheTotalsAndWritesSevenIncomeRows) {
    FundingSourcesPage page(host);
    // With no actual-received figure at all, saving is refused before any question is asked and
    // nothing is written.
    EXPECT_EQ(page.saveFun(), QStringLiteral("实际到位资金必须填写！"));
    EXPECT_FALSE(folder.exists(QStringLiteral("Data.xml")));

    page.txtYuS(0)->setText(QStringLiteral("100"));
    page.txtShiJ(4)->setText(QStringLiteral("10"));
    // Ok to the reminder, No to the confirmation, then Ok to the error that follows: cancelling
    // writes nothing and requests no package.
    auto seen =
        answerMessages([&] { QTest::mouseClick(page.cmdSave, Qt::LeftButton); }, {kOk, kNo, kOk});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].text, kUnitReminder);
    EXPECT_EQ(seen[1].text,
              QStringLiteral("核定预算数100万元  中期批准调整数0万元  实际到位数10万元，确认？"));
    EXPECT_EQ(seen[1].title, QStringLiteral("提示"));
    EXPECT_EQ(seen[1].icon, static_cast<int>(QMessageBox::Question));
    EXPECT_EQ(seen[2].text, QStringLiteral("保存出错,用户取消"));
    EXPECT_FALSE(folder.exists(QStringLiteral("Data.xml")));
    EXPECT_EQ(host.packages, 0);

    // A lone ".5" is accepted and is stored as "0.5" in row 7.
    page.txtPiZH(6)->setText(QStringLiteral(".5"));
    // Ok then Yes: the save writes the form and asks the host for one package.
    seen = answerMessages([&] { QTest::mouseClick(page.cmdSave, Qt::LeftButton); }, {kOk, kYes});
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(host.packages, 1);
    QString again;
    // A second save goes through saveFun directly; storedRows then proves the jfly form is still
    // there only once.
    answerMessages([&] { again = page.saveFun(); }, {kYes});
    EXPECT_EQ(again, QString());

    // All seven sources are written with Source 1 to 7, every empty amount stored as "0".
    EXPECT_EQ(storedRows(QStringLiteral("jfly")),
              (QStringList{
                  QStringLiteral("Income 1 KM=国家部委拨款 HDYSS=100 ZQPZS=0 SJDWS=0"),
                  QStringLiteral("Income 2 KM=市财政拨款 HDYSS=0 ZQPZS=0 SJDWS=0"),
                  QStringLiteral("Income 3 KM=区县财政配套 HDYSS=0 ZQPZS=0 SJDWS=0"),
                  QStringLiteral("Income 4 KM=主管部门配套 HDYSS=0 ZQPZS=0 SJDWS=0"),
                  QStringLiteral("Income 5 KM=单位自筹 HDYSS=0 ZQPZS=0 SJDWS=10"),
                  QStringLiteral("Income 6 KM=银行贷款 HDYSS=0 ZQPZS=0 SJDWS=0"),
                  QStringLiteral("Income 7 KM=其它来源 HDYSS=0 ZQPZS=0.5 SJDWS=0"), // completed
              }));
}

// ---------------------------------------------------------------------------------------
// Expenditure

TEST_F(AccountsTest, Form12VersionsDifferInSubjectsAndReadOnlyBalances) {
    ExpenditurePage ordinary(host, ExpenditurePage::Version::Ordinary);
    ExpenditurePage fund(host, ExpenditurePage::Version::InnovationFund);
    EXPECT_EQ(ordinary.objectName(), QStringLiteral("Form12"));
    EXPECT_EQ(fund.objectName(), QStringLiteral("Form12_1"));
    // Thirteen item rows on the ordinary version and nine on the fund version; the totals row
    // stays at index 13 and the balance at 14 on both, so the fund version has no boxes at rows 9
    // to 12.
    EXPECT_EQ(ordinary.itemRows(), 13);
    EXPECT_EQ(fund.itemRows(), 9);
    EXPECT_EQ(ordinary.lblKM(12)->text(), QStringLiteral("其它费用"));
    EXPECT_EQ(fund.lblKM(0)->text(), QStringLiteral("技术购买费"));
    EXPECT_EQ(fund.lblKM(8)->text(), QStringLiteral("其他费用"));
    EXPECT_NE(ordinary.findChild<QLineEdit*>(QStringLiteral("txtHD_12")), nullptr);
    EXPECT_EQ(fund.findChild<QLineEdit*>(QStringLiteral("txtHD_9")), nullptr);
    for (ExpenditurePage* page : {&ordinary, &fund}) {
        EXPECT_EQ(box(page, QStringLiteral("txtPiZH_13")), page->txtPiZH(13));
        // 32767 is QLineEdit's default maximum length, while item boxes keep the eight-character
        // limit.
        EXPECT_EQ(page->txtPiZH(13)->maxLength(), 32767); // no limit on the totals
        EXPECT_FALSE(page->txtPiZH(13)->isReadOnly());
        EXPECT_EQ(page->txtPiZH(0)->maxLength(), 8);
        EXPECT_NE(page->findChild<QFrame*>(QStringLiteral("BSX_0")), nullptr);
    }
    // The balances are computed on both versions; typed text never reaches them.
    host.totals.set(QStringLiteral("10"), {});
    for (ExpenditurePage* page : {&ordinary, &fund}) {
        for (QLineEdit* balance : {page->txtYuS(14), page->txtJieYU}) {
            SCOPED_TRACE(balance->objectName().toStdString());
            EXPECT_TRUE(balance->isReadOnly());
            const QString before = balance->text();
            typeText(balance, QStringLiteral("abc5"));
            // Backspace would change an editable box; the read-only one keeps its computed text.
            QTest::keyClick(balance, Qt::Key_Backspace);
            EXPECT_EQ(balance->text(), before);
        }
    }

    // A total typed over is recomputed at once.
    ordinary.txtHD(4)->setText(QStringLiteral("3"));
    typeText(ordinary.txtHD(13), QStringLiteral("9"));
    EXPECT_EQ(ordinary.txtHD(13)->text(), QStringLiteral("3"));
}

// The two versions share their title; the line under it tells them apart. Money, typed or
// computed, is right-aligned.
TEST_F(AccountsTest, Form12SaysWhichVersionItIsAndAlignsTheMoneyRight) {
    ExpenditurePage ordinary(host, ExpenditurePage::Version::Ordinary);
    ExpenditurePage fund(host, ExpenditurePage::Version::InnovationFund);
    const std::pair<ExpenditurePage*, QString> cases[] = {
        {&ordinary, QStringLiteral("（一般项目）")},
        {&fund, QStringLiteral("（科技创新专项资金）")}};
    for (const auto& [page, caption] : cases) {
        auto* title = page->findChild<QLabel*>(QStringLiteral("lblTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->text(), QStringLiteral("经费决算--经费支出"));
        auto* version = page->findChild<QLabel*>(QStringLiteral("lblVersion"));
        ASSERT_NE(version, nullptr);
        EXPECT_EQ(version->text(), caption);
        // A typed item amount, a total and the two computed balances are checked alike.
        for (QLineEdit* money :
             {page->txtYuS(0), page->txtPiZH(13), box(page, QStringLiteral("txtYuS_14")),
              box(page, QStringLiteral("txtJieYU"))})
            EXPECT_TRUE(money->alignment() & Qt::AlignRight) << money->objectName().toStdString();
    }
}

// In the pane of the default window an identity number and a name of six characters show
// whole, and the buttons sit inside the pane.
TEST_F(AccountsTest, Form16ShowsWholeIdentityNumbersAndNamesInTheDefaultPane) {
    // NoFrame and a resizable widget make the page's viewport match the one the main window gives
    // it.
    QScrollArea pane; // as the main window hosts every page, 690×540 at its default size
    pane.setWidgetResizable(true);
    pane.setFrameShape(QFrame::NoFrame);
    pane.resize(690, 540);
    auto* page = new MembersPage(host); // the pane owns it
    pane.setWidget(page);
    pane.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pane));
    // Width of the area a line edit draws text into, found the way its style lays the box out, so
    // frame and margins are left out of the comparison.
    const auto shownWidth = [](QLineEdit* box) {
        QStyleOptionFrame option;
        option.initFrom(box);
        option.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, box);
        return box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box).width();
    };
    // The first and last rows are checked, as both must show the sample texts whole.
    for (int row : {0, MembersPage::kRows - 1}) {
        SCOPED_TRACE(row);
        const std::pair<QString, QString> cells[] = {
            {QStringLiteral("txtNo_%1").arg(row), QStringLiteral("37020219700101888X")},
            {QStringLiteral("txtName_%1").arg(row), QStringLiteral("欧阳娜仁其格")}};
        for (const auto& [name, text] : cells) {
            auto* cell = page->findChild<QLineEdit*>(name);
            ASSERT_NE(cell, nullptr);
            EXPECT_GE(shownWidth(cell), cell->fontMetrics().horizontalAdvance(text))
                << name.toStdString();
        }
    }
    // A maximum of 0 means the page fits the pane's width without horizontal scrolling.
    EXPECT_EQ(pane.horizontalScrollBar()->maximum(), 0);
    // The button's rectangle in viewport coordinates; if the viewport contains it, it is visible
    // without scrolling.
    const QRect next(page->cmdNext->mapTo(pane.viewport(), QPoint(0, 0)), page->cmdNext->size());
    EXPECT_TRUE(pane.viewport()->rect().contains(next)) << next.bottom();
}

// The boxes of the three breakdowns stand in columns under the total.
TEST_F(AccountsTest, Form15BreakdownBoxesLineUp) {
    UnitsPage page(host);
    page.resize(700, 500);
    page.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&page));
    // Left edge of a named box in page coordinates, or -1 when no such box exists.
    const auto x = [&](const QString& name) {
        QWidget* w = page.findChild<QLineEdit*>(name);
        return w ? w->mapTo(&page, QPoint(0, 0)).x() : -1;
    };
    EXPECT_EQ(x(QStringLiteral("txtZS")), x(QStringLiteral("txtZS_1_0")));
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(x(QStringLiteral("txtZS_1_%1").arg(i)), x(QStringLiteral("txtZS_2_%1").arg(i)));
        EXPECT_EQ(x(QStringLiteral("txtZS_1_%1").arg(i)), x(QStringLiteral("txtZS_3_%1").arg(i)));
    }
    // Only the first and third breakdowns have a box at index 4, so the second is left out of this
    // check.
    EXPECT_EQ(x(QStringLiteral("txtZS_1_4")), x(QStringLiteral("txtZS_3_4")));
}

TEST_F(AccountsTest, Form12BalancesFollowTheCarriersAndTheTotals) {
    for (const auto version :
         {ExpenditurePage::Version::Ordinary, ExpenditurePage::Version::InnovationFund}) {
        ExpenditurePage page(host, version);
        SCOPED_TRACE(page.objectName().toStdString());
        const int last = page.itemRows() - 1;
        // Received 100 and city 60. Spending 30 in row 0 and 50 in the last row totals 80, so the
        // balance under the budget is 100 - 80, shown "20.0"; 50 actual in row 2 against city 60
        // leaves "10.0".
        host.totals.set(QStringLiteral("100"), QStringLiteral("60"));

        typeText(page.txtShiJZ(0), QStringLiteral("30"));
        typeText(page.txtShiJZ(last), QStringLiteral("50"));
        EXPECT_EQ(page.txtShiJZ(13)->text(), QStringLiteral("80"));
        EXPECT_EQ(page.txtYuS(14)->text(), QStringLiteral("20.0"));
        typeText(page.txtShiJ(2), QStringLiteral("50"));
        EXPECT_EQ(page.txtJieYU->text(), QStringLiteral("10.0"));

        // Equal figures show "0", whichever side changed last.
        page.txtShiJZ(0)->setText(QStringLiteral("50"));
        EXPECT_EQ(page.txtYuS(14)->text(), QStringLiteral("0"));
        page.txtShiJ(2)->setText(QStringLiteral("60"));
        EXPECT_EQ(page.txtJieYU->text(), QStringLiteral("0"));
        // An explicit refresh gives the same figures as the edits that came before it.
        page.refreshBalances();
        EXPECT_EQ(page.txtJieYU->text(), QStringLiteral("0"));
        EXPECT_EQ(page.txtYuS(14)->text(), QStringLiteral("0"));

        // Spending more than received.
        page.txtShiJZ(0)->setText(QStringLiteral("55"));
        page.txtShiJ(2)->setText(QStringLiteral("65"));
        EXPECT_EQ(page.txtYuS(14)->text(), QStringLiteral("-5.0"));
        EXPECT_EQ(page.txtJieYU->text(), QStringLiteral("-5.0"));
        // The page follows the totals without being told.
        host.totals.set(QStringLiteral("105.255"), QStringLiteral("60"));
        EXPECT_EQ(page.txtYuS(14)->text(), QStringLiteral("0.26"));
    }
}

// The balances are functions of the current figures of both pages, whichever changes last.
TEST_F(AccountsTest, CityBalanceFollowsBothPagesInEitherOrder) {
    struct Case {
        const char* name;
        // Funding rows set in order, each on the actual-received column; an empty amount clears
        // that row.
        std::vector<std::pair<int, const char*>> received; // funding row, amount
        const char* citySpent;
        const char* balance;
    };
    const std::vector<Case> cases = {
        {"city finance 60, spent 50", {{1, "60"}}, "50", "10.0"},
        {"the 60 moved to another source", {{1, ""}, {4, "60"}}, "50", "-50.0"},
        {"no city allocation", {{0, "80"}}, "50", "-50.0"},
        {"nothing received or spent", {}, "", "0"},
        {"spent what was received", {{1, "12.5"}}, "12.5", "0"},
        {"rounded to two decimals", {{1, "10.004"}}, "3", "7.0"},
        {"city finance without spending", {{1, "0.5"}}, "", "0.5"},
    };
    for (const Case& c : cases) {
        // Each case runs twice, spending entered before and after the funding figures, and must
        // give the same balance both times.
        for (const bool spendingFirst : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (spendingFirst ? ", spending first" : ""));
            // The pages are rebuilt on each run but the host is shared, so its totals are reset
            // first.
            host.totals.set({}, {});
            FundingSourcesPage sources(host);
            ExpenditurePage ordinary(host, ExpenditurePage::Version::Ordinary);
            ExpenditurePage fund(host, ExpenditurePage::Version::InnovationFund);
            const auto spend = [&] {
                for (ExpenditurePage* page : {&ordinary, &fund})
                    page->txtShiJ(3)->setText(QString::fromLatin1(c.citySpent));
            };
            // A stale figure first: the earlier case's allocation, then the real entries.
            sources.txtShiJ(1)->setText(QStringLiteral("60"));
            if (spendingFirst)
                spend();
            for (const auto& [row, amount] : c.received)
                sources.txtShiJ(row)->setText(QString::fromLatin1(amount));
            // Row 1 is cleared unless the case itself sets it first, so the stale 60 never
            // survives: in "no city allocation", 80 goes to row 0, row 1 is emptied and 50 spent
            // gives "-50.0".
            if (c.received.empty() || c.received.front().first != 1)
                sources.txtShiJ(1)->clear();
            if (!spendingFirst)
                spend();
            // Both expenditure pages follow the same host totals, so they show the same balance;
            // "rounded to two decimals" is 10.004 - 3 = 7.004, shown "7.0".
            EXPECT_EQ(ordinary.txtJieYU->text(), QString::fromLatin1(c.balance));
            EXPECT_EQ(fund.txtJieYU->text(), QString::fromLatin1(c.balance));
        }
    }
}

TEST_F(AccountsTest, Form12FocusHighlightsTheItemRow) {
    ExpenditurePage page(host, ExpenditurePage::Version::Ordinary);
    activate(page);
    const QColor red(Qt::red);
    // Collects the rows whose caption is red, checking along the way that each row's BSX marker
    // shows exactly when its caption does.
    const auto highlighted = [&] {
        std::vector<int> rows;
        for (int r = 0; r < page.itemRows(); ++r) {
            const bool caption = page.lblKM(r)->palette().color(QPalette::WindowText) == red;
            EXPECT_EQ(caption, !page.BSX(r)->isHidden()) << r;
            if (caption)
                rows.push_back(r);
        }
        return rows;
    };
    // A box in any column of an item row highlights that row.
    page.txtHD(3)->setFocus();
    EXPECT_EQ(highlighted(), std::vector<int>{3});
    page.txtYuS(12)->setFocus();
    EXPECT_EQ(highlighted(), std::vector<int>{12});
    // Row 13 is the totals row, so focus there clears the highlight rather than moving it.
    page.txtShiJ(13)->setFocus();
    EXPECT_TRUE(highlighted().empty());
    page.txtShiJZ(0)->setFocus();
    // Moving from an item row to the balance box clears the highlight too.
    page.txtYuS(14)->setFocus();
    EXPECT_TRUE(highlighted().empty());
}

TEST_F(AccountsTest, Form12WarnsOfABudgetAboveTheSourcesAndSavesAnyway) {
    FundingSourcesPage sources(host);
    // Registered so the expenditure page can read the sources' budget, here 60 + 40 = 100.
    host.pages[QStringLiteral("Form11")] = &sources;
    sources.txtYuS(0)->setText(QStringLiteral("60"));
    sources.txtYuS(1)->setText(QStringLiteral("40"));

    ExpenditurePage ordinary(host, ExpenditurePage::Version::Ordinary);
    // The page's budget is 100 + 20 = 120, above the sources' 100, which triggers the warning
    // quoting 100.
    ordinary.txtYuS(0)->setText(QStringLiteral("100"));
    ordinary.txtYuS(5)->setText(QStringLiteral("20"));
    // "12." in row 12 is written as 12 in the thirteenth row's SCZ_SJZC.
    ordinary.txtShiJ(12)->setText(QStringLiteral("12."));
    auto seen = answerMessages([&] { QTest::mouseClick(ordinary.cmdSave, Qt::LeftButton); });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, kUnitReminder);
    EXPECT_EQ(
        seen[1].text,
        QStringLiteral("经费合计来源总计应大于等于核定指出预算总额总计（100万元），请调整！"));
    // The warning does not stop the save: the form is written and one package is requested.
    EXPECT_EQ(host.packages, 1);
    QStringList rows = storedRows(QStringLiteral("jfzc"));
    ASSERT_EQ(rows.size(), 13);
    EXPECT_EQ(
        rows[0],
        QStringLiteral("zcqk 1 KM=人员费 HDZCYS=100 SJZCZE=0 SCZ_HDYS=0 SCZ_PZTZ=0 SCZ_SJZC=0"));
    EXPECT_EQ(
        rows[12],
        QStringLiteral("zcqk 13 KM=其它费用 HDZCYS=0 SJZCZE=0 SCZ_HDYS=0 SCZ_PZTZ=0 SCZ_SJZC=12"));

    // Equal totals give no warning; the other version replaces the thirteen rows by nine.
    ExpenditurePage fund(host, ExpenditurePage::Version::InnovationFund);
    // Fund budget 100 equals the sources' 100, so saveFun shows neither the warning nor any other
    // message.
    fund.txtYuS(8)->setText(QStringLiteral("100"));
    fund.txtHD(8)->setText(QStringLiteral("0.5"));
    // The stored subject still comes from the fund version's own list, not from the label's text.
    fund.lblKM(0)->setText(QStringLiteral("人员费")); // a caption changed from outside
    seen = answerMessages([&] { EXPECT_EQ(fund.saveFun(), QString()); });
    EXPECT_TRUE(seen.empty());
    rows = storedRows(QStringLiteral("jfzc"));
    // The fund version's save replaces the ordinary version's thirteen jfzc rows with its own
    // nine.
    ASSERT_EQ(rows.size(), 9);
    EXPECT_EQ(rows[0], QStringLiteral("zcqk 1 KM=技术购买费 HDZCYS=0 SJZCZE=0 SCZ_HDYS=0 "
                                      "SCZ_PZTZ=0 SCZ_SJZC=0"));
    EXPECT_EQ(rows[8],
              QStringLiteral(
                  "zcqk 9 KM=其他费用 HDZCYS=100 SJZCZE=0 SCZ_HDYS=0.5 SCZ_PZTZ=0 SCZ_SJZC=0"));
}

// ---------------------------------------------------------------------------------------
// Large instruments

TEST_F(AccountsTest, Form14RefusesAPriceBelowFiveOnLeavingTheBox) {
    EquipmentPage page(host);
    activate(page);
    QLineEdit* price = page.txtDJ(0);
    // The price box needs focus in an active window for the check to run when Tab leaves it.
    price->setFocus();
    typeText(price, QStringLiteral("4.5"));
    // Ok closes the refusal that 4.5 triggers.
    auto seen = answerMessages([&] { QTest::keyClick(price, Qt::Key_Tab); }, {kOk});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, QStringLiteral("请填写单价5万元及以上的大型仪器和成套设备！"));
    // What the user typed is never emptied by a check: it stays, selected for retyping.
    EXPECT_EQ(price->text(), QStringLiteral("4.5"));
    activate(page); // the window system gives the page back its activation
    // The refusal keeps focus in the price box so it can be retyped.
    EXPECT_EQ(QApplication::focusWidget(), price);

    // Ctrl+A selects the whole text so the typed "5" replaces it.
    QTest::keyClick(price, Qt::Key_A, Qt::ControlModifier);
    typeText(price, QStringLiteral("5"));
    seen = answerMessages([&] { QTest::keyClick(price, Qt::Key_Tab); });
    // Exactly 5 is accepted, and Tab then moves on to the count box of the same row.
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(QApplication::focusWidget(), page.txtNum(0));
}

TEST_F(AccountsTest, Form14ChecksRunInOrderBeforeAnythingIsWritten) {
    EquipmentPage page(host);
    const QString priceMessage = QStringLiteral("请填写单价5万元及以上的大型仪器和成套设备！");
    // Row 1 is named and priced under five, and row 6 is priced under five with no name, so each
    // refusal can be told apart.
    page.txt1->setText(QStringLiteral("30"));
    page.txtName(1)->setText(QStringLiteral("离心机"));
    page.txtDJ(6)->setText(QStringLiteral("3")); // a price below five in a row without a name
    page.txtDJ(1)->setText(QStringLiteral("4.99"));
    struct Step {
        QString expected;
        QLineEdit* focus;
        std::function<void()> fix;
    };
    // Each step expects the message the current state gives, then makes the fix that lets the next
    // check be reached; the data file appears only after the last, empty, message.
    const Step steps[] = {
        {QStringLiteral("必须填写购置台数,请在购置大型仪器总计文本框中填写!"), nullptr,
         [&] { typeText(page.txt2, QStringLiteral("2x")); }},
        {QStringLiteral("必须填写购置大型仪器设备情况,请在列表中填写购置大型仪器设备情况!"),
         nullptr, [&] { page.txtName(0)->setText(QStringLiteral("  质谱仪")); }},
        // The refusal names the row: by its number, and by its name when it has one.
        {QStringLiteral("第2行（离心机）：") + priceMessage, page.txtDJ(1),
         [&] { page.txtDJ(1)->setText(QStringLiteral("5")); }},
        {QStringLiteral("第7行：") + priceMessage, page.txtDJ(6), [&] { page.txtDJ(6)->clear(); }},
        {QString(), nullptr, [] {}},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(page.saveFun(), step.expected);
        EXPECT_EQ(folder.exists(QStringLiteral("Data.xml")), step.expected.isEmpty());
        if (step.focus) {
            // A refused price moves focus to the box that was refused.
            EXPECT_EQ(page.focusWidget(), step.focus);
        }
        step.fix();
    }
    EXPECT_EQ(page.txt2->text(), QStringLiteral("2"));
}

TEST_F(AccountsTest, Form14WritesTheTotalsAndThePackedListOnce) {
    EquipmentPage page(host);
    EXPECT_EQ(page.txtDate(0)->displayFormat(), QStringLiteral("yyyy.MM.dd"));
    page.txtName(0)->setText(QStringLiteral("质谱仪"));
    page.txtDate(0)->setDate(QDate(2008, 11, 20));
    // The point is refused while typing, so "1.5" becomes "1" and is stored as GZTS=1.
    typeText(page.txtNum(0),
             QStringLiteral("1.5")); // a count: the point and its fraction are refused
    page.findChild<QLineEdit*>(QStringLiteral("txtAddr_0"))->setText(QStringLiteral("302室"));
    // With a blank name, this row's price of 8 is left out of the list.
    page.txtName(1)->setText(QStringLiteral("   ")); // blank names are dropped
    page.txtDJ(1)->setText(QStringLiteral("8"));
    page.txtName(3)->setText(QStringLiteral("离心机"));
    page.findChild<QLineEdit*>(QStringLiteral("txtGB_3"))->setText(QStringLiteral("德国"));
    page.txtDate(3)->setDate(QDate(2009, 1, 2));
    page.txtDJ(3)->setText(QStringLiteral("12.5"));
    // Two saves, to show the form is replaced rather than added to.
    ASSERT_EQ(page.saveFun(), QString());
    ASSERT_EQ(page.saveFun(), QString());

    // Rows are packed: rows 0 and 3 become the first and second stored rows. An empty price is
    // stored as 0, while an empty count stays empty.
    EXPECT_EQ(storedRows(QStringLiteral("gzsb")),
              (QStringList{QStringLiteral("sbqk SBMC=质谱仪 GGXH= SCGB= ZZCJ= GMSJ=2008.11.20 DJ=0 "
                                          "GZTS=1 CFDD=302室"),
                           QStringLiteral("sbqk SBMC=离心机 GGXH= SCGB=德国 ZZCJ= GMSJ=2009.01.02 "
                                          "DJ=12.5 GZTS= CFDD=")}));
    // Both count totals were left empty, so they are stored as 0.
    EXPECT_EQ(storedRows(QStringLiteral("cgcx")),
              QStringList{QStringLiteral("cgqk GZHYQ_WY=0 GZHYQ_T=0")});
    XmlDocument doc;
    doc.load(store::dataFilePath());
    // The price cell carries the Float type and the count total carries int.
    EXPECT_EQ(XmlDocument::attribute(doc.selectSingleNode(QStringLiteral(
                                         "//Form[@Name='gzsb']/sbqk/Field[@Name='DJ']")),
                                     QStringLiteral("Type")),
              QStringLiteral("Float"));
    EXPECT_EQ(XmlDocument::attribute(
                  doc.selectSingleNode(QStringLiteral("//cgqk/Field[@Name='GZHYQ_WY']")),
                  QStringLiteral("Type")),
              QStringLiteral("int"));
}

// ---------------------------------------------------------------------------------------
// Completing units and participants

TEST_F(AccountsTest, Form15TotalFollowsTheBreakdownEditedLastAndSumsAreChecked) {
    const QString title = QStringLiteral("按职称各项之和与参与项目研发人员总数不相符");
    const QString education = QStringLiteral("按学历各项之和与参与项目研发人员总数不相符");
    struct Edit {
        // Index passed to breakdown() for the boxes of that group.
        int group; // 0 title, 1 degree, 2 education
        QStringList counts;
    };
    struct Case {
        std::vector<Edit> edits; // in typing order
        const char* total;
        QString message;
        bool loaded = false; // set from code, as a report file of an earlier version holds
                             // fractions the boxes no longer let anyone type
    };
    const auto l = [](std::initializer_list<const char*> texts) {
        QStringList out;
        for (const char* t : texts)
            out << QString::fromLatin1(t);
        return out;
    };
    // The total follows the group typed last. First case: title 2+3+1, education 6 and degree
    // 1+2+3 all give 6. Second: degree 4+1 makes the total 5, which education matches, but title
    // sums to 6.
    const Case cases[] = {
        {{{0, l({"2", "3", "1"})}, {2, l({"6"})}, {1, l({"1", "2", "3"})}}, "6", QString()},
        {{{0, l({"2", "4"})}, {2, l({"5"})}, {1, l({"4", "1"})}}, "5", title},
        {{{0, l({"2"})}, {2, l({"3"})}, {1, l({"4"})}}, "4", education},
        {{{0, l({"1.5"})}, {2, l({"1.5"})}, {1, l({"1.5"})}}, "1.5", education, true},
        // 2.5 rounds to 2, 1.5 + 0.5 is 2 exactly.
        {{{0, l({"0.5", "2"})}, {2, l({"1.5", "0.5"})}, {1, l({"2"})}}, "2", QString(), true},
    };
    for (const Case& c : cases) {
        UnitsPage page(host);
        for (const Edit& e : c.edits) {
            for (qsizetype i = 0; i < e.counts.size(); ++i) {
                // breakdown(g) gives the boxes of group g in order; i stays within the boxes the
                // case fills.
                QLineEdit* count = page.breakdown(e.group)[static_cast<size_t>(i)];
                // Set from code, bypassing the keystroke rule that would refuse the point.
                if (c.loaded)
                    count->setText(e.counts[i]);
                else
                    typeText(count, e.counts[i]);
            }
        }
        EXPECT_EQ(page.txtZS->text(), QString::fromLatin1(c.total));
        const QList<pages::Problem> problems = page.check();
        // Only the first problem check() returns is compared.
        EXPECT_EQ(problems.isEmpty() ? QString() : problems.front().message, c.message) << c.total;
    }

    UnitsPage page(host);
    // An empty total is refused before anything is written.
    EXPECT_EQ(page.saveFun(),
              QStringLiteral("参与研发人员信息必须填写，参与研发人员总数不能为 \"0\"。"));
    typeText(page.breakdown(0)[0], QStringLiteral("3"));
    // Typing then clearing leaves a total of "0" rather than an empty box, which is refused the
    // same way.
    page.breakdown(0)[0]->clear();
    EXPECT_EQ(page.txtZS->text(), QStringLiteral("0"));
    EXPECT_EQ(page.saveFun(),
              QStringLiteral("参与研发人员信息必须填写，参与研发人员总数不能为 \"0\"。"));
    typeText(page.breakdown(2)[4], QStringLiteral("9a"));
    EXPECT_EQ(page.breakdown(2)[4]->text(), QStringLiteral("9")); // the letter is refused
    // The education box at index 4 takes at most four characters.
    EXPECT_EQ(page.breakdown(2)[4]->maxLength(), 4);
    EXPECT_FALSE(folder.exists(QStringLiteral("Data.xml")));
}

// A page that never read the report writes its list whole; what the program does not know
// of the form stays.
TEST_F(AccountsTest, Form15WritesItsUnitsAndTheCountsOnce) {
    // The existing cddw form carries an extra Old attribute and old rows, and a second form
    // follows it.
    folder.write(QStringLiteral("Data.xml"),
                 QByteArrayLiteral("<Data><Form Name=\"cddw\" Old=\"1\"><dwqk><Field Name=\"DWMC\" "
                                   "Type=\"String\">OLD</Field></dwqk></Form><Form Name=\"jxbg\"/>"
                                   "</Data>"));
    UnitsPage page(host);
    // Row 0 as the main window fills it before showing the page.
    box(&page, QStringLiteral("txtDW_0"))->setText(QStringLiteral("澄湾市环境科学研究院"));
    box(&page, QStringLiteral("txtDM_0"))->setText(QStringLiteral("12345678-8"));
    page.txtWORK(0)->setText(QStringLiteral("总体设计"));
    // Row 1 is left empty and is not written; row 2 becomes the second stored row.
    page.txtDW(2)->setText(QStringLiteral("澄湾大学"));
    page.txtDW(3)->setText(QStringLiteral("  ")); // untrimmed: a filled row
    const QStringList counts[] = {{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1")},
                                  {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")},
                                  {QStringLiteral("6")}};
    // Set from code; in the stored counts, the first box of each group goes to ZHCH_ZHG, XW_BSH
    // and XL_YJSH respectively, and empty boxes are stored as 0.
    for (int g = 0; g < 3; ++g)
        for (qsizetype i = 0; i < counts[g].size(); ++i)
            page.breakdown(g)[static_cast<size_t>(i)]->setText(counts[g][i]);
    ASSERT_EQ(page.saveFun(), QString());
    ASSERT_EQ(page.saveFun(), QString());

    EXPECT_EQ(
        storedRows(QStringLiteral("cddw")),
        (QStringList{QStringLiteral("dwqk DWMC=澄湾市环境科学研究院 DWDM=12345678-8 WCGZ=总体设计"),
                     QStringLiteral("dwqk DWMC=澄湾大学 DWDM= WCGZ="),
                     QStringLiteral("dwqk DWMC= DWDM= WCGZ=")})); // blanks are not read back
    XmlDocument doc;
    doc.load(store::dataFilePath());
    // The form stays first in the document and keeps its Old attribute: its rows are rewritten in
    // place.
    const auto first = doc.selectSingleNode(QStringLiteral("/Data/Form"));
    EXPECT_EQ(XmlDocument::attribute(first, QStringLiteral("Name")), QStringLiteral("cddw"));
    EXPECT_TRUE(XmlDocument::hasAttribute(first, QStringLiteral("Old")));
    EXPECT_EQ(storedRows(QStringLiteral("cgcx")),
              QStringList{QStringLiteral(
                  "cgqk CYYF_ZSH=6 ZHCH_ZHG=2 CYYF_FG=3 CYYF_ZHJ=1 CYYF_CHJ=0 CYYF_WU=0 XW_BSH=1 "
                  "XW_SSH=2 XW_XSH=3 XW_QT=0 XL_YJSH=6 XL_DX=0 XL_DZH=0 XL_ZHZH=0 XL_QT=0")});
}

// ---------------------------------------------------------------------------------------
// Team members

TEST_F(AccountsTest, Form16TitleListsComeFromTheCodeTable) {
    XmlDocument ini;
    // The titles are read from the same ini file the page reads.
    ini.load(store::iniFilePath());
    QStringList titles;
    const auto nodes = ini.selectNodes(QStringLiteral("//ZHICHENG"));
    for (int i = 0; i < nodes.count(); ++i)
        titles << XmlDocument::text(nodes.item(i));
    ASSERT_GT(titles.size(), 1);

    MembersPage page(host);
    // Rows 0, 1 and 11 are sampled: each list holds the titles in file order, with nothing
    // selected.
    for (int r : {0, 1, 11}) {
        QComboBox* list = page.findChild<QComboBox*>(QStringLiteral("cmbZC_%1").arg(r));
        ASSERT_EQ(list, page.cmbZC(r));
        QStringList items;
        for (int i = 0; i < list->count(); ++i)
            items << list->itemText(i);
        EXPECT_EQ(items, titles) << r;
        EXPECT_EQ(list->currentIndex(), -1);
    }

    // Without the code table the lists stay empty and members are saved without a title.
    QFile::remove(store::iniFilePath());
    MembersPage bare(host);
    EXPECT_EQ(bare.cmbZC(3)->count(), 0);
    bare.txtName(0)->setText(QStringLiteral("王明"));
    bare.txtSzdw(0)->setText(QStringLiteral("研究院"));
    bare.txtGZ(0)->setText(QStringLiteral("总体"));
    ASSERT_EQ(bare.saveFun(), QString());
    // Row 0 is written with the leader flag SFFZR=1 and an empty title.
    EXPECT_EQ(
        storedRows(QStringLiteral("cyry")),
        QStringList{QStringLiteral("ryqk XM=王明 SFFZR=1 SFZH= ZC= ZW= ZZDW=研究院 WCGZ=总体")});
}

TEST_F(AccountsTest, Form16MembersNeedEmployerAndWorkAndTheFocusEndsInTheLastEmptyBox) {
    const QString message = QStringLiteral("人员的工作单位或完成的具体工作信息不能为空，请检查！");
    MembersPage page(host);
    activate(page);
    // Row 4 has a name and an employer but no work, so the save is refused and focus goes to its
    // work box.
    page.txtName(4)->setText(QStringLiteral("李"));
    page.txtSzdw(4)->setText(QStringLiteral("研究院"));
    EXPECT_EQ(page.saveFun(), message);
    EXPECT_EQ(QApplication::focusWidget(), page.txtGZ(4));

    page.txtName(2)->setText(QStringLiteral(" ")); // blanks count as a name here
    page.txtGZ(4)->setText(QStringLiteral("测试"));
    // Rows 2 and 7 both have a box missing; focus lands on row 7's employer box, the last empty
    // one.
    page.txtName(7)->setText(QStringLiteral("赵"));
    page.txtGZ(7)->setText(QStringLiteral("分析"));
    EXPECT_EQ(page.saveFun(), message);
    EXPECT_EQ(QApplication::focusWidget(), page.txtSzdw(7));
    // A refused save writes nothing.
    EXPECT_FALSE(folder.exists(QStringLiteral("Data.xml")));
}

TEST_F(AccountsTest, Form16WritesTheLeaderFlagAndPacksTheMembers) {
    MembersPage page(host);
    // Row 0 as the main window fills it before showing the page.
    box(&page, QStringLiteral("txtName_0"))->setText(QStringLiteral("王明"));
    page.txtSzdw(0)->setText(QStringLiteral("研究院"));
    page.txtGZ(0)->setText(QStringLiteral("总体设计"));
    // Index 0 selects the first title from the code table.
    page.cmbZC(0)->setCurrentIndex(0);
    page.txtName(1)->setText(QStringLiteral("李华"));
    // The identity box keeps letters and the dash as typed.
    typeText(page.txtNo(1), QStringLiteral("12345X-abc"));
    page.cmbZW(1)->setText(QStringLiteral("副主任"));
    page.txtSzdw(1)->setText(QStringLiteral("澄湾大学"));
    page.txtGZ(1)->setText(QStringLiteral("测试"));
    // Row 2 is left empty and is skipped, so rows are packed: row 3 becomes the third stored row.
    page.txtName(3)->setText(QStringLiteral("赵"));
    page.txtSzdw(3)->setText(QStringLiteral("公司"));
    page.txtGZ(3)->setText(QStringLiteral("分析"));
    page.txtName(5)->setText(QStringLiteral("  ")); // passes the check, never written
    page.txtSzdw(5)->setText(QStringLiteral("x"));
    page.txtGZ(5)->setText(QStringLiteral("y"));
    ASSERT_EQ(page.saveFun(), QString());
    ASSERT_EQ(page.saveFun(), QString());

    // The expected row 0 uses whatever title the code table lists first.
    const QString firstTitle = page.cmbZC(0)->itemText(0);
    EXPECT_EQ(
        storedRows(QStringLiteral("cyry")),
        (QStringList{QStringLiteral("ryqk XM=王明 SFFZR=1 SFZH= ZC=%1 ZW= ZZDW=研究院 "
                                    "WCGZ=总体设计")
                         .arg(firstTitle),
                     QStringLiteral("ryqk XM=李华 SFFZR=0 SFZH=12345X-abc ZC= ZW=副主任 "
                                    "ZZDW=澄湾大学 WCGZ=测试"),
                     QStringLiteral("ryqk XM=赵 SFFZR=0 SFZH= ZC= ZW= ZZDW=公司 WCGZ=分析")}));

    // Without a leader name on the first page, no leader row is written.
    page.txtName(0)->clear();
    ASSERT_EQ(page.saveFun(), QString());
    const QStringList rows = storedRows(QStringLiteral("cyry"));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_TRUE(rows[0].startsWith(QStringLiteral("ryqk XM=李华 SFFZR=0")));
}
