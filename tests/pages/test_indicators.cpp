/*
 * Tests the benefit, work and result indicator pages through one table of PageCase entries, which
 * names each page's figure boxes, stored fields and message subjects, the length and stored type
 * of its figures, its two text boxes and their limit, and the page numbers its previous and next
 * buttons report. Most tests loop over that table: they build a page with its make function, type
 * or set values, call saveFun and read the Form fields back from Data.xml with storedFields. The
 * last tests use hosts that hand out real patents, publications and talents pages, to check that
 * the actual work figures are copied into those pages' totals as they change.
 */
#include "FakePages.h"
#include "TestSupport.h"
#include "pages/IndicatorPages.h"
#include "pages/PatentsPage.h"
#include "pages/PublicationsPage.h"
#include "pages/TalentsPage.h"
#include "store/Paths.h"
#include "store/ReportDoc.h"
#include "store/XmlDocument.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using pages::IndicatorPage;
using store::XmlDocument;
using testing_support::answerMessages;
using testing_support::FakeHost;
using testing_support::FakePage;
using testing_support::TempProgramFolder;
using testing_support::typeText;
using namespace Qt::StringLiterals;

namespace {

QString str(const char16_t* s) {
    return QString::fromUtf16(s);
}

// Every figure message ends with this suffix after its subject and "不能为空".
const QString kZero = QStringLiteral("，请填写数据，没有请填写'0'！");

struct Figure {
    const char16_t* box;
    const char16_t* field;
    const char16_t* subject; // the message up to "不能为空"
};

// figures is in the order the page checks them. figureLength is each figure box's maximum length
// and figureType the Type attribute written for figures. textLimit is the text boxes' character
// limit. previous and next are the page numbers the host records for the two buttons.
struct PageCase {
    const char16_t* form;
    std::function<std::unique_ptr<IndicatorPage>(pages::PageHost&)> make;
    std::vector<Figure> figures;
    int figureLength;
    const char16_t* figureType;
    std::array<const char16_t*, 2> texts;
    std::array<const char16_t*, 2> textFields;
    int textLimit;
    int previous;
    int next;
};

// Adapts one page constructor to the make signature so the table can hold any of the three pages.
template <class P> std::unique_ptr<IndicatorPage> make(pages::PageHost& host) {
    return std::make_unique<P>(host);
}

const std::vector<PageCase>& pageCases() {
    // Built once on the first call. Form4_2 has no figures, so its figureType is null;
    // str(figureType) is only called inside loops over figures, which do nothing for it.
    static const std::vector<PageCase> cases = {
        {u"Form4",
         make<pages::BenefitIndicatorsPage>,
         {{u"txtXs_HT", u"HTXSSR", u"合同规定销售收入"},
          {u"txtLs_HT", u"HTLSHJ", u"合同规定利税合计"},
          {u"txtCK_HT", u"HTCKCH", u"合同规定出口创汇"},
          {u"txtXs_SJ", u"XSSR", u"实际完成销售收入"},
          {u"txtLs_SJ", u"LSHJ", u"实际完成利税合计"},
          {u"txtCK_SJ", u"CKCH", u"实际完成出口创汇"}},
         8,
         u"Float",
         {u"txtGD", u"txtWC"},
         {u"xyzb_HT", u"xyzb_WC"},
         810,
         2,
         21},
        {u"Form4_1",
         make<pages::WorkIndicatorsPage>,
         {{u"txtFb_HT", u"HTFBLW", u"合同规定发表论文数"},
          {u"txtCB_HT", u"HTCBZZ", u"合同规定出版专著"},
          {u"txtSq_HT", u"HTSQZL", u"合同规定申请专利"},
          {u"txtPy_HT", u"HTPYRC", u"合同规定培养人才"},
          {u"txtFb_SJ", u"FBLW", u"实际完发表论文数"},
          {u"txtCb_SJ", u"CBZZ", u"实际完成出版专著"},
          {u"txtSq_SJ", u"SQZL", u"实际完成申请专利"},
          {u"txtPy_SJ", u"PYRC", u"实际完成培养人才"}},
         4,
         u"int",
         {u"txtGD", u"txtWC"},
         {u"gzzb_HT", u"gzzb_WC"},
         810,
         3,
         22},
        {u"Form4_2",
         make<pages::ResultIndicatorsPage>,
         {},
         0,
         nullptr,
         {u"txtGD", u"TxtWC"},
         {u"cgzb_HT", u"cgzb_WC"},
         200,
         21,
         4},
    };
    return cases;
}

const PageCase& pageCase(const char16_t* form) {
    for (const PageCase& c : pageCases())
        if (str(c.form) == str(form))
            return c;
    // Thrown when the form is not in the table.
    throw std::logic_error("no such page");
}

QLineEdit* figureBox(const QWidget* page, const char16_t* name) {
    auto* box = page->findChild<QLineEdit*>(str(name));
    // EXPECT records the failure and the helper still returns, so a missing box comes back as
    // nullptr.
    EXPECT_NE(box, nullptr) << str(name).toStdString();
    return box;
}

QPlainTextEdit* textBox(const QWidget* page, const char16_t* name) {
    auto* box = page->findChild<QPlainTextEdit*>(str(name));
    EXPECT_NE(box, nullptr) << str(name).toStdString();
    return box;
}

void activate(QWidget& page) {
    page.show();
    QApplication::setActiveWindow(&page);
    // On failure this returns only from the helper; the caller goes on with an inactive page.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&page));
}

class IndicatorPageTest : public ::testing::Test {
protected:
    TempProgramFolder folder;
    FakeHost host;
};

// Every field of a Form in document order, as "Name=Type:text".
QStringList storedFields(const char* form) {
    // Loads the file afresh on each call, so the list shows what the last saveFun wrote.
    XmlDocument doc;
    doc.load(store::dataFilePath());
    const auto fields =
        doc.selectNodes(QStringLiteral("//Form[@Name='%1']/Field").arg(QString::fromLatin1(form)));
    QStringList out;
    for (int i = 0; i < fields.count(); ++i)
        out << XmlDocument::attribute(fields.item(i), QStringLiteral("Name")) + u'=' +
                   XmlDocument::attribute(fields.item(i), QStringLiteral("Type")) + u':' +
                   XmlDocument::text(fields.item(i));
    return out;
}

} // namespace

