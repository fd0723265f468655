/*
 * Checks the shared widget helpers against the behaviour the pages rely on. Number boxes are set
 * up the way the pages set them: acceptNumbers installs a NumberValidator, and clearIfNotNumeric
 * runs on each change. Each refused signal is counted, so every case checks both the text left in
 * the box and whether a refusal fired. indexOfItemData is checked for finding a combo item by its
 * number. The error-log tests run each report through answerMessages, which returns the message
 * boxes shown, then read error.log from a temporary program folder as code page 936 lines.
 */
#include "store/ui/Common.h"

#include "store/Codec.h"
#include "store/ErrorLog.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QObject>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;
using testing_support::answerMessages;
using testing_support::TempProgramFolder;

namespace {

// ---- clearIfNotNumeric ---------------------------------------------------------------

TEST(ClearIfNotNumeric, EmptiesOnlyTextsThatAreNoNumberNorOnTheWayToOne) {
    // Each case pairs a text with whether it survives; an emptied box holds an empty string.
    // Partial numbers such as ".", "1." and "+.5" stay, and so do surrounding spaces, while "-",
    // "1e", thousands separators and full-width digits are cleared.
    struct Case {
        const char16_t* text;
        bool kept;
    };
    const Case cases[] = {
        {u"12a", false},   {u"-3.5", true}, {u"1e3", true},   {u" 42 ", true}, {u"", true},
        {u"1.2.3", false}, {u"+.5", true},  {u"abc", false},  {u"1.", true},   {u"1E-3", true},
        {u".", true},      {u"-", false},   {u"1e", false},   {u"--1", false}, {u"1 2", false},
        {u"1,000", false}, {u".5", true},   {u"１２", false},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        // A fresh box per case, so no earlier text carries into the next check.
        QLineEdit box(text);
        ui::clearIfNotNumeric(&box);
        EXPECT_EQ(box.text(), c.kept ? text : QString());
    }
}

TEST(ClearIfNotNumeric, AsTheChangeHandlerOfATypedBox) {
    QLineEdit box;
    // The handler runs on every textChanged, so each key is judged against the whole text. "3.5x"
    // is no number and the box empties at once, and typing then starts again from nothing.
    QObject::connect(&box, &QLineEdit::textChanged, &box, [&box] { ui::clearIfNotNumeric(&box); });

    QTest::keyClicks(&box, u"3.5"_s);
    EXPECT_EQ(box.text(), u"3.5");
    QTest::keyClicks(&box, u"x"_s);
    EXPECT_EQ(box.text(), u"");
    QTest::keyClicks(&box, u"7"_s); // typing goes on into the emptied box
    EXPECT_EQ(box.text(), u"7");
}

// ---- Number boxes ----------------------------------------------------------------------

// A number box with the change handling the pages give it; refusals are counted.
class NumberBox : public ::testing::Test {
protected:
    // Builds a new box on each call, so a test may call make once per case; refusals start again
    // from zero.
    void make(store::NumberKind kind) {
        box = std::make_unique<QLineEdit>();
        refusals = 0;
        ui::acceptNumbers(box.get(), kind);
        QLineEdit* b = box.get();
        QObject::connect(b, &QLineEdit::textChanged, b, [b] { ui::clearIfNotNumeric(b); });
        // The validator acceptNumbers installs must be a NumberValidator, since only its refused
        // signal can be counted. A failed ASSERT ends only make, not the test body.
        auto* validator = qobject_cast<const ui::NumberValidator*>(b->validator());
        ASSERT_NE(validator, nullptr);
        QObject::connect(validator, &ui::NumberValidator::refused, b, [this] { ++refusals; });
    }
    void paste(const QString& text) {
        // Goes through the system clipboard and a Ctrl+V key press, so the paste takes the same
        // path as a user's.
        QApplication::clipboard()->setText(text);
        QTest::keyClick(box.get(), Qt::Key_V, Qt::ControlModifier);
    }
    std::unique_ptr<QLineEdit> box;
    int refusals = 0;
};

TEST_F(NumberBox, WhatIsTypedOnTheWayToANumberStays) {
    // A decimal box keeps a lone "." and a trailing "." because digits can still follow. The
    // letter later on is refused by the validator alone.
    make(store::NumberKind::Decimal);
    QTest::keyClick(box.get(), '.');
    EXPECT_EQ(box->text(), u".");
    QTest::keyClick(box.get(), '5');
    EXPECT_EQ(box->text(), u".5");
    box->clear();
    QTest::keyClicks(box.get(), u"12."_s);
    EXPECT_EQ(box->text(), u"12.");
    EXPECT_EQ(refusals, 0);

    QTest::keyClicks(box.get(), u"x"_s); // no key filter here: the box itself refuses the letter
    EXPECT_EQ(box->text(), u"12.");
    EXPECT_EQ(refusals, 1);
}

TEST_F(NumberBox, PastedTextThatIsNoNumberOfTheKindIsRefusedAsAWhole) {
    struct Case {
        store::NumberKind kind;
        const char16_t* before;
        const char16_t* pasted;
        const char16_t* after;
    };
    const auto decimal = store::NumberKind::Decimal;
    const auto whole = store::NumberKind::Whole;
    const Case cases[] = {
        {decimal, u"7.5", u"-3", u"7.5"},   {decimal, u"7.5", u"1e3", u"7.5"},
        {decimal, u"7.5", u"１２", u"7.5"}, {decimal, u"7.5", u"abc", u"7.5"},
        {decimal, u"", u" 12", u""},        {decimal, u"7.5", u"1", u"7.51"}, // digits are fine
        {decimal, u"", u"0.25", u"0.25"},   {decimal, u"7", u".5", u"7.5"},
        {whole, u"3", u"1.5", u"3"},        {whole, u"3", u".", u"3"},
        {whole, u"3", u"-1", u"3"},         {whole, u"", u"12", u"12"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.pasted).toStdString());
        make(c.kind);
        box->setText(QString::fromUtf16(c.before));
        // Reset after setText so that only the paste's refusal is counted.
        refusals = 0;
        paste(QString::fromUtf16(c.pasted));
        const QString after = QString::fromUtf16(c.after);
        EXPECT_EQ(box->text(), after);
        // A refusal fires exactly when the paste leaves the text as it was. "7.5" plus "1e3" stays
        // "7.5" with one refusal. "7.5" plus "1" becomes "7.51" with none, because setText leaves
        // the cursor at the end.
        EXPECT_EQ(refusals, after == QString::fromUtf16(c.before) ? 1 : 0);
    }
}

