#pragma once

#include <QByteArray>
#include <QString>

namespace store {

// Conversions between Unicode and the byte encodings the program's files use.
// "GB2312" and "GBK" both mean the Windows Chinese code page 936, which is what
// the agency's side writes under that label.
namespace codec {

// ICU converter name for an XML encoding label, or empty when the label is unknown.
QByteArray converterFor(const QString& encodingLabel);

// Decodes bytes in the given encoding. Returns false when the encoding is unknown.
bool decode(const QByteArray& bytes, const QString& encodingLabel, QString& out);

// Encodes text; characters the encoding cannot hold become numeric character
// references ("&#128512;") so nothing is lost. Returns false when the encoding is unknown.
bool encode(const QString& text, const QString& encodingLabel, QByteArray& out);

// Code page 936, used for the error log.
QByteArray toCp936(const QString& text);
QString fromCp936(const QByteArray& bytes);

} // namespace codec
} // namespace store
