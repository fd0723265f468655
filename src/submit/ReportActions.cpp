/*
 * Creates the report buttons and problem list on the page and wires them. findings_ keeps the last
 * listed findings so that a row in lstProblems leads back to its page and control. generate wraps
 * Report2Word; the button click refuses on page findings other than this page's own, then
 * generates and opens the report, while regenerate serves the submit and also demands a matching
 * binding. checkAll merges the report-wide check with the page's own check. binding compares the
 * data file, the report path and the binding record.
 */
#include "ReportActions.h"

#include "AttachmentPanel.h"
#include "PreviewDialog.h"
#include "Refuse.h"
#include "store/FileName.h"
#include "store/Paths.h"
#include "store/ui/Dialogs.h"
#include "store/ui/Widgets.h"

#include <QDesktopServices>
#include <QListWidget>
#include <QPushButton>
#include <QUrl>

#include <algorithm>

namespace submit {
namespace {

// Kept in one place because generate swaps the button text and must put this caption back.
const QString kMakeReportCaption = QStringLiteral("生成结项报告(&R)");

// Names only the documents the user still has to hand in.
QString generatedMessage(const report::ReportResult& result) {
    const QStringList missing = AttachmentPanel::missingRequired();
    // The missing document names are joined with 和; a notice from the generator is added on a new
    // line.
    QString text = missing.isEmpty()
                       ? QStringLiteral("结项报告已生成，请点击提交生成上报文件！")
                       : QStringLiteral("结项报告已生成，请继续提交%1，然后点击提交生成上报文件！")
                             .arg(missing.join(u'和'));
    if (!result.notice.isEmpty())
        text += u'\n' + result.notice;
    return text;
}

} // namespace

ReportActions::DocumentOpener& ReportActions::documentOpener() {
    // A function-local static, so every instance shares one opener, and assigning through the
    // returned reference replaces it.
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
        // The "no problems" row sits at row 0 while findings_ is empty, so its activation fails
        // the bounds test and does nothing.
        if (row < 0 || row >= findings_.size())
            return;
        const pages::Finding finding = findings_[row];
        host_.showProblem(finding.formName, finding.problem.control);
    });
}

QList<pages::Problem> ReportActions::check() const {
    if (const QString problem = reportProblem(binding()); !problem.isEmpty())
        return {{problem, cmdMakeReport}};
    return {};
}

report::Binding ReportActions::binding() const {
    return report::judgeBinding(store::dataFilePath(), reportPath(), report::bindingFilePath());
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
    QList<pages::Finding> findings = pages::checkReport(host_);
    // The page's own problems concern files on disk, not what the pages hold, so they are listed
    // even when the report-wide check leaves the pages out; before the notices, once.
    auto at = std::find_if(findings.begin(), findings.end(),
                           [](const pages::Finding& f) { return f.notice; });
    for (const pages::Problem& p : page_.check()) {
        const bool listed =
            std::any_of(findings.begin(), findings.end(), [&](const pages::Finding& f) {
                return f.formName == page_.formName() && f.problem.control == p.control &&
                       f.problem.message == p.message;
            });
        if (!listed)
            at = std::next(findings.insert(at, {page_.formName(), p}));
    }
    showFindings(findings);
    // The count includes notices as well as errors.
    return static_cast<int>(findings_.size());
}

QString ReportActions::reportPath() const {
    return store::workPath(store::safeFileName(host_.reportBaseName()) + QStringLiteral(".doc"));
}

bool ReportActions::stopForProblems(const QList<pages::Finding>& findings, const QString& action) {
    // Only non-notice findings stop the action. Example: three findings, one of them a notice,
    // give a message counting 2, while the list shows all three.
    const auto errors = std::count_if(findings.begin(), findings.end(),
                                      [](const pages::Finding& f) { return !f.notice; });
    if (errors == 0)
        return false;
    showFindings(findings);
    refuse(&page_, QStringLiteral("发现 %1 个问题，已列在本页下方的列表中，请逐项修改后再%2。")
                       .arg(errors)
                       .arg(action));
    // Row 0 is selected and focused so that Enter goes straight to the first listed finding.
    lstProblems->setCurrentRow(0);
    lstProblems->setFocus(Qt::OtherFocusReason);
    return true;
}

