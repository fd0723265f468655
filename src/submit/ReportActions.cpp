#include "ReportActions.h"

#include "PreviewDialog.h"
#include "Refuse.h"
#include "report/ReportGenerator.h"
#include "store/FileName.h"
#include "store/Paths.h"
#include "store/ReportReader.h"
#include "store/ui/Dialogs.h"
#include "store/ui/Widgets.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>
#include <QUrl>

#include <algorithm>

namespace submit {
namespace {

const QString kMakeReportCaption = QStringLiteral("生成结项报告(&R)");

} // namespace

ReportActions::DocumentOpener& ReportActions::documentOpener() {
    static DocumentOpener opener = [](const QString& path) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    return opener;
}

ReportActions::ReportActions(pages::PageHost& host, pages::Page& page)
    : QObject(&page), host_(host), page_(page) {
    cmdMakeReport = pages::namedButton(&page, kMakeReportCaption, QStringLiteral("cmdMakeReport"));
    cmdOpenSQS =
        pages::namedButton(&page, QStringLiteral("打开结项报告(&E)"), QStringLiteral("cmdOpenSQS"));
    cmdCheckAll =
        pages::namedButton(&page, QStringLiteral("全面检查(&K)"), QStringLiteral("cmdCheckAll"));
    cmdCheckAll->setToolTip(QStringLiteral("检查所有页面，列出全部问题，不保存"));
    lstProblems = new QListWidget(&page);
    lstProblems->setObjectName(QStringLiteral("lstProblems"));
    lstProblems->setToolTip(QStringLiteral("双击或按回车转到问题所在的位置"));
    cmdPreview =
        pages::namedButton(&page, QStringLiteral("预览(&V)"), QStringLiteral("cmdPreview"));
    cmdPreview->setToolTip(QStringLiteral("按打印的样子逐页查看结项报告，不需要文字处理软件"));
    cmdExportPdf =
        pages::namedButton(&page, QStringLiteral("导出PDF"), QStringLiteral("cmdExportPdf"));

    connect(cmdMakeReport, &QPushButton::clicked, this, &ReportActions::cmdMakeReport_Click);
    connect(cmdOpenSQS, &QPushButton::clicked, this, &ReportActions::cmdOpenSQS_Click);
    connect(cmdCheckAll, &QPushButton::clicked, this, [this] { checkAll(); });
    // The report as the saved pages make it, the same way "生成结项报告" does.
    connect(cmdPreview, &QPushButton::clicked, this,
            [this] { showPreview(&page_, host_.reportBaseName()); });
    connect(cmdExportPdf, &QPushButton::clicked, this,
            [this] { exportPdf(&page_, host_.reportBaseName()); });
    connect(lstProblems, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const int row = lstProblems->row(item);
        if (row < 0 || row >= findings_.size())
            return;
        const pages::Finding finding = findings_[row];
        host_.showProblem(finding.formName, finding.problem.control);
    });
}

QList<pages::Problem> ReportActions::check() const {
    if (QFileInfo::exists(reportPath()))
        return {};
    return {{QStringLiteral("您还未生成结项报告，请生成完毕后再提交！"), cmdMakeReport}};
}

void ReportActions::showFindings(const QList<pages::Finding>& findings) {
    findings_ = findings;
    lstProblems->clear();
    for (const pages::Finding& f : findings)
        lstProblems->addItem(
            QStringLiteral("【%1】%2").arg(host_.pageCaption(f.formName), f.problem.message));
    if (findings.isEmpty())
        lstProblems->addItem(QStringLiteral("未发现问题"));
}

int ReportActions::checkAll() {
    showFindings(pages::checkReport(host_));
    return static_cast<int>(findings_.size());
}

QString ReportActions::reportPath() const {
    return store::workPath(store::safeFileName(host_.reportBaseName()) + QStringLiteral(".doc"));
}

bool ReportActions::stopForProblems(const QList<pages::Finding>& findings, const QString& action) {
    const auto errors = std::count_if(findings.begin(), findings.end(),
                                      [](const pages::Finding& f) { return !f.notice; });
    if (errors == 0)
        return false;
    showFindings(findings);
    refuse(&page_, QStringLiteral("发现 %1 个问题，已列在本页下方的列表中，请逐项修改后再%2。")
                       .arg(errors)
                       .arg(action));
    lstProblems->setCurrentRow(0);
    lstProblems->setFocus(Qt::OtherFocusReason);
    return true;
}

// Only pages that hold this run's report say anything about it; after a restart the pages are
// empty while the saved report may be complete. What the saved report lacks counts always.
QList<pages::Finding> ReportActions::pageFindings(bool withOwn) {
    QList<pages::Finding> findings =
        host_.pagesHoldReport()
            ? pages::checkReport(host_)
            : pages::completenessProblems(store::ReportReader::readFile(store::dataFilePath()));
    if (!withOwn)
        findings.erase(std::remove_if(findings.begin(), findings.end(),
                                      [this](const pages::Finding& f) {
                                          return f.formName == page_.formName();
                                      }),
                       findings.end());
    return findings;
}

void ReportActions::cmdMakeReport_Click() {
    // The report itself is what this makes; the documents come after it.
    if (stopForProblems(pageFindings(false), QStringLiteral("生成结项报告")))
        return;
    ui::inform(&page_, QStringLiteral("如果有word文档打开，请先关闭所有打开的word文档!"));
    report::ReportResult result;
    {
        const ui::WaitCursor wait;
        cmdMakeReport->setEnabled(false);
        cmdMakeReport->setText(QStringLiteral("正在生成..."));
        cmdMakeReport->repaint();
        result = report::Report2Word(host_.reportBaseName());
        if (result.outcome == report::ReportResult::Outcome::Generated)
            documentOpener()(result.reportPath);
        cmdMakeReport->setText(kMakeReportCaption);
        cmdMakeReport->setEnabled(true);
    }
    // Shown after the normal cursor is back, so the box never sits under the wait cursor.
    if (result.outcome == report::ReportResult::Outcome::Failed)
        refuse(&page_, result.message);
    else
        ui::inform(&page_, result.message);
}

void ReportActions::cmdOpenSQS_Click() {
    documentOpener()(reportPath());
}

} // namespace submit
