/*
 * Drives the five result pages through gtest fixtures and checks what each save writes to Data.xml
 * in a temporary program folder, with a fake host recording button clicks and save packages. Each
 * test builds a page and fills it either by typing, which passes the key filters, or by setText,
 * as another page or a load would. It then calls saveFun or clicks a button and reloads the file
 * with loadSaved. fieldsOf and rowsOf flatten the file into string lists for comparison. The
 * fixture pins today to 2009-07-15 so undated rows save a known date, and expectRefused checks a
 * refusal both by message and by the file bytes staying unchanged. The PageCase table lets the
 * shared tests loop over all five pages alike.
 */
#include "FakePages.h"
#include "TestSupport.h"
#include "pages/AchievementsPage.h"
#include "pages/AwardsPage.h"
#include "pages/PatentsPage.h"
#include "pages/PublicationsPage.h"
#include "pages/TalentsPage.h"
#include "store/Clock.h"
#include "store/Paths.h"
#include "store/XmlDocument.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using pages::AchievementsPage;
using pages::AwardsPage;
using pages::PatentsPage;
using pages::PublicationsPage;
using pages::ResultPage;
using pages::TalentsPage;
using store::XmlDocument;
using store::XmlNode;
using testing_support::answerMessages;
using testing_support::FakeHost;
using testing_support::SeenMessage;
using testing_support::TempProgramFolder;
using testing_support::typeText;

namespace {

// Text of the rule between the papers count and the indexed total. The trailing space belongs to
// the expected text. It is compared bare when a box is left and behind the save prefix when
// saving.
const QString kIndexedMessage = QStringLiteral("已发表论文数应大于 SCI、EI、ISTP收录数总计 ");

// Reads the file back from disk rather than reusing an in-memory document, so each check sees only
// what a save actually wrote. Returning the document lets a call chain straight into fieldsOf or
// rowsOf, and calling it again on the same document re-reads after a later save.
XmlDocument& loadSaved(XmlDocument& doc) {
    doc.load(store::dataFilePath());
    return doc;
}

// The fields of an element as "NAME:Type=value", in document order.
QStringList fieldsOf(const XmlNode& parent) {
    // Only children named Field are listed. The Type is part of each entry, so a count stored as
    // String in a seed and rewritten as int shows up, e.g. "JDCHG_ZSH:String=7" becoming
    // "JDCHG_ZSH:int=0".
    QStringList out;
    for (const XmlNode& f : parent.children("Field"))
        out << QStringLiteral("%1:%2=%3")
                   .arg(XmlDocument::attribute(f, QStringLiteral("Name")),
                        XmlDocument::attribute(f, QStringLiteral("Type")), XmlDocument::text(f));
    return out;
}

// Overload that first picks the element by an XPath such as "//Form[@Name='jxbg']".
QStringList fieldsOf(const XmlDocument& doc, const QString& path) {
    return fieldsOf(doc.selectSingleNode(path));
}

// The rows of a record list as "row|NAME=value|...": every row field must be a String.
QStringList rowsOf(const XmlDocument& doc, const QString& formName) {
    // Every child of the form is a row, and every child of a row must be a String Field; the
    // expectations inside the loop flag anything else without stopping the listing.
    QStringList out;
    const XmlNode form = doc.selectSingleNode(QStringLiteral("//Form[@Name='%1']").arg(formName));
    // EXPECT rather than ASSERT, so a missing form is reported with its name instead of ending the
    // helper silently.
    EXPECT_TRUE(form) << formName.toStdString();
    for (const XmlNode& row : form.children()) {
        // Each entry starts with the row element's own name (zlqk, lzqk, rcqk, cgqk, hjqk), so a
        // row written under the wrong tag fails the comparison.
        QStringList cells{XmlDocument::name(row)};
        for (const XmlNode& f : row.children()) {
            EXPECT_EQ(XmlDocument::name(f), QStringLiteral("Field"));
            EXPECT_EQ(XmlDocument::attribute(f, QStringLiteral("Type")), QStringLiteral("String"));
            cells << XmlDocument::attribute(f, QStringLiteral("Name")) + u'=' +
                         XmlDocument::text(f);
        }
        // Cells are joined as "row|NAME=value|...", which keeps empty values visible as "NAME=".
        out << cells.join(u'|');
    }
    return out;
}

// Keeps only the message texts, so a run of messages can be compared with a QStringList in one
// expectation.
QStringList texts(const std::vector<SeenMessage>& seen) {
    QStringList out;
    for (const SeenMessage& m : seen)
        out << m.text;
    return out;
}

// findText uses Qt's default exact, case-sensitive match, so the text must be one of the list's
// items as written.
void choose(QComboBox* list, const QString& text) {
    const int i = list->findText(text);
    // An ASSERT inside a void helper only returns from the helper, so the test goes on with
    // nothing chosen and fails later on the saved row instead.
    ASSERT_GE(i, 0) << text.toStdString();
    list->setCurrentIndex(i);
}

// Shared fixture for every page test. SetUp pins the store clock so rows whose date was never set
// save 2009-07-15. TearDown clears the pin with an invalid QDate so it does not leak into other
// tests.
class ResultPageTest : public ::testing::Test {
protected:
    void SetUp() override { store::setTodayForTests(QDate(2009, 7, 15)); }
    void TearDown() override { store::setTodayForTests(QDate()); }

    // A refused save must leave the file as it was.
    void expectRefused(pages::Page& page, const QString& message) {
        // Raw bytes are compared, so any rewrite of the file counts as a write, even one that kept
        // the same content in a different layout.
        const QByteArray before = folder.read(QStringLiteral("Data.xml"));
        // saveFun returns the refusal without the save prefix, and an empty string on success.
        EXPECT_EQ(page.saveFun(), message);
        EXPECT_EQ(folder.read(QStringLiteral("Data.xml")), before);
    }