TEST_F(IndicatorPageTest, FiguresAreCheckedInTableOrderAndTheFocusGoesToTheEmptyOne) {
    for (const char16_t* form : {u"Form4", u"Form4_1"}) {
        SCOPED_TRACE(str(form).toStdString());
        // Removes any file left by the previous form, so the exists check below sees only this
        // page's saves.
        QFile::remove(store::dataFilePath());
        const PageCase& c = pageCase(form);
        const auto page = c.make(host);
        EXPECT_EQ(page->objectName(), str(form));
        activate(*page);
        // Each step fills the box that failed; the next box's message must come next.
        for (const Figure& f : c.figures) {
            // Focus is moved away first, so the focus check shows that a failed save moves it to
            // the empty box.
            page->cmdSave->setFocus();
            EXPECT_EQ(page->saveFun(), str(f.subject) + QStringLiteral("不能为空") + kZero);
            EXPECT_EQ(QApplication::focusWidget(), figureBox(page.get(), f.box));
            EXPECT_FALSE(folder.exists(QStringLiteral("Data.xml")));
            // Filling the failing box lets the next save reach the next figure in table order.
            QTest::keyClicks(figureBox(page.get(), f.box), QStringLiteral("0"));
        }
        // "0" is a figure; the explanatory texts may stay empty.
        EXPECT_EQ(page->saveFun(), QString());
    }
}

// The contract text is checked before the actual one, and a text of only blanks and line breaks
// counts as empty.
TEST_F(IndicatorPageTest, ResultTextsAreBothRequiredContractFirst) {
    const QString gd = QStringLiteral("成果指标合同规定文字说明不能为空，请填写数据！");
    const QString wc = QStringLiteral("成果指标实际完成文字说明不能为空，请填写数据！");
    struct Case {
        const char16_t* contract;
        const char16_t* actual;
        QString expected;
    };
    const Case cases[] = {
        {u"", u"", gd},
        {u"", u"新工艺一项", gd},
        {u" \n\t ", u"新工艺一项", gd},
        {u"新工艺一项", u"", wc},
        {u"新工艺一项", u"  \n", wc},
        {u"新工艺一项", u"已完成", QString()},
    };
    pages::ResultIndicatorsPage page(host);
    for (const Case& c : cases) {
        page.txtGD->setPlainText(str(c.contract));
        page.TxtWC->setPlainText(str(c.actual));
        EXPECT_EQ(page.saveFun(), c.expected)
            << str(c.contract).toStdString() << '|' << str(c.actual).toStdString();
        // The passing case comes last, so the file is absent for every case before it.
        EXPECT_EQ(folder.exists(QStringLiteral("Data.xml")), c.expected.isEmpty());
    }
}

