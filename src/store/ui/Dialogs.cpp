/*
 * Wraps Qt's message box and file dialog in Chinese for the rest of the program. message maps the
 * program's Buttons and Icon onto a QMessageBox with Chinese captions and folds its result into an
 * Answer; inform and askYesNo are shorthands over it. saveFileName and openFileName both go
 * through runFileDialog, which converts a pipe-separated filter with qtFilter and, only when Qt's
 * own dialog is used rather than the platform's (a switch set through setNativeFileDialogs), lays
 * a proxy model over the file list and widens its columns. The package folder is kept in QSettings
 * and falls back to store::packageFolder when unset or no longer a folder, and
 * installQtTranslation sets the Chinese locale and loads two translators.
 */
#include "Dialogs.h"

#include "Widgets.h"
#include "store/Paths.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSettings>
#include <QStyle>
#include <QTranslator>
#include <QTreeView>

#include <algorithm>
#include <utility>
#include <vector>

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
    // button() is only called on a button set just above: Yes exists only with YesNo, and Ok with
    // both Ok and OkCancel; the "(&Y)" and "(&N)" captions keep the Alt+Y and Alt+N shortcuts.
    box.button(buttons == Buttons::YesNo ? QMessageBox::Yes : QMessageBox::Ok)
        ->setText(buttons == Buttons::YesNo ? QStringLiteral("是(&Y)") : QStringLiteral("确定"));
    if (buttons == Buttons::YesNo)
        box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    if (buttons == Buttons::OkCancel)
        box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    // exec returns the standard button that closed the box, so Cancel and any other result land in
    // the default branch.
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

// A function-local static holds its default before any call to setNativeFileDialogs, whatever the
// order of static initialisation; the setter writes through the returned reference.
bool& nativeDialogs() {
    static bool value = true;
    return value;
}

// Compared without case, so "a.DOC" stays as it is with ".doc", while "a.txt" becomes "a.txt.doc".
QString withExtension(const QString& path, const QString& extension) {
    if (extension.isEmpty() || path.endsWith(extension, Qt::CaseInsensitive))
        return path;
    return path + extension;
}

// Qt's file list writes sizes and dates in the system's locale, which on many a desktop is
// English whatever the program's; here they follow the program's, and a file the filter
// names takes the filter's name as its type.
class ChineseFileColumns : public QIdentityProxyModel {
public:
    // Each pattern becomes a wildcard expression paired with its filter's name; "*" and "*.*" are
    // skipped so a catch-all entry does not name every file. Since fileType takes the first match,
    // the filter's order decides between overlapping patterns.
    ChineseFileColumns(const QString& pipeFilter, QObject* parent) : QIdentityProxyModel(parent) {
        const QStringList parts = pipeFilter.split(u'|');
        for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
            for (const QString& pattern : parts[i + 1].split(u';', Qt::SkipEmptyParts))
                if (pattern != u"*.*" && pattern != u"*")
                    kinds_.push_back(
                        {QRegularExpression::fromWildcard(pattern.trimmed(), Qt::CaseInsensitive),
                         parts[i]});
    }

    // Only the display role is rewritten, and only over a QFileSystemModel; every other role or
    // model passes through unchanged.
    QVariant data(const QModelIndex& index, int role) const override {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        if (role != Qt::DisplayRole || !files || !index.isValid())
            return QIdentityProxyModel::data(index, role);
        const QModelIndex source = mapToSource(index);
        const QFileInfo info = files->fileInfo(source);
        switch (index.column()) {
        case kSize:
            // Folders show no size; files show one decimal in 1024-based units as the program's
            // locale writes them.
            return info.isDir() ? QString()
                                : QLocale().formattedDataSize(info.size(), 1,
                                                              QLocale::DataSizeTraditionalFormat);
        case kType:
            return info.isFile() ? fileType(info, files->type(source))
                                 : QIdentityProxyModel::data(index, role);
        case kModified:
            return QLocale().toString(files->lastModified(source), kDateFormat);
        default:
            return QIdentityProxyModel::data(index, role);
        }
    }

    // These are QFileSystemModel's size, type and date columns; fitColumns indexes its samples by
    // column minus one, so the order must stay.
    static constexpr int kSize = 1;
    static constexpr int kType = 2;
    static constexpr int kModified = 3;
    static inline const QString kDateFormat = QStringLiteral("yyyy/M/d HH:mm");

private:
    QString fileType(const QFileInfo& info, const QString& qtType) const {
        for (const auto& [pattern, name] : kinds_)
            if (pattern.match(info.fileName()).hasMatch())
                return name;
        // The type database speaks Chinese where it has the words; elsewhere its English
        // name gives way to the suffix.
        for (const QChar c : qtType)
            if (c.unicode() >= 0x2E80)
                return qtType;
        // A file the filter does not name and whose type is not in Chinese falls back to its
        // suffix: "x.png" shows "PNG 文件", a file without suffix "文件".
        return info.suffix().isEmpty() ? QStringLiteral("文件")
                                       : QStringLiteral("%1 文件").arg(info.suffix().toUpper());
    }

