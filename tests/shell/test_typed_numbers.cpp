// Numbers as the user types and pastes them into the pages of the main window, followed into
// the totals, into "Data.xml" and into the Word report's field map.
#include "TestSupport.h"
#include "pages/Binding.h"
#include "report/FieldMap.h"
#include "shell/LoadAllPages.h"
#include "shell/MainWindow.h"
#include "store/Paths.h"
#include "store/ReportReader.h"
#include "store/XmlDocument.h"
#include "store/ui/Common.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <optional>

using testing_support::answerMessages;
using testing_support::TempProgramFolder;
using testing_support::typeText;

namespace {

// The Yes button's caption, written with its Qt mnemonic marker; save hands it to answerMessages
// as the answer to give.
const QString kYes = QStringLiteral("是(&Y)");

// Each test gets a fresh temporary program folder and main window; the folder is declared first,
// so it exists before the window is built and outlives it.
class TypedNumbers : public ::testing::Test {
protected:
    // A missing page or box records a non-fatal failure and yields null, so callers assert on the
    // result before using it.
    QLineEdit* box(const QString& page, const QString& name) {
        pages::Page* p = window.page(page);
        EXPECT_NE(p, nullptr) << page.toStdString();
        auto* found = p ? p->findChild<QLineEdit*>(name) : nullptr;
        EXPECT_NE(found, nullptr) << page.toStdString() << "/" << name.toStdString();
        return found;
    }

    // Saves a page as leaving it does, answering its question with Yes.
    QString save(const QString& page) {
        QString result;
        answerMessages([&] { result = window.page(page)->saveFun(); }, {kYes});
        return result;
    }

    // Reads Data.xml from disk on every call, so it shows only what the last save wrote; a missing
    // node gives "<missing>", so the comparison fails with a readable value instead of crashing.
    static QString stored(const QString& xpath) {
        store::XmlDocument doc;
        doc.load(store::dataFilePath());
        const store::XmlNode node = doc.selectSingleNode(xpath);
        return node ? store::XmlDocument::text(node) : QStringLiteral("<missing>");
    }

    // The text the report gets for a form field: its last assignment, from the saved report.
    QString printed(const QString& field) {
        // Works from the saved file, not the widgets, so a figure reaches the report only if save
        // stored it; "<not assigned>" marks a field the map never gets.
        const store::Report saved = store::ReportReader::readFile(store::dataFilePath());
        QString text = QStringLiteral("<not assigned>");
        for (const report::Assignment& a : report::bookmarkMap(saved))
            if (a.field == field)
                text = a.text;
        return text;
    }

    // Pastes into the box as Ctrl+V does; true when the box refused it with a beep.
    static bool pasteRefused(QLineEdit* box, const QString& text) {
        // A box without a ui::NumberValidator fails the test and counts as not refused.
        auto* validator = qobject_cast<const ui::NumberValidator*>(box->validator());
        EXPECT_NE(validator, nullptr) << box->objectName().toStdString();
        if (!validator)
            return false;
        // The spy is attached just before the paste, so it counts only this Ctrl+V; exactly one
        // refused signal means refused.
        QSignalSpy beeps(validator, &ui::NumberValidator::refused);
        QApplication::clipboard()->setText(text);
        // The key click goes through the line edit's own key handling, the same path a user's
        // paste takes.
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        return beeps.count() == 1;
    }

    TempProgramFolder folder;
    shell::frmMain window;
};

} // namespace