TEST_F(IndicatorPageTest, FigureBoxesTakeDecimalsOrDigitsOnlyByTyping) {
    struct Case {
        const char16_t* form;
        const char* typed;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"Form4", "12.5.3", u"12.53"},        // one point per box
        {u"Form4", "-7a,8 ", u"78"},           // no sign, letters, separators or blanks
        {u"Form4", "1234567.89", u"1234567."}, // at most 8 characters
        {u"Form4_1", "1.5", u"1"},             // no point, nor the fraction after it
        {u"Form4_1", "-3x+", u"3"},
        {u"Form4_1", "123456", u"1234"}, // at most 4 characters
    };
    // A fresh page per case, so each box starts empty and gets the same keys as every other figure
    // box of that page.
    for (const Case& c : cases) {
        const PageCase& p = pageCase(c.form);
        const auto page = p.make(host);
        for (const Figure& f : p.figures) {
            QLineEdit* box = figureBox(page.get(), f.box);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->maxLength(), p.figureLength);
            QTest::keyClicks(box, QString::fromLatin1(c.typed));
            EXPECT_EQ(box->text(), str(c.expected)) << str(f.box).toStdString() << ' ' << c.typed;
        }
    }
}

// Text set from code keeps its value when it reads as a number, sign, exponent and surrounding
// blanks included; anything else empties the box.
TEST_F(IndicatorPageTest, NonNumericTextSetFromCodeIsCleared) {
    struct Case {
        const char16_t* set;
        const char16_t* kept;
    };
    const Case cases[] = {
        {u"12a", u""},    {u"..", u""},     {u"   ", u""}, {u"-3.5", u"-3.5"},
        {u"1e3", u"1e3"}, {u" 7 ", u" 7 "}, {u"0", u"0"},
    };
    for (const char16_t* form : {u"Form4", u"Form4_1"}) {
        const PageCase& p = pageCase(form);
        const auto page = p.make(host);
        for (const Figure& f : p.figures) {
            for (const Case& c : cases) {
                QLineEdit* box = figureBox(page.get(), f.box);
                // Setting "5" first means an emptied box is a real change from a non-empty text.
                box->setText(QStringLiteral("5"));
                box->setText(str(c.set));
                EXPECT_EQ(box->text(), str(c.kept)) << str(f.box).toStdString();
            }
        }
    }
    // A blank box is refused on save like an empty one.
    pages::BenefitIndicatorsPage page(host);
    // Every figure holds "1", so only the blanked box can fail; it is the last figure in table
    // order, so every earlier check passes.
    for (QLineEdit* box : page.figures())
        box->setText(QStringLiteral("1"));
    page.txtCK_SJ->setText(QStringLiteral("  "));
    EXPECT_EQ(page.saveFun(), QStringLiteral("实际完成出口创汇不能为空") + kZero);
}

