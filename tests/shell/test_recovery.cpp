// What the user typed and never saved survives a crash: a real child process is killed in
// the middle of editing, and the next start puts the entries back.

#include "TestSupport.h"
#include "pages/BasicsPage.h"
#include "pages/PatentsPage.h"
#include "shell/MainWindow.h"
#include "shell/OpenPackage.h"
#include "shell/Recovery.h"
#include "store/Paths.h"
#include "store/ReportDoc.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>

using testing_support::answerMessages;
using testing_support::TempProgramFolder;
using testing_support::typeText;

namespace {

const char* const kChildFolder = "JXBG_RECOVERY_CHILD_FOLDER";
const QString kName = QStringLiteral("海洋监测浮标组网技术研究");
const QString kGranted = QStringLiteral("3");

} // namespace

// The child's part: edits two pages without saving, then waits to be killed. Skipped
// unless the parent starts it.
TEST(RecoveryChild, EditsAndWaitsToBeKilled) {
    const QString folder = qEnvironmentVariable(kChildFolder);
    if (folder.isEmpty())
        GTEST_SKIP() << "runs only as the child of the recovery test";
    store::setProgramFolder(folder);
    shell::frmMain w;
    w.show();
    w.cmdButton_Click(pages::button::Basics);
    typeText(w.basicsPage()->txtXmmc, kName);
    // The patents page can be reached without leaving the first page through its checks.
    w.showPage(QStringLiteral("Form5"));
    typeText(w.patentsPage()->txtZls2, kGranted);
    w.keepRecoveryCopy();
    std::fputs("EDITED\n", stdout);
    std::fflush(stdout);
    for (;;)
        QTest::qWait(100);
}

TEST(Recovery, AKilledRunsEntriesComeBackUnsavedAtTheNextStart) {
    TempProgramFolder folder;
    const QByteArray dataBefore = folder.read(QStringLiteral("Data.xml"));

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QString::fromLatin1(kChildFolder), folder.path());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=RecoveryChild.EditsAndWaitsToBeKilled")});
    ASSERT_TRUE(child.waitForStarted());
    // The child says when both pages are edited; it is killed in the middle of its work.
    QByteArray output;
    const QDeadlineTimer deadline(120 * 1000);
    while (!output.contains("EDITED\n") && !deadline.hasExpired() &&
           child.state() == QProcess::Running) {
        child.waitForReadyRead(100);
        output += child.readAllStandardOutput();
    }
    ASSERT_TRUE(output.contains("EDITED\n")) << output.toStdString();
    child.kill();
    ASSERT_TRUE(child.waitForFinished());
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // The crash left the report document as it was.
    EXPECT_EQ(folder.read(QStringLiteral("Data.xml")), dataBefore);

    shell::frmMain w;
    w.show();
    bool restored = false;
    const auto seen =
        answerMessages([&] { restored = shell::offerRecovery(w); }, {QStringLiteral("是(&Y)")});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, QStringLiteral("恢复上次未保存的内容？"));
    EXPECT_TRUE(restored);
    EXPECT_EQ(w.basicsPage()->txtXmmc->text(), kName);
    EXPECT_EQ(w.patentsPage()->txtZls2->text(), kGranted);
    EXPECT_TRUE(w.hasUnsavedEdits()); // back on their pages, not saved
    EXPECT_EQ(folder.read(QStringLiteral("Data.xml")), dataBefore);
}

TEST(Recovery, NoDiscardsTheCopyAndANormalEndLeavesNone) {
    TempProgramFolder folder;
    {
        shell::frmMain w;
        w.show();
        w.cmdButton_Click(pages::button::Basics);
        typeText(w.basicsPage()->txtXmmc, kName);
        w.keepRecoveryCopy();
        ASSERT_TRUE(shell::recoveryPending());
    }
    shell::frmMain w;
    w.show();
    answerMessages([&] { EXPECT_FALSE(shell::offerRecovery(w)); }, {QStringLiteral("否(&N)")});
    EXPECT_FALSE(shell::recoveryPending());
    EXPECT_EQ(w.basicsPage()->txtXmmc->text(), QString());

    // A normal close removes the copy an edit made.
    w.cmdButton_Click(pages::button::Basics);
    typeText(w.basicsPage()->txtXmmc, kName);
    w.keepRecoveryCopy();
    ASSERT_TRUE(shell::recoveryPending());
    answerMessages([&] { w.close(); }, {QStringLiteral("是(&Y)")});
    EXPECT_FALSE(shell::recoveryPending());
}

