#include "OpenPackage.h"

#include "report/ReportBinding.h"
#include "store/FileError.h"
#include "store/Paths.h"
#include "store/SafeFile.h"
#include "store/Settings.h"
#include "store/ui/Dialogs.h"
#include "submit/Zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <utility>
#include <vector>

namespace shell {
namespace {

const QString kNotAReport = QStringLiteral("所选文件不是有效的上报文件");

QString unwritableFolder(const QString& cause, const QString& folder) {
    return QStringLiteral("无法在%1中写入（%2）").arg(folder, cause);
}

// Why nothing can be made in the work folder, as the system sees it.
QString workFolderCause() {
    return store::fileFailureCause(QFileDevice::OpenError,
                                   store::workPath(openStagingPrefix() + QStringLiteral("new")),
                                   store::FileAccess::Write);
}

// Renames that can be undone in reverse order, so a failure halfway leaves the working
// files as they were.
class Moves {
public:
    bool move(const QString& from, const QString& to) {
        // Files and folders alike, and never a copy in place of a rename.
        if (!QDir().rename(from, to))
            return false;
        done_.emplace_back(from, to);
        return true;
    }
    void undo() {
        for (auto it = done_.rbegin(); it != done_.rend(); ++it)
            QDir().rename(it->second, it->first);
        done_.clear();
    }

private:
    std::vector<std::pair<QString, QString>> done_;
};

} // namespace

QString openStagingPrefix() {
    return QStringLiteral(".open-");
}

StagedPackage::StagedPackage(const QString& path, const QString& folderName)
    : folderName_(folderName) {
    check(path);
}

QString StagedPackage::folder() const {
    return staging_ ? staging_->filePath(QStringLiteral("package")) : QString();
}

StagedPackage::~StagedPackage() = default;

bool StagedPackage::fail(const QString& message, const QString& detail) {
    failure_ = {message, detail};
    return false;
}

bool StagedPackage::failWriting(const QString& cause, const QString& detail) {
    failure_ = {unwritableFolder(cause, folderName_), detail, true};
    return false;
}

void StagedPackage::check(const QString& path) {
    // The same rule as for every file the user names: a device or a pipe is never read.
    QFile file;
    const QString unreadable = store::openUserFile(path, file);
    if (!unreadable.isEmpty()) {
        fail(QStringLiteral("无法读取所选文件 %1（%2）")
                 .arg(QDir::toNativeSeparators(path), unreadable),
             unreadable);
        return;
    }
    file.close();

    staging_ = std::make_unique<QTemporaryDir>(
        store::workPath(openStagingPrefix() + QStringLiteral("XXXXXX")));
    if (!staging_->isValid()) {
        failWriting(workFolderCause(), staging_->errorString());
        return;
    }
    const QString unpacked = staging_->filePath(QStringLiteral("package"));
    if (!QDir().mkdir(unpacked)) {
        failWriting(workFolderCause(), QStringLiteral("mkdir ") + unpacked);
        return;
    }

    using Stop = submit::ExtractResult::Stop;
    const submit::ExtractResult extracted = submit::extractPackage(path, unpacked);
    switch (extracted.stop) {
    case Stop::NotAnArchive:
        fail(kNotAReport, extracted.message);
        return;
    case Stop::TooLarge:
        fail(QStringLiteral("所选文件超出上报文件允许的大小"), extracted.message);
        return;
    case Stop::WriteFailed:
        failWriting(extracted.cause, extracted.systemText);
        return;
    case Stop::None:
        break;
    }
    if (!extracted.ok) {
        fail(QStringLiteral("所选文件已损坏，其中有无法读取的内容"), extracted.message);
        return;
    }

    const QString reportPath = unpacked + QStringLiteral("/Data.xml");
    const QFileInfo report(reportPath);
    if (!report.isFile()) {
        fail(kNotAReport);
        return;
    }
    if (report.size() > kMaxReportDocumentBytes) {
        fail(QStringLiteral("所选文件中的报告数据过大（超过 %1 MB）")
                 .arg(kMaxReportDocumentBytes / (1024 * 1024)));
        return;
    }
    QFile reportFile(reportPath);
    if (!reportFile.open(QIODevice::ReadOnly)) {
        failWriting(store::fileFailureCause(reportFile, store::FileAccess::Read),
                    reportFile.errorString());
        return;
    }
    const QByteArray bytes = reportFile.readAll();
    reportFile.close();

    doc_ = std::make_unique<store::XmlDocument>();
    if (!doc_->loadBytes(bytes) ||
        !doc_->selectSingleNode(QStringLiteral("Data/Form[@Name='jxbg']"))) {
        fail(kNotAReport);
        return;
    }
    if (doc_->declaredEncoding().compare(u"GB2312", Qt::CaseInsensitive) == 0) {
        reportBytes_ = bytes;
    } else {
        // Another encoding would stay in the working file and the next package; the
        // program's own is GB2312, which the agency reads.
        doc_->setDeclaredEncoding(QStringLiteral("GB2312"));
        try {
            reportBytes_ = doc_->encodedBytes();
        } catch (const store::XmlError& e) {
            fail(kNotAReport, e.description());
        }
    }
}

OpenFailure StagedPackage::replaceWorkingFiles(const QString& reportName) {
    if (!ok())
        return failure_;
    const QString folder = store::workFolder();
    const QDir stage(staging_->path());
    const QString unpacked = stage.filePath(QStringLiteral("package"));

    // Everything that takes disk space first.
    for (const QString& copy :
         {unpacked + QStringLiteral("/Data.xml"), stage.filePath(QStringLiteral("Data.xml"))}) {
        QString cause;
        const QString error = store::writeFileAtomically(copy, reportBytes_, &cause);
        if (!error.isEmpty())
            return {unwritableFolder(cause, folderName_), error, true};
    }
    const QString wordReport = unpacked + QStringLiteral("/1.doc");
    const bool hasWordReport = QFileInfo(wordReport).isFile();
    if (hasWordReport) {
        QString cause;
        const QString error = store::copyFileAtomically(
            wordReport, stage.filePath(QStringLiteral("report.doc")), nullptr, &cause);
        if (!error.isEmpty())
            return {unwritableFolder(cause.isEmpty() ? workFolderCause() : cause, folderName_),
                    error, true};
    }
    // The package's record of what its report was printed from replaces the current one; a
    // package without one leaves none, so its report is not taken for the current one's.
    const QString record = unpacked + u'/' + report::bindingFileName();
    const bool hasRecord = QFileInfo(record).isFile();
    if (hasRecord) {
        QString cause;
        const QString error = store::copyFileAtomically(
            record, stage.filePath(report::bindingFileName()), nullptr, &cause);
        if (!error.isEmpty())
            return {unwritableFolder(cause.isEmpty() ? workFolderCause() : cause, folderName_),
                    error, true};
    }

    // Then only renames inside the work folder, undone together on failure.
    Moves moves;
    const auto failed = [&](const QString& what) {
        moves.undo();
        return OpenFailure{unwritableFolder(workFolderCause(), folderName_), what, true};
    };
    if (!QDir().mkdir(stage.filePath(QStringLiteral("old"))))
        return failed(QStringLiteral("mkdir old"));
    const QDir programDir(folder);
    for (const QString& name : programDir.entryList(
             {QStringLiteral("*.xml"), QStringLiteral("*.doc")}, QDir::Files | QDir::Hidden)) {
        if (!moves.move(programDir.filePath(name), stage.filePath(QStringLiteral("old/") + name)))
            return failed(name);
    }
    const QString workRecord = report::bindingFilePath();
    if (QFileInfo::exists(workRecord) &&
        !moves.move(workRecord, stage.filePath(QStringLiteral("old/") + report::bindingFileName())))
        return failed(workRecord);
    const QString attach = store::attachFolder();
    if (QFileInfo::exists(attach) &&
        !moves.move(attach, stage.filePath(QStringLiteral("old-attach"))))
        return failed(attach);
    if (!moves.move(unpacked, attach))
        return failed(unpacked);
    if (!moves.move(stage.filePath(QStringLiteral("Data.xml")), store::dataFilePath()))
        return failed(store::dataFilePath());
    if (hasWordReport &&
        !moves.move(stage.filePath(QStringLiteral("report.doc")), programDir.filePath(reportName)))
        return failed(reportName);
    if (hasRecord && !moves.move(stage.filePath(report::bindingFileName()), workRecord))
        return failed(workRecord);
    return {};
}

void removeLeftovers(const QString& workFolder) {
    const QDir folder(workFolder);
    const QString attach = folder.filePath(QStringLiteral("attach"));
    // A run that ended between moving the old files aside and putting the new ones in place
    // left the old ones in its staging folder: they come back before anything goes.
    const QString submitAside = folder.filePath(QStringLiteral(".attach-staging-previous"));
    if (!QFileInfo::exists(attach) && QFileInfo(submitAside).isDir())
        QDir().rename(submitAside, attach);
    const QRegularExpression staging(
        QStringLiteral(R"(^\.(open|attach-staging)-([A-Za-z0-9]{6}|previous)$)"));
    for (const QString& name : folder.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const auto match = staging.match(name);
        if (!match.hasMatch())
            continue;
        const QDir stage(folder.filePath(name));
        if (match.captured(1) == u"open") {
            if (!QFileInfo::exists(attach) && stage.exists(QStringLiteral("old-attach")))
                QDir().rename(stage.filePath(QStringLiteral("old-attach")), attach);
            if (!QFileInfo::exists(folder.filePath(QStringLiteral("Data.xml")))) {
                const QDir old(stage.filePath(QStringLiteral("old")));
                for (const QString& file : old.entryList(QDir::Files | QDir::Hidden))
                    QDir().rename(old.filePath(file), folder.filePath(file));
            }
        }
        QDir(stage.path()).removeRecursively();
    }
    // The unpacker's partial entries, and the temporary files of replaced writes by earlier
    // versions of the program: the target's name followed by six random letters and digits.
    const QRegularExpression partial(
        QStringLiteral(
            R"(^(\.extract-[A-Za-z0-9]{6}|(Data\.xml|sctg\.xml|\.recovery\.xml|attachments\.json|%1|.+\.doc|.+\.bak)\.[A-Za-z0-9]{6})$)")
            .arg(QRegularExpression::escape(report::bindingFileName())));
    for (const QString& path : {workFolder, attach}) {
        const QDir dir(path);
        for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden)) {
            if (partial.match(name).hasMatch())
                QFile::remove(dir.filePath(name));
        }
        store::removeWritingLeftovers(path);
    }
    // Packages and PDFs are written into the user's folders; those the settings remember are
    // where an interrupted write left its temporary file.
    const QString lastPackage = store::readEspSetting();
    for (const QString& folder :
         {ui::packageFolder(),
          QDir::isAbsolutePath(QDir::fromNativeSeparators(lastPackage))
              ? QFileInfo(QDir::fromNativeSeparators(lastPackage)).absolutePath()
              : QString()}) {
        if (!folder.isEmpty())
            store::removeWritingLeftovers(folder);
    }
}

} // namespace shell
