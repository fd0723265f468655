// Start-up with a submission file named on the command line, as a double-click on one does:
// the notices first, then the file opened exactly as the Open button opens a chosen one.

#include "TestSupport.h"
#include "pages/BasicsPage.h"
#include "shell/MainWindow.h"
#include "shell/Notices.h"
#include "shell/Startup.h"
#include "store/Codec.h"
#include "store/Paths.h"
#include "submit/Zip.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using testing_support::answerFileDialog;
using testing_support::answerMessages;
using testing_support::SeenMessage;
using testing_support::TempProgramFolder;

namespace {

QString package(const QTemporaryDir& dir, const QString& name) {
    const QString report = dir.filePath(QStringLiteral("Data.xml"));
    QFile f(report);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(store::codec::toCp936(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?><Data><Form Name=\"jxbg\">"
                       "<Field Name=\"PRJ_NAME\" Type=\"String\">滩涂盐碱地改良</Field>"
                       "<Field Name=\"FZR\" Type=\"String\">林海</Field>"
                       "<Field Name=\"HTBH\" Type=\"String\">CW2024-101</Field></Form></Data>")));
    f.close();
    const QString word = dir.filePath(QStringLiteral("1.doc"));
    QFile w(word);
    EXPECT_TRUE(w.open(QIODevice::WriteOnly));
    w.write("report");
    w.close();
    const QString archive = dir.filePath(name);
    EXPECT_TRUE(submit::ZipData(archive, {report, word}).ok);
    return archive;
}

struct Started {
    QStringList notices;      // titles of the notices, in order
    bool openedBefore = true; // whether a report was open while a notice showed
    std::vector<SeenMessage> messages;
};

// Runs what the program runs once its window is up, closing each notice with Enter.
Started startWith(shell::frmMain& window, const QString& file) {
    Started started;
    QTimer notices;
    notices.setInterval(5);
    QObject::connect(&notices, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!qobject_cast<shell::frmSplash*>(modal) && !qobject_cast<shell::frmDesp*>(modal))
            return;
        if (!modal->isVisible() || started.notices.contains(modal->objectName()))
            return;
        started.notices << modal->objectName();
        started.openedBefore = started.openedBefore && QFileInfo::exists(store::dataFilePath());
        QTest::keyClick(modal, Qt::Key_Return);
    });
    notices.start();
    started.messages = answerMessages([&] { shell::greetAndOpen(window, file); });
    return started;
}

} // namespace