TEST_F(IndicatorPageTest, SaveWritesFiguresAsTypedAndTextsWithLineBreaksOnce) {
    for (const PageCase& p : pageCases()) {
        SCOPED_TRACE(str(p.form).toStdString());
        // The report is discarded and the file removed before each page, so the stored fields come
        // only from this page's two saves.
        store::discardReport();
        QFile::remove(store::dataFilePath());
        const auto page = p.make(host);

        // Values as the loader or the user leaves them, blanks around a number included.
        QStringList expectedFigures;
        for (size_t i = 0; i < p.figures.size(); ++i) {
            // The second figure keeps blanks around 8; the others are i × 3 followed by "0", so i
            // = 0, 2 and 3 give "00", "60" and "90".
            const QString value = i == 1 ? QStringLiteral(" 8 ") : QString::number(i * 3) + u'0';
            figureBox(page.get(), p.figures[i].box)->setText(value);
            expectedFigures << str(p.figures[i].field) + u'=' + str(p.figureType) + u':' + value;
        }
        QPlainTextEdit* contract = textBox(page.get(), p.texts[0]);
        typeText(contract, QStringLiteral("第一行"));
        QTest::keyClick(contract, Qt::Key_Return);
        typeText(contract, QStringLiteral("第二行 "));
        // Only the result page, which has no figures, requires the actual text.
        const bool actualRequired = p.figures.empty();
        if (actualRequired)
            typeText(textBox(page.get(), p.texts[1]), QStringLiteral("已完成"));

        // The second save must not add fields again; storedFields expects each field once.
        ASSERT_EQ(page->saveFun(), QString());
        ASSERT_EQ(page->saveFun(), QString());

        // For the result page expectedFigures is empty, so jxbg must hold no fields.
        EXPECT_EQ(storedFields("jxbg"), expectedFigures);
        // ResultIndicatorsPage owns no figures and leaves "jxbg" alone.
        const QStringList texts = {
            str(p.textFields[0]) + QStringLiteral("=String:第一行\n第二行 "),
            str(p.textFields[1]) + QStringLiteral("=String:") +
                (actualRequired ? QStringLiteral("已完成") : QString()),
        };
        // The Return key is stored as a line break and the trailing blank is kept.
        EXPECT_EQ(storedFields("jxbgdoc"), texts);
    }
}

TEST_F(IndicatorPageTest, TextLimitsHoldForTypingPastingAndTextFromCode) {
    for (const PageCase& p : pageCases()) {
        const auto page = p.make(host);
        for (const char16_t* name : p.texts) {
            SCOPED_TRACE(str(name).toStdString() + ' ' + str(p.form).toStdString());
            QPlainTextEdit* box = textBox(page.get(), name);
            const int limit = p.textLimit;

            // A stored text set from code is kept whole.
            box->setPlainText(QString(limit + 5, u'甲'));
            // setPlainText is not cut, even past the limit.
            EXPECT_EQ(box->toPlainText(), QString(limit + 5, u'甲'));

            // One character of room: typing in the middle keeps the first key only.
            box->setPlainText(QString(limit - 1, u'a'));
            // With limit - 1 characters only one more fits, so of three typed at position 2 only
            // the first stays.
            QTextCursor at = box->textCursor();
            at.setPosition(2);
            box->setTextCursor(at);
            typeText(box, QStringLiteral("乙丙丁"));
            EXPECT_EQ(box->toPlainText(), QStringLiteral("aa乙") + QString(limit - 3, u'a'));

            // Three characters of room: a paste is cut to fit, and one undo takes it back whole.
            box->setPlainText(QString(limit - 3, u'a'));
            // A five-character paste into three characters of room keeps "12\n"; the result, 1 + 3
            // + (limit - 4) characters, is exactly the limit.
            at.setPosition(1);
            box->setTextCursor(at);
            QApplication::clipboard()->setText(QStringLiteral("12\n45"));
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            EXPECT_EQ(box->toPlainText(), QStringLiteral("a12\n") + QString(limit - 4, u'a'));
            QTest::keyClick(box, Qt::Key_Z, Qt::ControlModifier);
            // One undo removes the whole cut paste.
            EXPECT_EQ(box->toPlainText(), QString(limit - 3, u'a'));
        }
    }
}

