#include "Codec.h"

#include <unicode/ucnv.h>
#include <unicode/ucnv_err.h>

#include <memory>

namespace store::codec {
namespace {

struct ConverterCloser {
    void operator()(UConverter* c) const { ucnv_close(c); }
};
using Converter = std::unique_ptr<UConverter, ConverterCloser>;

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
    const int32_t n = ucnv_toUChars(conv.get(), reinterpret_cast<UChar*>(buffer.data()),
                                    static_cast<int32_t>(buffer.size()), bytes.constData(),
                                    static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status))
        return false;
    out = QString(reinterpret_cast<const QChar*>(buffer.data()), n);
    return true;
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
