#pragma once

// Whether a Word report was printed from the report document beside it. Generating the report
// records the SHA-256 of the exact "Data.xml" bytes it printed from and of the report it
// wrote; the record lives in the work folder beside "attachments.json" and travels in the
// package beside "Data.xml" and "1.doc". No widgets, so a headless checker of an unpacked
// package can use it as the pages do.

#include <QByteArray>
#include <QString>

namespace report {

// The record's name, in the work folder and in a package.
QString bindingFileName();
// The record in the work folder.
QString bindingFilePath();

// Lower-case hex SHA-256.
QString sha256Hex(const QByteArray& bytes);

// Records that the report at reportPath, read back from disk, was printed from data whose
// digest is dataDigest. Written through the checked write and read back. Returns "" or the
// user's message.
QString recordBinding(const QString& recordPath, const QString& dataDigest,
                      const QString& reportPath);

enum class Binding {
    NoReport,         // no report to judge
    Matches,          // the report was printed from exactly this data
    NotRecorded,      // no readable record: a package made by hand or by an older version
    DataChanged,      // the data is not what the report was printed from (or is missing)
    ReportChanged,    // the report is not the one that was printed
    ReportUnreadable, // the report exists but cannot be read (a word processor holds it)
};

// A report is there that cannot be shown to have been printed from the data.
inline bool isStale(Binding b) {
    return b == Binding::NotRecorded || b == Binding::DataChanged || b == Binding::ReportChanged;
}

Binding judgeBinding(const QString& dataPath, const QString& reportPath, const QString& recordPath);
// The same for a folder holding "Data.xml", "1.doc" and the record, as a package unpacks.
Binding judgePackageFolder(const QString& folder);

} // namespace report
