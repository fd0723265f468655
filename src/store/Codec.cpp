/*
 * Converts between Unicode and the program's byte encodings through ICU converters, each opened
 * per call and closed by the unique_ptr deleter. converterFor maps a trimmed, upper-cased XML
 * encoding label onto one ICU converter name, and decode, decodeToUtf8 and encode all start from
 * it and fail on an unknown label. decode and encode handle UTF-8 with Qt alone; other encodings
 * go through ICU, with decodeToUtf8 streaming through a small pivot and growing the caller's
 * buffer as needed. toCp936 and fromCp936 drop the success flag, giving empty output on failure.
 */
#include "Codec.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <algorithm>
#include <iterator>
#include <memory>

namespace store::codec {
namespace {

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

// Any failure status gives nullptr; whatever ucnv_open returned is closed when conv leaves scope.
Converter open(const QByteArray& name) {
    UErrorCode status = U_ZERO_ERROR;
    Converter conv(ucnv_open(name.constData(), &status));
    if (U_FAILURE(status))
        return nullptr;
    return conv;
}

} // namespace

QByteArray converterFor(const QString& encodingLabel) {
    const QString label = encodingLabel.trimmed().toUpper();
    // Every GB label maps to one converter, windows-936-2000, so text labelled GB2312 is read and
    // written as the wider code page 936.
    if (label == u"GB2312" || label == u"GBK" || label == u"CP936" || label == u"WINDOWS-936" ||
        label == u"X-GBK")
        return QByteArrayLiteral("windows-936-2000");
    if (label == u"UTF-8" || label == u"UTF8")
        return QByteArrayLiteral("UTF-8");
    if (label == u"GB18030")
        return QByteArrayLiteral("GB18030");
    if (label == u"ISO-8859-1" || label == u"LATIN1")
        return QByteArrayLiteral("ISO-8859-1");
    if (label == u"US-ASCII" || label == u"ASCII")
        return QByteArrayLiteral("US-ASCII");
    return {};
}

bool decode(const QByteArray& bytes, const QString& encodingLabel, QString& out) {
    const QByteArray name = converterFor(encodingLabel);
    if (name.isEmpty())
        return false;
    // UTF-8 skips ICU entirely, so this path never fails once the label is known.
    if (name == "UTF-8") {
        out = QString::fromUtf8(bytes);
        return true;
    }
    Converter conv = open(name);
    if (!conv)
        return false;
    // Worst case one UTF-16 unit per byte.
    std::u16string buffer(static_cast<size_t>(bytes.size()) + 1, u'\0');
    UErrorCode status = U_ZERO_ERROR;
    // The return value is the number of UTF-16 units written; a status of failure, including
    // running out of room, makes decode return false and leaves out untouched.
    const int32_t n = ucnv_toUChars(conv.get(), reinterpret_cast<UChar*>(buffer.data()),
                                    static_cast<int32_t>(buffer.size()), bytes.constData(),
                                    static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status))
        return false;
    out = QString(reinterpret_cast<const QChar*>(buffer.data()), n);
    return true;
}

qsizetype decodeToUtf8(QByteArrayView bytes, const QString& encodingLabel,
                       const Utf8Buffer& buffer) {
    const QByteArray name = converterFor(encodingLabel);
    if (name.isEmpty())
        return -1;
    Converter source = open(name);
    Converter target = open(QByteArrayLiteral("UTF-8"));
    if (!source || !target)
        return -1;
    // Exact for ASCII and code page 936 pairs (two bytes become three); other text grows it.
    const auto high = std::count_if(bytes.begin(), bytes.end(),
                                    [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    // For 100 bytes with 40 at or above 0x80 (20 double-byte pairs), capacity is 100 + 20 + 16 =
    // 136, while the output needs 60 + 60 = 120 bytes.
    size_t capacity = static_cast<size_t>(bytes.size() + high / 2) + 16;
    char* out = buffer(capacity, 0);
    if (!out)
        return -1;
    char* written = out;
    // ICU refuses a null source even when it is empty.
    const char* read = bytes.isEmpty() ? "" : bytes.data();
    const char* const end = read + bytes.size();
    UChar pivot[1024];
    UChar* pivotSource = pivot;
    UChar* pivotTarget = pivot;
    // reset is true only on the first pass, so after an overflow ICU resumes the same conversion
    // state; flush is true because all input is present at once.
    for (bool reset = true;; reset = false) {
        UErrorCode status = U_ZERO_ERROR;
        ucnv_convertEx(target.get(), source.get(), &written, out + capacity, &read, end, pivot,
                       &pivotSource, &pivotTarget, pivot + std::size(pivot), reset, true, &status);
        const size_t used = static_cast<size_t>(written - out);
        // Only an overflow loops: read and written have already advanced, so the next pass
        // continues where this one stopped.
        if (status != U_BUFFER_OVERFLOW_ERROR)
            return U_FAILURE(status) ? -1 : static_cast<qsizetype>(used);
        // Growth is a quarter or 4096 bytes, whichever is larger: 136 becomes 4232.
        capacity += std::max<size_t>(capacity / 4, 4096);
        out = buffer(capacity, used);
        if (!out)
            return -1;
        written = out + used;
    }
}

bool encode(const QString& text, const QString& encodingLabel, QByteArray& out) {
    const QByteArray name = converterFor(encodingLabel);
    if (name.isEmpty())
        return false;
    if (name == "UTF-8") {
        out = text.toUtf8();
        return true;
    }
    Converter conv = open(name);
    if (!conv)
        return false;
    UErrorCode status = U_ZERO_ERROR;
    // Characters code page 936 cannot hold are written as decimal XML references instead of
    // failing the conversion.
    ucnv_setFromUCallBack(conv.get(), UCNV_FROM_U_CALLBACK_ESCAPE, UCNV_ESCAPE_XML_DEC, nullptr,
                          nullptr, &status);
    if (U_FAILURE(status))
        return false;
    // An escaped character takes at most "&#1114111;", ten bytes.
    QByteArray buffer(text.size() * 10 + 16, Qt::Uninitialized);
    const int32_t n = ucnv_fromUChars(
        conv.get(), buffer.data(), static_cast<int32_t>(buffer.size()),
        reinterpret_cast<const UChar*>(text.utf16()), static_cast<int32_t>(text.size()), &status);
    if (U_FAILURE(status))
        return false;
    // n counts only the bytes produced, so the oversized buffer is cut to the encoded length.
    buffer.truncate(n);
    out = buffer;
    return true;
}

QByteArray toCp936(const QString& text) {
    QByteArray out;
    encode(text, QStringLiteral("GBK"), out);
    return out;
}

QString fromCp936(const QByteArray& bytes) {
    QString out;
    decode(bytes, QStringLiteral("GBK"), out);
    return out;
}

} // namespace store::codec
