/*
 * Writes one package's closing report without a window. runReport checks both paths, stages the
 * package and puts its own report in place as the previous one. It then fills a new report from
 * the staged data and writes it either as Word bytes or, for a ".pdf" output, through a preview
 * that turns those bytes into PDF.
 */
#include "HeadlessReport.h"

#include "CommandLine.h"
#include "OpenPackage.h"
#include "report/Preview.h"
#include "report/ReportGenerator.h"
#include "store/FieldNames.h"
#include "store/Paths.h"
#include "store/ReportReader.h"
#include "store/SafeFile.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

namespace shell {
namespace {

// Every message to stderr carries the "jxbg：" prefix and ends its own line.
void complain(const QString& text) {
    std::fputs((QStringLiteral("jxbg：") + text + u'\n').toUtf8().constData(), stderr);
}

QString shown(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString writePdf(const QString& path, const QByteArray& wordReport) {
    report::ReportPreview preview;
    // If the preview cannot load the Word report, the preview's error text becomes the failure
    // reason.
    if (!preview.load(wordReport))
        return preview.errorString();
    return preview.writePdf(path);
}

} // namespace

std::optional<ReportFormat> reportFormatOf(const QString& outputPath) {
    const QString suffix = QFileInfo(outputPath).suffix();
    if (suffix.compare(u"doc", Qt::CaseInsensitive) == 0)
        return ReportFormat::Word;
    if (suffix.compare(u"pdf", Qt::CaseInsensitive) == 0)
        return ReportFormat::Pdf;
    return std::nullopt;
}

int runReport(const QString& packagePath, const QString& outputPath) {
    if (!QFileInfo(packagePath).isFile()) {
        complain(QStringLiteral("找不到上报文件 %1。").arg(shown(packagePath)));
        return exit_status::kUnreadable;
    }
    const QFileInfo output(outputPath);
    // Only an existing output can be compared, since a file that does not exist has no canonical
    // path and cannot be the package anyway.
    if (output.exists() &&
        output.canonicalFilePath() == QFileInfo(packagePath).canonicalFilePath()) {
        complain(QStringLiteral("输出文件不能是上报文件本身。"));
        return exit_status::kFailed;
    }
    if (!output.absoluteDir().exists()) {
        complain(QStringLiteral("输出文件夹 %1 不存在。").arg(shown(output.absolutePath())));
        return exit_status::kFailed;
    }

    // Opened as the Open button opens it, into this run's own work folder.
    StagedPackage staged(packagePath, QStringLiteral("临时文件夹"));
    if (!staged.ok()) {
        complain(QStringLiteral("无法读取上报文件 %1：%2。")
                     .arg(shown(packagePath), staged.failure().message));
        // A work folder that cannot be written is a failure of this run, not of the package, so it
        // gives kFailed rather than kUnreadable.
        return staged.failure().folderUnwritable ? exit_status::kFailed : exit_status::kUnreadable;
    }
    // The package's own report is the previous one, as after Open of a package under the name
    // the save proposes: what the department wrote into its closing section is kept.
    const OpenFailure placed = staged.replaceWorkingFiles(QStringLiteral("1.doc"));
    if (!placed.message.isEmpty()) {
        complain(QStringLiteral("结项报告没有生成：%1。").arg(placed.message));
        return exit_status::kFailed;
    }
    // Named as the basics page names it.
    const store::Record project = store::ReportReader::readFile(store::dataFilePath()).project();
    const report::FilledReport filled =
        report::fillReport(project.text(store::field::FZR) + project.text(store::field::HTBH));
    if (filled.result.outcome != report::ReportResult::Outcome::Generated) {
        // The generator's own words, as the submit page shows them.
        complain(filled.result.message);
        return exit_status::kFailed;
    }
    if (filled.result.closingSectionLost)
        complain(QStringLiteral("提示：上报文件中原有的结项报告无法读取，其中的主管部门意见"
                                "没有带入新报告。"));

    // Only a ".pdf" suffix gives PDF; ".doc" and any other suffix get the Word bytes as they are.
    const QString why = reportFormatOf(outputPath) == ReportFormat::Pdf
                            ? writePdf(outputPath, filled.bytes)
                            : store::writeAndReadBack(outputPath, filled.bytes);
    if (!why.isEmpty()) {
        complain(QStringLiteral("结项报告没有写出：%1").arg(why));
        return exit_status::kFailed;
    }
    return exit_status::kDone;
}

} // namespace shell
