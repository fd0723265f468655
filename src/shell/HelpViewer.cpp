/*
 * Shows the program's HTML help in a maximized top-level window that deletes itself when closed.
 */
#include "HelpViewer.h"

#include "store/Paths.h"
#include "store/ui/Widgets.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

namespace shell {

HelpViewer* HelpViewer::open() {
    // With no parent and WA_DeleteOnClose, the window lives on its own until the user closes it,
    // so the caller does not own the returned pointer.
    auto* viewer = new HelpViewer;
    viewer->showMaximized();
    viewer->raise();
    viewer->activateWindow();
    return viewer;
}

HelpViewer::HelpViewer() {
    setObjectName(QStringLiteral("helpViewer"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("帮助 - 澄湾市科技计划项目结项报告填写软件"));
    auto* browser = new QTextBrowser(this);
    browser->setObjectName(QStringLiteral("helpBrowser"));
    browser->setOpenExternalLinks(true);
    const QString index = store::resourcePath(QStringLiteral("help/index.html"));
    // Without the help file, the browser shows a line naming the missing path, escaped as HTML,
    // instead of a blank page.
    if (QFileInfo::exists(index))
        browser->setSource(QUrl::fromLocalFile(index));
    else
        browser->setHtml(QStringLiteral("<p>找不到帮助文件 %1。</p>").arg(index.toHtmlEscaped()));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(browser);
    // The size it returns to from maximized.
    resize(ui::fittedSize(this, QSize(900, 700)));
}

} // namespace shell
