// The main window, every dialog and every page on the screens users have: 1366×768, 1280×720
// and 1920×1080, each at 100%, 125% and 150% scaling. The scaling is fixed before the
// application object exists, so each screen is a child process of this test on the offscreen
// platform configured to that screen.

#include "ReportFixture.h"
#include "TestSupport.h"
#include "shell/HelpViewer.h"
#include "shell/MainWindow.h"
#include "shell/Notices.h"
#include "store/ui/Dialogs.h"
#include "store/ui/Widgets.h"
#include "submit/PreviewDialog.h"

#include <QApplication>
#include <QDateEdit>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using testing_support::TempProgramFolder;

namespace {

const char kScreenUnderTest[] = "JXBG_SCREEN_UNDER_TEST";

struct Screen {
    int width;
    int height;
    double scale;
};

std::string describe(const Screen& s) {
    return QStringLiteral("%1×%2 at %3%")
        .arg(s.width)
        .arg(s.height)
        .arg(s.scale * 100)
        .toStdString();
}

// Runs inside while the next modal dialog of type D shows, then closes it.
template <class D>
bool whileShown(const std::function<void()>& open, const std::function<void(D*)>& inside) {
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<D*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || seen)
            return;
        seen = true;
        inside(dialog);
        dialog->reject();
    });
    poll.start();
    open();
    return seen;
}

// The window with its title bar and borders inside the screen's available area.
void expectFits(const QWidget* window, const char* what) {
    const QRect area = window->screen()->availableGeometry();
    const QSize framed = window->size() + ui::kWindowDecoration;
    EXPECT_LE(framed.width(), area.width()) << what;
    EXPECT_LE(framed.height(), area.height()) << what;
    EXPECT_TRUE(area.contains(window->frameGeometry()))
        << what << " at " << window->frameGeometry().x() << "," << window->frameGeometry().y()
        << " " << window->frameGeometry().width() << "×" << window->frameGeometry().height();
}

// The child's part: skipped unless the parent started this process for one screen.
class OnTheScreen : public ::testing::Test {
protected:
    void SetUp() override {
        if (qEnvironmentVariableIsEmpty(kScreenUnderTest))
            GTEST_SKIP() << "runs in a child process of Screens.*";
        const QStringList expected = qEnvironmentVariable(kScreenUnderTest).split(u'x');
        const QSize logical = QGuiApplication::primaryScreen()->geometry().size();
        // The parent's screen, in the pixels the scaling leaves.
        ASSERT_NEAR(logical.width(), expected[0].toDouble(), 1.0);
        ASSERT_NEAR(logical.height(), expected[1].toDouble(), 1.0);
        folder.write(QStringLiteral("Data.xml"), report_fixture::fullReportFile(13));
    }
    TempProgramFolder folder;
};

TEST_F(OnTheScreen, TheMainWindowAndEveryDialogFit) {
    shell::frmMain window;
    window.show();
    expectFits(&window, "main window");
    // Help and Close at the bottom of the window, every page button in reach.
    for (int index = 0; index < pages::button::Count; ++index) {
        auto* button = window.findChild<QPushButton*>(QStringLiteral("cmdButton_%1").arg(index));
        ASSERT_NE(button, nullptr);
        if (auto* list = window.findChild<QScrollArea*>(QStringLiteral("scrollButtons"));
            list && list->widget()->isAncestorOf(button))
            list->ensureWidgetVisible(button, 0, 0);
        const QRect onWindow(button->mapTo(&window, QPoint()), button->size());
        EXPECT_TRUE(window.rect().contains(onWindow)) << "button " << index;
        EXPECT_TRUE(button->visibleRegion().boundingRect() == button->rect()) << "button " << index;
    }

    shell::frmSplash splash(window.windowTitle(), &window);
    shell::frmDesp desp(window.windowTitle(), &window);
    for (QDialog* notice : {static_cast<QDialog*>(&splash), static_cast<QDialog*>(&desp)}) {
        notice->show();
        expectFits(notice, "notice");
        // The text is shown whole or scrolls.
        auto* text = notice->findChild<QLabel*>(QStringLiteral("lblText"));
        if (!notice->findChild<QScrollArea*>()) {
            EXPECT_GE(text->height(), text->heightForWidth(text->width()));
        }
        notice->hide();
    }

    EXPECT_TRUE(whileShown<submit::PreviewDialog>(
        [&] { submit::showPreview(&window, report_fixture::kLeader + report_fixture::kContract); },
        [](submit::PreviewDialog* d) { expectFits(d, "preview"); }));

    ui::setNativeFileDialogs(false);
    EXPECT_TRUE(whileShown<QFileDialog>([&] { window.mnuFileOpen_Click(); },
                                        [](QFileDialog* d) { expectFits(d, "file dialog"); }));

    EXPECT_TRUE(whileShown<QMessageBox>(
        [&] {
            ui::inform(&window,
                       QStringLiteral("打开文件错误：所选文件不是有效的上报文件。").repeated(4));
        },
        [](QMessageBox* d) { expectFits(d, "message"); }));

    shell::HelpViewer* help = shell::HelpViewer::open();
    help->showNormal();
    expectFits(help, "help");
    help->close();
}

