// The submit page itself: its controls, how they are laid out and tabbed through, and its
// own buttons.

#include "SubmitPageFixture.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using namespace submit_page;

// Controls are found by object name, and captions are compared exactly, including the & mnemonic
// markers and the leading space in two of them.
TEST(Form17, OffersItsControlsWithTheirCaptions) {
    Fixture f;
    const std::pair<const char*, QString> buttons[] = {
        {"cmdMakeReport", QStringLiteral("生成结项报告(&R)")},
        {"cmdOpenSQS", QStringLiteral("打开结项报告(&E)")},
        {"cmb_gzbg", QStringLiteral("上传工作报告(&G)")},
        {"cmb_jsbg", QStringLiteral("上传技术报告(&J)")},
        {"cmb_zpwj", QStringLiteral("上传照片文件(&Z)")},
        {"cmdSave", QStringLiteral(" 保存(&S)")},
        {"cmdPrevious", QStringLiteral("上一步(&P)")},
        {"cmdSubmit", QStringLiteral(" 生成上报文件(&C)")},
        {"Close", QStringLiteral("关闭(&X)")},
    };
    for (const auto& [name, caption] : buttons) {
        auto* b = f.page->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->text(), caption) << name;
    }
    EXPECT_EQ(f.page->objectName(), QStringLiteral("Form17"));
    auto* position = f.page->findChild<QLineEdit*>(QStringLiteral("Fposition"));
    // The path line starts read-only and shows kNotYetWritten, while lblEsp stays empty until a
    // package exists.
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->text(), kNotYetWritten);
    EXPECT_TRUE(position->isReadOnly());
    auto* lblEsp = f.page->findChild<QLabel*>(QStringLiteral("lblEsp"));
    ASSERT_NE(lblEsp, nullptr);
    EXPECT_TRUE(lblEsp->text().isEmpty());
    auto* picture = f.page->findChild<QLabel*>(QStringLiteral("Picture1"));
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->text().contains(
        QStringLiteral("<span style=\"color:#ff0000\">审核该文档无误后请关闭该文档</span>")));
}

// Saving needs a complete Data.xml. It writes the package to the file name given to the dialog and
// confirms with 保存成功！. Previous then switches the main window to Form16.
TEST(Form17, PreviousShowsTheMembersPageAndSaveWritesAPackage) {
    Fixture f;
    f.folder.write(QStringLiteral("Data.xml"), kCompleteReport);
    const QString target = f.outside.filePath(QStringLiteral("saved.esp"));
    EXPECT_EQ(texts(f.press(f.page->cmdSave, {}, target)),
              QStringList{QStringLiteral("保存成功！")});
    EXPECT_TRUE(QFileInfo::exists(target));
    f.page->cmdPrevious->click();
    EXPECT_EQ(f.window.currentPage(), QStringLiteral("Form16"));
}

TEST(Form17, CloseAsksTheMainWindowToClose) {
    const std::pair<QString, bool> cases[] = {{QStringLiteral("是(&Y)"), false},
                                              {QStringLiteral("否(&N)"), true}};
    // Answering Yes to 确认退出？ hides the main window; answering No keeps it visible.
    for (const auto& [answer, staysOpen] : cases) {
        Fixture f;
        const auto seen = f.press(f.page->Close, {answer});
        EXPECT_EQ(texts(seen), QStringList{QStringLiteral("确认退出？")});
        EXPECT_EQ(f.window.isVisible(), staysOpen);
    }
}

// The controls come from the page's three parts, yet they sit in the page's rows and take the
// focus row by row, the problem list and its tools last.
TEST(Form17, TheControlsSitInRowsAndTakeTheFocusRowByRow) {
    Fixture f;
    // Once the documents are chosen, their remove buttons take the focus too.
    for (const char* name : {"gzbg.doc", "jsbg.doc", "2.doc"})
        f.folder.write(QString::fromLatin1(name), pdf());
    f.page->hide();
    f.page->show();
    Form17* p = f.page;

    const std::vector<std::vector<QWidget*>> rows = {
        {p->Picture1},
        {p->lblEsp},
        {p->Fposition},
        {p->cmdMakeReport, p->cmdOpenSQS, p->cmb_gzbg, p->cmb_jsbg, p->cmb_zpwj},
        {p->cmdSave, p->cmdPrevious, p->cmdSubmit, p->Close},
        {p->lblGzbg, p->cmdRemoveGzbg, p->lblJsbg, p->cmdRemoveJsbg, p->lblZpwj, p->cmdRemoveZpwj},
        {p->cmdCheckAll, p->lstProblems},
    };
    // above holds the previous row's lowest edge. Within a row, every widget shares the first
    // widget's top, starts no higher than that edge, and begins at or after the right edge of the
    // widget before it. That means left to right, without overlap.
    int above = 0;
    for (const auto& row : rows) {
        int right = 0, bottom = 0;
        for (QWidget* w : row) {
            SCOPED_TRACE(w->objectName().toStdString());
            EXPECT_EQ(w->y(), row.front()->y());
            EXPECT_GE(w->y(), above);
            EXPECT_GE(w->x(), right);
            right = w->x() + w->width();
            bottom = std::max(bottom, w->y() + w->height());
        }
        above = bottom;
    }
    // The check's tools stand one under the other beside the list.
    for (QWidget* tool : {p->cmdPreview, p->cmdExportPdf}) {
        EXPECT_EQ(tool->x(), p->cmdCheckAll->x());
        EXPECT_GT(tool->y(), p->cmdCheckAll->y());
        EXPECT_LT(tool->x() + tool->width(), p->lstProblems->x());
    }

    // Tab moves the focus only in an active window, so the test waits for activation before
    // pressing keys.
    QApplication::setActiveWindow(&f.window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f.window));
    const QList<QWidget*> order = {
        p->Fposition,     p->cmdMakeReport, p->cmdOpenSQS,    p->cmb_gzbg,    p->cmb_jsbg,
        p->cmb_zpwj,      p->cmdSave,       p->cmdPrevious,   p->cmdSubmit,   p->Close,
        p->cmdRemoveGzbg, p->cmdRemoveJsbg, p->cmdRemoveZpwj, p->cmdCheckAll, p->lstProblems,
        p->cmdPreview,    p->cmdExportPdf};
    order.front()->setFocus();
    // Each Tab is sent to whichever widget holds the focus at that moment. Comparing object names
    // makes a failure report the widget that was reached.
    for (qsizetype i = 1; i < order.size(); ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget()->objectName(), order[i]->objectName());
    }
    // The last control hands the focus on out of the page.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_FALSE(p->isAncestorOf(QApplication::focusWidget()));
}
