/*
 * Drives the basics page through its widgets as a user would and checks its save function, the
 * organisation and credit code checks, the code lists that fill one another, the stored XML and
 * the keyboard order. Form1Test fixes today's date before each test and resets it afterwards, and
 * gives each test a temporary program folder and a fake host. Tests fill boxes with typeText and
 * choose, then call saveFun, which returns an empty string when every check passes and otherwise
 * the first failing message. After a save they read Data.xml back through XmlDocument, and they
 * read host.baseName, host.packages and host.clicks to see what the page asked of its host.
 */
#include "FakePages.h"
#include "TestSupport.h"
#include "pages/BasicsPage.h"
#include "store/Clock.h"
#include "store/Codec.h"
#include "store/Paths.h"
#include "store/UnitCode.h"
#include "store/XmlDocument.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using pages::BasicsPage;
using store::XmlDocument;
using testing_support::answerMessages;
using testing_support::FakeHost;
using testing_support::TempProgramFolder;
using testing_support::typeText;

namespace {

// findText gives -1 when no item has this text; choose turns that into a failed assertion.
int indexOfText(const QComboBox* list, const QString& text) {
    return list->findText(text);
}

// Chooses an item by its text as the user would, through the list's own selection.
void choose(QComboBox* list, const QString& text) {
    const int i = indexOfText(list, text);
    // On failure ASSERT_GE returns only from this helper, so the calling test goes on; the
    // streamed text names the item that was not found.
    ASSERT_GE(i, 0) << text.toStdString();
    list->setCurrentIndex(i);
}

// Selects one Field by its Name attribute under the Form named jxbg, which is where the basics
// page stores its values.
QString field(const XmlDocument& doc, const char* name) {
    return XmlDocument::text(doc.selectSingleNode(
        QStringLiteral("//Form[@Name='jxbg']/Field[@Name='%1']").arg(QString::fromLatin1(name))));
}

class Form1Test : public ::testing::Test {
protected:
    // The page's default dates depend on today, so a fixed day makes them predictable; TearDown
    // passes a null QDate so the fixed day does not reach other tests.
    void SetUp() override { store::setTodayForTests(QDate(2009, 7, 15)); }
    void TearDown() override { store::setTodayForTests(QDate()); }

    // Fills every check of the page with valid values.
    void fillValid(BasicsPage& page) {
        typeText(page.txtXmmc, QStringLiteral("城市污水深度处理技术研究"));
        typeText(page.txtHtbh, QStringLiteral("CW2007-015"));
        typeText(page.txtDW, QStringLiteral("澄湾市环境科学研究院"));
        typeText(page.txtFzr, QStringLiteral("王明"));
        // This organisation code passes its check, as the first test's first case shows.
        typeText(page.txtUnitCode, QStringLiteral("12345678-8"));
        page.cmbJTFS->setCurrentIndex(0);
        // The plan system must be chosen first, because cmbJhlb gets its items from it; in the
        // same way cmbXMLB is filled from the category and cmbLymc from the kind, so these lines
        // keep this order.
        choose(page.cmbJHTX, QStringLiteral("十一五计划体系"));
        choose(page.cmbJhlb, QStringLiteral("科技创新专项资金"));
        page.cmbXMLB->setCurrentIndex(0);
        page.cmbLymc->setCurrentIndex(0);
        page.cmbJsly->setCurrentIndex(0);
    }

    // Each test gets its own temporary program folder, and the tests look in it for Data.xml.
    TempProgramFolder folder;
    // The page reports to this host; the tests read the base name it was given, the number of save
    // packages and the page numbers clicked.
    FakeHost host;
};

} // namespace