    std::vector<std::pair<QRegularExpression, QString>> kinds_;
};

// Qt's dialog opens with columns too narrow for Chinese headings and dates; the name takes
// what is left.
void fitColumns(QFileDialog& dialog) {
    // The view is found by its object name, which exists only in Qt's own dialog; when it is
    // absent no column is touched.
    auto* view = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!view)
        return;
    QHeaderView* header = view->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    const QFontMetrics metrics = view->fontMetrics();
    // The widest value each column is expected to show: a size near a gigabyte, a long type name
    // and a date with a two-digit month, day and hour.
    const QString samples[] = {
        QLocale().formattedDataSize(999 * 1024 * 1024, 1, QLocale::DataSizeTraditionalFormat),
        QStringLiteral("Word 97-2003 文档"),
        QLocale().toString(QDateTime(QDate(2026, 12, 28), QTime(23, 59)),
                           ChineseFileColumns::kDateFormat)};
    // Room for the header margins on both sides and the sort arrow, plus twelve pixels of slack.
    const int padding = 2 * view->style()->pixelMetric(QStyle::PM_HeaderMargin) +
                        view->style()->pixelMetric(QStyle::PM_HeaderMarkSize) + 12;
    for (int column = ChineseFileColumns::kSize; column <= ChineseFileColumns::kModified;
         ++column) {
        header->setSectionResizeMode(column, QHeaderView::Interactive);
        const QString heading = view->model()
                                    ? view->model()->headerData(column, Qt::Horizontal).toString()
                                    : QString();
        // Each column takes the wider of its sample and its heading, the heading being read from
        // the model so a translated one is measured as shown.
        header->resizeSection(column, std::max(metrics.horizontalAdvance(samples[column - 1]),
                                               metrics.horizontalAdvance(heading)) +
                                          padding);
    }
}

QString runFileDialog(QWidget* parent, const FileDialogOptions& o, bool save) {
    QFileDialog dialog(parent, o.title);
    dialog.setObjectName(QStringLiteral("fileDialog"));
    dialog.setOption(QFileDialog::DontUseNativeDialog, !nativeDialogs());
    dialog.setNameFilter(qtFilter(o.filter));
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    // Saving always allows a new name; opening does too unless mustExist asks for an existing
    // file.
    dialog.setFileMode(save || !o.mustExist ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !o.askOverwrite);
    if (!o.folder.isEmpty())
        dialog.setDirectory(o.folder);
    // The dialog adds it to a name without any dot; a name with one is completed below.
    if (o.extension.startsWith(u'.'))
        dialog.setDefaultSuffix(o.extension.mid(1));
    if (!o.fileName.isEmpty())
        dialog.selectFile(o.fileName);
    // The proxy, view mode and sizing apply only to Qt's own dialog, since a native one shows no
    // Qt model.
    if (dialog.testOption(QFileDialog::DontUseNativeDialog)) {
        dialog.setProxyModel(new ChineseFileColumns(o.filter, &dialog));
        dialog.setViewMode(QFileDialog::Detail);
        fitColumns(dialog);
        dialog.resize(fittedSize(&dialog, QSize(820, 520)));
    }
    // Repeats until a path is returned; when the user declines to replace the completed name, the
    // dialog opens again with that name selected instead of giving up.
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
    // Organisation and application name are both kOrganisation, so this reads the same store that
    // rememberPackageFolder writes.
    const QString folder = QSettings(kOrganisation, kOrganisation).value(kPackageFolder).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : store::packageFolder();
}

void rememberPackageFolder(const QString& packagePath) {
    // Stores the folder holding the package, not the package file, so the next dialog opens in it.
    QSettings(kOrganisation, kOrganisation)
        .setValue(kPackageFolder, QFileInfo(packagePath).absolutePath());
}

// Returns false when either translation fails to load or install; a translator that did load stays
// installed. Translators are parented to the application so they live as long as it does.
bool installQtTranslation(const QString& programFolder) {
    // The date pickers' calendars name months and weekdays by the locale, not by the
    // translation; Chinese writes numbers as English does, so nothing else changes.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const QString folder = QDir(programFolder).filePath(QStringLiteral("translations"));
    bool all = true;
    // Ours last: a translator installed later is asked first, and ours only fills gaps.
    for (const QString& name : {QStringLiteral("qtbase_zh_CN"), QStringLiteral("jxbg_zh_CN")}) {
        auto* translator = new QTranslator(QCoreApplication::instance());
        if (!translator->load(name, folder)) {
            delete translator;
            all = false;
            continue;
        }
        // Installing first and combining after means the call is made even when an earlier
        // translator already failed.
        all = QCoreApplication::installTranslator(translator) && all;
    }
    return all;
}

QString saveFileName(QWidget* parent, const FileDialogOptions& options) {
    return runFileDialog(parent, options, true);
}

QString openFileName(QWidget* parent, const FileDialogOptions& options) {
    return runFileDialog(parent, options, false);
}

} // namespace ui
