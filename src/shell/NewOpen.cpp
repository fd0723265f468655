// New report and open submission file: clearing every page and replacing the working files.
#include "MainWindow.h"

#include "pages/Form1.h"
#include "store/Clock.h"
#include "store/ErrorLog.h"
#include "store/Paths.h"
#include "store/ReportDoc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSettings>
#include <QTextEdit>

namespace shell {
namespace {

void writeEspSetting(const QString& text) {
    QSettings settings(QStringLiteral("Quorl"), QStringLiteral("Quorl"));
    settings.beginGroup(QStringLiteral("PBXN"));
    settings.setValue(QStringLiteral("ESP_FILE"), text);
}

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
    for (const auto& [name, p] : pages_)
        resetControls(p);
    txtTemp_->clear();
    txtTemp1_->clear();
    if (auto* form1 = qobject_cast<pages::Form1*>(existingPage(QStringLiteral("Form1"))))
        form1->setNewReportDefaults();
    lblEsp->setText(QStringLiteral("尚未填写结项报告"));
    writeEspSetting(lblEsp->text());
}

void frmMain::mnuFileNew_Click() {
    const QString folder = store::programFolder();
    removeFiles(folder, {QStringLiteral("*.xml"), QStringLiteral("*.doc"), QStringLiteral("*.bak")});
    removeFiles(store::attachFolder(), {QStringLiteral("*")});
    ClearData();
    QFile::copy(store::templatePath(), store::dataFilePath());
    store::discardReportDoc();
}

void frmMain::mnuFileOpen_Click() {}

} // namespace shell
