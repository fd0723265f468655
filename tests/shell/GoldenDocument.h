#pragma once

// The golden report documents (tests/golden/<kind>.xml) and the bytes the program saves for
// them. A golden file is the saved text with a line break and indentation put in between tags
// (see test_golden.cpp).

#include <QByteArray>
#include <QString>

namespace golden {

// The declaration every saved report document begins with.
inline const QByteArray kDeclaration =
    QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>");

// tests/golden/<kind>.xml
QString path(const QString& kind);
// Its text without the final line break; "" when it is missing.
QString text(const QString& kind);
// Takes out what the golden form puts in.
QString compacted(const QString& golden);
// A golden text as the program saves it: GB2312 behind its declaration.
QByteArray savedBytes(const QString& golden);

} // namespace golden
