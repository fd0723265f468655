#include "ReportGenerator.h"

#include "ReportBinding.h"
#include "WordDocument.h"
#include "store/ErrorLog.h"
#include "store/FileName.h"
#include "store/Paths.h"
#include "store/PlanCategory.h"
#include "store/ReportReader.h"
#include "store/SafeFile.h"
#include "store/XmlDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <memory>
#include <optional>
#include <string_view>

namespace report {
namespace {

const QString kClosingBookmark = QStringLiteral("ZGBMYJ");
const QString kModelBookmark = QStringLiteral("MODEL2009");

// A failure before the report is written: what the user reads and what error.log keeps.
struct Failure {
    QString message;
    QString description;
    int number = 0;
};

ReportResult failedResult(const QString& message) {
    ReportResult r;
    r.outcome = ReportResult::Outcome::Failed;
    r.message = message;
    return r;
}

ReportResult failed(const Failure& f) {
    store::appendErrorLog(f.description, f.number, QStringLiteral("DATA_MOD"),
                          QStringLiteral("Report2Word"));
    return failedResult(f.message);
}

// The previous report gives its closing section only when it was made from a template of
// this kind and for the same side of the innovation fund.
bool qualifies(const WordDocument& backup, const QString& category) {
    if (!backup.hasBookmark(kModelBookmark))
        return false;
    const QString previous =
        backup.formFieldResult(QStringLiteral("JHLB1"))
            .value_or(backup.bookmarkText(QStringLiteral("JHLB1")).value_or(QString()));
    return store::isInnovationFund(category) == store::isInnovationFund(previous);
}

// Word 97-2003 documents are compound files, which the engine does not read.
bool isBinaryWordFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) &&
           file.read(8) == QByteArray::fromHex("D0CF11E0A1B11AE1");
}

// Reads "Data.xml" afresh; a result when the run stops here. *dataDigest is the digest of the
// very bytes the model was read from.
std::optional<ReportResult> readData(store::Report& data, const QString& reportBaseName,
                                     std::optional<Failure>* failure,
                                     QString* dataDigest = nullptr) {
    // A missing or unreadable file reads as an empty document, refused just below.
    QByteArray bytes;
    QFile file(store::dataFilePath());
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    if (dataDigest)
        *dataDigest = sha256Hex(bytes);
    auto doc = std::make_unique<store::XmlDocument>();
    doc->loadBytes(bytes);
    bytes.clear(); // the tree takes several times its size
    data = store::ReportReader::read(std::move(doc));
    if (data.document().documentElement().name() != store::element::Data.utf8()) {
        ReportResult r;
        r.outcome = ReportResult::Outcome::NoReportData;
        r.message = QStringLiteral("打开XML文件错误");
        return r;
    }
    if (reportBaseName.isEmpty()) {
        const QString why =
            QStringLiteral("结项报告没有文件名：请先保存项目基本情况（项目负责人和合同编号）。");
        *failure = Failure{why, why, store::kErrInvalidCall};
        return failedResult(why);
    }
    return std::nullopt;
}

// Fills the proper template in doc; previousReport, when it exists, may give the closing
// section.
std::optional<Failure> fillTemplate(WordDocument& doc, const store::Report& data,
                                    const QString& previousReport, ReportResult& result,
                                    QString* lostNotice, QString* lostTechnical) {
    const QString category = planCategory(data);
    const QString templatePath = store::usesInnovationFundTemplate(category)
                                     ? innovationTemplatePath()
                                     : ordinaryTemplatePath();
    if (!doc.open(templatePath)) {
        const bool missing = !QFileInfo::exists(templatePath);
        const QString shown = QDir::toNativeSeparators(templatePath);
        const QString message =
            missing ? QStringLiteral("找不到结项报告模板 %1，结项报告没有生成。").arg(shown)
                    : QStringLiteral("结项报告模板 %1 无法使用，结项报告没有生成。\n%2")
                          .arg(shown, doc.errorString());
        return Failure{message, doc.technicalError(),
                       missing ? store::kErrFileNotFound : store::kErrFileAccess};
    }
    doc.setFormFieldShading(false);

    for (const Assignment& a : bookmarkMap(data))
        if (!doc.setFormFieldResult(a.field, a.text) && !result.missingFields.contains(a.field))
            result.missingFields.append(a.field);

    if (!previousReport.isEmpty() && QFileInfo::exists(previousReport)) {
        WordDocument backup;
        if (!backup.open(previousReport)) {
            // What the department wrote into it would be dropped without a word otherwise.
            result.closingSectionLost = true;
            *lostNotice = isBinaryWordFile(previousReport)
                              ? QStringLiteral("上次的结项报告是旧版 Word 格式（Word 97-2003），"
                                               "其中的主管部门意见无法带入新报告，请在新报告中"
                                               "重新填写。")
                              : QStringLiteral("上次的结项报告无法读取（%1），其中的主管部门意见"
                                               "没有带入新报告，请在新报告中重新填写。")
                                    .arg(backup.errorString());
            *lostTechnical = backup.technicalError();
        } else if (qualifies(backup, category)) {
            result.closingSectionCarried = doc.replaceClosingSection(backup, kClosingBookmark);
        }
    }
    return std::nullopt;
}

} // namespace

