#include "FakePages.h"
#include "TestSupport.h"
#include "pages/NarrativePage.h"
#include "store/Codec.h"
#include "store/Paths.h"
#include "store/XmlDocument.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QInputMethodEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace Qt::StringLiterals;
using pages::NarrativePage;
using store::XmlDocument;
using testing_support::answerMessages;
using testing_support::FakeHost;
using testing_support::findByName;
using testing_support::TempProgramFolder;
using testing_support::typeText;

namespace {

struct BoxCase {
    const char16_t* control;
    int limit;
    const char16_t* field;
    int asked; // what the caption or note asks for
};

struct PageCase {
    const char16_t* form;
    int previous;
    int next;
    std::vector<BoxCase> boxes;
};

void PrintTo(const PageCase& c, std::ostream* os) {
    *os << QString::fromUtf16(c.form).toStdString();
}

const PageCase kPages[] = {
    {u"Form2", 0, 2, {{u"txtHtgd", 310, u"YFNR_HT", 300}, {u"txtSjwc", 310, u"YFNR_WC", 300}}},
    {u"Form3", 1, 3, {{u"txtHtgd", 310, u"MB_HT", 300}, {u"txtSjwc", 310, u"MB_WC", 300}}},
    {u"Form10", 8, 10, {{u"txtDoc", 900, u"QDCGZS", 800}}},
    {u"Form13", 11, 13, {{u"txtDoc", 810, u"JFZCSM", 800}}},
};

QString str(const char16_t* s) {
    return QString::fromUtf16(s);
}

// What Data.xml on disk holds for one field of "jxbgdoc": every match, so duplicates show.
struct Stored {
    QStringList texts;
    QStringList types;
};

Stored stored(const QString& field) {
    XmlDocument doc;
    doc.load(store::dataFilePath());
    const auto nodes =
        doc.selectNodes(QStringLiteral("/Data/Form[@Name='jxbgdoc']/Field[@Name='%1']").arg(field));
    Stored result;
    for (int i = 0; i < nodes.count(); ++i) {
        result.texts << XmlDocument::text(nodes.item(i));
        result.types << XmlDocument::attribute(nodes.item(i), QStringLiteral("Type"));
    }
    return result;
}

QStringList jxbgdocFieldNames() {
    XmlDocument doc;
    doc.load(store::dataFilePath());
    const auto nodes = doc.selectNodes(QStringLiteral("//Form[@Name='jxbgdoc']/Field"));
    QStringList names;
    for (int i = 0; i < nodes.count(); ++i)
        names << XmlDocument::attribute(nodes.item(i), QStringLiteral("Name"));
    return names;
}

class NarrativePages : public ::testing::TestWithParam<PageCase> {
protected:
    void SetUp() override {
        page.reset(NarrativePage::create(host, str(GetParam().form)));
        ASSERT_NE(page, nullptr);
        ASSERT_EQ(page->objectName(), str(GetParam().form));
        // The loader and the clearing of a new report find the boxes by name and kind.
        QStringList names;
        for (const QPlainTextEdit* box : page->findChildren<QPlainTextEdit*>())
            names << box->objectName();
        QStringList expected;
        for (const BoxCase& b : GetParam().boxes)
            expected << str(b.control);
        ASSERT_EQ(names, expected);
    }

    QPlainTextEdit* box(const BoxCase& b) {
        return qobject_cast<QPlainTextEdit*>(findByName(page.get(), str(b.control)));
    }
    QPushButton* button(const char16_t* name) {
        return qobject_cast<QPushButton*>(findByName(page.get(), str(name)));
    }

