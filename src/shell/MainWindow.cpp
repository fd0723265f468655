#include "MainWindow.h"

#include <QLabel>
#include <QVBoxLayout>

namespace shell {

frmMain::frmMain(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("澄湾市科技计划项目结项报告填写软件"));
    auto* layout = new QVBoxLayout(this);
    lblEsp = new QLabel(QStringLiteral("尚未填写结项报告"), this);
    lblEsp->setObjectName(QStringLiteral("lblEsp"));
    layout->addWidget(lblEsp);
    lbl_File = new QLabel(this);
    lbl_File->setObjectName(QStringLiteral("lbl_File"));
    lbl_File->hide();
    resize(837, 615);
}

QString frmMain::reportBaseName() const { return lbl_File->text(); }
void frmMain::setReportBaseName(const QString& name) { lbl_File->setText(name); }

} // namespace shell
