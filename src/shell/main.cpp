#include "MainWindow.h"
#include "Startup.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("澄湾市科技计划项目结项报告填写软件"));
    shell::initProgram(QCoreApplication::applicationDirPath());
    shell::frmMain window;
    QObject::connect(&window, &shell::frmMain::exitRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    window.show();
    // The notices come once the main window is on screen.
    QTimer::singleShot(0, &window, &shell::frmMain::showStartupNotices);
    return QApplication::exec();
}
