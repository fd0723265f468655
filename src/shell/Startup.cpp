#include "Startup.h"

#include "MainWindow.h"
#include "Recovery.h"
#include "store/Paths.h"
#include "store/ui/Common.h"
#include "store/ui/Dialogs.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QStandardPaths>

namespace shell {

QString initProgram(const QString& programFolder) {
    // The local data folder: on Windows %LOCALAPPDATA%, where nothing roams with the user.
    const QString userFolder =
        QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    store::setFolders(programFolder, store::chooseWorkFolder(programFolder, userFolder));
    ui::installErrorReporter();
    // An installed program's desktop entry and icon; a copied program folder has neither.
    QGuiApplication::setDesktopFileName(QStringLiteral("cn.chengwan.jxbg"));
    QGuiApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("cn.chengwan.jxbg")));
    return store::workFolder();
}

QString fileToOpen(const QStringList& arguments) {
    qsizetype first = 1;
    if (arguments.size() > first && arguments.at(first) == u"--")
        ++first;
    if (arguments.size() <= first || arguments.at(first).isEmpty())
        return {};
    return QFileInfo(arguments.at(first)).absoluteFilePath();
}

void greetAndOpen(frmMain& window, const QString& file) {
    window.showStartupNotices();
    offerRecovery(window);
    if (!file.isEmpty())
        window.openAndShow(file);
}

ProgramLock::ProgramLock(const QString& workFolder)
    : lock_(workFolder + QStringLiteral("/.jxbg.lock")) {
    // A folder where no lock can be written holds no work to protect either: every save
    // there fails with its own message.
    heldElsewhere_ = !lock_.tryLock(0) && lock_.error() == QLockFile::LockFailedError;
}

void ProgramLock::explainRefusal(QWidget* parent) {
    ui::message(parent,
                QStringLiteral("本程序已经在此文件夹中运行，请使用已打开的窗口。\n"
                               "同时运行两个会使保存的内容互相覆盖。"),
                ui::Buttons::Ok, ui::Icon::Information, QStringLiteral("提示"));
}

} // namespace shell
