// New report and open submission file: clearing every page and replacing the working files.
#include "MainWindow.h"

#include "LoadAllPages.h"
#include "OpenPackage.h"
#include "report/ReportBinding.h"
#include "store/TextUtil.h"
#include "store/XmlDocument.h"
#include "store/ui/Dialogs.h"
#include "store/ui/Widgets.h"
#include "submit/Form17.h"
#include "submit/Zip.h"

#include "pages/BasicsPage.h"
#include "store/Clock.h"
#include "store/ErrorLog.h"
#include "store/Paths.h"
#include "store/ReportDoc.h"
#include "store/SafeFile.h"
#include "store/Settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTextEdit>

#include <optional>

namespace shell {
namespace {

// Deletes the files of a folder matching the patterns; failures are skipped.
void removeFiles(const QString& folder, const QStringList& patterns) {
    QDir dir(folder);
    for (const QString& name : dir.entryList(patterns, QDir::Files | QDir::Hidden))
        dir.remove(name);
}

// Resets one widget tree: texts emptied, boxes unchecked, lists without a choice, dates
// today. Setting them runs the widgets' change handling, as an edit by the user would.
void resetControls(QWidget* root) {
    for (QLineEdit* box : root->findChildren<QLineEdit*>()) {
        // The editors inside lists and date pickers belong to those controls.
        if (qobject_cast<QComboBox*>(box->parentWidget()) ||
            qobject_cast<QAbstractSpinBox*>(box->parentWidget()))
            continue;
        box->clear();
    }
    for (QTextEdit* box : root->findChildren<QTextEdit*>())
        box->clear();
    for (QPlainTextEdit* box : root->findChildren<QPlainTextEdit*>())
        box->clear();
    for (QCheckBox* box : root->findChildren<QCheckBox*>())
        box->setChecked(false);
    for (QComboBox* list : root->findChildren<QComboBox*>()) {
        // Hidden companion lists are list boxes, which clearing leaves alone.
        if (list->property("keepOnClear").toBool())
            continue;
        list->setCurrentIndex(-1);
    }
    for (QDateEdit* picker : root->findChildren<QDateEdit*>())
        picker->setDate(store::today());
}

} // namespace

void frmMain::ClearData() {
    // Last page first: the work indicators copy their figures into the result pages, which
    // must already be empty then, or their own checks would object to the copies.
    QStringList order;
    for (const ButtonSpec& b : buttonColumn())
        if (b.formName)
            order.prepend(QString::fromUtf16(b.formName));
    order.insert(order.indexOf(QStringLiteral("Form12")), QStringLiteral("Form12_1"));
    for (const auto& [name, p] : pages_)
        if (!order.contains(name))
            order.prepend(name);
    for (const QString& name : order)
        if (pages::Page* p = existingPage(name)) {
            resetControls(p);
            p->forgetStored();
        }
    fundingTotals_->set({}, {});
    if (auto* form1 = qobject_cast<pages::BasicsPage*>(existingPage(QStringLiteral("Form1"))))
        form1->setNewReportDefaults();
    lblEsp->setText(QStringLiteral("尚未填写结项报告"));
    store::writeEspSetting(lblEsp->text());
}

void frmMain::mnuFileNew_Click() {
    const QString folder = store::workFolder();
    removeFiles(folder, {QStringLiteral("*.xml"), QStringLiteral("*.doc"), QStringLiteral("*.bak"),
                         report::bindingFileName()});
    removeFiles(store::attachFolder(), {QStringLiteral("*")});
    ClearData();
    // Without the template the next page save starts the report document afresh.
    const QString copied = store::copyFileAtomically(store::templatePath(), store::dataFilePath());
    if (!copied.isEmpty())
        store::appendErrorLog(copied, store::kErrFileAccess, QStringLiteral("Main_Form"),
                              QStringLiteral("mnuFileNew_Click"));
    store::discardReport();
    forgetEdits();
    notePagesFilled(false);
}

void frmMain::mnuFileOpen_Click() {
    ui::FileDialogOptions options;
    options.title = QStringLiteral("打开上报文件");
    options.filter = QStringLiteral("上报文件|*.esp");
    options.folder = ui::packageFolder();
    options.mustExist = true;
    options.askOverwrite = false;
    const QString chosen = ui::openFileName(this, options);
    if (chosen.isEmpty())
        return;
    openSubmissionFile(chosen);
}

void frmMain::openSubmissionFile(const QString& chosen) {
    const auto refuse = [this](const OpenFailure& failure) {
        if (!failure.detail.isEmpty())
            store::appendErrorLog(failure.detail, store::kErrFileAccess,
                                  QStringLiteral("Main_Form"), QStringLiteral("mnuFOpen_Click"));
        ui::message(this,
                    QStringLiteral("打开文件错误：%1，当前报告保持不变。").arg(failure.message),
                    ui::Buttons::Ok, ui::Icon::Information, QStringLiteral("错误"));
    };
    // The whole package is judged before anything of the current report is replaced.
    std::optional<StagedPackage> staged;
    {
        const ui::WaitCursor wait;
        staged.emplace(chosen);
    }
    if (!staged->ok())
        return refuse(staged->failure());
    if (hasUnsavedEdits() &&
        !ui::askYesNo(this,
                      QStringLiteral(
                          "当前报告有尚未保存的修改，打开其他上报文件后这些修改将丢失。是否继续？"),
                      QStringLiteral("提示")))
        return;

    const ui::WaitCursor wait;
    const QString reportName =
        store::replaceText(QFileInfo(chosen).fileName(), QStringLiteral(".esp"), QString()) +
        QStringLiteral(".doc");
    const OpenFailure failure = staged->replaceWorkingFiles(reportName);
    if (!failure.message.isEmpty())
        return refuse(failure);

    ui::rememberPackageFolder(chosen);
    ClearData();
    store::discardReport();
    fillPages(*this, store::getReport());
    staged.reset();
    forgetEdits();
    notePagesFilled(true);
    if (pages::BasicsPage* form1 = basicsPage())
        setReportBaseName(form1->reportBaseName());
    // The list on the submit page speaks of the report just opened, its Word report included.
    if (auto* submitPage = qobject_cast<submit::Form17*>(existingPage(QStringLiteral("Form17"))))
        submitPage->checkAll();
}

} // namespace shell
