/*
 * Packs the package files into an .esp archive and wraps that in the save flow. writePackage
 * copies the data file into the attach folder as Data.xml before asking for a name. It then runs
 * the optional stagedReady check, writes the archive and remembers its folder, returning Written,
 * Cancelled or Failed. savePackage calls it for the save button and turns the result into a
 * message.
 */
#include "SaveCommand.h"

#include "Zip.h"
#include "store/ErrorLog.h"
#include "store/FileName.h"
#include "store/Paths.h"
#include "store/SafeFile.h"
#include "store/ui/Dialogs.h"
#include "store/ui/Widgets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace submit {

bool ZipData(QWidget* parent, const QString& archivePath) {
    ZipResult result;
    {
        const ui::WaitCursor wait;
        // Keep the window painted during a long write.
        result = ZipData(archivePath, packageFiles(), [](double) {
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        });
    }
    // The warning about an earlier damaged archive is shown only when this write succeeded.
    if (!result.ok)
        ui::message(parent, result.message, ui::Buttons::Ok, ui::Icon::None);
    else if (result.earlierDamaged)
        ui::message(parent, result.earlierDamagedMessage, ui::Buttons::Ok, ui::Icon::Warning);
    return result.ok;
}

QString proposedPackageName(const QString& reportBaseName) {
    return store::safeFileName(reportBaseName) + QStringLiteral(".esp");
}

PackageWrite writePackage(QWidget* parent, const QString& reportBaseName, const QString& module,
                          const QString& procedure, QString* chosen,
                          const std::function<bool()>& stagedReady) {
    ui::FileDialogOptions options;
    options.title = QStringLiteral("保存上报文件");
    options.filter = QStringLiteral("上报文件|*.esp");
    options.fileName = proposedPackageName(reportBaseName);
    options.folder = ui::packageFolder();
    options.extension = QStringLiteral(".esp");
    options.askOverwrite = true;
    options.mustExist = false;

    // Every staging failure is logged under the caller's module and procedure as a file-access
    // error and returns Failed with no message box.
    const auto fail = [&](const QString& description) {
        store::reportError(module, procedure, description, store::kErrFileAccess);
        return PackageWrite::Failed;
    };
    if (!QDir().mkpath(store::attachFolder()))
        return fail(QStringLiteral("无法创建文件夹 %1")
                        .arg(QDir::toNativeSeparators(store::attachFolder())));
    const QString copyError = store::copyFileAtomically(
        store::dataFilePath(), store::attachFolder() + QStringLiteral("/Data.xml"));
    if (!copyError.isEmpty())
        return fail(copyError);

    *chosen = ui::saveFileName(parent, options);
    if (chosen->isEmpty())
        return PackageWrite::Cancelled;
    // An empty stagedReady is skipped; one that returns false stops the write after the name was
    // chosen.
    if (stagedReady && !stagedReady())
        return PackageWrite::Failed;
    if (!ZipData(parent, *chosen))
        return PackageWrite::Failed;
    ui::rememberPackageFolder(*chosen);
    return PackageWrite::Written;
}

void savePackage(QWidget* parent, const QString& reportBaseName) {
    QString chosen;
    const PackageWrite written = writePackage(
        parent, reportBaseName, QStringLiteral("save"),
        QDir::toNativeSeparators(store::workPath(proposedPackageName(reportBaseName))), &chosen);
    // Cancelling is silent. A failure is reported only once a name was chosen, so staging failures
    // before the dialog are only logged.
    if (written == PackageWrite::Written)
        ui::message(parent, QStringLiteral("保存成功！"), ui::Buttons::Ok, ui::Icon::Information,
                    QStringLiteral("保存成功"));
    else if (written == PackageWrite::Failed && !chosen.isEmpty())
        ui::message(parent, QStringLiteral("保存失败！"), ui::Buttons::Ok, ui::Icon::None,
                    QStringLiteral("错误"));
}

} // namespace submit
