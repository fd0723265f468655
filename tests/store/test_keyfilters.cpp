/*
 * Exercises the key filters twice: first as pure functions that map a key code (plus the box's
 * text and caret for the numeric kinds) to a KeyDecision holding the key to pass, whether to beep
 * and whether to send Tab; then attached to real widgets through ui::KeyFilter::attach and driven
 * with QTest key, paste and mouse events. The widget tests cover shortcuts, Alt mnemonics, typing
 * over a selection, the whole-number hint tooltip, Enter moving focus, and focus selecting a
 * number box's content. Tests that depend on focus, tooltips or mnemonics first show the window
 * and wait until it is active.
 */
#include "store/ui/KeyFilters.h"

#include "TestSupport.h"
#include "store/ui/Common.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <string>

using ui::KeyDecision;
using ui::KeyFilterKind;
using namespace Qt::StringLiterals;

namespace {

// A decision whose key is 0 means the filter swallowed the key.
constexpr int kDropped = 0;

// Checks all three fields of a decision, so each case states the key, the beep and the Tab
// together.
void expectDecision(const KeyDecision& got, int key, bool beep, bool sendTab) {
    EXPECT_EQ(got.key, key);
    EXPECT_EQ(got.beep, beep);
    EXPECT_EQ(got.sendTab, sendTab);
}

// Printable keys show as themselves; codes below 32 show as a backslash and the decimal number,
// for example key 13 as "\13".
QString label(int key) {
    return key >= 32 ? QString(QChar(key)) : u"\\"_s + QString::number(key);
}

// ---- The filters as pure functions -------------------------------------------------

TEST(DigitKeyPress, PassesDigitsAndEditingKeysBeepsOnEverythingElse) {
    // Only the ten digits and the four editing keys pass. Everything else, including the
    // neighbours '/' and ':' and a CJK character, is dropped with a beep. Enter alone also sets
    // sendTab.
    struct Case {
        int key;
        int expected;
        bool beep;
        bool sendTab;
    };
    const Case cases[] = {
        {'0', '0', false, false},
        {'5', '5', false, false},
        {'9', '9', false, false},
        {ui::kBackspace, ui::kBackspace, false, false},
        {ui::kTab, ui::kTab, false, false},
        {ui::kLineFeed, ui::kLineFeed, false, false},
        {ui::kEnter, ui::kEnter, false, true}, // moves on, yet still reaches the box
        {'.', kDropped, true, false},
        {'-', kDropped, true, false},
        {'a', kDropped, true, false},
        {'/', kDropped, true, false}, // just below '0'
        {':', kDropped, true, false}, // just above '9'
        {' ', kDropped, true, false},
        {0x4E00, kDropped, true, false}, // a Chinese character
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(label(c.key).toStdString());
        expectDecision(ui::digitKeyPress(c.key), c.expected, c.beep, c.sendTab);
    }
}

// A point passes only when the text has none yet, so "." or "1.5" followed by '.' is dropped.
// Signs and 'e' are always dropped, which rules out negative and exponent forms. Unlike the digit
// filter, nothing beeps.
TEST(DecimalKeyPress, AcceptsOnePointAndNeverBeeps) {
    struct Case {
        const char16_t* text;
        int key;
        int expected;
        bool sendTab;
    };
    const Case cases[] = {
        {u"", '.', '.', false},
        {u"12", '.', '.', false},
        {u"1.5", '.', kDropped, false},
        {u".", '.', kDropped, false},
        {u"1.5", '7', '7', false},
        {u"", '-', kDropped, false},
        {u"12", '-', kDropped, false},
        {u"", '+', kDropped, false},
        {u"", 'a', kDropped, false},
        {u"", 'e', kDropped, false},
        {u"1.5", ui::kBackspace, ui::kBackspace, false},
        {u"1", ui::kTab, ui::kTab, false},
        {u"1", ui::kLineFeed, ui::kLineFeed, false},
        {u"1.5", ui::kEnter, ui::kEnter, true},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE((text + u" + "_s + label(c.key)).toStdString());
        expectDecision(ui::decimalKeyPress(text, c.key), c.expected, false, c.sendTab);
    }
}

// Every case uses total 8 and decimals 2, which leaves an integer part of 6 digits. Without a
// point, a seventh integer digit is refused wherever the caret is. A third decimal is refused only
// with the caret at the end ("12.34", caret 5); at caret 1 or 3 it passes. With a point, a key is
// refused only once the text is already longer than the total: "12345.78" (8 characters) still
// takes a key, while "9123456.7" (9 characters) does not.
TEST(AmountKeyPress, LimitsIntegerPartTotalLengthAndDecimals) {
    struct Case {
        const char16_t* text;
        int cursor;
        int key;
        bool passes;
        const char* why;
    };
    const Case cases[] = {
        {u"12345", 5, '6', true, "sixth integer digit"},
        {u"123456", 6, '7', false, "seventh integer digit"},
        {u"123456", 0, '7', false, "integer part full wherever the caret is"},
        {u"123456", 6, '.', true, "a point after a full integer part"},
        {u"123456", 6, ui::kBackspace, true, "backspace on a full integer part"},
        {u"1.5", 3, '.', false, "second point"},
        {u"123456.", 7, '7', true, "first decimal"},
        {u"123456.7", 8, '8', true, "second decimal"},
        {u"12.34", 5, '5', false, "third decimal with the caret at the end"},
        {u"12.34", 1, '5', true, "caret inside the integer part"},
        {u"12.34", 3, '5', true, "caret right after the point, not at the end"},
        {u"12.34", 5, ui::kBackspace, true, "backspace with full decimals"},
        {u"12345.78", 0, '9', true, "length equal to the total still takes a key"},
        {u"9123456.7", 0, '1', false, "with a point, longer than the total"},
        {u"1234.5", 0, '9', true, "one decimal, room left"},
        {u"12", 2, kDropped, false, "what the decimal filter dropped stays dropped"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        const KeyDecision d = ui::amountKeyPress(QString::fromUtf16(c.text), c.cursor, c.key, 8, 2);
        // A refused key comes back as kDropped, never as some other key.
        EXPECT_EQ(d.key, c.passes ? c.key : kDropped);
        EXPECT_FALSE(d.beep);
    }
}

// ---- The filters on real text boxes ------------------------------------------------

// A fresh box with the filter attached, the keys typed in one after another.
QString typed(KeyFilterKind kind, const QString& keys) {
    // The filter uses total 8 and decimals 2, the same limits as the pure-function cases.
    QLineEdit box;
    ui::KeyFilter::attach(&box, kind, 8, 2);
    QTest::keyClicks(&box, keys);
    return box.text();
}

// Each key of the string passes the filter alone. "1234567" therefore loses its seventh digit,
// "1.2.3" loses its second point, and EnterMovesOn lets every character through.
TEST(KeyFilterTyping, KeepsOnlyWhatEachFilterAccepts) {
    struct Case {
        KeyFilterKind kind;
        const char16_t* keys;
        const char16_t* expected;
    };
    const Case cases[] = {
        // The digit after a point is its fraction, refused with it.
        {KeyFilterKind::Digit, u"12.3a-4 5", u"1245"},
        {KeyFilterKind::Decimal, u"1.2.3", u"1.23"},
        {KeyFilterKind::Decimal, u"-1a2e.5", u"12.5"},
        {KeyFilterKind::Amount, u"1234567", u"123456"},
        {KeyFilterKind::Amount, u"123456.78", u"123456.78"},
        {KeyFilterKind::Amount, u"123456.789", u"123456.78"},
        {KeyFilterKind::Amount, u"-1..5x", u"1.5"},
        {KeyFilterKind::EnterMovesOn, u"a.-1 x", u"a.-1 x"},
    };
    for (const Case& c : cases) {
        const QString keys = QString::fromUtf16(c.keys);
        SCOPED_TRACE(keys.toStdString());
        EXPECT_EQ(typed(c.kind, keys), QString::fromUtf16(c.expected));
    }
}

// Some platforms give Delete the text "\x7f"; it must not be filtered as a typed key.
TEST(KeyFilterTyping, DeleteIsLeftToTheBox) {
    // The caret sits before "1", so Delete must remove that character, leaving "23". A filter that
    // treated the 0x7f text as a typed character would drop it instead.
    for (KeyFilterKind kind :
         {KeyFilterKind::Digit, KeyFilterKind::Decimal, KeyFilterKind::Amount}) {
        QLineEdit box(u"123"_s);
        ui::KeyFilter::attach(&box, kind);
        box.setCursorPosition(0);
        QTest::sendKeyEvent(QTest::Click, &box, Qt::Key_Delete, QString(QChar(0x7f)),
                            Qt::NoModifier);
        EXPECT_EQ(box.text(), u"23");
    }
}

// Keys pass one by one through the filters; pasted text arrives in one piece and is
// refused as a whole unless it is a number of the box's kind.
TEST(KeyFilterTyping, NumericFiltersMakeTheBoxRefusePastedNonNumbers) {
    // The box starts as "7" with the caret at the end, so accepted text is appended. Refused paste
    // leaves "7". Full-width digits and an exponent count as non-numbers for the amount box.
    struct Case {
        KeyFilterKind kind;
        const char16_t* pasted;
        const char16_t* after;
    };
    const Case cases[] = {
        {KeyFilterKind::Digit, u"1.5", u"7"},         {KeyFilterKind::Digit, u"12", u"712"},
        {KeyFilterKind::Decimal, u"-3", u"7"},        {KeyFilterKind::Decimal, u".5", u"7.5"},
        {KeyFilterKind::Amount, u"1e3", u"7"},        {KeyFilterKind::Amount, u"１２", u"7"},
        {KeyFilterKind::EnterMovesOn, u"-3", u"7-3"}, // no number box
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.pasted).toStdString());
        QLineEdit box(u"7"_s);
        ui::KeyFilter::attach(&box, c.kind);
        // Moves the caret to the end without selecting, so the paste appends instead of replacing.
        box.end(false);
        QApplication::clipboard()->setText(QString::fromUtf16(c.pasted));
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box.text(), QString::fromUtf16(c.after));
    }
}

