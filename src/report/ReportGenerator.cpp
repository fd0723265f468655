#include "ReportGenerator.h"

#include "WordDocument.h"
#include "store/ErrorLog.h"
#include "store/FileName.h"
#include "store/Paths.h"
#include "store/PlanCategory.h"
#include "store/SafeFile.h"
#include "store/XmlDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <string_view>

namespace report {
namespace {

const QString kClosingBookmark = QStringLiteral("ZGBMYJ");
const QString kModelBookmark = QStringLiteral("MODEL2009");

ReportResult failed(const QString& message, const QString& description, int number) {
    store::appendErrorLog(description, number, QStringLiteral("DATA_MOD"),
                          QStringLiteral("Report2Word"));
    ReportResult r;
    r.outcome = ReportResult::Outcome::Failed;
    r.message = message;
    return r;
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

} // namespace

QString ordinaryTemplatePath() {
    return store::resourcePath(QStringLiteral("templet/wordtemplet.doc"));
}

QString innovationTemplatePath() {
    return store::resourcePath(QStringLiteral("templet/wordtemplet-cxzj.doc"));
}

ReportResult Report2Word(const QString& reportBaseName, const LivePageValues& live) {
    store::XmlDocument data;
    data.load(store::dataFilePath());
    if (std::string_view(data.documentElement().name()) != "Data") {
        ReportResult r;
        r.outcome = ReportResult::Outcome::NoReportData;
        r.message = QStringLiteral("打开XML文件错误");
        return r;
    }
    if (reportBaseName.isEmpty()) {
        const QString why =
            QStringLiteral("结项报告没有文件名：请先保存项目基本情况（项目负责人和合同编号）。");
        return failed(why, why, store::kErrInvalidCall);
    }

    const QString fileBase = store::safeFileName(reportBaseName);
    const QString reportPath = store::workPath(fileBase + QStringLiteral(".doc"));
    const QString backupPath = store::workPath(fileBase + QStringLiteral(".bak"));
    const QString olderReport = store::workPath(QStringLiteral("1.doc"));
    for (const QString& from : {reportPath, olderReport}) {
        if (!QFileInfo::exists(from))
            continue;
        const QString why = store::copyFileAtomically(from, backupPath);
        if (!why.isEmpty())
            return failed(QStringLiteral("无法备份上次生成的结项报告，结项报告没有生成。\n") + why,
                          why, store::kErrFileAccess);
    }

    const QString templatePath = store::usesInnovationFundTemplate(live.planCategory)
                                     ? innovationTemplatePath()
                                     : ordinaryTemplatePath();
    WordDocument doc;
    if (!doc.open(templatePath)) {
        const bool missing = !QFileInfo::exists(templatePath);
        const QString shown = QDir::toNativeSeparators(templatePath);
        const QString message =
            missing ? QStringLiteral("找不到结项报告模板 %1，结项报告没有生成。").arg(shown)
                    : QStringLiteral("结项报告模板 %1 无法使用，结项报告没有生成。\n%2")
                          .arg(shown, doc.errorString());
        return failed(message, doc.technicalError(),
                      missing ? store::kErrFileNotFound : store::kErrFileAccess);
    }
    doc.setFormFieldShading(false);

    ReportResult result;
    for (const Assignment& a : bookmarkMap(data, live))
        if (!doc.setFormFieldResult(a.field, a.text) && !result.missingFields.contains(a.field))
            result.missingFields.append(a.field);

    QString lostNotice;
    if (QFileInfo::exists(backupPath)) {
        WordDocument backup;
        if (!backup.open(backupPath)) {
            // What the department wrote into it would be dropped without a word otherwise.
            result.closingSectionLost = true;
            lostNotice = isBinaryWordFile(backupPath)
                             ? QStringLiteral("上次的结项报告是旧版 Word 格式（Word 97-2003），"
                                              "其中的主管部门意见无法带入新报告，请在新报告中"
                                              "重新填写。")
                             : QStringLiteral("上次的结项报告无法读取（%1），其中的主管部门意见"
                                              "没有带入新报告，请在新报告中重新填写。")
                                   .arg(backup.errorString());
            store::appendErrorLog(backup.technicalError(), store::kErrFileAccess,
                                  QStringLiteral("DATA_MOD"), QStringLiteral("Report2Word"));
        } else if (qualifies(backup, live.planCategory)) {
            result.closingSectionCarried = doc.replaceClosingSection(backup, kClosingBookmark);
        }
    }

    const QString why = doc.save(reportPath);
    if (!why.isEmpty()) {
        // A report Word holds open is locked; a full disk is not helped by closing Word.
        const QFileInfo held(reportPath);
        const auto writeBits =
            QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
        if (held.exists() && (!held.isWritable() || !(held.permissions() & writeBits)))
            return failed(
                QStringLiteral("请先关闭您打开的结项报告Word文档，再进行生成上报文件。\n") + why,
                why, store::kErrPermissionDenied);
        return failed(QStringLiteral("结项报告没有生成。\n") + why, why, store::kErrFileAccess);
    }

    result.outcome = ReportResult::Outcome::Generated;
    result.reportPath = reportPath;
    result.message =
        QStringLiteral("结项报告已生成，请继续提交工作报告和技术报告，然后点击提交生成上报文件！");
    if (!lostNotice.isEmpty())
        result.message += u'\n' + lostNotice;
    return result;
}

} // namespace report