TEST_F(IndicatorPageTest, ButtonsSaveOrMoveToTheNeighbouringPages) {
    for (const PageCase& p : pageCases()) {
        SCOPED_TRACE(str(p.form).toStdString());
        // A host per page, so its package count and clicks start empty.
        FakeHost local;
        const auto page = p.make(local);
        EXPECT_EQ(page->cmdSave->text(), QStringLiteral("保存(&S)"));
        EXPECT_EQ(page->cmdPrevious->text(), QStringLiteral("上一步(&P)"));
        EXPECT_EQ(page->cmdNext->text(), QStringLiteral("下一步(&N)"));

        auto seen = answerMessages([&] { QTest::mouseClick(page->cmdSave, Qt::LeftButton); });
        ASSERT_EQ(seen.size(), 1u);
        // The first message is the contract text for the result page and the first figure for the
        // others.
        const QString first = p.figures.empty()
                                  ? QStringLiteral("成果指标合同规定文字说明不能为空，请填写数据！")
                                  : str(p.figures[0].subject) + QStringLiteral("不能为空") + kZero;
        EXPECT_EQ(seen[0].text, QStringLiteral("保存出错,") + first);
        EXPECT_EQ(local.packages, 0);

        for (QLineEdit* box : page->figures())
            box->setText(QStringLiteral("0"));
        for (const char16_t* name : p.texts)
            textBox(page.get(), name)->setPlainText(QStringLiteral("说明"));
        seen = answerMessages([&] { QTest::mouseClick(page->cmdSave, Qt::LeftButton); });
        EXPECT_TRUE(seen.empty());
        EXPECT_EQ(local.packages, 1);

        QTest::mouseClick(page->cmdPrevious, Qt::LeftButton);
        QTest::mouseClick(page->cmdNext, Qt::LeftButton);
        // The previous button reports its page number before the next one, e.g. 2 and 21 for
        // Form4.
        EXPECT_EQ(local.clicks, (std::vector<int>{p.previous, p.next}));
    }
}

TEST_F(IndicatorPageTest, TabRunsFiguresTextsButtonsAndEnterMovesOnFromFigures) {
    for (const PageCase& p : pageCases()) {
        SCOPED_TRACE(str(p.form).toStdString());
        const auto page = p.make(host);
        QStringList expected;
        for (const Figure& f : p.figures)
            expected << str(f.box);
        expected << str(p.texts[0]) << str(p.texts[1]) << QStringLiteral("cmdSave")
                 << QStringLiteral("cmdPrevious") << QStringLiteral("cmdNext");
        activate(*page);
        // The walk starts at the first expected widget, and each Tab adds the widget that then has
        // focus.
        page->findChild<QWidget*>(expected[0])->setFocus();
        QStringList walked = {QApplication::focusWidget()->objectName()};
        for (qsizetype i = 1; i < expected.size(); ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            walked << QApplication::focusWidget()->objectName();
        }
        EXPECT_EQ(walked, expected);

        // Enter in a text adds a line; in a figure it moves on like Tab.
        page->txtGD->setFocus();
        // Return in a text box inserts a line break and keeps focus.
        QTest::keyClick(page->txtGD, Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), page->txtGD);
        EXPECT_EQ(page->txtGD->toPlainText(), QStringLiteral("\n"));
        if (!p.figures.empty()) {
            QLineEdit* first = page->figures()[0];
            first->setFocus();
            QTest::keyClicks(first, QStringLiteral("3"));
            // Return in a figure moves focus to the next figure without changing the text.
            QTest::keyClick(first, Qt::Key_Return);
            EXPECT_EQ(QApplication::focusWidget(), page->figures()[1]);
            EXPECT_EQ(first->text(), QStringLiteral("3"));
        }
    }
}

namespace {

// Stands in for the main window: the real patents, publications and talent pages, created
// when first asked for; every write into their totals is kept.
class ResultPagesHost : public FakeHost {
public:
    // Records every request, returns nullptr for forms not in offered and builds the page on its
    // first request. The total box of each new page is connected so every text it receives is kept
    // in writes under the box's name.
    pages::Page* page(const QString& formName) override {
        requests << formName;
        if (!offered.contains(formName))
            return nullptr;
        auto& slot = pages_[formName];
        if (!slot) {
            QLineEdit* total = nullptr;
            if (formName == u"Form5") {
                auto* patents = new pages::PatentsPage(*this);
                total = patents->txtZls1;
                slot.reset(patents);
            } else if (formName == u"Form6") {
                auto* publications = new pages::PublicationsPage(*this);
                total = publications->txt1;
                slot.reset(publications);
            } else {
                auto* talents = new pages::TalentsPage(*this);
                total = talents->txtRC;
                slot.reset(talents);
            }
            // The total box is the connection's context, so the connection is dropped with the
            // box.
            QObject::connect(total, &QLineEdit::textChanged, total,
                             [this, total](const QString& t) { writes[total->objectName()] << t; });
        }
        return slot.get();
    }
    bool created(const QString& formName) const { return pages_.count(formName) != 0; }

