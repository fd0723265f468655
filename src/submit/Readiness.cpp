/*
 * Holds the submit page's refusal texts in one place. It turns a report binding and the presence
 * of gzbg.doc and jsbg.doc in a folder into a problem list ordered as follows: the report's
 * standing first, then the work report, then the technical report.
 */
#include "Readiness.h"

#include <QDir>
#include <QFileInfo>

namespace submit {

QString notGeneratedMessage() {
    return QStringLiteral("您还未生成结项报告，请生成完毕后再提交！");
}

QString reportHeldOpenMessage() {
    return QStringLiteral("请先关闭您打开的结项报告Word文档，再进行提交。");
}

QString staleReportMessage() {
    return QStringLiteral("数据在生成结项报告后已修改，请重新生成结项报告");
}

QString missingWorkReportMessage() {
    return QStringLiteral("您还未上传工作报告，请上传完毕后再提交！");
}

QString missingTechReportMessage() {
    return QStringLiteral("您还未上传技术报告，请上传完毕后再提交！");
}

QString reportProblem(report::Binding binding) {
    if (binding == report::Binding::NoReport)
        return notGeneratedMessage();
    if (binding == report::Binding::ReportUnreadable)
        return reportHeldOpenMessage();
    // Every other binding that isStale judges stale gets the stale message; the rest, such as a
    // match, give an empty string, which packageReadiness leaves out.
    if (report::isStale(binding))
        return staleReportMessage();
    return {};
}

QStringList packageReadiness(const QString& folder) {
    QStringList problems;
    if (const QString report = reportProblem(report::judgePackageFolder(folder)); !report.isEmpty())
        problems << report;
    const QDir dir(folder);
    if (!QFileInfo(dir.filePath(QStringLiteral("gzbg.doc"))).isFile())
        problems << missingWorkReportMessage();
    if (!QFileInfo(dir.filePath(QStringLiteral("jsbg.doc"))).isFile())
        problems << missingTechReportMessage();
    return problems;
}

} // namespace submit