// The box would cut a paste to its length and then find the rest a number: "1234567" and a
// pasted "1e3" made "12345671".
TEST_F(NumberBox, APasteIsJudgedWholeNotAsTheBoxWouldCutIt) {
    make(store::NumberKind::Decimal);
    // Eight characters at most: the seven typed leave room for exactly one more.
    box->setMaxLength(8);
    QTest::keyClicks(box.get(), u"1234567"_s);
    paste(u"1e3"_s);
    EXPECT_EQ(box->text(), u"1234567");
    paste(u"89"_s); // a number, but longer than the box takes: refused, not cut to 12345678
    EXPECT_EQ(box->text(), u"1234567");
    // Both "1e3" and "89" count as refusals; the single "8" then fills the box without one.
    EXPECT_EQ(refusals, 2);
    paste(u"8"_s);
    EXPECT_EQ(box->text(), u"12345678");
    EXPECT_EQ(refusals, 2);
    // acceptNumbers also switches off drops on the box.
    EXPECT_FALSE(box->acceptDrops());
}

TEST_F(NumberBox, PastingFromTheContextMenuIsJudgedAsWell) {
    make(store::NumberKind::Whole);
    // Two characters with "3" already in: "1e3" cut to fit would leave "31", which the whole-paste
    // check refuses.
    box->setMaxLength(2);
    box->setText(u"3"_s);
    const auto pasteFromMenu = [this](const QString& text) {
        QApplication::clipboard()->setText(text);
        QContextMenuEvent open(QContextMenuEvent::Mouse, QPoint(1, 1),
                               box->mapToGlobal(QPoint(1, 1)));
        QApplication::sendEvent(box.get(), &open);
        auto* menu = box->findChild<QMenu*>();
        ASSERT_NE(menu, nullptr);
        // The caption comes through Qt's own translation context, so it matches whichever language
        // is loaded. startsWith leaves room for a shortcut written after the caption.
        const QString caption = QCoreApplication::translate("QLineEdit", "&Paste");
        const QList<QAction*> actions = menu->actions();
        const auto action = std::find_if(actions.begin(), actions.end(),
                                         [&](QAction* a) { return a->text().startsWith(caption); });
        ASSERT_NE(action, actions.end());
        (*action)->trigger();
        menu->close();
        // The menu is the box's child; deleting it means the next call's findChild can only meet
        // the new one.
        delete menu;
    };
    pasteFromMenu(u"1e3"_s); // the box alone would have kept "31"
    EXPECT_EQ(box->text(), u"3");
    EXPECT_EQ(refusals, 1);
    pasteFromMenu(u"4"_s);
    EXPECT_EQ(box->text(), u"34");
    EXPECT_EQ(refusals, 1);
}

