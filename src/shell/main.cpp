#include "CommandLine.h"
#include "MainWindow.h"
#include "OpenPackage.h"
#include "Startup.h"
#include "store/Platform.h"
#include "store/ui/Dialogs.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[]) {
    store::platform::ignoreFileSizeSignal();
    // Before any application object: the modes without a window must not need a display.
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    const shell::CommandLine line = shell::parseCommandLine(arguments);
    if (line.mode != shell::CommandLine::Mode::Window)
        return shell::runWithoutWindow(line, argv[0]);

    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("澄湾市科技计划项目结项报告填写软件"));
    // Qt's own dialogs and menus in Chinese; without the file they stay in English.
    ui::installQtTranslation(QCoreApplication::applicationDirPath());
    const QString folder = shell::initProgram(QCoreApplication::applicationDirPath());
    const QString file = shell::fileToOpen(QCoreApplication::arguments());
    const shell::ProgramLock lock(folder);
    if (lock.heldElsewhere()) {
        shell::ProgramLock::explainRefusal(nullptr);
        return 1;
    }
    // Only now, with the folder ours, can nothing in use be mistaken for a leftover.
    shell::removeLeftovers(folder);
    shell::frmMain window;
    QObject::connect(&window, &shell::frmMain::exitRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    window.show();
    // The notices, and the file to open, come once the main window is on screen.
    QTimer::singleShot(0, &window, [&window, file] { shell::greetAndOpen(window, file); });
    return QApplication::exec();
}
