#pragma once

// Opening a submission file in two steps: the whole package is unpacked and judged in a
// staging folder first, and only a package found sound replaces the working files.

#include "store/XmlDocument.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

namespace shell {

// A real report document is a few hundred kilobytes; this leaves room for any honest one.
constexpr qint64 kMaxReportDocumentBytes = qint64(32) * 1024 * 1024;

// Prefix of the staging folders Open creates in the work folder.
QString openStagingPrefix();

struct OpenFailure {
    QString message; // for the user, in Chinese; "" when nothing failed
    QString detail;  // the technical text for the error log, if any
    // The folder the package is unpacked into could not be written: the package itself may
    // be sound.
    bool folderUnwritable = false;
};

// A package unpacked into a staging folder of the work folder, with its report
// document parsed and checked. Until replaceWorkingFiles() nothing of the current work
// has been touched; dropping it removes the staging folder.
class StagedPackage {
public:
    // Unpacks and checks the package at path in the work folder, which a failure to write
    // names as folderName.
    explicit StagedPackage(const QString& path,
                           const QString& folderName = QStringLiteral("程序文件夹"));
    ~StagedPackage();
    StagedPackage(const StagedPackage&) = delete;
    StagedPackage& operator=(const StagedPackage&) = delete;

    bool ok() const { return failure_.message.isEmpty(); }
    const OpenFailure& failure() const { return failure_; }
    // The checked report document of the package.
    const store::XmlDocument& document() const { return *doc_; }
    // The folder the package was unpacked into, as it came; only while ok().
    QString folder() const;

    // Makes the package the working report: its files into "attach", its report document
    // to "Data.xml" (in GB2312), its Word report to reportName in the work folder and its
    // record of what that report was printed from in place of the current one (none when it
    // has none); the old report's "*.xml" and "*.doc" files go. Everything that needs disk space is
    // written before anything is removed, so a failure leaves the current work as it was.
    OpenFailure replaceWorkingFiles(const QString& reportName);

private:
    bool fail(const QString& message, const QString& detail = QString());
    bool failWriting(const QString& cause, const QString& detail = QString());
    void check(const QString& path);

    std::unique_ptr<QTemporaryDir> staging_;
    std::unique_ptr<store::XmlDocument> doc_;
    QByteArray reportBytes_; // "Data.xml" as it goes into the work folder
    QString folderName_;
    OpenFailure failure_;
};

// Removes what an earlier run of the program left behind when it ended abruptly: Open's
// staging folders and the temporary files of interrupted writes in the work folder and
// in "attach". Only names the program itself makes are touched.
void removeLeftovers(const QString& workFolder);

} // namespace shell