QString ordinaryTemplatePath() {
    return store::resourcePath(QStringLiteral("templet/wordtemplet.doc"));
}

QString innovationTemplatePath() {
    return store::resourcePath(QStringLiteral("templet/wordtemplet-cxzj.doc"));
}

ReportResult Report2Word(const QString& reportBaseName) {
    store::Report data;
    std::optional<Failure> failure;
    QString dataDigest;
    if (auto stop = readData(data, reportBaseName, &failure, &dataDigest))
        return failure ? failed(*failure) : *stop;

    const QString fileBase = store::safeFileName(reportBaseName);
    const QString reportPath = store::workPath(fileBase + QStringLiteral(".doc"));
    const QString backupPath = store::workPath(fileBase + QStringLiteral(".bak"));
    const QString olderReport = store::workPath(QStringLiteral("1.doc"));
    for (const QString& from : {reportPath, olderReport}) {
        if (!QFileInfo::exists(from))
            continue;
        const QString why = store::copyFileAtomically(from, backupPath);
        if (!why.isEmpty())
            return failed({QStringLiteral("无法备份上次生成的结项报告，结项报告没有生成。\n") + why,
                           why, store::kErrFileAccess});
    }

    WordDocument doc;
    ReportResult result;
    QString lostNotice;
    QString lostTechnical;
    if (const auto f = fillTemplate(doc, data, backupPath, result, &lostNotice, &lostTechnical))
        return failed(*f);
    if (!lostTechnical.isEmpty())
        store::appendErrorLog(lostTechnical, store::kErrFileAccess, QStringLiteral("DATA_MOD"),
                              QStringLiteral("Report2Word"));

    const QString why = doc.save(reportPath);
    if (!why.isEmpty()) {
        // A report Word holds open is locked; a full disk is not helped by closing Word.
        const QFileInfo held(reportPath);
        const auto writeBits =
            QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        if (held.exists() && (!held.isWritable() || !(held.permissions() & writeBits)))
            return failed(
                {QStringLiteral("请先关闭您打开的结项报告Word文档，再进行生成上报文件。\n") + why,
                 why, store::kErrPermissionDenied});
        return failed({QStringLiteral("结项报告没有生成。\n") + why, why, store::kErrFileAccess});
    }
    // Without the record the report cannot be shown to match its data, and the submit would
    // ask for it again.
    const QString unrecorded = recordBinding(bindingFilePath(), dataDigest, reportPath);
    if (!unrecorded.isEmpty())
        return failed({QStringLiteral("结项报告已写入，但无法记录它所依据的数据，请重新生成。\n") +
                           unrecorded,
                       unrecorded, store::kErrFileAccess});

    result.outcome = ReportResult::Outcome::Generated;
    result.reportPath = reportPath;
    result.message =
        QStringLiteral("结项报告已生成，请继续提交工作报告和技术报告，然后点击提交生成上报文件！");
    result.notice = lostNotice;
    if (!lostNotice.isEmpty())
        result.message += u'\n' + lostNotice;
    return result;
}

FilledReport fillReport(const QString& reportBaseName) {
    FilledReport out;
    store::Report data;
    std::optional<Failure> failure;
    if (auto stop = readData(data, reportBaseName, &failure)) {
        out.result = *stop;
        return out;
    }
    // The file Report2Word would keep as the backup it takes the closing section from.
    QString previous;
    const QString fileBase = store::safeFileName(reportBaseName);
    for (const QString& name : {QStringLiteral("1.doc"), fileBase + QStringLiteral(".doc"),
                                fileBase + QStringLiteral(".bak")}) {
        previous = store::workPath(name);
        if (QFileInfo::exists(previous))
            break;
    }
    WordDocument doc;
    QString lostNotice;
    QString lostTechnical;
    if (const auto f = fillTemplate(doc, data, previous, out.result, &lostNotice, &lostTechnical)) {
        out.result = failedResult(f->message);
        return out;
    }
    QString why;
    out.bytes = doc.toBytes(&why);
    if (out.bytes.isEmpty()) {
        out.result = failedResult(QStringLiteral("结项报告没有生成。\n") + why);
        return out;
    }
    out.result.outcome = ReportResult::Outcome::Generated;
    return out;
}

} // namespace report