// Copy, cut, paste and select all are the box's own: no filter may eat them as typed letters.
TEST(KeyFilterShortcuts, CtrlShortcutsWorkInEveryFilteredBox) {
    // The digit box uses "125" because a pasted "12.5" would be refused there, and the final paste
    // check would fail for the wrong reason.
    for (KeyFilterKind kind : {KeyFilterKind::EnterMovesOn, KeyFilterKind::Digit,
                               KeyFilterKind::Decimal, KeyFilterKind::Amount}) {
        SCOPED_TRACE(static_cast<int>(kind));
        const QString value = kind == KeyFilterKind::Digit ? u"125"_s : u"12.5"_s;
        QLineEdit box(value);
        ui::KeyFilter::attach(&box, kind);
        // Clearing first ensures the clipboard check can only pass through this box's copy.
        QApplication::clipboard()->clear();

        QTest::keyClick(&box, Qt::Key_A, Qt::ControlModifier);
        EXPECT_EQ(box.selectedText(), value);
        QTest::keyClick(&box, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QApplication::clipboard()->text(), value);
        QTest::keyClick(&box, Qt::Key_X, Qt::ControlModifier);
        EXPECT_EQ(box.text(), QString());
        QTest::keyClick(&box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(box.text(), value);
        // Undo removes only the paste, returning to the empty text left by the cut.
        QTest::keyClick(&box, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(box.text(), QString());
    }
}

// Alt + key belongs to the buttons' mnemonics. Whatever no mnemonic took is no typing: a
// box would otherwise take the letter or digit past its filter.
TEST(KeyFilterShortcuts, AltKeysReachTheMnemonicsAndAreNeverTyped) {
    struct Case {
        KeyFilterKind kind;
        const char16_t* text;
    };
    // The full amount cases show that Alt digits stay out even where the filter alone would not
    // drop them by limit: "123456" refuses an integer digit, yet "12.34" with the caret at the end
    // is full only in its decimals.
    const Case cases[] = {
        {KeyFilterKind::EnterMovesOn, u"名称"},
        {KeyFilterKind::Digit, u"12"},
        {KeyFilterKind::Decimal, u"1.5"},
        {KeyFilterKind::Amount, u"123456"}, // integer part full
        {KeyFilterKind::Amount, u"12.34"},  // decimals full
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        SCOPED_TRACE(text.toStdString());
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* box = new QLineEdit(text);
        ui::KeyFilter::attach(box, c.kind);
        auto* next = new QPushButton(u"下一步(&N)"_s);
        layout->addWidget(box);
        layout->addWidget(next);
        // Mnemonics fire only in a shown, active window, so the test waits for activation before
        // pressing Alt+N.
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        box->end(false);
        QSignalSpy clicked(next, &QPushButton::clicked);

        QTest::keyClick(box, Qt::Key_N, Qt::AltModifier);
        // Waits up to 2000 ms for the click, because shortcut delivery may be deferred to the
        // event loop.
        EXPECT_TRUE(QTest::qWaitFor([&] { return clicked.count() == 1; }, 2000));
        // None of these Alt keys has a mnemonic, so they must change neither the text nor the
        // click count.
        for (Qt::Key key : {Qt::Key_7, Qt::Key_X, Qt::Key_Period})
            QTest::keyClick(box, key, Qt::AltModifier);
        EXPECT_EQ(box->text(), text);
        EXPECT_EQ(clicked.count(), 1);
    }
}

// One amount box with total 8 and decimals 2, as the pages use it.
class AmountBox : public ::testing::Test {
protected:
    // Attached with total 8 and decimals 2, matching the pure-function amount cases.
    AmountBox() { ui::KeyFilter::attach(&box, KeyFilterKind::Amount, 8, 2); }
    void type(const QString& keys) { QTest::keyClicks(&box, keys); }
    void key(Qt::Key k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(&box, k, m); }
    QLineEdit box;
};

TEST_F(AmountBox, FullDecimalsBlockTheEndButNotTheIntegerPart) {
    // After "12.34", the 5 at the end would be a third decimal and is refused. Home then lets 9
    // into the integer part. Right moves past the '1', so 0 lands before the '2'. End brings back
    // the full-decimal refusal.
    type(u"12.34"_s);
    type(u"5"_s);
    EXPECT_EQ(box.text(), u"12.34");

    key(Qt::Key_Home);
    type(u"9"_s);
    EXPECT_EQ(box.text(), u"912.34");

    key(Qt::Key_Right);
    type(u"0"_s);
    EXPECT_EQ(box.text(), u"9102.34");

    key(Qt::Key_End);
    type(u"5"_s);
    EXPECT_EQ(box.text(), u"9102.34");
}

// "123456.7" has 8 characters. With a point present, the six-digit integer limit no longer stops
// the 9 at Home; the total does. At 8 characters the key still passes, and at 9 the next one is
// refused.
TEST_F(AmountBox, WithAPointNoKeyOnceLongerThanTheTotal) {
    type(u"123456.7"_s);
    key(Qt::Key_Home);
    type(u"9"_s); // eight characters so far: still room
    EXPECT_EQ(box.text(), u"9123456.7");
    key(Qt::Key_Home);
    type(u"1"_s);
    EXPECT_EQ(box.text(), u"9123456.7");
}

// Backspace passes even when the integer part or the decimals are full, so a full amount stays
// editable.
TEST_F(AmountBox, BackspaceStillEditsAFullBox) {
    type(u"123456"_s);
    key(Qt::Key_Backspace);
    EXPECT_EQ(box.text(), u"12345");
    type(u".12"_s);
    key(Qt::Key_Backspace);
    EXPECT_EQ(box.text(), u"12345.1");
}

TEST_F(AmountBox, ASelectedAmountCanBeTypedOver) {
    type(u"12.34"_s);
    // Without the selection counted as going away, the 5 at the end would be refused as a third
    // decimal.
    box.selectAll(); // as on entering the box by Tab or Enter; the caret ends up at the end
    type(u"5"_s);
    EXPECT_EQ(box.text(), u"5");
}

// What is typed over a selection replaces it, in every filtered box, whatever the box's
// width: the filters count the selection as going away.
TEST(KeyFilterTyping, ASelectionIsReplacedByWhatIsTyped) {
    // Covers both whole and partial selections. "1.5" with ".5" selected accepts ".7" because the
    // old point is replaced. Typing "." over the selected point of "12.5" restores it. Where
    // maxLength is set, a full box still takes text typed over a selection.
    struct Case {
        KeyFilterKind kind;
        int maxLength; // the box's own; 0 for none
        QString text;
        int from, length; // the selection; -1 selects all
        QString keys;
        QString expected;
    };
    const Case cases[] = {
        {KeyFilterKind::Amount, 8, u"123456"_s, -1, 0, u"789"_s, u"789"_s},
        {KeyFilterKind::Amount, 8, u"123456.78"_s, -1, 0, u"5.5"_s, u"5.5"_s},
        {KeyFilterKind::Amount, 8, u"123456"_s, 2, 2, u"9"_s, u"12956"_s},
        {KeyFilterKind::Amount, 8, u"12.34"_s, 3, 2, u"99"_s, u"12.99"_s},
        {KeyFilterKind::Amount, 8, u"1.5"_s, 1, 2, u".7"_s, u"1.7"_s},
        {KeyFilterKind::Decimal, 8, u"12.5"_s, -1, 0, u"0.25"_s, u"0.25"_s},
        {KeyFilterKind::Decimal, 8, u"12.5"_s, 2, 1, u"."_s, u"12.5"_s},
        {KeyFilterKind::Digit, 4, u"1234"_s, -1, 0, u"56"_s, u"56"_s},
        {KeyFilterKind::Digit, 4, u"1234"_s, 0, 1, u"9"_s, u"9234"_s},
        {KeyFilterKind::EnterMovesOn, 6, u"澄湾大学院"_s, -1, 0, u"abc"_s, u"abc"_s},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.text + u" ← "_s + c.keys).toStdString());
        QLineEdit box;
        if (c.maxLength > 0)
            box.setMaxLength(c.maxLength);
        ui::KeyFilter::attach(&box, c.kind, 8, 2);
        box.setText(c.text);
        if (c.from < 0)
            box.selectAll();
        else
            box.setSelection(c.from, c.length);
        QTest::keyClicks(&box, c.keys);
        EXPECT_EQ(box.text(), c.expected);
    }
}

