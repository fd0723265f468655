#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstddef>
#include <functional>

namespace store {

// Conversions between Unicode and the byte encodings the program's files use.
// "GB2312" and "GBK" both mean the Windows Chinese code page 936, which is what
// the agency's side writes under that label.
namespace codec {

// ICU converter name for an XML encoding label, or empty when the label is unknown.
QByteArray converterFor(const QString& encodingLabel);

// Decodes bytes in the given encoding. Returns false when the encoding is unknown.
bool decode(const QByteArray& bytes, const QString& encodingLabel, QString& out);

// Where decodeToUtf8 writes: given the capacity needed and the bytes written so far, returns
// a buffer of that capacity that starts with those bytes, or nullptr when out of memory.
using Utf8Buffer = std::function<char*(size_t capacity, size_t used)>;

// Decodes bytes straight to UTF-8 into memory from `buffer`, without a UTF-16 copy of the
// whole text, giving exactly what decode() followed by QString::toUtf8() gives. Returns the
// bytes written, or -1 when the encoding is unknown or memory ran out.
qsizetype decodeToUtf8(QByteArrayView bytes, const QString& encodingLabel,
                       const Utf8Buffer& buffer);

// Encodes text; characters the encoding cannot hold become numeric character
// references ("&#128512;") so nothing is lost. Returns false when the encoding is unknown.
bool encode(const QString& text, const QString& encodingLabel, QByteArray& out);

// Code page 936, used for the error log.
QByteArray toCp936(const QString& text);
QString fromCp936(const QByteArray& bytes);

} // namespace codec
} // namespace store
