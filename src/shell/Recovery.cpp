#include "Recovery.h"

#include "LoadAllPages.h"
#include "MainWindow.h"
#include "store/ErrorLog.h"
#include "store/Paths.h"
#include "store/ReportDoc.h"
#include "store/ReportReader.h"
#include "store/ReportWriter.h"
#include "store/ui/Dialogs.h"

#include <QFile>

namespace shell {

QString recoveryPath() {
    return store::workPath(QStringLiteral(".recovery.xml"));
}

bool writeRecovery(frmMain& window) {
    try {
        // The saved report with the entries of the pages the user has seen (the rest hold
        // nothing to lose), so stored values the pages keep without showing stay in it.
        store::Report copy = store::ReportReader::readFile(store::dataFilePath());
        for (pages::Page* page : window.pagesInOrder(false))
            page->saveCopy(copy);
        store::ReportWriter::save(copy, recoveryPath());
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
    // The copy becomes the report in memory, so the pages' rows match the report's rows;
    // "Data.xml" changes only with the next save. A copy that is no report must not take
    // the place of the saved one.
    store::Report copy = store::ReportReader::readFile(recoveryPath());
    if (copy.document().documentElement().name() != store::element::Data.utf8()) {
        ui::inform(&window, QStringLiteral("未能恢复上次未保存的内容：恢复文件已损坏。"));
        discardRecovery();
        return false;
    }
    store::setReport(std::move(copy));
    fillPages(window, store::getReport());
    window.markAllEdited();
    return true;
}

} // namespace shell
