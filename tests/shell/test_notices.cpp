/*
 * Tests the two startup notices, frmSplash and frmDesp. It checks their titles and texts, that
 * keys, the button or a click closes them, and that the instructions scroll their text label. It
 * also checks that the main window shows the splash first and the instructions second, each titled
 * with the window's own title.
 */
#include "TestSupport.h"
#include "shell/MainWindow.h"
#include "shell/Notices.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using shell::frmDesp;
using shell::frmSplash;

namespace {

// Runs exec() on the dialog and performs `close` on it once it is up; returns whether it
// closed (the safety timer rejects it otherwise, after a while).
bool closesBy(QDialog& dialog, const std::function<void(QDialog&)>& close) {
    bool closedByAction = false;
    // A zero-delay single shot runs only once exec's event loop is running, so the action hits a
    // shown modal dialog. If the dialog is still visible afterwards, reject ends exec immediately
    // so the test cannot hang.
    QTimer::singleShot(0, &dialog, [&] {
        close(dialog);
        closedByAction = !dialog.isVisible();
        if (!closedByAction)
            dialog.reject();
    });
    dialog.exec();
    return closedByAction;
}

} // namespace

TEST(Notices, TitlesAndText) {
    frmSplash splash(QStringLiteral("标题"));
    EXPECT_EQ(splash.windowTitle(), QStringLiteral("标题"));
    EXPECT_EQ(splash.findChild<QLabel*>(QStringLiteral("lblTitle"))->text(),
              QStringLiteral("重  要  提  示"));
    EXPECT_TRUE(splash.findChild<QLabel*>(QStringLiteral("lblText"))
                    ->text()
                    .contains(QStringLiteral("保密")));
    frmDesp desp(QStringLiteral("标题"));
    EXPECT_EQ(desp.findChild<QLabel*>(QStringLiteral("lblTitle"))->text(),
              QStringLiteral("填  表  说  明"));
    EXPECT_EQ(desp.findChild<QPushButton*>(QStringLiteral("cmdOK"))->text(),
              QStringLiteral("确定(&O)"));
}

TEST(Notices, AnyKeyTheButtonOrAClickCloses) {
    // Every way is tried on a fresh splash and a fresh instructions dialog. "free area" clicks 3
    // pixels in from the bottom-left corner, away from the button and title.
    const std::vector<std::pair<const char*, std::function<void(QDialog&)>>> ways = {
        {"Enter", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Return); }},
        {"Esc", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"letter", [](QDialog& d) { QTest::keyClick(&d, Qt::Key_A); }},
        {"letter on the button",
         [](QDialog& d) {
             // A letter typed while the button has focus must close the dialog too, not only Enter
             // or Space.
             QTest::keyClick(d.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::Key_Q);
         }},
        {"button",
         [](QDialog& d) {
             QTest::mouseClick(d.findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
         }},
        {"title",
         [](QDialog& d) {
             QTest::mouseClick(d.findChild<QLabel*>(QStringLiteral("lblTitle")), Qt::LeftButton);
         }},
        {"free area",
         [](QDialog& d) { QTest::mouseClick(&d, Qt::LeftButton, {}, QPoint(3, d.height() - 3)); }},
    };
    for (const auto& [name, way] : ways) {
        frmSplash splash(QStringLiteral("x"));
        EXPECT_TRUE(closesBy(splash, way)) << "splash, " << name;
        frmDesp desp(QStringLiteral("x"));
        EXPECT_TRUE(closesBy(desp, way)) << "instructions, " << name;
    }
}

TEST(Notices, InstructionsScrollToTheirEnd) {
    frmDesp desp(QStringLiteral("x"));
    desp.show();
    QScrollBar* bar = desp.ScrollV1();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->objectName(), QStringLiteral("ScrollV1"));
    // A maximum above zero means the text is taller than its view. Scrolling to the end must move
    // the label up by exactly that maximum.
    EXPECT_GT(bar->maximum(), 0);
    auto* text = desp.findChild<QLabel*>(QStringLiteral("lblText"));
    bar->setValue(bar->maximum());
    EXPECT_EQ(text->y(), -bar->maximum());
    desp.close();
}

TEST(Notices, MainWindowShowsBothOneAfterTheOther) {
    testing_support::TempProgramFolder folder;
    shell::frmMain window;
    QStringList seen;
    QTimer poll;
    poll.setInterval(5);
    // Every 5 ms the active modal dialog is recorded as objectName|title and closed with Space.
    // showStartupNotices blocks until both dialogs close, so the list shows their order.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        seen << dialog->objectName() + u'|' + dialog->windowTitle();
        QTest::keyClick(dialog, Qt::Key_Space);
    });
    poll.start();
    window.showStartupNotices();
    EXPECT_EQ(seen, (QStringList{QStringLiteral("frmSplash|") + window.windowTitle(),
                                 QStringLiteral("frmDesp|") + window.windowTitle()}));
}
