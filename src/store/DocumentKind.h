#pragma once

// Tells a Word or PDF document by its content, whatever its name, so an attachment is known
// to be one before it is taken.
//
// Recognised:
// - Word 97-2003 compound files whose root holds a "WordDocument" stream with a Word file
//   information block. WPS Office saves its ".wps" the same way, so those pass as Word 97;
//   older Kingsoft WPS formats have no such stream and are refused.
// - Word 2007 and later: a ZIP package whose "word/document.xml" reads whole, checksum
//   and all, within 64 MB.
// - RTF ("{\\rtf ... }"), as Word saves a ".doc" it was asked to keep simple.
// - PDF: "%PDF-" within the first 1024 bytes, "%%EOF" within the last 1024, as readers
//   allow, and a cross-reference with its trailer (or a cross-reference stream).
// Refused as password-protected: a compound file with "EncryptionInfo" or "EncryptedPackage"
// in its root (an encrypted Word 2007 file is such a container), a Word 97 file with the
// encrypted flag set, a PDF with an /Encrypt entry.

#include <QByteArray>
#include <QString>

namespace store {

enum class DocumentKind { Word97, WordXml, Rtf, Pdf };

struct DocumentVerdict {
    enum class Refusal {
        None,
        Empty,        // no bytes at all
        NotADocument, // neither Word nor PDF
        Damaged,      // looks like a compound file or package but does not hold together
        Encrypted,    // protected by a password
    };
    Refusal refusal = Refusal::None;
    DocumentKind kind = DocumentKind::Word97; // meaningful when accepted
    QString technical;                        // what was wrong, for error.log

    bool accepted() const { return refusal == Refusal::None; }
    // The user's message for a refusal, "" when accepted.
    QString message() const;
};

DocumentVerdict judgeDocument(const QByteArray& bytes);

} // namespace store
