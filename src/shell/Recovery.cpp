#include "Recovery.h"

#include "LoadAllPages.h"
#include "MainWindow.h"
#include "OpenPackage.h"
#include "store/ErrorLog.h"
#include "store/Paths.h"
#include "store/ReportDoc.h"
#include "store/ReportReader.h"
#include "store/ReportWriter.h"
#include "store/SafeFile.h"
#include "store/ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <optional>

namespace shell {
namespace {

QString damagedPath() {
    return recoveryPath() + QStringLiteral(".damaged");
}

// A damaged copy is kept for whoever wants to look into it, out of the way of the next copy
// and of the next start's question. Only the program's own name is replaced.
void setAside() {
    const QString aside = damagedPath();
    if (QFileInfo(aside).isDir())
        QDir(aside).removeRecursively();
    else
        QFile::remove(aside);
    if (!QDir().rename(recoveryPath(), aside) && !QFile::remove(recoveryPath()))
        store::appendErrorLog(QStringLiteral("cannot set %1 aside").arg(recoveryPath()),
                              store::kErrFileAccess, QStringLiteral("recovery"),
                              QStringLiteral("setAside"));
}

// The copy as a report, read with Open's bounds; nothing, with *why, when it is none.
std::optional<store::Report> readCopy(QString* why) {
    QByteArray bytes;
    const QString unreadable = store::readUserFile(recoveryPath(), kMaxReportDocumentBytes, &bytes);
    if (!unreadable.isEmpty()) {
        *why = QStringLiteral("恢复文件无法读取（%1）").arg(unreadable);
        return std::nullopt;
    }
    auto doc = std::make_unique<store::XmlDocument>();
    if (!doc->loadBytes(bytes) || doc->documentElement().name() != store::element::Data.utf8()) {
        *why = QStringLiteral("恢复文件已损坏");
        return std::nullopt;
    }
    return store::ReportReader::read(std::move(doc));
}

} // namespace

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
    const QFileInfo copy(recoveryPath());
    if (copy.isFile() || copy.isSymLink())
        QFile::remove(recoveryPath());
    else if (copy.exists())
        setAside();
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
    QString why;
    std::optional<store::Report> copy = readCopy(&why);
    if (!copy) {
        setAside();
        ui::inform(&window, QStringLiteral("未能恢复上次未保存的内容：%1。该文件已保留为 %2。")
                                .arg(why, QDir::toNativeSeparators(damagedPath())));
        return false;
    }
    store::setReport(std::move(*copy));
    fillPages(window, store::getReport());
    window.markAllEdited();
    return true;
}

} // namespace shell
