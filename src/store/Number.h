#pragma once

#include <QString>
#include <QStringView>

#include <optional>
#include <string>

// The one reading of numbers: what a number box lets the user type, what its text counts
// in totals and checks, how it is stored and how the report prints it.
namespace store {

// An exact decimal number. Amounts and counts are summed and compared as the decimal
// texts they were typed as, so a total never shows a binary rounding remainder
// (0.1 + 0.2 is 0.3, not 0.30000000000000004).
class Decimal {
public:
    Decimal() = default;
    explicit Decimal(long long value);

    // The number a stored or computed text holds: ASCII digits with at most one point ("12.",
    // ".5" included), optionally a sign before and an exponent after, blanks around. Files
    // written by other programs may hold such forms; nullopt for any other text.
    static std::optional<Decimal> parse(QStringView text);
    // parse's number, 0 when there is none.
    static Decimal valueOf(QStringView text);

    bool isZero() const { return digits_.empty(); }

    Decimal operator-() const;
    friend Decimal operator+(const Decimal& a, const Decimal& b);
    friend Decimal operator-(const Decimal& a, const Decimal& b) { return a + -b; }
    friend int compare(const Decimal& a, const Decimal& b);
    friend bool operator==(const Decimal& a, const Decimal& b) { return compare(a, b) == 0; }
    friend bool operator!=(const Decimal& a, const Decimal& b) { return compare(a, b) != 0; }
    friend bool operator<(const Decimal& a, const Decimal& b) { return compare(a, b) < 0; }
    friend bool operator>(const Decimal& a, const Decimal& b) { return compare(a, b) > 0; }

    enum class Rounding { HalfAwayFromZero, HalfEven };
    // Rounded to that many decimals (a negative count rounds to tens, hundreds, ...).
    Decimal rounded(int decimals, Rounding rounding = Rounding::HalfAwayFromZero) const;

    // Shortest plain form with at most 15 significant digits: no exponent, no thousands
    // separators, no trailing zeros, "0" for zero.
    QString toPlainText() const;
    // Rounded to maxDecimals and padded to at least minDecimals: (1, 2) is the "0.0#" format.
    QString toText(int minDecimals, int maxDecimals) const;
    // For rules still kept in floating point; exact for the figures a report holds.
    double toDouble() const;

private:
    void normalize();

    bool negative_ = false;
    std::string digits_; // magnitude without leading or trailing zeros; empty for zero
    int exponent_ = 0;   // value = digits_ * 10^exponent_
};

// What a number box holds: whole numbers (counts) or decimals with one point (amounts,
// prices, economic figures).
enum class NumberKind { Whole, Decimal };

// How a text typed or pasted into a number box stands.
enum class Entry {
    Invalid,  // no number of the kind and not on the way to one: a sign, an exponent, a
              // letter, a blank, a full-width digit, a second point, a point in a count
    Partial,  // on the way to a number: "", and for decimals ".", "12.", ".5"
    Complete, // "0", "12", "12.50"
};
Entry classifyEntry(QStringView text, NumberKind kind);

// What a box counts in totals and checks: a partial entry its value ("12." 12, ".5" 0.5,
// "." 0), empty or no number 0.
Decimal numberValue(QStringView text);

// Whether a box may keep a text set from code (a loaded field, a computed total or
// balance, a copied figure): any entry on the way to a number, or a number parse reads.
bool holdsNumber(QStringView text);

// A partial entry completed ("12." -> "12", ".5" -> "0.5", "." -> "0"); any other text,
// the empty text included, unchanged. Stored and printed numbers are always complete, so
// that every reader takes them for the number the user meant.
QString completeNumber(const QString& text);
// What a number box stores: completeNumber, "0" for an empty box.
QString storedNumber(const QString& text);

} // namespace store