    // A fresh program folder per test, so each test starts from its own Data.xml. The code-list
    // test expects it to hold an Init.ini with at least three entries per tag.
    TempProgramFolder folder;
    FakeHost host;
};

// Empty subclasses only group the tests under each form's name in the report.
class Form5Test : public ResultPageTest {};
class Form6Test : public ResultPageTest {};
class Form7Test : public ResultPageTest {};
class Form8Test : public ResultPageTest {};
class Form9Test : public ResultPageTest {};
class ResultPagesTest : public ResultPageTest {};

// What the tests ask of all five pages alike.
struct PageCase {
    // The page's expected objectName, also used as the trace label.
    const char* form;
    std::function<std::unique_ptr<ResultPage>(pages::PageHost&)> make;
    // previous and next are the numbers the host must record, in that order, for clicks on
    // cmdPrevious and cmdNext.
    int previous;
    int next;
    QStringList counts;  // focusable count boxes in tab order
    QStringList columns; // control arrays of the list, in tab order within a row
    // refuseBox is the name looked up as a QLineEdit on the page; setting it to "1" on an empty
    // page makes saveFun return refusal.
    QString refuseBox;   // a count that, set to 1 on an empty page, makes the save fail
    QString refusal;
};

// Gives pages of different types one factory signature, so the table can hold them side by side.
template <typename P> std::unique_ptr<ResultPage> make(pages::PageHost& host) {
    return std::make_unique<P>(host);
}

const std::vector<PageCase>& pageCases() {
    // A function-local static, so the table is built once on first use and shared by every test
    // that loops over it.
    static const std::vector<PageCase> cases = {
        {"Form5", make<PatentsPage>, 22, 5,
         QStringLiteral("txtZls1 txtFm_SQ1 txtXx_SQ1 txtGw_SQ1 txtZls2 txtFm_SQ2 txtXx_SQ2 "
                        "txtGw_SQ2")
             .split(u' '),
         QStringLiteral("txtName txtNo txtDate txtGB txtLB").split(u' '), QStringLiteral("txtZls1"),
         QStringLiteral("必须填写专利情况,请在列表中填写专利情况!")},
        {"Form6", make<PublicationsPage>, 4, 6,
         QStringLiteral("txt1 txt2 txt3 txt4 txt5 Text1 Text2 txt6").split(u' '),
         QStringLiteral("txtName txtGB txtNo txtDate").split(u' '), QStringLiteral("txt1"),
         QStringLiteral("国外刊物，国内刊物，会议宣读总和应等于论著总数！")},
        {"Form7", make<TalentsPage>, 5, 7,
         QStringLiteral("txtRC txtRC_1_0 txtRC_1_1 txtRC_1_2 txtRC_1_3 txtJS txtJS_1_0 txtJS_1_1 "
                        "txtJS_1_2")
             .split(u' '),
         QStringLiteral("txtName txtNo txtDate txtGB cmbQtxw").split(u' '), QStringLiteral("txtRC"),
         QStringLiteral("培养人才各项之和应与培养人才总数相等！")},
        {"Form8",
         make<AchievementsPage>,
         6,
         8,
         {QStringLiteral("txtCGZS")},
         QStringLiteral("txtName txtNo txtDate").split(u' '),
         QStringLiteral("txtCGZS"),
         QStringLiteral("必须填写鉴定成果情况,请在列表中填写鉴定成果情况!")},
        {"Form9", make<AwardsPage>, 7, 9,
         QStringLiteral("txtCG txtCG1_0 txtCG1_1 txtCG1_2").split(u' '),
         QStringLiteral("txtName txtNo cmb1 txtDate").split(u' '), QStringLiteral("txtCG1_0"),
         QStringLiteral("必须填写获奖成果情况,请在列表中填写获奖成果情况!")},
    };
    // Form8 has one count box and Form9 counts start at txtCG; the row columns in each entry also
    // fix the per-row tab order.
    return cases;
}

} // namespace

// ---- All five pages ----

TEST_F(ResultPagesTest, TabSequenceRunsThroughCountsThenRowByRowThenTheButtons) {
    // The expected walk is the count boxes, then every row's columns suffixed with the row index,
    // then the three buttons. For Form8 that is txtCGZS, txtName_0, txtNo_0, txtDate_0, txtName_1,
    // and so on to cmdSave, cmdPrevious, cmdNext.
    for (const PageCase& c : pageCases()) {
        SCOPED_TRACE(c.form);
        auto page = c.make(host);
        EXPECT_EQ(page->objectName(), QString::fromLatin1(c.form));
        QStringList expected = c.counts;
        for (int r = 0; r < pages::kResultRows; ++r)
            for (const QString& column : c.columns)
                expected << QStringLiteral("%1_%2").arg(column).arg(r);
        expected << QStringLiteral("cmdSave") << QStringLiteral("cmdPrevious")
                 << QStringLiteral("cmdNext");

        // The page is shown and made active because Tab moves focus only inside the active window;
        // without it focusWidget could be null.
        page->show();
        QApplication::setActiveWindow(page.get());
        ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
        // Focus starts on the first expected name, and one Tab is pressed for each remaining name,
        // so the walk has exactly as many entries as the expectation.
        page->findChild<QWidget*>(expected.first())->setFocus();
        QStringList walked{QApplication::focusWidget()->objectName()};
        for (qsizetype i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget()->objectName();
        }
        EXPECT_EQ(walked, expected);
    }
}

TEST_F(ResultPagesTest, ButtonsNavigateAndSaveShowsTheRefusalBehindItsPrefix) {
    for (const PageCase& c : pageCases()) {
        SCOPED_TRACE(c.form);
        // A separate host per page, so clicks and packages start empty for each case instead of
        // piling up across the loop.
        FakeHost pageHost;
        auto page = c.make(pageHost);
        QTest::mouseClick(page->cmdPrevious, Qt::LeftButton);
        QTest::mouseClick(page->cmdNext, Qt::LeftButton);
        // The host sees previous before next, matching the click order above.
        EXPECT_EQ(pageHost.clicks, (std::vector<int>{c.previous, c.next}));

        // An empty page is valid and runs the save command.
        auto seen = answerMessages([&] { QTest::mouseClick(page->cmdSave, Qt::LeftButton); });
        EXPECT_TRUE(seen.empty());
        EXPECT_EQ(pageHost.packages, 1);

        // With the refusing count set, the click shows one message, the prefix plus the refusal.
        // packages stays at 1, so a refused save never reaches the host.
        page->findChild<QLineEdit*>(c.refuseBox)->setText(QStringLiteral("1"));
        seen = answerMessages([&] { QTest::mouseClick(page->cmdSave, Qt::LeftButton); });
        EXPECT_EQ(texts(seen), QStringList{QStringLiteral("保存出错,") + c.refusal});
        EXPECT_EQ(pageHost.packages, 1);
    }
}

