#include "MainWindow.h"
#include "Startup.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("澄湾市科技计划项目结项报告填写软件"));
    shell::initProgram(QCoreApplication::applicationDirPath());
    shell::frmMain window;
    window.show();
    return QApplication::exec();
}