    TempProgramFolder folder;
    FakeHost host;
    std::unique_ptr<NarrativePage> page;
};

TEST_P(NarrativePages, LineBreaksOfEveryKindAreRemovedOnSave) {
    for (const BoxCase& b : GetParam().boxes) {
        QPlainTextEdit* edit = box(b);
        // A distinct text per box, so a box written into its neighbour's field shows.
        const QString tag = str(b.control);
        edit->setPlainText(tag + QStringLiteral("甲\r\n乙\r丙\n丁\r\n\r\n"));
        edit->moveCursor(QTextCursor::End);
        QTest::keyClick(edit, Qt::Key_Return);
        typeText(edit, QStringLiteral("戊 end"));
        QTest::keyClick(edit, Qt::Key_Return, Qt::ShiftModifier); // a line separator
        typeText(edit, QStringLiteral("己"));
    }
    ASSERT_EQ(page->saveFun(), QString());

    QStringList fieldOrder;
    for (const BoxCase& b : GetParam().boxes) {
        const Stored s = stored(str(b.field));
        EXPECT_EQ(s.texts, QStringList{str(b.control) + QStringLiteral("甲乙丙丁戊 end己")})
            << str(b.field).toStdString();
        EXPECT_EQ(s.types, QStringList{QStringLiteral("String")});
        fieldOrder << str(b.field);
    }
    // A report document that had none gets one jxbgdoc form with just this page's fields.
    EXPECT_EQ(jxbgdocFieldNames(), fieldOrder);
}

TEST_P(NarrativePages, EmptyBoxesSaveEmptyFieldsAndSavingAgainReusesThem) {
    ASSERT_EQ(page->saveFun(), QString());
    for (const BoxCase& b : GetParam().boxes)
        EXPECT_EQ(stored(str(b.field)).texts, QStringList{QString()});

    for (const BoxCase& b : GetParam().boxes)
        typeText(box(b), QStringLiteral("第二次"));
    ASSERT_EQ(page->saveFun(), QString());
    ASSERT_EQ(page->saveFun(), QString());
    for (const BoxCase& b : GetParam().boxes)
        EXPECT_EQ(stored(str(b.field)).texts, QStringList{QStringLiteral("第二次")});
    EXPECT_EQ(jxbgdocFieldNames().size(), static_cast<qsizetype>(GetParam().boxes.size()));
}

TEST_P(NarrativePages, SavingKeepsTheRestOfAnExistingReport) {
    // Another page's fields in jxbgdoc, an earlier copy of this page's first field with a
    // wrong type, and other forms around it.
    const QString first = str(GetParam().boxes.front().field);
    const QString body =
        QStringLiteral("<Data HTBH=\"CW-1\"><Form Name=\"jxbg\"><Field Name=\"PRJ_NAME\" "
                       "Type=\"String\">城市项目</Field></Form><Form Name=\"jxbgdoc\"><Field "
                       "Name=\"OTHER_HT\" Type=\"String\">别页内容</Field><Field Name=\"%1\" "
                       "Type=\"int\">旧内容</Field></Form><Form Name=\"sqzl\"/></Data>")
            .arg(first);
    folder.write(QStringLiteral("Data.xml"),
                 "<?xml version=\"1.0\" encoding=\"GB2312\"?>" + store::codec::toCp936(body));

    for (const BoxCase& b : GetParam().boxes)
        box(b)->setPlainText(QStringLiteral("新内容"));
    ASSERT_EQ(page->saveFun(), QString());

    XmlDocument doc;
    doc.load(store::dataFilePath());
    EXPECT_TRUE(doc.hasDeclaration());
    EXPECT_EQ(XmlDocument::attribute(doc.documentElement(), QStringLiteral("HTBH")),
              QStringLiteral("CW-1"));
    EXPECT_EQ(XmlDocument::text(doc.selectSingleNode(
                  QStringLiteral("/Data/Form[@Name='jxbg']/Field[@Name='PRJ_NAME']"))),
              QStringLiteral("城市项目"));
    EXPECT_TRUE(doc.selectSingleNode(QStringLiteral("/Data/Form[@Name='sqzl']")));
    EXPECT_EQ(doc.selectNodes(QStringLiteral("//Form[@Name='jxbgdoc']")).count(), 1);
    EXPECT_EQ(stored(QStringLiteral("OTHER_HT")).texts, QStringList{QStringLiteral("别页内容")});
    // The earlier field is taken over in place; a missing one is appended.
    QStringList expectedNames{QStringLiteral("OTHER_HT")};
    for (const BoxCase& b : GetParam().boxes) {
        EXPECT_EQ(stored(str(b.field)).texts, QStringList{QStringLiteral("新内容")});
        EXPECT_EQ(stored(str(b.field)).types, QStringList{QStringLiteral("String")});
        expectedNames << str(b.field);
    }
    EXPECT_EQ(jxbgdocFieldNames(), expectedNames);
}

TEST_P(NarrativePages, LengthLimitHoldsForTypingSettingAndPasting) {
    for (const BoxCase& b : GetParam().boxes) {
        SCOPED_TRACE(str(b.control).toStdString());
        QPlainTextEdit* edit = box(b);
        const int limit = b.limit;

        // Set from code, as the loader does: a stored text is kept whole, never cut.
        edit->setPlainText(QString(limit + 40, u'长'));
        EXPECT_EQ(edit->toPlainText(), QString(limit + 40, u'长'));

        // Typing: what fits goes in, the rest is refused, line breaks included.
        edit->setPlainText(QString(limit - 2, u'前'));
        edit->moveCursor(QTextCursor::End);
        typeText(edit, QStringLiteral("一二三四"));
        QTest::keyClick(edit, Qt::Key_Return);
        typeText(edit, QStringLiteral("x"));
        EXPECT_EQ(edit->toPlainText(), QString(limit - 2, u'前') + QStringLiteral("一二"));
        EXPECT_EQ(edit->textCursor().position(), limit);

        // Typing in the middle of a full box changes nothing, and the caret stays.
        QTextCursor middle = edit->textCursor();
        middle.setPosition(5);
        edit->setTextCursor(middle);
        typeText(edit, QStringLiteral("中"));
        EXPECT_EQ(edit->toPlainText(), QString(limit - 2, u'前') + QStringLiteral("一二"));
        EXPECT_EQ(edit->textCursor().position(), 5);

        // Pasting into the middle: as much of the clipboard as fits, the tail kept.
        const QString before = u'头' + QString(limit - 10, u'b') + u'尾';
        edit->setPlainText(before);
        QTextCursor afterHead = edit->textCursor();
        afterHead.setPosition(1);
        edit->setTextCursor(afterHead);
        QApplication::clipboard()->setText(QStringLiteral("0123456789ABCDEFGHIJ"));
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(edit->toPlainText(),
                  u'头' + QStringLiteral("01234567") + QString(limit - 10, u'b') + u'尾');
        EXPECT_EQ(edit->textCursor().position(), 9);
        // One undo takes the whole paste back.
        QTest::keyClick(edit, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(edit->toPlainText(), before);

        // A character outside the basic plane is never split in half at the limit.
        edit->setPlainText(QString(limit - 1, u'c'));
        edit->moveCursor(QTextCursor::End);
        // Committed by an input method, as such characters are typed.
        QInputMethodEvent commit;
        commit.setCommitString(QStringLiteral("\U00020000"));
        QApplication::sendEvent(edit, &commit);
        EXPECT_EQ(edit->toPlainText(), QString(limit - 1, u'c'));
    }
}

TEST_P(NarrativePages, TheCountReadsAgainstWhatTheCaptionAsksFor) {
    for (const BoxCase& b : GetParam().boxes) {
        SCOPED_TRACE(str(b.control).toStdString());
        QPlainTextEdit* edit = box(b);
        auto* counter = page->findChild<QLabel*>(u"lblCount_"_s + str(b.control));
        ASSERT_NE(counter, nullptr);
        const auto shown = [&](int count) {
            return u"已输入 %1 字，限%2字"_s.arg(count).arg(b.asked);
        };
        const auto red = [&] { return counter->styleSheet().contains(u"red"); };
        EXPECT_EQ(counter->text(), shown(0));

        typeText(edit, u"监测浮标"_s);
        QTest::keyClick(edit, Qt::Key_Return); // a line break counts as one character
        typeText(edit, u"6套"_s);
        EXPECT_EQ(counter->text(), shown(7));
        QTest::keyClick(edit, Qt::Key_Backspace);
        EXPECT_EQ(counter->text(), shown(6));

        struct Step {
            int before; // characters in the box before one more is typed
            bool red;   // after it
        };
        // Under, at and past the asked count, and up to the box's own limit, which still
        // takes characters: only the count turns red.
        for (const Step& step : {Step{b.asked - 2, false}, Step{b.asked - 1, false},
                                 Step{b.asked, true}, Step{b.limit - 1, true}}) {
            edit->setPlainText(QString(step.before, u'前'));
            edit->moveCursor(QTextCursor::End);
            typeText(edit, u"一"_s);
            EXPECT_EQ(edit->toPlainText().size(), step.before + 1);
            EXPECT_EQ(counter->text(), shown(step.before + 1));
            EXPECT_EQ(red(), step.red) << step.before + 1;
        }
        // The box's limit cuts as before.
        typeText(edit, u"二"_s);
        EXPECT_EQ(edit->toPlainText().size(), b.limit);

        // A loaded text past the limit is kept whole, and the count says so in red.
        edit->setPlainText(QString(b.limit + 5, u'长'));
        EXPECT_EQ(counter->text(), shown(b.limit + 5));
        EXPECT_TRUE(red());
        edit->clear();
        EXPECT_EQ(counter->text(), shown(0));
        EXPECT_FALSE(red());
    }
}

TEST_P(NarrativePages, ButtonsGoToTheNeighboursAndSaveRunsTheSaveCommand) {
    QTest::mouseClick(button(u"cmdPrevious"), Qt::LeftButton);
    QTest::mouseClick(button(u"cmdNext"), Qt::LeftButton);
    EXPECT_EQ(host.clicks, (std::vector<int>{GetParam().previous, GetParam().next}));
    // Moving on is the main window's business; the buttons themselves write nothing.
    EXPECT_FALSE(folder.exists(QStringLiteral("Data.xml")));
    EXPECT_EQ(host.packages, 0);

    const BoxCase& b = GetParam().boxes.front();
    typeText(box(b), QStringLiteral("保存的内容"));
    const auto seen =
        answerMessages([&] { QTest::mouseClick(button(u"cmdSave"), Qt::LeftButton); });
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(host.packages, 1);
    EXPECT_EQ(stored(str(b.field)).texts, QStringList{QStringLiteral("保存的内容")});
}

TEST_P(NarrativePages, TabRunsThroughTheBoxesThenTheButtons) {
    QList<QWidget*> order;
    for (const BoxCase& b : GetParam().boxes)
        order << box(b);
    order << button(u"cmdSave") << button(u"cmdPrevious") << button(u"cmdNext");
    page->show();
    QApplication::setActiveWindow(page.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(page.get()));
    order[0]->setFocus();
    for (qsizetype i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), order[i]) << i;
    }
    for (const BoxCase& b : GetParam().boxes)
        EXPECT_EQ(box(b)->toPlainText(), QString());
}

