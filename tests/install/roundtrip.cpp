// The installed program at work for a user who may not write to its folder; run by
// tools/test.sh after installing the package, as such a user:
//   install_roundtrip /usr/lib/jxbg
// It starts the program's own logic on the installed folder: the code lists come from its
// init.ini, New copies its template, and every working file goes to the user's data folder.
// A whole report goes through save, submission file, New and opening that file as the
// command line opens it. Not part of ctest: it needs the installed package and a real home.

#include "ReportFilling.h"
#include "TestSupport.h"
#include "pages/BasicsPage.h"
#include "shell/MainWindow.h"
#include "shell/Notices.h"
#include "shell/Startup.h"
#include "store/Paths.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>

using namespace filling;
using testing_support::answerFileDialog;
using testing_support::answerMessages;
using testing_support::SeenMessage;

namespace {

QString installedFolder;

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The notices the start-up shows are closed as a user closes them, with Enter.
void closeNotices(const std::function<void()>& action) {
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if ((qobject_cast<shell::frmSplash*>(modal) || qobject_cast<shell::frmDesp*>(modal)) &&
            modal->isVisible())
            QTest::keyClick(modal, Qt::Key_Return);
    });
    timer.start();
    action();
}

} // namespace

TEST(Installed, AWholeReportGoesThroughTheUsersDataFolder) {
    const QString work = shell::initProgram(installedFolder);
    const QString dataHome = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    ASSERT_EQ(work, dataHome) << "the installed folder must not be writable for this user";
    EXPECT_TRUE(work.startsWith(QDir::homePath() + u'/'));
    EXPECT_EQ(store::iniFilePath(), installedFolder + QStringLiteral("/init.ini"));
    const shell::ProgramLock lock(work);
    ASSERT_FALSE(lock.heldElsewhere());

    const FixedToday clock(QDate(2024, 6, 15));
    shell::frmMain w;
    w.show();
    click(w, 0);
    const Plan& plan = kOrdinaryPlan;
    const std::vector<Entry> report = wholeReport(plan);
    // The code lists come from the installed init.ini: without it no choice would take.
    const auto whileFilling = answerMessages([&] {
        for (const Entry& e : report)
            enter(w, e);
    });
    EXPECT_TRUE(whileFilling.empty()) << texts(whileFilling);
    for (const QString& name : reportPages(plan)) {
        QString result;
        answerMessages([&] { result = w.page(name)->saveFun(); }, {QStringLiteral("是(&Y)")});
        ASSERT_EQ(result, QString()) << name.toStdString();
    }
    const QString package = QDir::home().filePath(kLeader + kContract + QStringLiteral(".esp"));
    QFile::remove(package);
    std::vector<SeenMessage> saved;
    answerFileDialog([&] { saved = answerMessages([&] { w.savePackage(); }); }, package);
    ASSERT_EQ(saved.size(), 1u) << texts(saved);
    ASSERT_EQ(saved[0].text, QStringLiteral("保存成功！"));
    const QByteArray savedReport = readAll(store::dataFilePath());
    EXPECT_TRUE(QFileInfo::exists(work + QStringLiteral("/attach/Data.xml")));

    // New starts again from the installed template.
    ASSERT_EQ(click(w, 17, {QStringLiteral("是(&Y)")}).size(), 1u);
    EXPECT_EQ(readAll(work + QStringLiteral("/Data.xml")),
              readAll(installedFolder + QStringLiteral("/templet/Datatemplet.xml")));
    EXPECT_TRUE(w.basicsPage()->txtXmmc->text().isEmpty());

    // Opened as "jxbg file.esp" opens it, after the notices.
    const auto opened = answerMessages([&] {
        closeNotices([&] { shell::greetAndOpen(w, shell::fileToOpen({QString(), package})); });
    });
    EXPECT_TRUE(opened.empty()) << texts(opened);
    EXPECT_EQ(readAll(store::dataFilePath()), savedReport);
    EXPECT_EQ(w.reportBaseName(), kLeader + kContract);
    QStringList differ;
    for (const Entry& e : report) {
        const QWidget* control = w.page(e.page)->findChild<QWidget*>(e.control);
        QString now;
        if (auto* box = qobject_cast<const QLineEdit*>(control))
            now = box->text();
        else if (auto* list = qobject_cast<const QComboBox*>(control))
            now = list->currentText();
        else
            continue;
        if (now != e.value)
            differ << e.page + u'/' + e.control + QStringLiteral(": ") + now;
    }
    EXPECT_TRUE(differ.isEmpty()) << lines(differ);
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    QApplication app(argc, argv);
    // The installed program's name, so the data folder is the one it uses.
    QCoreApplication::setApplicationName(QStringLiteral("jxbg"));
    ::testing::InitGoogleTest(&argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: install_roundtrip <installed program folder>\n");
        return 2;
    }
    installedFolder = QDir::cleanPath(QString::fromLocal8Bit(argv[1]));
    return RUN_ALL_TESTS();
}