// After a restart the pages are empty while the saved report may be complete: the check then
// judges the saved report as it stands.
QList<pages::Finding> ReportActions::pageFindings(bool withOwn) {
    QList<pages::Finding> findings = pages::checkReport(host_);
    // Without withOwn, every finding of this page is dropped, since generating the report does not
    // wait on the documents or the report's own standing.
    if (!withOwn)
        findings.erase(std::remove_if(findings.begin(), findings.end(),
                                      [this](const pages::Finding& f) {
                                          return f.formName == page_.formName();
                                      }),
                       findings.end());
    return findings;
}

QList<pages::Finding> ReportActions::submitFindings() {
    QList<pages::Finding> findings = pageFindings(true);
    // check() gives at most one problem on the button, and with a report it is its standing.
    if (binding() != report::Binding::NoReport)
        findings.erase(std::remove_if(findings.begin(), findings.end(),
                                      [this](const pages::Finding& f) {
                                          return f.formName == page_.formName() &&
                                                 f.problem.control == cmdMakeReport;
                                      }),
                       findings.end());
    return findings;
}

report::ReportResult ReportActions::generate(bool open) {
    const ui::WaitCursor wait;
    // Disabled and repainted at once because Report2Word runs in the event loop's thread. The
    // caption is put back on every outcome, since nothing returns early.
    cmdMakeReport->setEnabled(false);
    cmdMakeReport->setText(QStringLiteral("正在生成..."));
    cmdMakeReport->repaint();
    const report::ReportResult result = report::Report2Word(host_.reportBaseName());
    if (open && result.outcome == report::ReportResult::Outcome::Generated)
        documentOpener()(result.reportPath);
    cmdMakeReport->setText(kMakeReportCaption);
    cmdMakeReport->setEnabled(true);
    return result;
}

void ReportActions::cmdMakeReport_Click() {
    // The report itself is what this makes; the documents come after it.
    if (stopForProblems(pageFindings(false), QStringLiteral("生成结项报告")))
        return;
    ui::inform(&page_, QStringLiteral("如果有word文档打开，请先关闭所有打开的word文档!"));
    // Messages come after the normal cursor is back, so no box sits under the wait cursor.
    const report::ReportResult result = generate(true);
    // A Failed outcome is refused. Generated reruns checkAll, since the report's standing has
    // changed, before telling what is still missing. Any other outcome is plain information.
    if (result.outcome == report::ReportResult::Outcome::Failed) {
        refuse(&page_, result.message);
    } else if (result.outcome == report::ReportResult::Outcome::Generated) {
        checkAll();
        ui::inform(&page_, generatedMessage(result));
    } else {
        ui::inform(&page_, result.message);
    }
}

bool ReportActions::regenerate() {
    const report::ReportResult result = generate(false);
    // Any outcome but Generated counts as failure here, shown in an error box.
    if (result.outcome != report::ReportResult::Outcome::Generated) {
        refuse(&page_, result.message);
        return false;
    }
    checkAll();
    // The department's opinion that could not be carried over is for the user to write again.
    if (!result.notice.isEmpty())
        ui::inform(&page_, result.notice);
    // Even after a successful generation the binding must be Matches, or the submit is refused as
    // stale.
    if (binding() != report::Binding::Matches) {
        refuse(&page_, staleReportMessage());
        return false;
    }
    return true;
}

void ReportActions::cmdOpenSQS_Click() {
    // The path is handed to the opener whether or not the report exists.
    documentOpener()(reportPath());
}

} // namespace submit