// Each code goes to the static check, which returns an empty string when it accepts the code and
// the message to show when it does not.
TEST(Form1Code, OrganisationCodeCheckCharacter) {
    const QString ninth = QStringLiteral("组织机构代码第9位请使用英文输入法的-");
    const QString wrong = QStringLiteral("组织机构代码不正确，请仔细检查！");
    struct Case {
        const char16_t* code;
        QString expected;
    };
    // Weighting the eight characters by 3, 7, 9, 10, 5, 8, 4, 2: ABCDEFGH counts 10 to 17 and
    // gives 633, 633 mod 11 = 6, 11 - 6 = 5; 00000006 gives 6 × 2 = 12, 12 mod 11 = 1, 11 - 1 =
    // 10.
    const Case cases[] = {
        {u"12345678-8", QString()}, // S = 201, 201 mod 11 = 3, 11 - 3 = 8
        {u"12345678-7", wrong},     {u"00000006-X", QString()}, // check value 10 is written X
        {u"00000006-1", wrong},     {u"00000000-0", QString()}, // check value 11 is written 0
        {u"ABCDEFGH-5", QString()},                             // letters count 10 to 35
        {u"1234567898", ninth},                                 // no hyphen
        {u"12345678－8", ninth},                                // full-width dash
        {u"1234", ninth},                                       // too short to have a 9th character
        {u"abcdefgh-9", wrong},                                 // lower case
        {u"12345678-8X", wrong},                                // longer than ten characters
        {u" 2345678-8", wrong},                                 // taken as typed, not trimmed
    };
    // In these cases the ninth-character message comes only when the ninth character is missing or
    // is not '-'; a wrong length with a '-' there, lower case and a leading blank all get the
    // general message.
    for (const Case& c : cases)
        EXPECT_EQ(BasicsPage::isValidEntpCode(QString::fromUtf16(c.code)), c.expected)
            << QString::fromUtf16(c.code).toStdString();
}

// The credit codes are made up for the test; each check character is computed from the
// weights 1, 3, 9, 27, ... over the 31-character alphabet.
TEST(Form1Code, CreditCodeGivesTheOrganisationCodeItHolds) {
    // Characters 9 to 17 of a credit code form the organisation code, with a hyphen put before the
    // last of them: 913702021234567883 holds 12345678-8 and ends in its own check character 3.
    const QString badCheck =
        QStringLiteral("统一社会信用代码的校验码（第18位）不正确，请仔细检查！");
    struct Case {
        const char16_t* code;
        const char16_t* organisationCode; // stored; empty when the code is refused
        QString problem;
    };
    const Case cases[] = {
        {u"913702021234567883", u"12345678-8", QString()},
        {u"12370200ABCDEFGH5W", u"ABCDEFGH-5", QString()},
        {u"5237020000000006X0", u"00000006-X", QString()}, // check value 31 is written 0
        {u"913702021234567884", u"", badCheck},
        {u"12370200ABCDEFGH5X", u"", badCheck},
        {u"12370200abcdefgh5w", u"",
         QStringLiteral("统一社会信用代码第9位“a”不是允许的字符（数字或除I、O、Z、S、V以外的"
                        "大写英文字母），请仔细检查！")},
        {u"91370202123456788I", u"",
         QStringLiteral("统一社会信用代码第18位“I”不是允许的字符（数字或除I、O、Z、S、V以外的"
                        "大写英文字母），请仔细检查！")},
        // The whole code checks, yet the organisation code inside it does not.
        {u"913702021234567870", u"",
         QStringLiteral("统一社会信用代码中的组织机构代码12345678-7不正确，请仔细检查！")},
        {u"91370202123456788", u"",
         QStringLiteral("统一社会信用代码应为18位，现为17位，请仔细检查！")},
    };
    // Each code is passed to both the page's check and store::storedUnitCode, so the message and
    // the stored value are checked together.
    for (const Case& c : cases) {
        const QString code = QString::fromUtf16(c.code);
        SCOPED_TRACE(code.toStdString());
        EXPECT_EQ(BasicsPage::isValidEntpCode(code), c.problem);
        const QString organisation = QString::fromUtf16(c.organisationCode);
        // storedUnitCode gives the organisation code inside an accepted credit code; a refused
        // code is expected back exactly as typed.
        EXPECT_EQ(store::storedUnitCode(code), organisation.isEmpty() ? code : organisation);
    }
}

