#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <string>

class QLineEdit;

namespace pages {

// An exact decimal number. Amounts and counts are summed and compared as the decimal
// texts they were typed as, so a total never shows a binary rounding remainder
// (0.1 + 0.2 is 0.3, not 0.30000000000000004).
class Decimal {
public:
    Decimal() = default;
    explicit Decimal(long long value);

    // The number a text holds, in the forms clearIfNotNumeric accepts (sign, digits with
    // one point, exponent, blanks around); nullopt for any other text.
    static std::optional<Decimal> parse(const QString& text);
    // A box's value: its number, 0 when it is empty or holds no number.
    static Decimal valueOf(const QString& text);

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

private:
    void normalize();

    bool negative_ = false;
    std::string digits_; // magnitude without leading or trailing zeros; empty for zero
    int exponent_ = 0;   // value = digits_ * 10^exponent_
};

// The sum of the boxes' values.
Decimal sumOf(const QList<QLineEdit*>& boxes);

} // namespace pages
