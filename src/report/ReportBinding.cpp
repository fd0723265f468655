/*
 * Hashes a report and its data file with SHA-256, stores both digests as a small JSON record, and
 * later compares the files on disk against that record to give a verdict. recordBinding hashes the
 * report as read back from disk, writes the record atomically, then reads it back to confirm the
 * write. judgeBinding checks in a fixed order: report present, report readable, record readable,
 * report digest, data digest. It returns the first verdict that fails. judgePackageFolder runs the
 * same check on the fixed file names of an unpacked package.
 */
#include "ReportBinding.h"

#include "store/Paths.h"
#include "store/SafeFile.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <optional>

namespace report {
namespace {

const QString kDataKey = QStringLiteral("data_sha256");
const QString kReportKey = QStringLiteral("report_sha256");
// A record is a few lines; anything far larger in a package is no record of ours.
constexpr qint64 kMaxRecordBytes = 64 * 1024;

// Streams the file through the hash, so a large report costs no memory. Nothing when the file
// cannot be read.
std::optional<QString> fileDigest(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // A failed open, a failed addData or a read error after it gives nullopt, never the digest of
    // a partial read.
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file) ||
        file.error() != QFileDevice::NoError)
        return std::nullopt;
    return QString::fromLatin1(hash.result().toHex());
}

struct Record {
    QString data;
    QString report;
};

std::optional<Record> readRecord(const QString& path) {
    QFile file(path);
    // The size check comes before readAll, so an oversized file is never loaded. Bytes that are
    // not a JSON object give an empty object, and the empty-key check below then rejects it.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxRecordBytes)
        return std::nullopt;
    const QJsonObject o = QJsonDocument::fromJson(file.readAll()).object();
    Record r{o.value(kDataKey).toString(), o.value(kReportKey).toString()};
    if (r.data.isEmpty() || r.report.isEmpty())
        return std::nullopt;
    return r;
}

} // namespace

QString bindingFileName() {
    return QStringLiteral("report-digest.json");
}

QString bindingFilePath() {
    return store::workPath(bindingFileName());
}

QString sha256Hex(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString recordBinding(const QString& recordPath, const QString& dataDigest,
                      const QString& reportPath) {
    // The report as it reached the disk, not as it was meant to be.
    QByteArray written;
    QString why = store::readWholeFile(reportPath, &written);
    if (!why.isEmpty())
        return why;
    const QByteArray bytes =
        QJsonDocument(QJsonObject{{kDataKey, dataDigest}, {kReportKey, sha256Hex(written)}})
            .toJson(QJsonDocument::Indented);
    why = store::writeFileAtomically(recordPath, bytes);
    if (!why.isEmpty())
        return why;
    QByteArray readBack;
    why = store::readWholeFile(recordPath, &readBack);
    if (!why.isEmpty())
        return why;
    // Even a successful write must leave bytes on disk identical to what was built, or the record
    // is refused.
    if (readBack != bytes)
        return QStringLiteral("无法写入文件 %1：读回的内容与写入的不同。")
            .arg(QDir::toNativeSeparators(recordPath));
    return {};
}

Binding judgeBinding(const QString& dataPath, const QString& reportPath,
                     const QString& recordPath) {
    const QFileInfo report(reportPath);
    // A dangling symlink makes exists() false but still counts as a report. It then fails
    // fileDigest and is judged ReportUnreadable rather than NoReport.
    if (!report.exists() && !report.isSymLink())
        return Binding::NoReport;
    const std::optional<QString> reportDigest = fileDigest(reportPath);
    if (!reportDigest)
        return Binding::ReportUnreadable;
    const std::optional<Record> record = readRecord(recordPath);
    if (!record)
        return Binding::NotRecorded;
    // The report is compared before the data, so an edited report reads as ReportChanged even when
    // the data changed too.
    if (*reportDigest != record->report)
        return Binding::ReportChanged;
    const std::optional<QString> dataDigest = fileDigest(dataPath);
    // Data that is missing or unreadable also counts as DataChanged.
    if (!dataDigest || *dataDigest != record->data)
        return Binding::DataChanged;
    return Binding::Matches;
}

Binding judgePackageFolder(const QString& folder) {
    const QDir dir(folder);
    return judgeBinding(dir.filePath(QStringLiteral("Data.xml")),
                        dir.filePath(QStringLiteral("1.doc")), dir.filePath(bindingFileName()));
}

} // namespace report