// Typing a point first emptied the box, so ".5" arrived as 5.
TEST_F(TypedNumbers, APointTypedFirstCountsAsAFractionInTotalsInTheFileAndInTheReport) {
    // A null total or reportField skips that check, and an empty rest means the page saves with
    // the typed figure alone.
    struct Case {
        const char* page;
        const char* box;
        const char* total;          // the page's total of that column, if it has one
        const char* xpath;          // where the figure is stored
        const char* reportField;    // the form field printing it, if any
        const char* reportText;     // as printed
        std::function<void()> rest; // what else the page needs before it saves
    };
    // The expected report text depends on the page: "0.50" for the income and expenditure rows,
    // "0.5" for Form4, and nothing for Form14, which has no report field.
    const Case cases[] = {
        {"Form11",
         "txtShiJ_0",
         "txtShiJ_7",
         "//Form[@Name='jfly']/Income[@Source='1']/Money[@Name='SJDWS']",
         "jfly_SJDWS1",
         "0.50",
         {}},
        {"Form11",
         "txtYuS_2",
         "txtYuS_7",
         "//Form[@Name='jfly']/Income[@Source='3']/Money[@Name='HDYSS']",
         "jfly_HDYSS",
         "0.50",
         {}},
        {"Form12",
         "txtShiJZ_0",
         "txtShiJZ_13",
         "//Form[@Name='jfzc']/zcqk[@Source='1']/Money[@Name='SJZCZE']",
         "jfzc_SJZCZE",
         "0.50",
         {}},
        {"Form12",
         "txtHD_4",
         "txtHD_13",
         "//Form[@Name='jfzc']/zcqk[@Source='5']/Money[@Name='SCZ_HDYS']",
         "jfzc_SCZ_HDYS5",
         "0.50",
         {}},
        {"Form4", "txtXs_HT", nullptr, "//Form[@Name='jxbg']/Field[@Name='HTXSSR']", "HTXSSR",
         "0.5",
         [&] {
             // The five other boxes of Form4 get 0, so the typed .5 is the only non-zero figure on
             // the page.
             for (const char* other : {"txtLs_HT", "txtCK_HT", "txtXs_SJ", "txtLs_SJ", "txtCK_SJ"})
                 typeText(box(QStringLiteral("Form4"), QString::fromLatin1(other)),
                          QStringLiteral("0"));
         }},
        {"Form14", "txt1", nullptr, "//Form[@Name='cgcx']/cgqk/Field[@Name='GZHYQ_WY']", nullptr,
         nullptr,
         [&] {
             // Form14's row also gets a count of 1 and a name before it is saved.
             typeText(box(QStringLiteral("Form14"), QStringLiteral("txt2")), QStringLiteral("1"));
             typeText(box(QStringLiteral("Form14"), QStringLiteral("txtName_0")),
                      QStringLiteral("pH计"));
         }},
    };
    for (const Case& c : cases) {
        const QString page = QString::fromLatin1(c.page);
        SCOPED_TRACE(page.toStdString() + "/" + c.box);
        QLineEdit* typedInto = box(page, QString::fromLatin1(c.box));
        ASSERT_NE(typedInto, nullptr);
        // The box keeps ".5" as typed; only the total, the file and the report show the normalised
        // 0.5.
        typeText(typedInto, QStringLiteral(".5"));
        EXPECT_EQ(typedInto->text(), QStringLiteral(".5"));
        if (c.total) {
            EXPECT_EQ(box(page, QString::fromLatin1(c.total))->text(), QStringLiteral("0.5"));
        }
        if (c.rest)
            c.rest();
        // An empty string from saveFun means the save went through; anything else stops this case.
        ASSERT_EQ(save(page), QString());
        EXPECT_EQ(stored(QString::fromLatin1(c.xpath)), QStringLiteral("0.5"));
        if (c.reportField) {
            EXPECT_EQ(printed(QString::fromLatin1(c.reportField)),
                      QString::fromLatin1(c.reportText));
        }
    }

    // Stopped after the point: counted and stored as the whole number.
    QLineEdit* price = box(QStringLiteral("Form14"), QStringLiteral("txtDJ_0"));
    // "12." is accepted as unfinished typing and stays in the box after saving, while the file and
    // the report get 12.
    typeText(price, QStringLiteral("12."));
    ASSERT_EQ(save(QStringLiteral("Form14")), QString());
    EXPECT_EQ(price->text(), QStringLiteral("12."));
    EXPECT_EQ(stored(QStringLiteral("//Form[@Name='gzsb']/sbqk/Field[@Name='DJ']")),
              QStringLiteral("12"));
    EXPECT_EQ(printed(QStringLiteral("gzsb_DJ1")), QStringLiteral("12"));
}

TEST_F(TypedNumbers, PastedTextThatIsNoNumberIsRefusedAndTheBoxKeepsItsText) {
    // Each box first holds ".7"; then a minus sign, an exponent, full-width digits and letters are
    // pasted in turn, and each must be refused once and leave ".7" untouched.
    const std::pair<const char*, const char*> boxes[] = {
        {"Form4", "txtXs_HT"}, {"Form11", "txtYuS_0"}, {"Form12", "txtHD_0"},
        {"Form14", "txtDJ_0"}, {"Form14", "txt1"},     {"Form7", "txtNo_0"},
    };
    for (const auto& [page, name] : boxes) {
        SCOPED_TRACE(std::string(page) + "/" + name);
        QLineEdit* b = box(QString::fromLatin1(page), QString::fromLatin1(name));
        ASSERT_NE(b, nullptr);
        typeText(b, QStringLiteral(".7"));
        for (const QString& pasted : {QStringLiteral("-3"), QStringLiteral("1e3"),
                                      QStringLiteral("１２"), QStringLiteral("abc")}) {
            EXPECT_TRUE(pasteRefused(b, pasted)) << pasted.toStdString();
            EXPECT_EQ(b->text(), QStringLiteral(".7")) << pasted.toStdString();
        }
    }
}