TEST(CommandLine, NamesTheFileToOpen) {
    const QString here = QDir::currentPath();
    struct Case {
        QStringList arguments;
        QString expected;
    };
    const Case cases[] = {
        {{QStringLiteral("jxbg")}, QString()},
        {{QStringLiteral("jxbg"), QString()}, QString()},
        {{QStringLiteral("jxbg"), QStringLiteral("报告.esp")}, here + QStringLiteral("/报告.esp")},
        {{QStringLiteral("jxbg"), QStringLiteral("/tmp/a b.esp"), QStringLiteral("x")},
         QStringLiteral("/tmp/a b.esp")},
        {{QStringLiteral("jxbg"), QStringLiteral("--"), QStringLiteral("-x.esp")},
         here + QStringLiteral("/-x.esp")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(shell::fileToOpen(c.arguments), c.expected)
            << c.arguments.join(u' ').toStdString();
}

// What the window shows of the report open in it.
struct Shown {
    QString page;        // the page in front, "" for the start screen
    QString reportName;  // the caption the report and package are named by
    QString projectName; // the first page's project name
    bool operator==(const Shown& o) const {
        return page == o.page && reportName == o.reportName && projectName == o.projectName;
    }
};

Shown shownIn(shell::frmMain& window) {
    const auto* host = window.findChild<QStackedWidget*>(QStringLiteral("DockingPane1"));
    QWidget* front = host ? host->currentWidget() : nullptr;
    Shown shown;
    if (front && front->isVisible() && front->objectName().startsWith(u"pane_"))
        shown.page = front->objectName().mid(5);
    shown.reportName = window.reportBaseName();
    shown.projectName = window.basicsPage()->txtXmmc->text();
    return shown;
}

void PrintTo(const Shown& s, std::ostream* os) {
    *os << "page " << s.page.toStdString() << ", report " << s.reportName.toStdString()
        << ", project " << s.projectName.toStdString();
}

TEST(CommandLine, ASoundPackageOpensAfterTheNoticesAsTheOpenButtonOpensIt) {
    QTemporaryDir outside;
    const QString file = package(outside, QStringLiteral("林海CW2024-101.esp"));

    Shown byButton;
    {
        const TempProgramFolder byButtonFolder;
        shell::frmMain window;
        window.show();
        answerFileDialog(
            [&] {
                answerMessages([&] {
                    QTest::mouseClick(window.findChild<QPushButton*>(
                                          QStringLiteral("cmdButton_%1").arg(pages::button::Open)),
                                      Qt::LeftButton);
                });
            },
            file);
        byButton = shownIn(window);
    }
    EXPECT_EQ(byButton, (Shown{QStringLiteral("Form1"), QStringLiteral("林海CW2024-101"),
                               QStringLiteral("滩涂盐碱地改良")}));

    // A first start with the file named, as a double-click on it gives.
    const TempProgramFolder folder;
    shell::frmMain window;
    window.show();
    const Started started = startWith(window, file);
    EXPECT_EQ(started.notices,
              (QStringList{QStringLiteral("frmSplash"), QStringLiteral("frmDesp")}));
    EXPECT_FALSE(started.openedBefore);
    EXPECT_TRUE(started.messages.empty());
    EXPECT_EQ(shownIn(window), byButton);
    EXPECT_EQ(folder.read(QStringLiteral("林海CW2024-101.doc")), QByteArray("report"));
    EXPECT_TRUE(folder.exists(QStringLiteral("attach/Data.xml")));
}

// A damaged or missing file gets the refusal of the Open button and changes nothing.
TEST(CommandLine, ABadFileIsRefusedAsOpenRefusesIt) {
    TempProgramFolder folder;
    QTemporaryDir outside;
    const QString damaged = outside.filePath(QStringLiteral("坏.esp"));
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("PK\x03\x04 not really a zip");
    f.close();
    struct Case {
        QString file;
        QString reason;
    };
    const Case cases[] = {
        {damaged, QStringLiteral("所选文件不是有效的上报文件")},
        {outside.filePath(QStringLiteral("没有.esp")), QStringLiteral("无法读取所选文件")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.toStdString());
        folder.write(QStringLiteral("Data.xml"), "current");
        shell::frmMain window;
        window.show();
        const Started started = startWith(window, c.file);
        EXPECT_EQ(started.notices.size(), 2);
        ASSERT_EQ(started.messages.size(), 1u);
        EXPECT_EQ(started.messages[0].title, QStringLiteral("错误"));
        EXPECT_TRUE(
            started.messages[0].text.startsWith(QStringLiteral("打开文件错误：") + c.reason))
            << started.messages[0].text.toStdString();
        EXPECT_TRUE(started.messages[0].text.endsWith(QStringLiteral("，当前报告保持不变。")));
        EXPECT_EQ(folder.read(QStringLiteral("Data.xml")), QByteArray("current"));
        EXPECT_TRUE(window.basicsPage()->txtXmmc->text().isEmpty());
    }
}

// The real start-up: a program folder nobody may write to sends the working files to the
// user's data folder, where the lock is taken.
TEST(CommandLine, AnInstalledProgramWorksInTheUsersDataFolder) {
    const QString work = shell::initProgram(QStringLiteral("/proc"));
    EXPECT_EQ(work, QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation));
    EXPECT_TRUE(work.startsWith(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) + u'/'));
    EXPECT_EQ(store::resourceFolder(), QStringLiteral("/proc"));
    EXPECT_EQ(store::dataFilePath(), work + QStringLiteral("/Data.xml"));
    const shell::ProgramLock lock(work);
    EXPECT_FALSE(lock.heldElsewhere());
    EXPECT_TRUE(QFileInfo::exists(work + QStringLiteral("/.jxbg.lock")));
}