TEST_F(NumberBox, TextSetFromCodeIsLeftToTheChangeHandlingWithoutABeep) {
    make(store::NumberKind::Whole);
    box->setText(u"abc"_s); // no number: emptied, as a loaded field that is no number
    EXPECT_EQ(box->text(), u"");
    box->setText(u"-50.0"_s); // a computed balance or an older file's figure stays
    EXPECT_EQ(box->text(), u"-50.0");
    // Text set from code never counts as a refusal, even when the change handler empties it.
    EXPECT_EQ(refusals, 0);
}

// ---- indexOfItemData -----------------------------------------------------------------

TEST(IndexOfItemData, FindsTheFirstItemCarryingTheNumber) {
    // Item data runs 1, 3, 10, 3, so the value 3 is carried twice.
    QComboBox list;
    const std::pair<const char16_t*, int> items[] = {
        {u"十五", 1}, {u"十一五", 3}, {u"其他", 10}, {u"重复", 3}};
    for (const auto& [text, data] : items)
        list.addItem(QString::fromUtf16(text), data);

    struct Case {
        const char16_t* text;
        int index;
    };
    // The first item carrying the number wins: "03", "3" and "3.0" give index 1, never the
    // duplicate at 3. A number no item carries falls back to index 0. The texts marked as not
    // numbers, the eleven-digit figure among them, give -1.
    const Case cases[] = {
        {u"03", 1},   {u"3", 1}, {u" 10 ", 2}, {u"1", 0},
        {u"3.0", 1},  {u"7", 0}, {u"-3", 0},   {u"0", 0}, // no item carries them: the first
        {u"abc", -1}, {u"", -1}, {u"3a", -1},  {u"99999999999", -1}, // not numbers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.text).toStdString());
        EXPECT_EQ(ui::indexOfItemData(&list, QString::fromUtf16(c.text)), c.index);
    }
}

// ---- writeErrorLog -------------------------------------------------------------------

class WriteErrorLog : public ::testing::Test {
protected:
    // Each line of error.log, decoded from code page 936, without its CR LF.
    QStringList logLines() const {
        // The log must end in CR LF. Splitting on it then leaves an empty last entry, which
        // removeLast drops.
        const QByteArray bytes = folder.read(u"error.log"_s);
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        QStringList lines = store::codec::fromCp936(bytes).split(u"\r\n"_s);
        lines.removeLast();
        return lines;
    }

    TempProgramFolder folder{false};
};