    QSet<QString> offered = {QStringLiteral("Form5"), QStringLiteral("Form6"),
                             QStringLiteral("Form7")};
    QStringList requests;
    QMap<QString, QStringList> writes;

private:
    // Owns the pages it created; created() looks here, so a refused request creates nothing.
    std::map<QString, std::unique_ptr<pages::Page>> pages_;
};

} // namespace

TEST(IndicatorCopies, ActualWorkFiguresFeedTheResultTotalsOnEveryChange) {
    struct Case {
        const char16_t* source;
        const char16_t* form;
        const char16_t* total;
    };
    const Case cases[] = {
        {u"txtSq_SJ", u"Form5", u"txtZls1"},
        {u"txtFb_SJ", u"Form6", u"txt1"},
        {u"txtPy_SJ", u"Form7", u"txtRC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(str(c.source).toStdString());
        TempProgramFolder folder;
        ResultPagesHost host;
        pages::WorkIndicatorsPage page(host);
        QLineEdit* source = figureBox(&page, c.source);
        // The result page is not created until the figure first changes.
        EXPECT_FALSE(host.created(str(c.form)));

        QTest::keyClick(source, '1');
        EXPECT_TRUE(host.created(str(c.form)));
        QTest::keyClick(source, '2');
        QTest::keyClick(source, Qt::Key_Backspace);
        // Every change, a backspace included, is copied to the total at once.
        EXPECT_EQ(host.writes[str(c.total)], (QStringList{u"1"_qs, u"12"_qs, u"1"_qs}));

        // The loader and a new report set the figure from code; non-numbers arrive emptied.
        host.writes.clear();
        // "3a" arrives as an empty text, because the figure box empties non-numeric text set from
        // code.
        source->setText(QStringLiteral("30"));
        source->setText(QStringLiteral("3a"));
        source->setText(QStringLiteral("7"));
        source->clear();
        EXPECT_EQ(host.writes[str(c.total)], (QStringList{u"30"_qs, u""_qs, u"7"_qs, u""_qs}));
        // Only the one total for this source receives writes.
        EXPECT_EQ(host.writes.size(), 1);
        EXPECT_EQ(QSet<QString>(host.requests.begin(), host.requests.end()),
                  QSet<QString>{str(c.form)});
    }
}

// Contract figures and txtCb_SJ ask the host for no page.
TEST(IndicatorCopies, OtherFiguresFeedNothingAndMissingTotalsAreSkipped) {
    TempProgramFolder folder;
    ResultPagesHost host;
    host.offered.remove(QStringLiteral("Form7")); // a page the page table does not serve
    pages::WorkIndicatorsPage page(host);
    for (QLineEdit* box :
         {page.txtFb_HT, page.txtCB_HT, page.txtSq_HT, page.txtPy_HT, page.txtCb_SJ})
        QTest::keyClicks(box, QStringLiteral("5"));
    EXPECT_TRUE(host.requests.isEmpty());

    QTest::keyClicks(page.txtPy_SJ, QStringLiteral("9"));
    // Form7 is not offered, so the host returns nullptr; the figure is still typed and nothing is
    // written.
    EXPECT_EQ(host.requests, QStringList{u"Form7"_qs});
    EXPECT_EQ(page.txtPy_SJ->text(), QStringLiteral("9"));
    EXPECT_TRUE(host.writes.isEmpty());
}

namespace {

// The real result pages behind the work indicators page.
class RealResultPagesHost : public FakeHost {
public:
    // Form7 gets nullptr, so the talents total is never written.
    pages::Page* page(const QString& formName) override {
        if (formName == u"Form5")
            return &patents;
        if (formName == u"Form6")
            return &publications;
        return nullptr;
    }
    // Both pages are built with this host, in declaration order.
    pages::PatentsPage patents{*this};
    pages::PublicationsPage publications{*this};
};

} // namespace

// Changing 12 to 15 passes through 1: the publications page must neither speak up nor
// empty anything while the figure is on its way.
TEST(IndicatorCopies, TypingThePapersNeverEmptiesThePublicationsPage) {
    TempProgramFolder folder;
    RealResultPagesHost host;
    pages::PublicationsPage& publications = host.publications;
    pages::WorkIndicatorsPage page(host);
    // Collects every message box shown while the keys are typed.
    std::vector<testing_support::SeenMessage> seen = answerMessages([&] {
        typeText(page.txtFb_SJ, QStringLiteral("12"));
        typeText(publications.txt5, QStringLiteral("6"));
        typeText(publications.Text1, QStringLiteral("3"));
        typeText(publications.Text2, QStringLiteral("1"));
        typeText(publications.txt6, QStringLiteral("30"));

        QTest::keyClick(page.txtFb_SJ, Qt::Key_Backspace);
        // The figure goes 12, then 1, then 15.
        QTest::keyClick(page.txtFb_SJ, '5');
    });
    // The streamed text is built only when the expectation fails, so front() is read only when at
    // least one message was seen.
    EXPECT_TRUE(seen.empty()) << seen.front().text.toStdString();
    EXPECT_EQ(publications.txt1->text(), QStringLiteral("15"));
    EXPECT_EQ(publications.txt5->text(), QStringLiteral("6"));
    EXPECT_EQ(publications.Text1->text(), QStringLiteral("3"));
    EXPECT_EQ(publications.Text2->text(), QStringLiteral("1"));
    // 10 equals the 6 + 3 + 1 typed into txt5, Text1 and Text2.
    EXPECT_EQ(publications.Text3->text(), QStringLiteral("10"));
    EXPECT_EQ(publications.txt6->text(), QStringLiteral("30"));

    // Left at a figure below the indexed papers, the publications page refuses to be saved
    // and still keeps every entry.
    QTest::keyClick(page.txtFb_SJ, Qt::Key_Backspace);
    // The figure goes 15, then 1, then empty, then 8.
    QTest::keyClick(page.txtFb_SJ, Qt::Key_Backspace);
    QTest::keyClick(page.txtFb_SJ, '8');
    publications.txt2->setText(QStringLiteral("8"));
    publications.txtName[0]->setText(QStringLiteral("论文"));
    // The publications page refuses to save, with the message that the paper count must exceed the
    // indexed total, and its entries stay as they were.
    EXPECT_EQ(publications.saveFun(),
              QStringLiteral("已发表论文数应大于 SCI、EI、ISTP收录数总计 "));
    EXPECT_EQ(publications.Text3->text(), QStringLiteral("10"));
    EXPECT_EQ(publications.txt6->text(), QStringLiteral("30"));
}

// The patents page's applied total and the actual patent applications are one stored
// field: only the work indicators page takes it, and the patents page shows what it holds.
TEST(IndicatorCopies, AppliedPatentsFollowTheWorkIndicatorsAndCannotBeTypedOver) {
    TempProgramFolder folder;
    RealResultPagesHost host;
    pages::PatentsPage& patents = host.patents;
    pages::WorkIndicatorsPage page(host);
    // Every figure starts at "0" so the work page can save.
    for (QLineEdit* box : page.figures())
        box->setText(QStringLiteral("0"));
    page.txtSq_SJ->clear();
    typeText(page.txtSq_SJ, QStringLiteral("5"));
    EXPECT_EQ(patents.txtZls1->text(), QStringLiteral("5"));

    // Keys typed into the read-only total leave its value unchanged.
    EXPECT_TRUE(patents.txtZls1->isReadOnly());
    typeText(patents.txtZls1, QStringLiteral("6"));
    QTest::keyClick(patents.txtZls1, Qt::Key_Backspace);
    EXPECT_EQ(patents.txtZls1->text(), QStringLiteral("5"));

    patents.txtName[0]->setText(QStringLiteral("一种过滤膜"));
    ASSERT_EQ(patents.saveFun(), QString());
    // Both pages save, and SQZL must appear exactly once with the work page's value.
    ASSERT_EQ(page.saveFun(), QString());
    XmlDocument doc;
    doc.load(store::dataFilePath());
    const auto stored = doc.selectNodes(QStringLiteral("//Form[@Name='jxbg']/Field[@Name='SQZL']"));
    ASSERT_EQ(stored.count(), 1);
    EXPECT_EQ(XmlDocument::text(stored.item(0)), QStringLiteral("5"));

    // A change on the work indicators page reaches the patents page at once.
    QTest::keyClick(page.txtSq_SJ, Qt::Key_Backspace);
    // The total follows each key on the work page, so it shows 7 at once.
    QTest::keyClick(page.txtSq_SJ, '7');
    EXPECT_EQ(patents.txtZls1->text(), QStringLiteral("7"));
}
