/*
 * Implements an exact decimal as a sign, a string of ASCII magnitude digits and a power-of-ten
 * exponent, plus the number-box rules built on it. Parsing, arithmetic and rounding all end in
 * normalize, which strips leading and trailing zeros, so zero is the empty digit string and equal
 * values share one form. Addition aligns both operands to the smaller exponent and works on plain
 * digit strings. Comparison subtracts and reads the sign of the difference.
 */
#include "Number.h"

#include <algorithm>

namespace store {
namespace {

// Full-width and other script digits are no number an agency's reader takes.
bool isAsciiDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Beyond this many digits before or after the point no report amount makes sense; the
// bound keeps the digit strings small whatever a loaded text holds.
constexpr int kMagnitudeLimit = 400;

// Both without leading zeros.
int compareMagnitudes(const std::string& x, const std::string& y) {
    // With no leading zeros, a longer string is the larger magnitude; only at equal length does
    // plain string order decide.
    if (x.size() != y.size())
        return x.size() < y.size() ? -1 : 1;
    return x.compare(y) < 0 ? -1 : (x.compare(y) > 0 ? 1 : 0);
}

std::string addMagnitudes(const std::string& x, const std::string& y) {
    std::string sum;
    int carry = 0;
    // Walks the digits from the right, and runs one extra step while a carry remains, so 95 + 7
    // gives 102.
    for (size_t i = 0; i < std::max(x.size(), y.size()) || carry; ++i) {
        int digit = carry;
        if (i < x.size())
            digit += x[x.size() - 1 - i] - '0';
        if (i < y.size())
            digit += y[y.size() - 1 - i] - '0';
        sum.push_back(static_cast<char>('0' + digit % 10));
        carry = digit / 10;
    }
    std::reverse(sum.begin(), sum.end());
    return sum;
}

// x >= y.
std::string subtractMagnitudes(const std::string& x, const std::string& y) {
    std::string difference;
    int borrow = 0;
    for (size_t i = 0; i < x.size(); ++i) {
        int digit = x[x.size() - 1 - i] - '0' - borrow;
        if (i < y.size())
            digit -= y[y.size() - 1 - i] - '0';
        borrow = digit < 0 ? 1 : 0;
        // A negative digit borrows ten from the next place, so 100 - 1 gives "099"; the caller's
        // normalize removes the leading zero.
        difference.push_back(static_cast<char>('0' + digit + 10 * borrow));
    }
    std::reverse(difference.begin(), difference.end());
    return difference;
}

// Adds one to a digit string: trailing nines become zeros, and a 1 is prepended when all were
// nines, so 99 becomes 100.
void increment(std::string& digits) {
    for (size_t i = digits.size(); i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

} // namespace

Decimal::Decimal(long long value) {
    negative_ = value < 0;
    // Negating in unsigned arithmetic keeps the smallest long long from overflowing.
    unsigned long long magnitude = negative_ ? 0ULL - static_cast<unsigned long long>(value)
                                             : static_cast<unsigned long long>(value);
    digits_ = std::to_string(magnitude);
    normalize();
}

// Moves trailing zeros into the exponent: digits 01200 with exponent -3 (1.2) become 12 with
// exponent -1. All zeros reset to the default zero, which also clears the sign.
void Decimal::normalize() {
    const size_t first = digits_.find_first_not_of('0');
    if (first == std::string::npos) {
        *this = Decimal();
        return;
    }
    digits_.erase(0, first);
    const size_t last = digits_.find_last_not_of('0');
    exponent_ += static_cast<int>(digits_.size() - 1 - last);
    digits_.erase(last + 1);
}

std::optional<Decimal> Decimal::parse(QStringView text) {
    const QStringView t = text.trimmed();
    const qsizetype n = t.size();
    qsizetype i = 0;
    Decimal d;
    if (i < n && (t[i] == u'+' || t[i] == u'-'))
        d.negative_ = t[i++] == u'-';
    bool point = false;
    bool anyDigit = false;
    int fraction = 0;
    for (; i < n; ++i) {
        const QChar c = t[i];
        if (isAsciiDigit(c)) {
            anyDigit = true;
            d.digits_.push_back(static_cast<char>(c.unicode()));
            // Every digit goes into digits_, and fraction counts those after the point so that the
            // exponent can be lowered by that many.
            fraction += point ? 1 : 0;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            // The first other character ends the mantissa; only an exponent may follow, and
            // anything else fails the end-of-text check below.
            break;
        }
    }
    if (!anyDigit)
        return std::nullopt;
    long long exponent = 0;
    if (i < n && (t[i] == u'e' || t[i] == u'E')) {
        ++i;
        bool negativeExponent = false;
        if (i < n && (t[i] == u'+' || t[i] == u'-'))
            negativeExponent = t[i++] == u'-';
        bool anyExponentDigit = false;
        for (; i < n && isAsciiDigit(t[i]); ++i) {
            anyExponentDigit = true;
            // The exponent saturates at 100000, so a long digit run cannot overflow and still
            // lands outside the magnitude bound checked below.
            exponent = std::min<long long>(exponent * 10 + t[i].digitValue(), 100000);
        }
        if (!anyExponentDigit)
            return std::nullopt;
        exponent = negativeExponent ? -exponent : exponent;
    }
    if (i != n)
        return std::nullopt;
    // For "12.50e1": digits 1250, fraction 2 and exponent 1 give exponent_ -1, and normalize turns
    // that into 125 with exponent 0.
    d.exponent_ = static_cast<int>(exponent - fraction);
    d.normalize();
    // top is the count of digits before the point: too large a number fails, and too small a one
    // reads as zero.
    const int top = static_cast<int>(d.digits_.size()) + d.exponent_;
    if (!d.isZero() && top > kMagnitudeLimit)
        return std::nullopt;
    if (!d.isZero() && top < -kMagnitudeLimit)
        return Decimal();
    return d;
}

Decimal Decimal::valueOf(QStringView text) {
    return parse(text).value_or(Decimal());
}

Decimal Decimal::operator-() const {
    Decimal r = *this;
    r.negative_ = !isZero() && !negative_;
    return r;
}

Decimal operator+(const Decimal& a, const Decimal& b) {
    if (a.isZero())
        return b;
    if (b.isZero())
        return a;
    // Both magnitudes are padded with zeros down to the smaller exponent: 1.5 (15, -1) plus 2 (2,
    // 0) adds 15 and 20, giving 35 at exponent -1.
    const int e = std::min(a.exponent_, b.exponent_);
    const std::string x = a.digits_ + std::string(static_cast<size_t>(a.exponent_ - e), '0');
    const std::string y = b.digits_ + std::string(static_cast<size_t>(b.exponent_ - e), '0');
    Decimal r;
    r.exponent_ = e;
    if (a.negative_ == b.negative_) {
        r.digits_ = addMagnitudes(x, y);
        r.negative_ = a.negative_;
    } else {
        // With opposite signs, the smaller magnitude is subtracted from the larger, and the result
        // takes the larger one's sign; equal magnitudes give zero.
        const int order = compareMagnitudes(x, y);
        if (order == 0)
            return Decimal();
        r.digits_ = order > 0 ? subtractMagnitudes(x, y) : subtractMagnitudes(y, x);
        r.negative_ = order > 0 ? a.negative_ : b.negative_;
    }
    r.normalize();
    return r;
}

int compare(const Decimal& a, const Decimal& b) {
    const Decimal d = a - b;
    return d.isZero() ? 0 : (d.negative_ ? -1 : 1);
}

Decimal Decimal::rounded(int decimals, Rounding rounding) const {
    if (isZero() || exponent_ >= -decimals)
        return *this;
    const size_t cut = static_cast<size_t>(-decimals - exponent_); // digits dropped
    const size_t size = digits_.size();
    // When every digit is dropped, kept is empty; at cut == size the first dropped digit still
    // decides, so 0.6 rounded to 0 decimals gives 1.
    std::string kept = cut < size ? digits_.substr(0, size - cut) : std::string();
    // Without trailing zeros, anything after the first dropped digit is non-zero.
    const char first = cut <= size ? digits_[size - cut] : '0';
    const bool more = cut > 1;
    bool up = first >= '5';
    // Half-even differs only on an exact half: 2.5 keeps 2 and 3.5 goes to 4, while 2.51 still
    // goes up.
    if (rounding == Rounding::HalfEven && first == '5' && !more)
        up = !kept.empty() && (kept.back() - '0') % 2 == 1;
    if (up)
        increment(kept);
    Decimal r;
    r.digits_ = kept;
    r.exponent_ = -decimals;
    r.negative_ = negative_;
    r.normalize();
    return r;
}

QString Decimal::toText(int minDecimals, int maxDecimals) const {
    // Works from the rounded value and splits its digits at the point: digits 125 with exponent -4
    // give integer 0 and fraction 0125.
    const Decimal r = rounded(maxDecimals);
    std::string integer;
    std::string fraction;
    if (r.isZero()) {
        integer = "0";
    } else if (r.exponent_ >= 0) {
        integer = r.digits_ + std::string(static_cast<size_t>(r.exponent_), '0');
    } else {
        const size_t f = static_cast<size_t>(-r.exponent_);
        if (f >= r.digits_.size()) {
            integer = "0";
            fraction = std::string(f - r.digits_.size(), '0') + r.digits_;
        } else {
            integer = r.digits_.substr(0, r.digits_.size() - f);
            fraction = r.digits_.substr(r.digits_.size() - f);
        }
    }
    // This only pads and never cuts, so (1, 2) prints 3 as 3.0 and 3.456 as 3.46.
    if (fraction.size() < static_cast<size_t>(std::max(minDecimals, 0)))
        fraction.append(static_cast<size_t>(minDecimals) - fraction.size(), '0');
    std::string text = (r.negative_ ? "-" : "") + integer;
    if (!fraction.empty())
        text += "." + fraction;
    return QString::fromLatin1(text.c_str());
}

QString Decimal::toPlainText() const {
    if (isZero())
        return QStringLiteral("0");
    const int top = static_cast<int>(digits_.size()) + exponent_; // 10^(top-1) <= |x| < 10^top
    // Keeps 15 significant digits: 1234.5 has top 4 and keeps 11 decimals, while a value with top
    // above 15 rounds to tens or more and prints no decimals.
    const int decimals = 15 - top;
    return rounded(decimals).toText(0, std::max(decimals, 0));
}

double Decimal::toDouble() const {
    return toText(0, kMagnitudeLimit).toDouble();
}

Entry classifyEntry(QStringView text, NumberKind kind) {
    bool point = false;
    for (const QChar c : text) {
        // Only the first point of a decimal entry passes; a second point, or any point in a whole
        // number, is invalid like any other non-digit.
        if (c == u'.' && kind == NumberKind::Decimal && !point)
            point = true;
        else if (!isAsciiDigit(c))
            return Entry::Invalid;
    }
    // Only digits and at most one point reach this line, so the point's position alone decides
    // between partial and complete.
    if (text.isEmpty() || text.startsWith(u'.') || text.endsWith(u'.'))
        return Entry::Partial;
    return Entry::Complete;
}

Decimal numberValue(QStringView text) {
    return Decimal::valueOf(text);
}

bool holdsNumber(QStringView text) {
    // Accepts anything classifyEntry allows while typing, and also forms such as "-3" or "1e2"
    // that only parse reads.
    return classifyEntry(text, NumberKind::Decimal) != Entry::Invalid ||
           Decimal::parse(text).has_value();
}

QString completeNumber(const QString& text) {
    if (text.isEmpty() || classifyEntry(text, NumberKind::Decimal) != Entry::Partial)
        return text;
    QString complete = text;
    if (complete.endsWith(u'.'))
        complete.chop(1);
    // The empty check catches ".", which is empty after the chop and so becomes "0".
    if (complete.startsWith(u'.') || complete.isEmpty())
        complete.prepend(u'0');
    return complete;
}

QString storedNumber(const QString& text) {
    return text.isEmpty() ? QStringLiteral("0") : completeNumber(text);
}

} // namespace store