TEST_F(WriteErrorLog, ShowsTheErrorBoxThenAppendsOneLine) {
    // The logged time holds whole seconds only, so the lower bound is set a second early to let a
    // truncated stamp still fall inside it.
    const QDateTime before = QDateTime::currentDateTime().addMSecs(-1000);
    const auto seen = answerMessages([] {
        ui::writeErrorLog(u"Main_Form"_s, u"ClearData"_s, u"文件未找到"_s, store::kErrFileNotFound);
    });
    const QDateTime after = QDateTime::currentDateTime();

    // Exactly one critical box, titled "错误", carrying the message text.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, u"文件未找到");
    EXPECT_EQ(seen[0].title, u"错误");
    EXPECT_EQ(seen[0].icon, static_cast<int>(QMessageBox::Critical));

    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1);
    const QStringList fields = lines[0].split(u'\t');
    ASSERT_EQ(fields.size(), 5);
    // Fields come in this order: message, error number, module, procedure, then the time;
    // kErrFileNotFound is written as 53.
    EXPECT_EQ(fields.mid(0, 4),
              (QStringList{u"文件未找到"_s, u"53"_s, u"Main_Form"_s, u"ClearData"_s}));
    const QDateTime when = QDateTime::fromString(fields[4], u"yyyy/M/d H:mm:ss"_s);
    ASSERT_TRUE(when.isValid()) << fields[4].toStdString();
    EXPECT_GE(when, before);
    EXPECT_LE(when, after);

    // Code page 936 on disk, not UTF-8: "文件" is CE C4 BC FE there.
    EXPECT_EQ(folder.read(u"error.log"_s).left(4).toHex(), "cec4bcfe");
}

TEST_F(WriteErrorLog, AppendsToAnExistingLog) {
    // An older line in the same format, already in code page 936, must survive untouched above the
    // new ones.
    folder.write(u"error.log"_s,
                 store::codec::toCp936(u"旧的一行\t5\tA\tB\t2020/1/2 3:04:05\r\n"_s));
    answerMessages([] {
        ui::writeErrorLog(u"Data_MOD"_s, u"VerifyXML"_s, u"第一"_s, 5);
        ui::writeErrorLog(u"Data_MOD"_s, u"setTextBox"_s, u"第二"_s, 75);
    });

    const QStringList lines = logLines();
    // The two appends keep their call order below the existing line.
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], u"旧的一行\t5\tA\tB\t2020/1/2 3:04:05");
    EXPECT_TRUE(lines[1].startsWith(u"第一\t5\tData_MOD\tVerifyXML\t"));
    EXPECT_TRUE(lines[2].startsWith(u"第二\t75\tData_MOD\tsetTextBox\t"));
}

TEST_F(WriteErrorLog, AnUnwritableLogIsSkippedAfterTheBox) {
    // A folder named error.log means no file can be opened there. The box must still appear, the
    // call return, and the folder stay.
    ASSERT_TRUE(QDir(folder.path()).mkdir(u"error.log"_s));
    const auto seen = answerMessages(
        [] { ui::writeErrorLog(u"Main_Form"_s, u"Form_LOAD"_s, u"无法写入"_s, 70); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, u"无法写入");
    EXPECT_TRUE(QFileInfo(folder.file(u"error.log"_s)).isDir());
}

TEST_F(WriteErrorLog, IsHowTheStoreReportsFailuresOnceInstalled) {
    // Once installed, store::reportError shows the box and appends the log line the same way
    // writeErrorLog does.
    ui::installErrorReporter();
    const auto seen =
        answerMessages([] { store::reportError(u"Data_MOD"_s, u"VerifyXML"_s, u"校验失败"_s, 5); });
    // Clears the reporter again so it doesn't stay set past this test.
    store::setErrorReporter({});

    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, u"错误");
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith(u"校验失败\t5\tData_MOD\tVerifyXML\t"));
}

} // namespace
