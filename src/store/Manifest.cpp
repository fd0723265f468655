/*
 * Builds the sctg.xml text for one package file, encodes it to code page 936 and writes it
 * atomically into the work folder, reporting a failed write.
 */
#include "Manifest.h"

#include "Codec.h"
#include "ErrorLog.h"
#include "Paths.h"
#include "SafeFile.h"

namespace store {

QByteArray manifestBytes(const QString& packageCode, const QString& extension,
                         const QString& fileName, qint64 size) {
    // Type takes the extension without its point, while the element text appends it whole: code
    // "X1" and extension ".doc" give Type "doc" and text "X1.doc".
    const QString typeName = extension.startsWith(u'.') ? extension.mid(1) : extension;
    const QString crlf = QStringLiteral("\r\n");
    const QString text =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>") + crlf +
        QStringLiteral("<Data>") + crlf + QStringLiteral(" <Form Name=\"sctg\">") + crlf +
        QStringLiteral("   <File Name=\"%1\"  Type=\"%2\" Size=\"%3\">%4%5</File>")
            .arg(fileName, typeName, QString::number(size), packageCode, extension) +
        crlf + QStringLiteral(" </Form>") + crlf + QStringLiteral("</Data>") + crlf;
    // The text is encoded as code page 936 to match the GB2312 declaration on its first line.
    return codec::toCp936(text);
}

bool writeManifest(const QString& packageCode, const QString& extension, const QString& fileName,
                   qint64 size) {
    const QString error =
        writeFileAtomically(workPath(QStringLiteral("sctg.xml")),
                            manifestBytes(packageCode, extension, fileName, size));
    if (error.isEmpty())
        return true;
    reportError(QStringLiteral("Data_MOD"), QStringLiteral("setTextBox"), error, kErrFileAccess);
    return false;
}

} // namespace store