// A whole-number count refuses a point at once and says why beside the box; the digits after
// it are the fraction and are refused too, so "1.5" never becomes 15.
TEST(KeyFilterTyping, AWholeNumberCountSaysWhyItRefusesAPoint) {
    struct Case {
        const char* box;
        QString keys;
        QString expected;
        bool hint;
    };
    const Case cases[] = {
        {"count filter", u"1.5"_s, u"1"_s, true},  {"count filter", u"12.50"_s, u"12"_s, true},
        {"count filter", u"3。5"_s, u"3"_s, true}, {"count filter", u"7x"_s, u"7"_s, true},
        {"count filter", u"42"_s, u"42"_s, false}, {"number box", u"1.5"_s, u"1"_s, true},
        {"number box", u"20"_s, u"20"_s, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.box) + ": " + c.keys.toStdString());
        // Hides any tooltip left by the previous case, so isVisible reflects only this case.
        QToolTip::hideText();
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* box = new QLineEdit;
        // Four characters: enough for every typed string to fit, so only the filters decide what
        // is kept.
        box->setMaxLength(4);
        // The same expectations hold for a raw digit filter and for a box set up through
        // acceptNumbers with the Whole kind.
        if (std::string(c.box) == "count filter")
            ui::KeyFilter::attach(box, KeyFilterKind::Digit);
        else
            ui::acceptNumbers(box, store::NumberKind::Whole);
        layout->addWidget(box);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        testing_support::typeText(box, c.keys);
        EXPECT_EQ(box->text(), c.expected);
        // Any refused key shows the hint, whether a point (ASCII or the ideographic full stop) or
        // a letter. "42" shows none.
        EXPECT_EQ(QToolTip::isVisible(), c.hint);
        // Once the point's fraction is over, the count takes digits again.
        if (c.hint) {
            EXPECT_EQ(QToolTip::text(), u"只能填写整数");
            // Typing resumes at the end after the refused fraction; a new 0 must be appended, not
            // swallowed as part of that fraction.
            QTest::keyClick(box, Qt::Key_End);
            QTest::keyClicks(box, u"0"_s);
            EXPECT_EQ(box->text(), c.expected + u"0"_s);
        }
    }
}

