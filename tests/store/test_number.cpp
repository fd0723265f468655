/*
 * Checks the store's number handling: exact Decimal sums and rounding, and how a text box's entry
 * is classified, valued, stored and kept. numberValue turns any text into a Decimal and gives zero
 * for text that is not a number, so totals never fail on bad input. classifyEntry judges what a
 * user may type into a whole or a decimal box, while storedNumber, holdsNumber and completeNumber
 * decide what a box writes and keeps. Each test is table driven and names the failing row through
 * SCOPED_TRACE or a streamed input.
 */
#include "store/Number.h"

#include <gtest/gtest.h>

#include <QStringList>

using store::Decimal;
using store::Entry;
using store::NumberKind;

namespace {

// Decodes UTF-8, so the non-ASCII case texts, such as the full-width digits, arrive exactly as
// written in the source.
QString l1(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

// ---- Exact decimals ---------------------------------------------------------------------

TEST(Decimal, SumsAreExactPlainDecimalText) {
    struct Case {
        QStringList texts;
        const char* expected;
    };
    // 0.1 + 0.2 gives exactly 0.3 (decimal, not binary, arithmetic), and trailing zeros go ("1.10"
    // + "0.90" gives "2"). Spaces and exponents are accepted. Results keep 15 significant digits,
    // so 0.1234567890123456 becomes 0.123456789012346 and 99999999999999.99 rounds up to
    // 100000000000000.
    const Case cases[] = {
        {{QStringLiteral("0.1"), QStringLiteral("0.2")}, "0.3"},
        {{QStringLiteral("0.1"), QStringLiteral("0.1"), QStringLiteral("0.1")}, "0.3"},
        {{QStringLiteral("10"), QStringLiteral("2.5")}, "12.5"},
        {{QStringLiteral("12."), QStringLiteral(".5")}, "12.5"},
        {{QStringLiteral("1.10"), QStringLiteral("0.90")}, "2"},
        {{}, "0"},
        {{QString(), QStringLiteral("abc"), QStringLiteral("-"), QStringLiteral(".")}, "0"},
        {{QStringLiteral(" 1e3 "), QStringLiteral("-3.5")}, "996.5"},
        {{QStringLiteral("+2E-2")}, "0.02"},
        {{QStringLiteral("123456.78"), QStringLiteral("999999.99")}, "1123456.77"},
        {{QStringLiteral("0.1234567890123456")}, "0.123456789012346"}, // 15 significant digits
        {{QStringLiteral("99999999999999.99")}, "100000000000000"},
        {{QStringLiteral("１２"), QStringLiteral("٣")}, "0"}, // no ASCII digits: no number
        {{QStringLiteral("1e999")}, "0"},                     // far beyond any amount: no number
    };
    for (const Case& c : cases) {
        // A default Decimal is zero and prints "0", which is the result when a case adds no text
        // at all.
        Decimal sum;
        for (const QString& t : c.texts)
            sum = sum + store::numberValue(t);
        EXPECT_EQ(sum.toPlainText(), QString::fromLatin1(c.expected))
            << c.texts.join(u'+').toStdString();
    }
}

TEST(Decimal, BalanceFormatAndRounding) {
    // toText(1, 2) prints at least one and at most two decimals. "2.675" gives 2.68, which needs
    // exact decimal digits because the nearest double lies below 2.675. "-0.001" rounds to zero
    // and prints "0.0" without a sign.
    const std::pair<const char*, const char*> balance[] = {
        {"5", "5.0"},      {"2.25", "2.25"},  {"-3.456", "-3.46"}, {"0", "0.0"},
        {"2.675", "2.68"}, {"-0.001", "0.0"}, {"0.005", "0.01"},   {"20", "20.0"},
    };
    for (const auto& [in, out] : balance)
        EXPECT_EQ(Decimal::valueOf(QString::fromLatin1(in)).toText(1, 2), QString::fromLatin1(out))
            << in;

    // Whole-number rounding of the participant sums: a half goes to the even neighbour.
    const std::pair<const char*, long long> even[] = {
        {"0.5", 0}, {"1.5", 2}, {"2.5", 2}, {"2.51", 3}, {"-1.5", -2}, {"3.49", 3},
    };
    // With HalfEven, 0.5 goes to 0, 1.5 and 2.5 both go to 2 and -1.5 goes to -2. A value past the
    // half, such as 2.51, still goes up to 3.
    for (const auto& [in, out] : even)
        EXPECT_EQ(Decimal::valueOf(QString::fromLatin1(in)).rounded(0, Decimal::Rounding::HalfEven),
                  Decimal(out))
            << in;
    // The three parts sum to exactly 0.5, so HalfEven must give the even neighbour 0.
    const Decimal half = Decimal::valueOf(QStringLiteral("0.1")) +
                         Decimal::valueOf(QStringLiteral("0.2")) +
                         Decimal::valueOf(QStringLiteral("0.2"));
    EXPECT_EQ(half.rounded(0, Decimal::Rounding::HalfEven), Decimal(0));
    // Comparison is by value, so 5.00 is not less than 5 even though it was written with more
    // digits.
    EXPECT_TRUE(Decimal::valueOf(QStringLiteral("4.99")) < Decimal(5));
    EXPECT_FALSE(Decimal::valueOf(QStringLiteral("5.00")) < Decimal(5));
    EXPECT_EQ(Decimal::valueOf(QStringLiteral("12.5")).toDouble(), 12.5);
}

// ---- What a box takes, counts, stores ---------------------------------------------------

TEST(NumberEntry, NumbersEntriesOnTheWayAndRefusals) {
    struct Case {
        const char* text;
        Entry whole;
        Entry decimal;
    };
    constexpr Entry no = Entry::Invalid;
    constexpr Entry partial = Entry::Partial;
    constexpr Entry yes = Entry::Complete;
    // An empty box and a lone "." are Partial, so typing may go on. A whole box refuses any dot,
    // and "012.50" is Complete as a decimal, so leading zeros are allowed. Signs, exponents,
    // spaces, separators, hex and full-width digits are refused in both kinds.
    const Case cases[] = {
        {"", partial, partial}, {".", no, partial}, {"12.", no, partial}, {".5", no, partial},
        {"0", yes, yes},        {"12", yes, yes},   {"012.50", no, yes},  {"1.5", no, yes},
        {"-3", no, no},         {"+3", no, no},     {"1e3", no, no},      {"１２", no, no},
        {"abc", no, no},        {" 12", no, no},    {"12 ", no, no},      {"1.2.3", no, no},
        {"..", no, no},         {"1,000", no, no},  {"0x10", no, no},     {"12a", no, no},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(store::classifyEntry(l1(c.text), NumberKind::Whole), c.whole);
        EXPECT_EQ(store::classifyEntry(l1(c.text), NumberKind::Decimal), c.decimal);
    }
}

TEST(NumberEntry, ValueStoredTextAndWhatABoxMayHoldFromCode) {
    struct Case {
        const char* text;
        const char* value;  // in totals
        const char* stored; // what the box writes
        bool holds;         // kept when set from code
    };
    // value is what totals use. stored is the text written back, unchanged except that an empty
    // box and "." become "0". holds says whether text set from code stays: signed, spaced and
    // exponent forms that typing refuses are kept, while text with no number is not.
    const Case cases[] = {
        {"", "0", "0", true},
        {".", "0", "0", true},
        {".5", "0.5", "0.5", true},
        {"12.", "12", "12", true},
        {"12.50", "12.5", "12.50", true}, // typed digits are kept
        {"007", "7", "007", true},
        {"-50.0", "-50", "-50.0", true}, // a computed balance
        {" 42 ", "42", " 42 ", true},
        {"1e3", "1000", "1e3", true}, // forms a file may hold
        {"12a", "0", "12a", false},
        {"１２", "0", "１２", false},
        {"-", "0", "-", false},
        {"1.2.3", "0", "1.2.3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(store::numberValue(l1(c.text)).toPlainText(), l1(c.value));
        EXPECT_EQ(store::storedNumber(l1(c.text)), l1(c.stored));
        EXPECT_EQ(store::holdsNumber(l1(c.text)), c.holds);
    }
    // completeNumber fills only a bare "." with a zero. An empty entry is returned empty, not as
    // "0".
    EXPECT_EQ(store::completeNumber(QString()), QString()); // an empty optional entry stays empty
    EXPECT_EQ(store::completeNumber(QStringLiteral(".")), QStringLiteral("0"));
}