// Each code list on every row must hold the text of every Init.ini node of its tag, in document
// order, with no item chosen and no free typing.
TEST_F(ResultPagesTest, CodeListsHoldTheInitIniEntriesWithNothingChosen) {
    struct Case {
        std::function<std::unique_ptr<ResultPage>(pages::PageHost&)> make;
        const char* list;
        const char* tag;
    };
    const Case cases[] = {{make<PatentsPage>, "txtLB", "LEIBIE"},
                          {make<TalentsPage>, "cmbQtxw", "XUEWEI"},
                          {make<AwardsPage>, "cmb1", "DENGJI"}};
    XmlDocument ini;
    ini.load(store::iniFilePath());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        QStringList expected;
        const auto nodes = ini.selectNodes(QStringLiteral("//") + QString::fromLatin1(c.tag));
        for (int i = 0; i < nodes.count(); ++i)
            expected << XmlDocument::text(nodes.item(i));
        // Guards against a trivial pass: with an empty or missing Init.ini, both the expected and
        // actual lists would be empty.
        ASSERT_GE(expected.size(), 3);
        auto page = c.make(host);
        for (int r = 0; r < pages::kResultRows; ++r) {
            auto* list = page->findChild<QComboBox*>(
                QStringLiteral("%1_%2").arg(QString::fromLatin1(c.list)).arg(r));
            ASSERT_NE(list, nullptr);
            QStringList items;
            for (int i = 0; i < list->count(); ++i)
                items << list->itemText(i);
            EXPECT_EQ(items, expected);
            // currentIndex -1 means a fresh row starts with no choice, so a row saved without
            // touching the list writes an empty value.
            EXPECT_EQ(list->currentIndex(), -1);
            EXPECT_FALSE(list->isEditable());
        }
    }
}

TEST_F(ResultPagesTest, WithoutInitIniTheListsStayEmptyAndRowsSaveAnEmptyChoice) {
    // Removed before any page is built, since the lists are filled when a page is constructed.
    QFile::remove(store::iniFilePath());
    PatentsPage patents(host);
    TalentsPage talent(host);
    AwardsPage awards(host);
    EXPECT_EQ(patents.txtLB[0]->count(), 0);
    // Row 9 is checked too, so the empty state holds past the first row.
    EXPECT_EQ(talent.cmbQtxw[9]->count(), 0);
    EXPECT_EQ(awards.cmb1[0]->count(), 0);
    typeText(patents.txtName[0], QStringLiteral("专利"));
    // A named row still saves when its list is empty, writing LB as an empty value and the pinned
    // date. The patent date is written as "2009-7-15", unlike the dotted, zero-padded dates of the
    // other forms.
    ASSERT_EQ(patents.saveFun(), QString());
    XmlDocument doc;
    EXPECT_EQ(rowsOf(loadSaved(doc), QStringLiteral("sqzl")),
              QStringList{QStringLiteral("zlqk|ZLMC=专利|SHQSHQH=|SHQSHQSJ=2009-7-15|GB=|LB=")});
}

// Counts of several pages share one summary element; each save moves its own to the end.
TEST_F(ResultPagesTest, CountsMoveToTheEndOfTheSummaryAndNeverDuplicate) {
    // The seed holds one count of the talent page (PYRC_ZSH=9), one count no page here writes
    // (GZHYQ_WY), and the appraised count stored as String, so the test can see both replacement
    // and retyping.
    folder.write(QStringLiteral("Data.xml"),
                 QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?><Data>"
                                   "<Form Name=\"cgcx\"><cgqk>"
                                   "<Field Name=\"PYRC_ZSH\" Type=\"int\">9</Field>"
                                   "<Field Name=\"GZHYQ_WY\" Type=\"int\">4</Field>"
                                   "<Field Name=\"JDCHG_ZSH\" Type=\"String\">7</Field>"
                                   "</cgqk></Form></Data>"));
    TalentsPage talent(host);
    AchievementsPage appraised(host);
    AwardsPage awards(host);
    // Drops the values, leaving "NAME:Type" entries joined by spaces, so only order and types are
    // compared.
    const auto names = [] {
        XmlDocument doc;
        QStringList out;
        for (const QString& f :
             fieldsOf(loadSaved(doc), QStringLiteral("//Form[@Name='cgcx']/cgqk")))
            out << f.section(u'=', 0, 0);
        return out.join(u' ');
    };
    const QString pyrc = QStringLiteral(
        "PYRC_ZSH:int PYRC_BSHH:int PYRC_BSH:int PYRC_SSH:int PYRC_XSH:int JSHZHCH_ZSH:int "
        "JSHZHCH_ZHG:int JSHZHCH_FG:int JSHZHCH_ZHJ:int");
    const QString hjchg = QStringLiteral("HJCHG_ZSH:int HJCHG_GJ:int HJCHG_SHSH:int HJCHG_QT:int");

    // The talent save drops the old PYRC_ZSH and appends all nine of its counts at the end.
    // GZHYQ_WY and the String JDCHG_ZSH keep their places.
    ASSERT_EQ(talent.saveFun(), QString());
    EXPECT_EQ(names(), QStringLiteral("GZHYQ_WY:int JDCHG_ZSH:String ") + pyrc);
    // The appraised save rewrites JDCHG_ZSH as int after the talent counts, and the awards save
    // appends its four HJCHG counts after that.
    ASSERT_EQ(appraised.saveFun(), QString());
    ASSERT_EQ(awards.saveFun(), QString());
    EXPECT_EQ(names(),
              QStringLiteral("GZHYQ_WY:int ") + pyrc + QStringLiteral(" JDCHG_ZSH:int ") + hjchg);
    // Two more talent saves leave exactly one set of its counts, now at the end, so repeated saves
    // never duplicate a field.
    ASSERT_EQ(talent.saveFun(), QString());
    ASSERT_EQ(talent.saveFun(), QString());
    EXPECT_EQ(names(), QStringLiteral("GZHYQ_WY:int JDCHG_ZSH:int ") + hjchg + u' ' + pyrc);
    // Saving awards again moves its block back behind the talent counts, while GZHYQ_WY never
    // moves.
    ASSERT_EQ(awards.saveFun(), QString());
    EXPECT_EQ(names(), QStringLiteral("GZHYQ_WY:int JDCHG_ZSH:int ") + pyrc + u' ' + hjchg);

    // The appraised rows, also named cgqk, stay in their own form.
    XmlDocument doc;
    // Still a single summary element under cgcx. No cgqk row appears under jdcg because the
    // appraised page had no named row.
    EXPECT_EQ(loadSaved(doc).selectNodes(QStringLiteral("//Form[@Name='cgcx']/cgqk")).count(), 1);
    EXPECT_EQ(doc.selectNodes(QStringLiteral("//Form[@Name='jdcg']/cgqk")).count(), 0);
}