// ---- Enter moves on ------------------------------------------------------------------

std::string kindName(const ::testing::TestParamInfo<KeyFilterKind>& info) {
    // Indexed by the enum's numeric value, so the order must match KeyFilterKind from 0 upward.
    // The names become the suffixes of the instantiated test names.
    static const char* const names[] = {"EnterMovesOn", "Digit", "Decimal", "Amount"};
    return names[static_cast<int>(info.param)];
}

// A shown, active window with a control under test followed by a plain text box.
class EnterMovesOn : public ::testing::TestWithParam<KeyFilterKind> {
protected:
    // The layout reparents both the control and next into the window. Focus is asserted, because
    // Enter moving on can only be judged when the control really has focus.
    void place(QWidget* control) {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(control);
        layout->addWidget(next);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        control->setFocus();
        ASSERT_EQ(QApplication::focusWidget(), control);
    }
    QWidget window;
    // The plain text box that Enter should move focus to.
    QLineEdit* next = new QLineEdit;
};

TEST_P(EnterMovesOn, FromATextBoxToTheNextAndTheBoxStillGetsEnter) {
    // A full amount box: its filter drops the Enter key code, yet Enter must reach the box.
    auto* box = new QLineEdit(u"123456"_s);
    ui::KeyFilter::attach(box, GetParam());
    place(box);
    // Counts returnPressed to prove that the box itself still receives Enter while focus moves on.
    QSignalSpy returned(box, &QLineEdit::returnPressed);

    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), next);
    EXPECT_EQ(returned.count(), 1);
    EXPECT_EQ(box->text(), u"123456");

    box->setFocus();
    // The keypad Enter must behave like Return.
    QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(QApplication::focusWidget(), next);
}