TEST_F(Form1Test, CreditCodeIsSavedAsItsOrganisationCodeWithANoteBesideTheBox) {
    BasicsPage page(host);
    fillValid(page);
    // The note is a label found by object name; it starts empty because fillValid typed an
    // accepted organisation code.
    auto* note = page.findChild<QLabel*>(QStringLiteral("lblUnitCodeNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_EQ(note->text(), QString());

    // The box already holds the code typed by fillValid, so it is cleared before the credit code
    // is typed.
    page.txtUnitCode->clear();
    // Only the check character is wrong, so the note shows the check-character message while the
    // text changes, and saveFun returns that same text.
    typeText(page.txtUnitCode, QStringLiteral("913702021234567884"));
    EXPECT_EQ(note->text(),
              QStringLiteral("统一社会信用代码的校验码（第18位）不正确，请仔细检查！"));
    EXPECT_EQ(page.saveFun(), note->text());

    // Backspace and "3" change only the eighteenth character, which gives the accepted credit
    // code; the note then names the organisation code that will be stored.
    QTest::keyClick(page.txtUnitCode, Qt::Key_Backspace);
    typeText(page.txtUnitCode, QStringLiteral("3"));
    EXPECT_EQ(note->text(),
              QStringLiteral("由统一社会信用代码得出组织机构代码 12345678-8，保存为此代码"));
    ASSERT_EQ(page.saveFun(), QString());
    // The box keeps the credit code; only the stored field is replaced by the organisation code.
    EXPECT_EQ(page.txtUnitCode->text(), QStringLiteral("913702021234567883")); // as typed
    XmlDocument doc;
    doc.load(store::dataFilePath());
    EXPECT_EQ(field(doc, "UNITCODE"), QStringLiteral("12345678-8"));
}

// Starts from an empty page, so the first save fails at the first check in the page's order.
TEST_F(Form1Test, ChecksRunInOrderAndTheFirstFailureWins) {
    BasicsPage page(host);
    // Every required-field message is the field's label followed by this suffix.
    const QString req = QStringLiteral("没有填写,请仔细填写必填项");
    // Each step satisfies the check that failed before; the next message must appear.
    struct Step {
        QString expected;
        std::function<void()> fix;
    };
    // Each step's expected message is the one saveFun gives before its action runs; the action
    // then satisfies that check. The project name gets a single blank, which passes because that
    // check is not trimmed, and cmbXMLB can take index 0 only because the category was chosen two
    // steps earlier.
    const std::vector<Step> steps = {
        {QStringLiteral("项目名称") + req, [&] { typeText(page.txtXmmc, QStringLiteral(" ")); }},
        {QStringLiteral("合同编号") + req, [&] { typeText(page.txtHtbh, QStringLiteral("HT-1")); }},
        {QStringLiteral("单位") + req, [&] { typeText(page.txtDW, QStringLiteral("某单位")); }},
        {QStringLiteral("计划类别") + req,
         [&] {
             // The category list stays empty until a plan system is chosen, so the system is
             // chosen before index 0 of the category.
             choose(page.cmbJHTX, QStringLiteral("十五计划体系"));
             page.cmbJhlb->setCurrentIndex(0);
         }},
        {QStringLiteral("负责人") + req, [&] { typeText(page.txtFzr, QStringLiteral("李")); }},
        {QStringLiteral("项目类别") + req, [&] { page.cmbXMLB->setCurrentIndex(0); }},
        {QStringLiteral("结题方式") + req, [&] { page.cmbJTFS->setCurrentIndex(1); }},
        {QStringLiteral("所属专项、领域 ") + req, [&] { page.cmbLymc->setCurrentIndex(0); }},
        {QStringLiteral("技术领域 ") + req, [&] { page.cmbJsly->setCurrentIndex(2); }},
        {QStringLiteral("组织机构代码") + req,
         [&] { typeText(page.txtUnitCode, QStringLiteral("12345678")); }},
        {QStringLiteral("组织机构代码第9位请使用英文输入法的-"),
         [&] { typeText(page.txtUnitCode, QStringLiteral("-9")); }},
        {QStringLiteral("组织机构代码不正确，请仔细检查！"),
         [&] {
             // "12345678-9" fails the checksum; replacing the 9 by 8 gives the code the first test
             // accepts.
             QTest::keyClick(page.txtUnitCode, Qt::Key_Backspace);
             typeText(page.txtUnitCode, QStringLiteral("8"));
         }},
        {QString(), [] {}},
    };
    // The last step expects an empty string and does nothing, so the loop ends on a successful
    // save.
    for (const Step& step : steps) {
        EXPECT_EQ(page.saveFun(), step.expected);
        // Nothing is written until every check passed.
        EXPECT_EQ(folder.exists(QStringLiteral("Data.xml")), step.expected.isEmpty());
        // Runs after the check, so each saveFun above sees the page as the previous steps left it.
        step.fix();
    }

    // Blanks fail the trimmed checks but pass the raw ones.
    page.txtFzr->setText(QStringLiteral("  "));
    // setText bypasses typing; two blanks count as empty for the person in charge.
    EXPECT_EQ(page.saveFun(), QStringLiteral("负责人") + req);
    page.txtFzr->setText(QStringLiteral("李"));
    // Three blanks likewise count as empty for the unit code.
    page.txtUnitCode->setText(QStringLiteral("   "));
    EXPECT_EQ(page.saveFun(), QStringLiteral("组织机构代码") + req);
}

// A new page has items in the plan system, completion mode and technical field lists but no choice
// in any list; the category list stays empty until a plan system is chosen.
TEST_F(Form1Test, CodeListsCascadeOneLevelAtATime) {
    BasicsPage page(host);
    EXPECT_GT(page.cmbJTFS->count(), 0);
    EXPECT_EQ(page.cmbJHTX->count(), 2);
    EXPECT_GT(page.cmbJsly->count(), 0);
    for (QComboBox* list :
         {page.cmbJTFS, page.cmbJHTX, page.cmbJsly, page.cmbJhlb, page.cmbXMLB, page.cmbLymc})
        EXPECT_EQ(list->currentIndex(), -1) << list->objectName().toStdString();
    EXPECT_EQ(page.cmbJhlb->count(), 0);

    // The code table file is read directly so the expected item counts come from the same nodes
    // the page reads.
    XmlDocument ini;
    ini.load(store::iniFilePath());
    choose(page.cmbJHTX, QStringLiteral("十一五计划体系"));
    // The chosen system's two-digit code is the parent attribute of its categories in the code
    // table.
    const QString system = BasicsPage::twoDigitCode(page.cmbJHTX);
    EXPECT_EQ(page.cmbJhlb->count(),
              ini.selectNodes(QStringLiteral("//JHLB[@parent='%1']").arg(system)).count());
    // The hidden cmbJhlb_code holds the category codes, one for each item of cmbJhlb.
    EXPECT_EQ(page.cmbJhlb_code->count(), page.cmbJhlb->count());
    EXPECT_EQ(page.cmbXMLB->count(), 0); // filling a list chooses nothing

    choose(page.cmbJhlb, QStringLiteral("科技创新专项资金"));
    // The category code is read from the hidden list, whose index follows cmbJhlb.
    const QString categoryCode = page.cmbJhlb_code->currentText();
    EXPECT_EQ(page.cmbJhlb_code->currentIndex(), page.cmbJhlb->currentIndex());
    EXPECT_EQ(XmlDocument::text(
                  ini.selectSingleNode(QStringLiteral("//JHLB[@code='%1']").arg(categoryCode))),
              QStringLiteral("科技创新专项资金"));
    EXPECT_EQ(page.cmbXMLB->count(),
              ini.selectNodes(QStringLiteral("//XMLB[@parent='%1']").arg(categoryCode)).count());
    EXPECT_GT(page.cmbXMLB->count(), 0);

    // Index 1 is chosen so that the later check can tell a kept choice from a reset one.
    page.cmbXMLB->setCurrentIndex(1);
    const QString kindCode = BasicsPage::twoDigitCode(page.cmbXMLB);
    EXPECT_EQ(page.cmbLymc->count(),
              ini.selectNodes(QStringLiteral("//LYMC[@parent='%1']").arg(kindCode)).count());
    page.cmbLymc->setCurrentIndex(0);
    const QString lymc = page.cmbLymc->currentText();

    // Another plan system refills only the category list; the lists below keep their choice.
    choose(page.cmbJHTX, QStringLiteral("十五计划体系"));
    // A different plan system refills the category list and leaves it without a choice, while the
    // kind and field lists keep their items and choices.
    EXPECT_EQ(page.cmbJhlb->currentIndex(), -1);
    EXPECT_NE(page.cmbJhlb->findText(QStringLiteral("科技攻关计划")), -1);
    EXPECT_EQ(page.cmbXMLB->currentIndex(), 1);
    EXPECT_EQ(page.cmbLymc->currentText(), lymc);
}

// The code table is removed before the page is built, so the lists it fills have no items.
TEST_F(Form1Test, MissingCodeTablesLeaveListsEmptyAndSaveStopsAtTheCategory) {
    QFile::remove(store::iniFilePath());
    BasicsPage page(host);
    EXPECT_EQ(page.cmbJTFS->count(), 0);
    EXPECT_EQ(page.cmbJHTX->count(), 0);
    typeText(page.txtXmmc, QStringLiteral("x"));
    typeText(page.txtHtbh, QStringLiteral("x"));
    typeText(page.txtDW, QStringLiteral("x"));
    // The three text checks that come before the category pass, and the empty category list then
    // fails.
    EXPECT_EQ(page.saveFun(), QStringLiteral("计划类别没有填写,请仔细填写必填项"));
}

// Saves twice; the field order below would list names twice if the second save added fields again.
TEST_F(Form1Test, SaveWritesTheFieldsCodesAndBaseNameOnce) {
    BasicsPage page(host);
    fillValid(page);
    page.txtDate1->setDate(QDate(2007, 4, 1));
    page.txtDate2->setDate(QDate(2009, 3, 31));
    page.txtDate3->setDate(QDate(2009, 6, 30));
    ASSERT_EQ(page.saveFun(), QString());
    ASSERT_EQ(page.saveFun(), QString());
    // The base name is the person in charge followed by the contract number.
    EXPECT_EQ(host.baseName, QStringLiteral("王明CW2007-015"));

    const QByteArray bytes = folder.read(QStringLiteral("Data.xml"));
    // The file declares GB2312, so its text is compared as bytes encoded with code page 936.
    EXPECT_TRUE(bytes.startsWith("<?xml version=\"1.0\" encoding=\"GB2312\"?><Data"));
    EXPECT_TRUE(bytes.contains(store::codec::toCp936(QStringLiteral("澄湾市环境科学研究院"))));
    XmlDocument doc;
    doc.load(store::dataFilePath());
    const auto data = doc.documentElement();
    // The contract number and the dotted start date are also written as attributes of the root
    // element.
    EXPECT_EQ(XmlDocument::attribute(data, QStringLiteral("HTBH")), QStringLiteral("CW2007-015"));
    EXPECT_EQ(XmlDocument::attribute(data, QStringLiteral("QSSJ")), QStringLiteral("2007.04.01"));

    const auto fields = doc.selectNodes(QStringLiteral("//Form[@Name='jxbg']/Field"));
    QStringList order;
    for (int i = 0; i < fields.count(); ++i) {
        order << XmlDocument::attribute(fields.item(i), QStringLiteral("Name"));
        EXPECT_EQ(XmlDocument::attribute(fields.item(i), QStringLiteral("Type")),
                  QStringLiteral("String"));
    }
    EXPECT_EQ(order.join(u' '),
              QStringLiteral("PRJ_ID PRJ_NAME QSSJ HTWCSJ SJWCSJ HTBH JTFS JHTX JHLB PRJ_PRIOR FZR "
                             "UNITCODE PRJ_XMLB CDDW YSSJ XMRQ CWFZR CWRQ DWFZR DWRQ JSHLY"));
    EXPECT_EQ(field(doc, "PRJ_ID"), QStringLiteral("CW2007-015"));
    // The three dates are stored as six digits, year then month, with no separator.
    EXPECT_EQ(field(doc, "QSSJ"), QStringLiteral("200704"));
    EXPECT_EQ(field(doc, "HTWCSJ"), QStringLiteral("200903"));
    EXPECT_EQ(field(doc, "SJWCSJ"), QStringLiteral("200906"));
    EXPECT_EQ(field(doc, "JHLB"), page.cmbJhlb_code->currentText());
    // JHTX is the system's item data padded to two digits, while JSHLY below is written unpadded.
    EXPECT_EQ(field(doc, "JHTX"), QStringLiteral("%1").arg(page.cmbJHTX->currentData().toInt(), 2,
                                                           10, QLatin1Char('0')));
    EXPECT_EQ(field(doc, "JTFS").size(), 2);
    EXPECT_EQ(field(doc, "PRJ_XMLB").size(), 2);
    EXPECT_EQ(field(doc, "PRJ_PRIOR").size(), 2);
    EXPECT_EQ(field(doc, "JSHLY"), QString::number(page.cmbJsly->currentData().toInt()));
    // CWFZR is written though the page leaves it empty.
    EXPECT_EQ(field(doc, "CWFZR"), QString());
    EXPECT_EQ(field(doc, "UNITCODE"), QStringLiteral("12345678-8"));
}

// twoDigitCode pads the current item's data with a leading zero: 3 gives "03", while 12 stays
// "12".
TEST_F(Form1Test, TwoDigitCodes) {
    QComboBox list;
    list.addItem(QStringLiteral("a"), 3);
    list.addItem(QStringLiteral("b"), 12);
    list.setCurrentIndex(0);
    EXPECT_EQ(BasicsPage::twoDigitCode(&list), QStringLiteral("03"));
    list.setCurrentIndex(1);
    EXPECT_EQ(BasicsPage::twoDigitCode(&list), QStringLiteral("12"));
}

// A read-only Data.xml makes the writing step fail after every check has passed.
TEST_F(Form1Test, ReadOnlyReportDocumentIsReportedBehindTheSaveButton) {
    BasicsPage page(host);
    fillValid(page);
    folder.write(QStringLiteral("Data.xml"), QByteArrayLiteral("<Data/>"));
    QFile::setPermissions(store::dataFilePath(), QFile::ReadOwner);
    const auto seen = answerMessages([&] { QTest::mouseClick(page.cmdSave, Qt::LeftButton); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].text.startsWith(QStringLiteral("保存出错,")));
    // The prefix is five characters long, so a size above six means at least two characters of
    // detail follow it.
    EXPECT_GT(seen[0].text.size(), 6);
    // A failed save sends no package to the host.
    EXPECT_EQ(host.packages, 0);
}

// With nothing filled, the click shows the prefixed message for the first check and sends nothing.
TEST_F(Form1Test, SaveButtonShowsTheMessageOrRunsTheSaveCommand) {
    BasicsPage page(host);
    auto seen = answerMessages([&] { QTest::mouseClick(page.cmdSave, Qt::LeftButton); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, QStringLiteral("保存出错,项目名称没有填写,请仔细填写必填项"));
    EXPECT_EQ(host.packages, 0);

    fillValid(page);
    seen = answerMessages([&] { QTest::mouseClick(page.cmdSave, Qt::LeftButton); });
    EXPECT_TRUE(seen.empty());
    // After a successful click no message appears and exactly one package reaches the host.
    EXPECT_EQ(host.packages, 1);

    QTest::mouseClick(page.cmdNext, Qt::LeftButton);
    // The next button reports page 1 to the host.
    EXPECT_EQ(host.clicks, std::vector<int>{1});
}

// Every text box takes at most 50 characters, and the first date shows year and month only.
TEST_F(Form1Test, LimitsDefaultsTabOrderAndEnterMovesOn) {
    BasicsPage page(host);
    for (QLineEdit* box : {page.txtXmmc, page.txtHtbh, page.txtDW, page.txtFzr, page.txtUnitCode})
        EXPECT_EQ(box->maxLength(), 50);
    EXPECT_EQ(page.txtDate1->displayFormat(), QStringLiteral("yyyy年MM月"));
    EXPECT_EQ(page.txtDate1->date(), QDate(2006, 4, 1));
    EXPECT_EQ(page.txtDate2->date(), QDate(2009, 4, 1));
    // The third date defaults to the day fixed in SetUp.
    EXPECT_EQ(page.txtDate3->date(), QDate(2009, 7, 15));
    EXPECT_TRUE(page.cmbJhlb_code->isHidden());

    // The fixed tab sequence.
    const QList<QWidget*> fixed = {page.txtXmmc,  page.cmbJhlb,  page.cmbXMLB,  page.txtHtbh,
                                   page.txtDate1, page.txtDate2, page.txtDate3, page.txtDW,
                                   page.txtFzr,   page.cmdSave,  page.cmdNext};
    // Keys and focus go only to a shown, active window, so the page is activated before the Tab
    // walk.
    page.show();
    QApplication::setActiveWindow(&page);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
    fixed[0]->setFocus();
    // Each Tab must land on the next listed widget, so the lists and the unit code box, which are
    // not listed, are skipped between them.
    for (qsizetype i = 1; i < fixed.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget()->objectName(), fixed[i]->objectName());
    }

    page.txtXmmc->setFocus();
    typeText(page.txtXmmc, QStringLiteral("名称"));
    // Return moves focus on like Tab and leaves the typed text as it was.
    QTest::keyClick(page.txtXmmc, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), page.cmbJhlb);
    EXPECT_EQ(page.txtXmmc->text(), QStringLiteral("名称"));
    page.txtFzr->setFocus();
    QTest::keyClick(page.txtFzr, Qt::Key_Return);
    // From the person in charge, the last box, Return goes to the save button.
    EXPECT_EQ(QApplication::focusWidget(), page.cmdSave);
}