TEST_F(OnTheScreen, PagesScrollRatherThanCut) {
    shell::frmMain window;
    window.show();
    for (pages::Page* page : window.pagesInOrder(true)) {
        const QString name = page->formName();
        window.showPage(name);
        QApplication::processEvents();
        SCOPED_TRACE(name.toStdString());
        EXPECT_GE(page->width(), page->minimumSizeHint().width());
        EXPECT_GE(page->height(), page->minimumSizeHint().height());
    }
}

// Not yet so: the expenditure page scrolls and the equipment page cuts its last column at the
// designed window size. Run with --gtest_also_run_disabled_tests on a 1920×1080 screen.
// At the designed size the expenditure pages and the equipment list fit their panes: no scroll
// bar for a pixel or two, and every box of every column whole.
TEST_F(OnTheScreen, TheWidePagesFitTheDesignedWindowWhole) {
    shell::frmMain window;
    window.show();
    if (window.size() != QSize(837, 615))
        GTEST_SKIP() << "a screen smaller than the design";
    for (const QString& name :
         {QStringLiteral("Form12"), QStringLiteral("Form12_1"), QStringLiteral("Form14")}) {
        SCOPED_TRACE(name.toStdString());
        window.showPage(name);
        QApplication::processEvents();
        auto* pane = window.findChild<QScrollArea*>(QStringLiteral("pane_") + name);
        ASSERT_NE(pane, nullptr);
        EXPECT_FALSE(pane->verticalScrollBar()->isVisible());
        EXPECT_FALSE(pane->horizontalScrollBar()->isVisible());
        for (QWidget* box : window.page(name)->findChildren<QWidget*>()) {
            if (!box->isVisible() ||
                !(qobject_cast<QLineEdit*>(box) || qobject_cast<QDateEdit*>(box)))
                continue;
            const QRect shown(box->mapTo(pane->viewport(), QPoint(0, 0)), box->size());
            EXPECT_TRUE(pane->viewport()->rect().contains(shown))
                << box->objectName().toStdString();
        }
    }
}

TEST(Screens, EveryWindowFitsEachScreenAndScaling) {
    const Screen screens[] = {{1366, 768, 1.0},  {1366, 768, 1.25},  {1366, 768, 1.5},
                              {1280, 720, 1.0},  {1280, 720, 1.25},  {1280, 720, 1.5},
                              {1920, 1080, 1.0}, {1920, 1080, 1.25}, {1920, 1080, 1.5}};
    for (const Screen& s : screens) {
        SCOPED_TRACE(describe(s));
        QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("screen.json"));
        QFile f(config);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, "
                               "\"width\": %1, \"height\": %2, \"dpi\": 96, \"dpr\": 1}]}")
                    .arg(s.width)
                    .arg(s.height)
                    .toUtf8());
        f.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"),
                   QStringLiteral("offscreen:configfile=") + config);
        env.insert(QStringLiteral("QT_SCALE_FACTOR"), QString::number(s.scale));
        env.insert(QString::fromLatin1(kScreenUnderTest),
                   QStringLiteral("%1x%2")
                       .arg(std::lround(s.width / s.scale))
                       .arg(std::lround(s.height / s.scale)));
        QProcess child;
        child.setProcessEnvironment(env);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--gtest_filter=OnTheScreen.*")});
        ASSERT_TRUE(child.waitForFinished(150 * 1000));
        const QByteArray output = child.readAll();
        EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains("[  PASSED  ]")) << output.toStdString();
        EXPECT_FALSE(output.contains("[  FAILED  ]")) << output.toStdString();
    }
}

} // namespace