// Runs the Enter test once for each of the four filter kinds.
INSTANTIATE_TEST_SUITE_P(EveryKind, EnterMovesOn,
                         ::testing::Values(KeyFilterKind::EnterMovesOn, KeyFilterKind::Digit,
                                           KeyFilterKind::Decimal, KeyFilterKind::Amount),
                         kindName);

TEST_F(EnterMovesOn, FromADatePickerToTheNextControlNotToItsNextSection) {
    auto* picker = new QDateEdit(QDate(2024, 5, 1));
    picker->setDisplayFormat(u"yyyy年MM月"_s);
    ui::KeyFilter::attach(picker, KeyFilterKind::EnterMovesOn);
    place(picker);

    // Return must leave the picker without stepping to its month section, and the date stays as
    // set.
    QTest::keyClick(picker, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), next);
    EXPECT_EQ(picker->date(), QDate(2024, 5, 1));
}

TEST_F(EnterMovesOn, FromADropDownList) {
    auto* list = new QComboBox;
    list->addItems({u"甲"_s, u"乙"_s});
    ui::KeyFilter::attach(list, KeyFilterKind::EnterMovesOn);
    place(list);

    // Return moves focus on without changing the selected entry.
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), next);
    EXPECT_EQ(list->currentIndex(), 0);
}

