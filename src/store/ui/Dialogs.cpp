#include "Dialogs.h"

#include "store/Paths.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QMessageBox>
#include <QSettings>
#include <QTranslator>

namespace ui {

Answer message(QWidget* parent, const QString& text, Buttons buttons, Icon icon,
               const QString& title) {
    QMessageBox box(parent);
    box.setObjectName(QStringLiteral("msgBox"));
    box.setWindowTitle(title.isEmpty() ? QApplication::applicationDisplayName() : title);
    box.setText(text);
    switch (icon) {
    case Icon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case Icon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case Icon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case Icon::Critical:
        box.setIcon(QMessageBox::Critical);
        break;
    case Icon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    switch (buttons) {
    case Buttons::Ok:
        box.setStandardButtons(QMessageBox::Ok);
        break;
    case Buttons::OkCancel:
        box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Ok);
        break;
    case Buttons::YesNo:
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        break;
    }
    box.button(buttons == Buttons::YesNo ? QMessageBox::Yes : QMessageBox::Ok)
        ->setText(buttons == Buttons::YesNo ? QStringLiteral("是(&Y)") : QStringLiteral("确定"));
    if (buttons == Buttons::YesNo)
        box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    if (buttons == Buttons::OkCancel)
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    case QMessageBox::Ok:
        return Answer::Ok;
    default:
        // Closing the box by its title bar counts as the negative answer.
        return buttons == Buttons::YesNo ? Answer::No
               : buttons == Buttons::Ok  ? Answer::Ok
                                         : Answer::Cancel;
    }
}

void inform(QWidget* parent, const QString& text, const QString& title) {
    message(parent, text, Buttons::Ok, Icon::None, title);
}

bool askYesNo(QWidget* parent, const QString& text, const QString& title) {
    return message(parent, text, Buttons::YesNo, Icon::Question, title) == Answer::Yes;
}

QString qtFilter(const QString& pipeFilter) {
    const QStringList parts = pipeFilter.split(u'|');
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QString patterns = parts[i + 1];
        patterns.replace(u';', u' ');
        filters << QStringLiteral("%1 (%2)").arg(parts[i], patterns);
    }
    return filters.join(QStringLiteral(";;"));
}

namespace {

bool& nativeDialogs() {
    static bool value = true;
    return value;
}

QString withExtension(const QString& path, const QString& extension) {
    if (extension.isEmpty() || path.endsWith(extension, Qt::CaseInsensitive))
        return path;
    return path + extension;
}

QString runFileDialog(QWidget* parent, const FileDialogOptions& o, bool save) {
    QFileDialog dialog(parent, o.title);
    dialog.setObjectName(QStringLiteral("fileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, !nativeDialogs());
    dialog.setNameFilter(qtFilter(o.filter));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save || !o.mustExist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !o.askOverwrite);
    if (!o.folder.isEmpty())
        dialog.setDirectory(o.folder);
    // The dialog adds it to a name without any dot; a name with one is completed below.
    if (o.extension.startsWith(u'.'))
        dialog.setDefaultSuffix(o.extension.mid(1));
    if (!o.fileName.isEmpty())
        dialog.selectFile(o.fileName);
    for (;;) {
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return {};
        const QString chosen = dialog.selectedFiles().constFirst();
        const QString path = withExtension(chosen, o.extension);
        // The dialog asked about the name as typed, not about the one written.
        if (!save || path == chosen || !o.askOverwrite || !QFileInfo::exists(path) ||
            askYesNo(
                &dialog,
                QStringLiteral("%1 已存在。\n您想要替换它吗？").arg(QFileInfo(path).fileName()),
                QStringLiteral("提示")))
            return path;
        dialog.selectFile(QFileInfo(path).fileName());
    }
}

} // namespace

void setNativeFileDialogs(bool native) {
    nativeDialogs() = native;
}

namespace {
const QString kOrganisation = QStringLiteral("Quorl");
const QString kPackageFolder = QStringLiteral("PBXN/PackageFolder");
} // namespace

QString packageFolder() {
    const QString folder = QSettings(kOrganisation, kOrganisation).value(kPackageFolder).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : store::packageFolder();
}

void rememberPackageFolder(const QString& packagePath) {
    QSettings(kOrganisation, kOrganisation)
        .setValue(kPackageFolder, QFileInfo(packagePath).absolutePath());
}

bool installQtTranslation(const QString& programFolder) {
    // The date pickers' calendars name months and weekdays by the locale, not by the
    // translation; Chinese writes numbers as English does, so nothing else changes.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    auto* translator = new QTranslator(QCoreApplication::instance());
    if (!translator->load(QStringLiteral("qtbase_zh_CN"),
                          QDir(programFolder).filePath(QStringLiteral("translations")))) {
        delete translator;
        return false;
    }
    return QCoreApplication::installTranslator(translator);
}

QString saveFileName(QWidget* parent, const FileDialogOptions& options) {
    return runFileDialog(parent, options, true);
}

QString openFileName(QWidget* parent, const FileDialogOptions& options) {
    return runFileDialog(parent, options, false);
}

} // namespace ui