TEST_F(TypedNumbers, CountBoxesHoldWholeNumbersOnly) {
    const std::pair<const char*, const char*> boxes[] = {
        {"Form4_1", "txtFb_HT"}, {"Form5", "txtZls2"},   {"Form6", "txt2"},
        {"Form7", "txtRC_1_0"},  {"Form8", "txtCGZS"},   {"Form9", "txtCG1_0"},
        {"Form14", "txt2"},      {"Form14", "txtNum_0"}, {"Form15", "txtZS_1_0"},
    };
    for (const auto& [page, name] : boxes) {
        SCOPED_TRACE(std::string(page) + "/" + name);
        QLineEdit* b = box(QString::fromLatin1(page), QString::fromLatin1(name));
        ASSERT_NE(b, nullptr);
        // The point is refused with its fraction, so "1.5" never becomes 15.
        typeText(b, QStringLiteral("1.5"));
        EXPECT_EQ(b->text(), QStringLiteral("1"));
        // A pasted "1.5" is refused whole rather than cut down to 1.
        EXPECT_TRUE(pasteRefused(b, QStringLiteral("1.5")));
        EXPECT_TRUE(pasteRefused(b, QStringLiteral("a")));
        EXPECT_EQ(b->text(), QStringLiteral("1"));
    }
    // The appraised-results count reaches the file as the whole number typed.
    typeText(box(QStringLiteral("Form8"), QStringLiteral("txtName_0")), QStringLiteral("膜组件"));
    // After the name is typed, Form8 saves, and the file must hold 1, not 15 or 1.5.
    ASSERT_EQ(save(QStringLiteral("Form8")), QString());
    EXPECT_EQ(stored(QStringLiteral("//Form[@Name='cgcx']/cgqk/Field[@Name='JDCHG_ZSH']")),
              QStringLiteral("1"));
}

// A row saved without a price was stored with the price 0, came back as 0 and then blocked
// leaving the page with the price message.
TEST(EquipmentRows, ARowSavedWithoutAPriceReopensAsItWasSaved) {
    // The program folder starts with a report holding only an empty jxbg form.
    TempProgramFolder folder;
    folder.write(QStringLiteral("Data.xml"),
                 QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?><Data>"
                                   "<Form Name=\"jxbg\"/></Data>"));
    const auto line = [](pages::Page* page, const char* name) {
        return page->findChild<QLineEdit*>(QString::fromLatin1(name));
    };
    {
        // The first window lives in its own scope, so it is destroyed before the file is read, and
        // the reopened window starts from the file alone.
        shell::frmMain window;
        pages::Page* page = window.page(QStringLiteral("Form14"));
        // Row 0 gets a name and no price; row 1 gets a name and the price 8.
        typeText(line(page, "txtName_0"), QStringLiteral("质谱仪"));
        typeText(line(page, "txtName_1"), QStringLiteral("离心机"));
        typeText(line(page, "txtDJ_1"), QStringLiteral("8"));
        ASSERT_EQ(page->saveFun(), QString());
    }
    store::XmlDocument doc;
    doc.load(store::dataFilePath());
    const store::XmlNode price =
        doc.selectSingleNode(QStringLiteral("//Form[@Name='gzsb']/sbqk/Field[@Name='DJ']"));
    // selectSingleNode returns the first DJ in document order, which here is row 0's price.
    EXPECT_EQ(store::XmlDocument::text(price), QStringLiteral("0")); // the file keeps its form

    shell::frmMain reopened;
    // The pages are filled from Data.xml, so row 0's stored 0 passes through the price conversion
    // on its way back into the box.
    shell::loadAllPages(reopened);
    pages::Page* page = reopened.page(QStringLiteral("Form14"));
    EXPECT_EQ(line(page, "txtName_0")->text(), QStringLiteral("质谱仪"));
    EXPECT_EQ(line(page, "txtDJ_0")->text(), QString());
    EXPECT_EQ(line(page, "txtDJ_1")->text(), QStringLiteral("8"));
    QString left;
    // The page is saved again with no answers given, and no message may appear, so a row without a
    // price no longer triggers the price message.
    const auto seen = answerMessages([&] { left = page->saveFun(); });
    EXPECT_EQ(left, QString());
    EXPECT_TRUE(seen.empty());
}

// Each case starts from a box holding "9", so an empty result shows the box was overwritten; zero
// in any spelling becomes empty, and text that is no number, such as "abc", passes through
// unchanged.
TEST(LoadConversions, APriceOfZeroIsAnEmptyPrice) {
    const std::pair<const char*, const char*> cases[] = {
        {"0", ""}, {"0.00", ""}, {"8", "8"}, {"4.5", "4.5"}, {"", ""}, {"abc", "abc"},
    };
    for (const auto& [value, shown] : cases) {
        QLineEdit price(QStringLiteral("9"));
        pages::assign(&price, pages::Conv::Price, QString::fromLatin1(value));
        EXPECT_EQ(price.text(), QString::fromLatin1(shown)) << value;
    }
}