TEST_F(EnterMovesOn, AFullAmountBoxEnteredByEnterIsTypedOver) {
    auto* amount = new QLineEdit;
    ui::KeyFilter::attach(amount, KeyFilterKind::Amount);
    // next is an amount box whose decimals are full, so appending 5 at the end would be refused.
    // Only a selection made on entering by Enter lets the 5 replace the text.
    ui::KeyFilter::attach(next, KeyFilterKind::Amount);
    next->setText(u"12.34"_s);
    place(amount);

    QTest::keyClick(amount, Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), next);
    QTest::keyClicks(next, u"5"_s);
    EXPECT_EQ(next->text(), u"5");
}

} // namespace

// Typing into a number box that shows "0" replaces the 0, however the box was entered.
TEST(NumberBoxFocus, EnteringTheBoxSelectsItsContentSoTypingReplacesIt) {
    enum class Way { Tab, Backtab, Click, EnterFromBefore };
    struct Case {
        KeyFilterKind kind;
        Way way;
        const char* name;
    };
    // Each numeric kind is entered by at least one keyboard way and by a mouse click. The box
    // shows "0" and should be selected on entry, so typing 5 gives "5" rather than "05" or "50".
    const Case cases[] = {
        {KeyFilterKind::Amount, Way::Tab, "amount, Tab"},
        {KeyFilterKind::Amount, Way::Click, "amount, click"},
        {KeyFilterKind::Digit, Way::Backtab, "count, Shift+Tab"},
        {KeyFilterKind::Digit, Way::Click, "count, click"},
        {KeyFilterKind::Decimal, Way::EnterFromBefore, "decimal, Enter in the box before"},
        {KeyFilterKind::Decimal, Way::Click, "decimal, click"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* before = new QLineEdit;
        ui::KeyFilter::attach(before, KeyFilterKind::EnterMovesOn);
        auto* box = new QLineEdit(u"0"_s);
        ui::KeyFilter::attach(box, c.kind);
        auto* after = new QLineEdit;
        for (QWidget* w : {static_cast<QWidget*>(before), static_cast<QWidget*>(box),
                           static_cast<QWidget*>(after)})
            layout->addWidget(w);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        switch (c.way) {
        case Way::Tab:
            before->setFocus();
            QTest::keyClick(before, Qt::Key_Tab);
            break;
        case Way::Backtab:
            after->setFocus();
            QTest::keyClick(after, Qt::Key_Backtab, Qt::ShiftModifier);
            break;
        case Way::Click:
            after->setFocus();
            // The click lands near the right edge, inside the box's text area, while focus is
            // elsewhere, so this click is what brings focus into the box.
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 4, box->height() / 2));
            break;
        case Way::EnterFromBefore:
            before->setFocus();
            QTest::keyClick(before, Qt::Key_Return);
            break;
        }
        ASSERT_EQ(QApplication::focusWidget(), box);
        QTest::keyClick(box, Qt::Key_5);
        EXPECT_EQ(box->text(), u"5");
        // The second digit is appended, which shows the selection was consumed by the first.
        QTest::keyClick(box, Qt::Key_0);
        EXPECT_EQ(box->text(), u"50");

        // A click into the box the user is already in places the caret, as everywhere.
        QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
        // A click into an already focused box must place the caret instead of selecting
        // everything; End then puts the caret at the end, so 1 is appended to give "501".
        EXPECT_FALSE(box->hasSelectedText());
        QTest::keyClick(box, Qt::Key_End);
        QTest::keyClick(box, Qt::Key_1);
        EXPECT_EQ(box->text(), u"501");
    }
}