// A damaged copy is said to be damaged with its reason, kept aside rather than overwritten,
// read with Open's bounds, and never stands in for the saved report: the next save keeps every
// form "Data.xml" holds, and the next start does not ask again.
TEST(Recovery, ADamagedCopyIsReportedKeptAsideAndLeavesTheSavedReportAsItIs) {
    TempProgramFolder folder;
    const QByteArray saved = "<?xml version=\"1.0\" encoding=\"GB2312\"?><Data>"
                             "<Form Name=\"fblz\"/><Form Name=\"zdy\">kept</Form></Data>";
    const QString damaged = QStringLiteral("恢复文件已损坏");
    const struct {
        const char* name;
        QByteArray bytes; // written as the copy, unless folder
        bool folder;
        QString reason;
    } cases[] = {
        {"empty", QByteArray(), false, damaged},
        {"truncated", QByteArrayLiteral("<Data><Form"), false, damaged},
        {"garbage", QByteArrayLiteral("garbage\x01\xff"), false, damaged},
        {"unknown encoding",
         QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"X-NONE\"?><Data/>"), false, damaged},
        {"deep", QByteArray("<Data>") + QByteArray("<a>").repeated(100000), false, damaged},
        {"too large",
         QByteArray("<Data>") + QByteArray(int(shell::kMaxReportDocumentBytes), ' ') +
             QByteArray("</Data>"),
         false, QStringLiteral("恢复文件无法读取（文件过大）")},
        {"folder", QByteArray(), true, QStringLiteral("恢复文件无法读取（是文件夹）")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        folder.write(QStringLiteral("Data.xml"), saved);
        QDir(folder.file(QStringLiteral(".recovery.xml.damaged"))).removeRecursively();
        if (c.folder)
            ASSERT_TRUE(QDir().mkpath(folder.file(QStringLiteral(".recovery.xml/x"))));
        else
            folder.write(QStringLiteral(".recovery.xml"), c.bytes);
        store::discardReport();
        shell::frmMain w;
        w.show();
        bool restored = true;
        const auto seen =
            answerMessages([&] { restored = shell::offerRecovery(w); }, {QStringLiteral("是(&Y)")});
        EXPECT_FALSE(restored);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_TRUE(seen[1].text.startsWith(QStringLiteral("未能恢复上次未保存的内容：") +
                                            c.reason + u'。'))
            << seen[1].text.toStdString();
        EXPECT_TRUE(seen[1].text.contains(QStringLiteral(".recovery.xml.damaged")));
        EXPECT_FALSE(shell::recoveryPending());
        EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral(".recovery.xml.damaged"))));
        if (!c.folder) {
            EXPECT_EQ(folder.read(QStringLiteral(".recovery.xml.damaged")), c.bytes);
        }
        ASSERT_EQ(w.patentsPage()->saveFun(), QString());
        const QByteArray after = folder.read(QStringLiteral("Data.xml"));
        EXPECT_TRUE(after.contains("<Form Name=\"zdy\">kept</Form>")) << after.toStdString();
        EXPECT_TRUE(after.contains("<Form Name=\"fblz\"/>"));
        // The next copy does not overwrite the one kept aside.
        w.keepRecoveryCopy();
        if (!c.folder) {
            EXPECT_EQ(folder.read(QStringLiteral(".recovery.xml.damaged")), c.bytes);
        }
        shell::discardRecovery();
    }
}