// ---- Patents ----

TEST_F(Form5Test, CountRulesInOrderTheFirstFailureWins) {
    // The rules are checked in the order the cases show: applied sum, applied abroad, granted sum,
    // granted abroad, then the first-row name.
    const QString appliedSum = QStringLiteral("已申请专利数不得小于发明专利数与实用新型专利数的和");
    const QString appliedAbroad = QStringLiteral("已申请专利数不得小于申请国外专利数");
    const QString grantedSum = QStringLiteral("已授权专利数不得小于发明专利数与实用新型专利数的和");
    const QString grantedAbroad = QStringLiteral("已授权专利数不得小于国外授权专利数");
    const QString list = QStringLiteral("必须填写专利情况,请在列表中填写专利情况!");
    struct Case {
        // applied total, inventions, utility models, abroad; then the same granted
        QStringList counts;
        QString firstName;
        QString expected;
    };
    // Splits "3,2,2,,,,," into eight strings; an empty string leaves the box empty, which the
    // rules treat as 0.
    const auto n = [](const char* s) { return QString::fromLatin1(s).split(u','); };
    // Traces: "3,2,2" gives 2+2=4 > 3, the applied sum. "1,2,,2" breaks both applied rules and the
    // sum wins. "3,1,2,3,2,1,1,3" passes the granted sum (2 >= 1+1) and fails the abroad rule (3 >
    // 2). A whitespace-only name counts as missing, while granted counts without an applied total
    // never ask for a name.
    const std::vector<Case> cases = {
        {n(",,,,,,,"), QString(), QString()},
        {n("3,2,2,,,,,"), QStringLiteral("专利"), appliedSum},
        {n("3,1,2,,,,,"), QStringLiteral("专利"), QString()},
        {n("1,,,2,,,,"), QStringLiteral("专利"), appliedAbroad},
        {n("1,2,,2,,,,"), QStringLiteral("专利"), appliedSum},
        {n("3,1,2,3,2,1,2,"), QStringLiteral("专利"), grantedSum},
        {n("3,1,2,3,2,1,1,3"), QStringLiteral("专利"), grantedAbroad},
        {n("3,1,2,3,2,1,1,2"), QStringLiteral("专利"), QString()},
        {n(",,,,1,,,2"), QString(), grantedAbroad},
        {n("1,,,,,,,"), QStringLiteral("  "), list},
        {n("1,,,,1,1,1,"), QString(), grantedSum},
        {n(",,,,2,1,1,"), QString(), QString()}, // only the applied total asks for the list
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counts.join(u',').toStdString() + " / " + c.firstName.toStdString());
        PatentsPage page(host);
        // The box order matches the count order described in Case.
        const std::array<QLineEdit*, 8> boxes = {page.txtZls1,   page.txtFm_SQ1, page.txtXx_SQ1,
                                                 page.txtGw_SQ1, page.txtZls2,   page.txtFm_SQ2,
                                                 page.txtXx_SQ2, page.txtGw_SQ2};
        for (size_t i = 0; i < boxes.size(); ++i)
            boxes[i]->setText(c.counts[static_cast<qsizetype>(i)]);
        page.txtName[0]->setText(c.firstName);
        // Row 3 is always named, so the name rule looks only at the first row and a later named
        // row cannot satisfy it.
        page.txtName[3]->setText(QStringLiteral("后面的专利"));
        if (c.expected.isEmpty())
            EXPECT_EQ(page.saveFun(), QString());
        else
            expectRefused(page, c.expected);
    }
}

TEST_F(Form5Test, SavesCountsAndTheNamedRowsClosedUpReplacingTheOldList) {
    // The seed keeps an unrelated PRJ_NAME, stores FMZL as String, and leaves three empty zlqk
    // rows in sqzl, so the save must retype FMZL and replace the old rows.
    folder.write(QStringLiteral("Data.xml"),
                 QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?><Data>"
                                   "<Form Name=\"jxbg\"><Field Name=\"PRJ_NAME\" Type=\"String\">"
                                   "x</Field><Field Name=\"FMZL\" Type=\"String\">9</Field></Form>"
                                   "<Form Name=\"sqzl\"><zlqk/><zlqk/><zlqk/></Form></Data>"));
    PatentsPage page(host);
    // setText passes no key filter, just as when another page writes the total.
    page.txtZls1->setText(QStringLiteral("2")); // from the work indicators page
    typeText(page.txtFm_SQ1, QStringLiteral("1"));
    typeText(page.txtXx_SQ1, QStringLiteral("1"));
    typeText(page.txtZls2, QStringLiteral("1"));
    typeText(page.txtGw_SQ2, QStringLiteral("1a")); // the key filter drops the letter

    typeText(page.txtName[0], QStringLiteral(" 污水处理装置 "));
    typeText(page.txtNo[0], QStringLiteral("ZL200910012345.6"));
    page.txtDate[0]->setDate(QDate(2009, 1, 5));
    typeText(page.txtGB[0], QStringLiteral("中国"));
    choose(page.txtLB[0], QStringLiteral("发明专利"));
    // Row 2 has everything but a name; row 4 a blank name: neither is saved.
    typeText(page.txtNo[1], QStringLiteral("ZL-skip"));
    page.txtDate[1]->setDate(QDate(2008, 3, 3));
    typeText(page.txtName[2], QStringLiteral("一种过滤膜"));
    page.txtDate[2]->setDate(QDate(2008, 12, 25));
    typeText(page.txtName[3], QStringLiteral("   "));

    // Saving twice checks that neither the counts nor the rows double.
    ASSERT_EQ(page.saveFun(), QString());
    ASSERT_EQ(page.saveFun(), QString());
    XmlDocument doc;
    // Empty boxes save as 0, and the typed "1a" saves as 1. The expected order keeps FMZL where
    // the seed had it, ahead of SQZL, and appends the rest.
    EXPECT_EQ(fieldsOf(loadSaved(doc), QStringLiteral("//Form[@Name='jxbg']")),
              QStringLiteral("PRJ_NAME:String=x FMZL:int=1 SQZL:int=2 SYXX:int=1 GWZL:int=0 "
                             "YSQZL:int=1 YSQZL_FMZL:int=0 YSQZL_SYXX:int=0 YSQZL_GWSQ:int=1")
                  .split(u' '));
    EXPECT_EQ(
        rowsOf(doc, QStringLiteral("sqzl")),
        (QStringList{QStringLiteral("zlqk|ZLMC= 污水处理装置 |SHQSHQH=ZL200910012345.6|"
                                    "SHQSHQSJ=2009-1-5|GB=中国|LB=发明专利"),
                     QStringLiteral("zlqk|ZLMC=一种过滤膜|SHQSHQH=|SHQSHQSJ=2008-12-25|GB=|LB=")}));

    // Clearing the second named row's name and saving again leaves one row, so each save rewrites
    // the whole list.
    page.txtName[2]->clear();
    ASSERT_EQ(page.saveFun(), QString());
    EXPECT_EQ(rowsOf(loadSaved(doc), QStringLiteral("sqzl")).size(), 1);
}

