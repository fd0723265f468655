#include "Recovery.h"

#include "LoadAllPages.h"
#include "MainWindow.h"
#include "store/ErrorLog.h"
#include "store/Paths.h"
#include "store/ReportDoc.h"
#include "store/XmlDocument.h"
#include "store/ui/Dialogs.h"

#include <QFile>

namespace shell {

QString recoveryPath() {
    return store::workPath(QStringLiteral(".recovery.xml"));
}

bool writeRecovery(frmMain& window) {
    try {
        store::XmlDocument doc;
        store::save::ensureDeclaration(doc);
        store::save::dataElement(doc);
        // Only the pages the user has seen; the rest hold nothing to lose.
        for (pages::Page* page : window.pagesInOrder(false))
            page->save(doc);
        doc.save(recoveryPath());
    } catch (const store::XmlError& e) {
        // Logged only: a copy that fails every half minute must not interrupt the typing.
        store::appendErrorLog(e.description(), store::kErrFileAccess, QStringLiteral("recovery"),
                              QStringLiteral("writeRecovery"));
        return false;
    }
    return true;
}

void discardRecovery() {
    QFile::remove(recoveryPath());
}

bool recoveryPending() {
    return QFile::exists(recoveryPath());
}

bool offerRecovery(frmMain& window) {
    if (!recoveryPending())
        return false;
    if (!ui::askYesNo(&window, QStringLiteral("恢复上次未保存的内容？"), QStringLiteral("恢复"))) {
        discardRecovery();
        return false;
    }
    store::XmlDocument doc;
    try {
        doc.load(recoveryPath());
    } catch (const store::XmlError& e) {
        ui::inform(&window, QStringLiteral("未能恢复上次未保存的内容：") + e.description());
        discardRecovery();
        return false;
    }
    fillPages(window, doc);
    window.markAllEdited();
    return true;
}

} // namespace shell