INSTANTIATE_TEST_SUITE_P(Narrative, NarrativePages, ::testing::ValuesIn(kPages),
                         [](const ::testing::TestParamInfo<PageCase>& info) {
                             return QString::fromUtf16(info.param.form).toStdString();
                         });

TEST(NarrativeFamily, CreatesOnlyItsOwnPages) {
    TempProgramFolder folder;
    FakeHost host;
    EXPECT_EQ(NarrativePage::formNames(),
              (QStringList{QStringLiteral("Form2"), QStringLiteral("Form3"),
                           QStringLiteral("Form10"), QStringLiteral("Form13")}));
    for (const QString& other : {QStringLiteral("Form1"), QStringLiteral("Form4"), QString()})
        EXPECT_EQ(NarrativePage::create(host, other), nullptr) << other.toStdString();
}

TEST(NarrativeFailure, UnwritableReportIsShownBehindTheSaveButton) {
    TempProgramFolder folder;
    FakeHost host;
    std::unique_ptr<NarrativePage> page(NarrativePage::create(host, QStringLiteral("Form10")));
    folder.write(QStringLiteral("Data.xml"), QByteArrayLiteral("<Data/>"));
    QFile::setPermissions(store::dataFilePath(), QFile::ReadOwner);
    typeText(page->txtDoc, QStringLiteral("综述"));
    const auto seen = answerMessages([&] { QTest::mouseClick(page->cmdSave, Qt::LeftButton); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].text.startsWith(QStringLiteral("保存出错,")));
    EXPECT_GT(seen[0].text.size(), 5);
    EXPECT_EQ(host.packages, 0);
    EXPECT_EQ(folder.read(QStringLiteral("Data.xml")), QByteArrayLiteral("<Data/>"));
}

} // namespace