// ---- Publications ----

TEST_F(Form6Test, SaveRulesInOrderTheFirstFailureWins) {
    // Only the sum rule and the first-title rule are exercised; the sum rule comes first.
    const QString sum = QStringLiteral("国外刊物，国内刊物，会议宣读总和应等于论著总数！");
    const QString list = QStringLiteral("必须填写发表论著情况,请在列表中填写发表论著情况!");
    struct Case {
        const char* counts; // total, foreign, domestic, conference
        QString firstTitle;
        QString expected;
    };
    // "10,4,3,3" adds up. "1,,," fails the sum before the missing title is looked at. "1,1,,"
    // passes the sum and fails on a title of only a space. ",1,," fails because an empty total
    // counts as 0 against 1.
    const Case cases[] = {
        {",,,", QString(), QString()},
        {"10,4,3,3", QStringLiteral("论文"), QString()},
        {"10,4,3,2", QStringLiteral("论文"), sum},
        {"1,,,", QString(), sum},
        {"1,1,,", QStringLiteral(" "), list},
        {",1,,", QStringLiteral("论文"), sum},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counts);
        PublicationsPage page(host);
        const QStringList counts = QString::fromLatin1(c.counts).split(u',');
        const std::array<QLineEdit*, 4> boxes = {page.txt1, page.txt2, page.txt3, page.txt4};
        for (size_t i = 0; i < boxes.size(); ++i)
            boxes[i]->setText(counts[static_cast<qsizetype>(i)]);
        page.txtName[0]->setText(c.firstTitle);
        // The second row is always titled, so only the first row decides the title rule.
        page.txtName[1]->setText(QStringLiteral("第二篇"));
        if (c.expected.isEmpty())
            EXPECT_EQ(page.saveFun(), QString());
        else
            expectRefused(page, c.expected);
    }
}

TEST_F(Form6Test, SavesNineCountsAndTheTitledRows) {
    PublicationsPage page(host);
    // No message while typing: the indexed total here is 2+0+5=7, not above the 10 papers.
    std::vector<SeenMessage> seen = answerMessages([&] {
        typeText(page.txt1, QStringLiteral("10"));
        typeText(page.txt2, QStringLiteral("4"));
        typeText(page.txt3, QStringLiteral("3"));
        typeText(page.txt4, QStringLiteral("3"));
        typeText(page.txt5, QStringLiteral("2"));
        // Text1 is left empty, so EI saves as 0.
        typeText(page.Text2, QStringLiteral("5"));
        typeText(page.txt6, QStringLiteral("7"));
        typeText(page.txtName[0], QStringLiteral("城市污水处理研究"));
        typeText(page.txtGB[0], QStringLiteral("环境科学学报"));
        typeText(page.txtNo[0], QStringLiteral("29(3)"));
        // Row 1 has a journal but no title, so it is skipped; row 4 is titled and saved second
        // with the pinned date.
        typeText(page.txtGB[1], QStringLiteral("没有题目的刊物"));
        typeText(page.txtName[4], QStringLiteral("专著"));
    });
    EXPECT_TRUE(seen.empty());
    page.txtDate[0]->setDate(QDate(2009, 1, 5));
    // Text3 shows txt5 + Text1 + Text2 = 2+0+5 = 7, and that value is what QTSL saves.
    EXPECT_EQ(page.Text3->text(), QStringLiteral("7"));

    ASSERT_EQ(page.saveFun(), QString());
    ASSERT_EQ(page.saveFun(), QString());
    XmlDocument doc;
    EXPECT_EQ(fieldsOf(loadSaved(doc), QStringLiteral("//Form[@Name='jxbg']")),
              QStringLiteral("YFBLW:int=10 GWKW:int=4 GNKW:int=3 HYXD:int=3 QTSL:int=7 SCI:int=2 "
                             "EI:int=0 ISTP:int=5 TRYY:int=7")
                  .split(u' '));
    EXPECT_EQ(rowsOf(doc, QStringLiteral("fblz")),
              (QStringList{QStringLiteral("lzqk|LWTM=城市污水处理研究|CBSH=环境科学学报|JQH=29(3)|"
                                          "CBRQ=2009.01.05"),
                           QStringLiteral("lzqk|LWTM=专著|CBSH=|JQH=|CBRQ=2009.07.15")}));
}

// The rule between the papers and the indexed total speaks when an entry is finished
// (leaving the box, saving), never while it is typed, and never empties anything.
TEST_F(Form6Test, IndexedTotalIsCheckedOnLeavingAndSavingAndNothingIsEmptied) {
    // Each case types its boxes with focus, tabs out of the last box, then saves once the sum rule
    // and title are satisfied.
    struct Case {
        const char* name;
        std::vector<std::pair<const char*, const char*>> typed; // box, text
        bool refused;
    };
    // Equal counts pass, e.g. 6 papers against 3+3. An indexed total of 1 with no papers is
    // refused. txt6 is not part of the indexed total, so 40 beside 2 papers is accepted.
    const std::vector<Case> cases = {
        {"equal is accepted", {{"txt1", "6"}, {"txt5", "3"}, {"Text1", "3"}}, false},
        {"above is refused", {{"txt1", "5"}, {"txt5", "3"}, {"Text1", "3"}}, true},
        {"no papers", {{"Text2", "1"}}, true},
        // Being cited more often than papers were published is normal.
        {"citations above the papers", {{"txt1", "2"}, {"txt5", "2"}, {"txt6", "40"}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PublicationsPage page(host);
        page.show();
        QApplication::setActiveWindow(&page);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
        std::map<QString, QString> typed;
        QLineEdit* last = nullptr;
        auto seen = answerMessages([&] {
            for (const auto& [name, text] : c.typed) {
                auto* box = page.findChild<QLineEdit*>(QString::fromLatin1(name));
                last = box;
                // Focus is set before typing so that leaving the box is a real focus change when
                // Tab is pressed later.
                box->setFocus(Qt::OtherFocusReason);
                typeText(box, QString::fromLatin1(text));
                typed[box->objectName()] = box->text();
            }
        });
        EXPECT_TRUE(seen.empty()) << "nothing is said while typing";

        // Tab out of the last box.
        seen = answerMessages([&] { QTest::keyClick(last, Qt::Key_Tab); });
        EXPECT_EQ(texts(seen), c.refused ? QStringList{kIndexedMessage} : QStringList{});

        // Setting txt2 equal to txt1 satisfies the sum rule and the title satisfies the list rule,
        // so only the indexed rule can refuse.
        page.txt2->setText(page.txt1->text()); // the kinds add up
        page.txtName[0]->setText(QStringLiteral("论文"));
        if (c.refused) {
            // Going from the box to "保存" says it once, as the save's refusal.
            QApplication::setActiveWindow(&page);
            ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
            last->setFocus(Qt::OtherFocusReason);
            seen = answerMessages([&] { QTest::mouseClick(page.cmdSave, Qt::LeftButton); });
            EXPECT_EQ(texts(seen), QStringList{QStringLiteral("保存出错,") + kIndexedMessage});
            expectRefused(page, kIndexedMessage);
        } else {
            EXPECT_EQ(page.saveFun(), QString());
        }
        // Every typed value is still there afterwards, so neither the check on leaving nor the
        // refused save emptied a box.
        for (const auto& [name, text] : typed)
            EXPECT_EQ(page.findChild<QLineEdit*>(name)->text(), text) << name.toStdString();
    }
}

TEST_F(Form6Test, ThePapersTotalFromOutsideRaisesNoMessageAndEmptiesNothing) {
    PublicationsPage page(host);
    // The indexed parts are 6+4, so Text3 is 10 before the outside writes start.
    typeText(page.txt1, QStringLiteral("12"));
    typeText(page.txt5, QStringLiteral("6"));
    typeText(page.Text1, QStringLiteral("4"));
    typeText(page.txt6, QStringLiteral("20"));
    // The work indicators page writes every step of 12 -> 1 -> 15.
    const auto seen = answerMessages([&] {
        // The outside writes pass through 1, 0 and empty, all below the indexed total of 10,
        // without raising the indexed rule or emptying any part.
        for (const char* total : {"1", "15", "0", ""})
            page.txt1->setText(QString::fromLatin1(total));
        page.txt1->setText(QStringLiteral("15"));
    });
    EXPECT_TRUE(seen.empty()) << texts(seen).join(u'/').toStdString();
    EXPECT_EQ(page.txt5->text(), QStringLiteral("6"));
    EXPECT_EQ(page.Text1->text(), QStringLiteral("4"));
    EXPECT_EQ(page.Text3->text(), QStringLiteral("10"));
    EXPECT_EQ(page.txt6->text(), QStringLiteral("20"));

    // A pasted non-number is emptied like any count.
    page.txt1->setText(QStringLiteral("1x"));
    EXPECT_EQ(page.txt1->text(), QString());
}

// Clearing for a new report empties every box of the page in the order it finds them.
TEST_F(Form6Test, ClearingAFilledPageRaisesNoMessage) {
    PublicationsPage page(host);
    typeText(page.txt1, QStringLiteral("5"));
    typeText(page.txt5, QStringLiteral("3"));
    typeText(page.txt6, QStringLiteral("4"));
    const auto seen = answerMessages([&] {
        // Line edits whose parent is a spin box are skipped; they sit inside the date edits and
        // are not page boxes.
        for (QLineEdit* box : page.findChildren<QLineEdit*>())
            if (!qobject_cast<QAbstractSpinBox*>(box->parentWidget()))
                box->clear();
    });
    EXPECT_TRUE(seen.empty()) << texts(seen).join(u'/').toStdString();
    // Text3 ends empty once its parts are empty.
    EXPECT_EQ(page.Text3->text(), QString());
}

// ---- Talent training ----

TEST_F(Form7Test, PromotedTotalFollowsTheTypedLevels) {
    // txtJS is the sum of the typed txtJS_1 levels: 2, then 2+1 = 3.
    TalentsPage page(host);
    typeText(page.txtJS_1[0], QStringLiteral("2"));
    EXPECT_EQ(page.txtJS->text(), QStringLiteral("2"));
    typeText(page.txtJS_1[2], QStringLiteral("1"));
    EXPECT_EQ(page.txtJS->text(), QStringLiteral("3"));
    typeText(page.txtJS_1[1], QStringLiteral("x")); // dropped by the key filter
    EXPECT_EQ(page.txtJS->text(), QStringLiteral("3"));
    // A non-number set from code is emptied, and the total drops to the remaining 1.
    page.txtJS_1[0]->setText(QStringLiteral("a")); // set from code: emptied, the total follows
    EXPECT_EQ(page.txtJS_1[0]->text(), QString());
    EXPECT_EQ(page.txtJS->text(), QStringLiteral("1"));

    // txtNo keeps digits and one decimal point: "2a.5." becomes "2.5".
    typeText(page.txtNo[0], QStringLiteral("2a.5."));
    EXPECT_EQ(page.txtNo[0]->text(), QStringLiteral("2.5"));
    page.txtNo[1]->setText(QStringLiteral("abc"));
    EXPECT_EQ(page.txtNo[1]->text(), QString());
    EXPECT_TRUE(page.txtRC->isReadOnly());
    EXPECT_TRUE(page.txtJS->isReadOnly());
}

TEST_F(Form7Test, SaveRulesInOrderTheFirstFailureWins) {
    // Three rules: the trained levels must add to the trained total, the first row needs a name,
    // and the promoted levels must add to txtJS.
    const QString sum = QStringLiteral("培养人才各项之和应与培养人才总数相等！");
    const QString list = QStringLiteral("必须填写人才培养情况,请在列表中填写人才培养情况!");
    const QString promoted = QStringLiteral("晋升职称各项之和应与晋升职称总数相等！");
    struct Case {
        const char* trained; // total from the work indicators page, then the four degrees
        QString firstName;
        const char* promotedTotal; // written from outside, as a load does; null: computed
        QString expected;
    };
    // "5,,1,3," gives 0+1+3+0 = 4 against 5, the sum rule. A promoted total of 4 with no levels
    // fails against 0. When both sums fail, the trained sum is reported. A trained total of 0 or
    // empty needs no name.
    const Case cases[] = {
        {"0,,,,", QString(), nullptr, QString()},
        {"5,,1,3,", QStringLiteral("张三"), nullptr, sum},
        {"5,,1,3,1", QStringLiteral("张三"), nullptr, QString()},
        {"5,,1,3,1", QStringLiteral(" "), nullptr, list},
        {"5,,1,3,1", QStringLiteral("张三"), "4", promoted},
        {"5,,1,3,", QString(), "4", sum},
        {",,,,", QString(), "4", promoted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.trained);
        TalentsPage page(host);
        const QStringList counts = QString::fromLatin1(c.trained).split(u',');
        // txtRC is set by code, as the work indicators page writes it; the four levels follow from
        // the same list.
        page.txtRC->setText(counts[0]);
        for (size_t i = 0; i < page.txtRC_1.size(); ++i)
            page.txtRC_1[i]->setText(counts[static_cast<qsizetype>(i) + 1]);
        if (c.promotedTotal)
            page.txtJS->setText(QString::fromLatin1(c.promotedTotal));
        page.txtName[0]->setText(c.firstName);
        page.txtName[1]->setText(QStringLiteral("李四"));
        if (c.expected.isEmpty())
            EXPECT_EQ(page.saveFun(), QString());
        else
            expectRefused(page, c.expected);
    }
}

TEST_F(Form7Test, SavesCountsIntoTheSummaryAndTheNamedRows) {
    TalentsPage page(host);
    // Trained total 2 with levels 0,1,1,0 adds up, and the promoted levels give a computed txtJS
    // of 1.
    page.txtRC->setText(QStringLiteral("2"));
    typeText(page.txtRC_1[1], QStringLiteral("1"));
    typeText(page.txtRC_1[2], QStringLiteral("1"));
    typeText(page.txtJS_1[1], QStringLiteral("1"));
    typeText(page.txtName[0], QStringLiteral("张三"));
    typeText(page.txtNo[0], QStringLiteral("31"));
    page.txtDate[0]->setDate(QDate(2008, 6, 30));
    typeText(page.txtGB[0], QStringLiteral("澄湾大学"));
    choose(page.cmbQtxw[0], QStringLiteral("博士"));
    // Row 1 has only a school and no name, so it is skipped; the named row 2 is saved second.
    typeText(page.txtGB[1], QStringLiteral("只有学校"));
    typeText(page.txtName[2], QStringLiteral("李四"));

    ASSERT_EQ(page.saveFun(), QString());
    ASSERT_EQ(page.saveFun(), QString());
    XmlDocument doc;
    // Empty level boxes save as 0, and JSHZHCH_ZSH saves the computed 1.
    EXPECT_EQ(fieldsOf(loadSaved(doc), QStringLiteral("//Form[@Name='cgcx']/cgqk")),
              QStringLiteral("PYRC_ZSH:int=2 PYRC_BSHH:int=0 PYRC_BSH:int=1 PYRC_SSH:int=1 "
                             "PYRC_XSH:int=0 JSHZHCH_ZSH:int=1 JSHZHCH_ZHG:int=0 JSHZHCH_FG:int=1 "
                             "JSHZHCH_ZHJ:int=0")
                  .split(u' '));
    EXPECT_EQ(
        rowsOf(doc, QStringLiteral("rcpy")),
        (QStringList{QStringLiteral("rcqk|XM=张三|LN=31|BYSJ=2008.06.30|BYYX=澄湾大学|XW=博士"),
                     QStringLiteral("rcqk|XM=李四|LN=|BYSJ=2009.07.15|BYYX=|XW=")}));
}

// ---- Appraised results ----

TEST_F(Form8Test, CountAboveZeroNeedsTheFirstRow) {
    // The count alone decides whether the first row must be named; the number of rows is never
    // compared with it.
    const QString list = QStringLiteral("必须填写鉴定成果情况,请在列表中填写鉴定成果情况!");
    struct Case {
        const char* count;
        QString firstName;
        QString expected;
    };
    // An empty count and "0" need no rows. With "3", a named second row does not help, and a name
    // of spaces counts as empty.
    const Case cases[] = {
        {"", QString(), QString()},
        {"0", QString(), QString()},
        {"3", QString(), list}, // a later row does not count
        {"3", QStringLiteral("   "), list},
        {"3", QStringLiteral("成果"), QString()}, // the rows are not counted
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        AchievementsPage page(host);
        page.txtCGZS->setText(QString::fromLatin1(c.count));
        page.txtName[0]->setText(c.firstName);
        page.txtName[1]->setText(QStringLiteral("第二项成果"));
        if (c.expected.isEmpty())
            EXPECT_EQ(page.saveFun(), QString());
        else
            expectRefused(page, c.expected);
    }
}

TEST_F(Form8Test, SavesTheCountAndTheNamedRows) {
    AchievementsPage page(host);
    // The non-number set from code is emptied at once, so the save writes 0 and no rows.
    page.txtCGZS->setText(QStringLiteral("1a")); // set from code: the change empties it
    EXPECT_EQ(page.txtCGZS->text(), QString());
    ASSERT_EQ(page.saveFun(), QString());
    XmlDocument doc;
    EXPECT_EQ(fieldsOf(loadSaved(doc), QStringLiteral("//Form[@Name='cgcx']/cgqk")),
              QStringList{QStringLiteral("JDCHG_ZSH:int=0")});
    // The jdcg form exists but holds no rows; rowsOf would flag a missing form.
    EXPECT_EQ(rowsOf(doc, QStringLiteral("jdcg")), QStringList());

    typeText(page.txtCGZS, QStringLiteral("2"));
    typeText(page.txtName[0], QStringLiteral(" 水质监测系统 "));
    typeText(page.txtNo[0], QStringLiteral("澄湾市科技局"));
    page.txtDate[0]->setDate(QDate(2009, 6, 30));
    // Row 1 has a unit but no name and is skipped; row 2 is named and saved with the pinned date.
    typeText(page.txtNo[1], QStringLiteral("被丢弃的单位"));
    typeText(page.txtName[2], QStringLiteral("膜组件"));
    ASSERT_EQ(page.saveFun(), QString());
    ASSERT_EQ(page.saveFun(), QString());
    EXPECT_EQ(fieldsOf(loadSaved(doc), QStringLiteral("//Form[@Name='cgcx']/cgqk")),
              QStringList{QStringLiteral("JDCHG_ZSH:int=2")});
    // JDCHG_ZSH stays a single field after two saves, and the first name keeps its surrounding
    // spaces.
    EXPECT_EQ(
        rowsOf(doc, QStringLiteral("jdcg")),
        (QStringList{QStringLiteral("cgqk|CGMC= 水质监测系统 |JDDW=澄湾市科技局|JDRQ=2009.06.30"),
                     QStringLiteral("cgqk|CGMC=膜组件|JDDW=|JDRQ=2009.07.15")}));
}

// ---- Awards ----

TEST_F(Form9Test, TotalIsTheSumOfTheTypedLevels) {
    AwardsPage page(host);
    // txtCG is the sum of the typed levels, 2+1 = 3.
    typeText(page.txtCG1[0], QStringLiteral("2"));
    typeText(page.txtCG1[1], QStringLiteral("1"));
    EXPECT_EQ(page.txtCG->text(), QStringLiteral("3"));
    page.txtCG1[0]->clear();
    page.txtCG1[1]->clear();
    // With every level empty the total reads "0", not empty.
    EXPECT_EQ(page.txtCG->text(), QStringLiteral("0"));
    EXPECT_EQ(page.saveFun(), QString()); // "0" is not above zero: an empty list is fine

    // The total is not cut to the four characters of its parts.
    for (QLineEdit* box : page.txtCG1)
        typeText(box, QStringLiteral("9999"));
    EXPECT_EQ(page.txtCG->text(), QStringLiteral("29997"));
    EXPECT_TRUE(page.txtCG->isReadOnly());
}

TEST_F(Form9Test, PositiveTotalNeedsTheFirstRow) {
    const QString list = QStringLiteral("必须填写获奖成果情况,请在列表中填写获奖成果情况!");
    struct Case {
        int level;
        QString firstName;
        QString expected;
    };
    // Any level above zero, typed into the level box at that index, makes the total positive and
    // asks for a named first row; a name of one space counts as empty.
    const Case cases[] = {
        {0, QString(), list},
        {2, QStringLiteral(" "), list},
        {1, QStringLiteral("成果"), QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        AwardsPage page(host);
        typeText(page.txtCG1[static_cast<size_t>(c.level)], QStringLiteral("3"));
        page.txtName[0]->setText(c.firstName);
        page.txtName[1]->setText(QStringLiteral("第二项"));
        if (c.expected.isEmpty())
            EXPECT_EQ(page.saveFun(), QString());
        else
            expectRefused(page, c.expected);
    }
}

TEST_F(Form9Test, SavesFourCountsAndTheNamedRows) {
    AwardsPage page(host);
    // Levels 2 and 1 give a total of 3, saved as HJCHG_ZSH with HJCHG_QT at 0.
    typeText(page.txtCG1[0], QStringLiteral("2"));
    typeText(page.txtCG1[1], QStringLiteral("1"));
    typeText(page.txtName[0], QStringLiteral("污水深度处理技术"));
    typeText(page.txtNo[0], QStringLiteral("科学技术进步奖"));
    choose(page.cmb1[0], QStringLiteral("省部级二等奖"));
    page.txtDate[0]->setDate(QDate(2009, 6, 30));
    // Row 1 has an award and a level but no name, so it is skipped.
    typeText(page.txtNo[1], QStringLiteral("被丢弃"));
    choose(page.cmb1[1], QStringLiteral("其他"));
    // Row 3 is named with nothing chosen, so DJ saves empty and the date is the pinned one.
    typeText(page.txtName[3], QStringLiteral("无等级的成果"));

    ASSERT_EQ(page.saveFun(), QString());
    ASSERT_EQ(page.saveFun(), QString());
    XmlDocument doc;
    EXPECT_EQ(fieldsOf(loadSaved(doc), QStringLiteral("//Form[@Name='cgcx']/cgqk")),
              QStringLiteral("HJCHG_ZSH:int=3 HJCHG_GJ:int=2 HJCHG_SHSH:int=1 HJCHG_QT:int=0")
                  .split(u' '));
    EXPECT_EQ(rowsOf(doc, QStringLiteral("hjcg")),
              (QStringList{QStringLiteral("hjqk|CGMC=污水深度处理技术|JLMC=科学技术进步奖|"
                                          "DJ=省部级二等奖|SJRQ=2009.06.30"),
                           QStringLiteral("hjqk|CGMC=无等级的成果|JLMC=|DJ=|SJRQ=2009.07.15")}));
}
