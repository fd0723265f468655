#include "FakePages.h"
#include "TestSupport.h"
#include "pages/Form1.h"
#include "shell/MainWindow.h"
#include "store/Clock.h"
#include "store/Paths.h"
#include "store/ReportDoc.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

using shell::frmMain;
using testing_support::answerMessages;
using testing_support::FakePage;
using testing_support::TempProgramFolder;
using testing_support::typeText;

namespace {

// The real page table with a few pages replaced by fakes the test controls.
struct Fixture {
    TempProgramFolder folder;
    std::map<QString, FakePage*> fakes;
    std::unique_ptr<frmMain> window;

    using FakeTable = std::map<QString, QStringList>;
    Fixture() : Fixture(FakeTable{}) {}
    explicit Fixture(const FakeTable& fakePages) {
        shell::PageTable table = shell::defaultPageTable();
        for (const auto& [name, boxes] : fakePages) {
            table[name] = [this, name = name, boxes = boxes](pages::PageHost& host) {
                auto* page = new FakePage(host, name, boxes);
                fakes[name] = page;
                return page;
            };
        }
        window = std::make_unique<frmMain>(table);
    }

    QPushButton* button(int index) {
        return window->findChild<QPushButton*>(QStringLiteral("cmdButton_%1").arg(index));
    }
    // Clicks a page button and returns the messages it showed.
    std::vector<testing_support::SeenMessage> click(int index, const QStringList& answers = {}) {
        return answerMessages([&] { QTest::mouseClick(button(index), Qt::LeftButton); }, answers);
    }
    pages::Form1* form1() {
        return qobject_cast<pages::Form1*>(window->page(QStringLiteral("Form1")));
    }
    QWidget* shown() {
        auto* host = window->findChild<QStackedWidget*>(QStringLiteral("DockingPane1"));
        return host->currentWidget();
    }
};

} // namespace

TEST(MainWindow, LayoutNamesAndCaptions) {
    Fixture f;
    frmMain& w = *f.window;
    EXPECT_EQ(w.objectName(), QStringLiteral("frmMain"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("澄湾市科技计划项目结项报告填写软件"));
    EXPECT_EQ(w.size(), QSize(837, 615));
    EXPECT_EQ(w.minimumSize(), w.maximumSize());

    // The column, top to bottom, with the captions' trailing blanks.
    QStringList captions;
    std::vector<std::pair<int, int>> tops;
    for (QPushButton* b : w.findChildren<QPushButton*>())
        tops.push_back({b->y(), b->objectName().mid(10).toInt()});
    std::sort(tops.begin(), tops.end());
    QList<int> order;
    for (const auto& [y, index] : tops)
        order << index;
    EXPECT_EQ(order, (QList<int>{18, 17, 0, 1, 2, 3, 21, 22, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                                 15, 16, 20, 19}));
    EXPECT_EQ(f.button(18)->text(), QStringLiteral("打开 "));
    EXPECT_EQ(f.button(2)->text(), QStringLiteral("研究目标和技术指标 "));
    EXPECT_EQ(f.button(19)->text(), QStringLiteral("关闭 "));
    EXPECT_EQ(f.button(4)->text(), QStringLiteral("成果及成效—专利"));

    EXPECT_EQ(w.currentPage(), QString());
    auto* lblEsp = w.findChild<QLabel*>(QStringLiteral("lblEsp"));
    EXPECT_EQ(f.shown(), lblEsp);
    EXPECT_EQ(lblEsp->text(), QStringLiteral("尚未填写结项报告"));
    auto* lblFile = w.findChild<QLabel*>(QStringLiteral("lbl_File"));
    ASSERT_NE(lblFile, nullptr);
    EXPECT_TRUE(lblFile->isHidden());
    EXPECT_TRUE(w.txtTemp()->isHidden());
    EXPECT_TRUE(w.txtTemp1()->isHidden());
    EXPECT_EQ(w.txtTemp()->objectName(), QStringLiteral("txtTemp"));
}

TEST(MainWindow, PagesAreCreatedOnceAndShownOneAtATime) {
    Fixture f;
    EXPECT_TRUE(f.click(0).empty());
    EXPECT_EQ(f.window->currentPage(), QStringLiteral("Form1"));
    pages::Page* form1 = f.window->existingPage(QStringLiteral("Form1"));
    ASSERT_NE(form1, nullptr);
    EXPECT_TRUE(f.shown()->isAncestorOf(form1));
    typeText(f.form1()->txtXmmc, QStringLiteral("保留的名称"));

    // Leaving page 0 saves it: with its checks failing the page stays.
    auto seen = f.click(5);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, QStringLiteral("合同编号没有填写,请仔细填写必填项"));
    EXPECT_EQ(f.window->currentPage(), QStringLiteral("Form1"));
    EXPECT_TRUE(f.shown()->isAncestorOf(form1));

    // The help and close commands never save; 0 never saves either.
    EXPECT_EQ(f.window->existingPage(QStringLiteral("Form2")), nullptr);
    EXPECT_EQ(f.window->existingPage(QStringLiteral("Form1")), form1);
    EXPECT_EQ(f.form1()->txtXmmc->text(), QStringLiteral("保留的名称"));
}

TEST(MainWindow, LeavingSavesForPageButtonsButNeverForPageZero) {
    Fixture f(Fixture::FakeTable{{QStringLiteral("Form5"), {}}, {QStringLiteral("Form6"), {}}});
    EXPECT_TRUE(f.click(4).empty()); // nothing shown yet: nothing to save
    FakePage* patents = f.fakes[QStringLiteral("Form5")];
    ASSERT_NE(patents, nullptr);
    EXPECT_EQ(f.window->currentPage(), QStringLiteral("Form5"));

    // The user declining a page's own question lets the switch go on silently.
    patents->answer = QStringLiteral("用户取消");
    EXPECT_TRUE(f.click(5).empty());
    EXPECT_EQ(f.window->currentPage(), QStringLiteral("Form6"));
    EXPECT_EQ(patents->saves, 1);
    FakePage* publications = f.fakes[QStringLiteral("Form6")];

    EXPECT_TRUE(f.click(4).empty());
    EXPECT_EQ(publications->saves, 1);
    patents->answer = QStringLiteral("专利名称不能为空");
    auto seen = f.click(5);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, QStringLiteral("专利名称不能为空"));
    EXPECT_EQ(f.window->currentPage(), QStringLiteral("Form5"));
    EXPECT_EQ(patents->saves, 2);

    // Page 0 goes without saving, so the entry is neither saved nor reported.
    EXPECT_TRUE(f.click(0).empty());
    EXPECT_EQ(f.window->currentPage(), QStringLiteral("Form1"));
    EXPECT_EQ(patents->saves, 2);

    // Help leaves the page shown and does not save it (the empty first page would refuse).
    EXPECT_TRUE(f.click(20).empty());
    EXPECT_EQ(f.window->currentPage(), QStringLiteral("Form1"));
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"helpViewer")
            w->close();
}

TEST(MainWindow, ExpenditurePageFollowsThePlanCategory) {
    Fixture f(Fixture::FakeTable{{QStringLiteral("Form12"), {}}, {QStringLiteral("Form12_1"), {}}});
    f.click(11);
    EXPECT_EQ(f.window->currentPage(), QStringLiteral("Form12"));
    EXPECT_EQ(f.fakes[QStringLiteral("Form12")]->refreshes, 1);

    pages::Form1* form1 = f.form1();
    form1->cmbJHTX->setCurrentIndex(form1->cmbJHTX->findText(QStringLiteral("十一五计划体系")));
    form1->cmbJhlb->setCurrentIndex(form1->cmbJhlb->findText(QStringLiteral("科技创新专项资金")));
    f.click(11);
    EXPECT_EQ(f.window->currentPage(), QStringLiteral("Form12_1"));
    FakePage* fund = f.fakes[QStringLiteral("Form12_1")];
    EXPECT_EQ(fund->refreshes, 1);

    // The funding carriers refresh the chosen page's balances on every change.
    f.window->txtTemp()->setText(QStringLiteral("12.5"));
    f.window->txtTemp1()->setText(QStringLiteral("3"));
    EXPECT_EQ(fund->refreshes, 3);
    EXPECT_EQ(f.fakes[QStringLiteral("Form12")]->refreshes, 1);
}

TEST(MainWindow, CarriersCreateTheExpenditurePageWhenNeeded) {
    Fixture f(Fixture::FakeTable{{QStringLiteral("Form12"), {}}});
    EXPECT_EQ(f.window->existingPage(QStringLiteral("Form12")), nullptr);
    f.window->txtTemp()->setText(QStringLiteral("1"));
    ASSERT_NE(f.window->existingPage(QStringLiteral("Form12")), nullptr);
    EXPECT_EQ(f.fakes[QStringLiteral("Form12")]->refreshes, 1);
    EXPECT_EQ(f.window->currentPage(), QString());
}

TEST(MainWindow, UnitsAndMembersPagesGetTheFirstPagesValues) {
    Fixture f(Fixture::FakeTable{
        {QStringLiteral("Form15"), {QStringLiteral("txtDW_0"), QStringLiteral("txtDM_0")}},
        {QStringLiteral("Form16"), {QStringLiteral("txtName_0")}}});
    pages::Form1* form1 = f.form1();
    form1->txtDW->setText(QStringLiteral("澄湾大学"));
    form1->txtUnitCode->setText(QStringLiteral("12345678-8"));
    form1->txtFzr->setText(QStringLiteral("王明"));

    f.click(14);
    FakePage* units = f.fakes[QStringLiteral("Form15")];
    auto* dw = units->findChild<QLineEdit*>(QStringLiteral("txtDW_0"));
    EXPECT_EQ(dw->text(), QStringLiteral("澄湾大学"));
    EXPECT_EQ(units->findChild<QLineEdit*>(QStringLiteral("txtDM_0"))->text(),
              QStringLiteral("12345678-8"));
    // Overwritten on every visit, also after the user changed it.
    dw->setText(QStringLiteral("别的单位"));
    f.click(15);
    EXPECT_EQ(f.fakes[QStringLiteral("Form16")]->findChild<QLineEdit*>(QStringLiteral("txtName_0"))->text(),
              QStringLiteral("王明"));
    f.click(14);
    EXPECT_EQ(dw->text(), QStringLiteral("澄湾大学"));
}

TEST(MainWindow, NewReportAfterConfirmation) {
    Fixture f;
    store::setTodayForTests(QDate(2010, 2, 3));
    f.click(0);
    typeText(f.form1()->txtXmmc, QStringLiteral("旧项目"));
    f.form1()->cmbJTFS->setCurrentIndex(1);
    f.folder.write(QStringLiteral("Data.xml"), QByteArrayLiteral("<Data><Form Name=\"old\"/></Data>"));
    f.folder.write(QStringLiteral("x.doc"), "doc");
    f.folder.write(QStringLiteral("x.bak"), "bak");
    f.folder.write(QStringLiteral("sctg.xml"), "m");
    f.folder.write(QStringLiteral("attach/gzbg.doc"), "g");
    f.folder.write(QStringLiteral("error.log"), "keep");
    store::getReportDoc();

    // No: nothing changes.
    auto seen = f.click(17, {QStringLiteral("否(&N)")});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, QStringLiteral("警告"));
    EXPECT_EQ(seen[0].text, QStringLiteral("确定要新建结项报告？这样会丢失所有已填写信息，是否继续？"));
    EXPECT_EQ(f.form1()->txtXmmc->text(), QStringLiteral("旧项目"));
    EXPECT_TRUE(f.folder.exists(QStringLiteral("x.doc")));

    seen = f.click(17, {QStringLiteral("是(&Y)")});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(f.window->currentPage(), QStringLiteral("Form1"));
    EXPECT_EQ(f.form1()->txtXmmc->text(), QString());
    EXPECT_EQ(f.form1()->cmbJTFS->currentIndex(), -1);
    EXPECT_EQ(f.form1()->txtDate1->date(), QDate(2007, 4, 1));
    EXPECT_EQ(f.form1()->txtDate3->date(), QDate(2010, 2, 3));
    EXPECT_EQ(f.folder.read(QStringLiteral("Data.xml")),
              f.folder.read(QStringLiteral("templet/Datatemplet.xml")));
    for (const char* gone : {"x.doc", "x.bak", "sctg.xml", "attach/gzbg.doc"})
        EXPECT_FALSE(f.folder.exists(QString::fromLatin1(gone))) << gone;
    for (const char* kept : {"init.ini", "error.log", "templet/Datatemplet.xml"})
        EXPECT_TRUE(f.folder.exists(QString::fromLatin1(kept))) << kept;
    // The next save reads the fresh template, not the document held before.
    EXPECT_FALSE(store::getReportDoc().selectSingleNode(QStringLiteral("//Form[@Name='old']")));
    store::setTodayForTests(QDate());
}

TEST(MainWindow, CloseAsksFirst) {
    Fixture f;
    f.window->show();
    QSignalSpy exits(f.window.get(), &frmMain::exitRequested);
    auto seen = f.click(19, {QStringLiteral("否(&N)")});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, QStringLiteral("确认退出？"));
    EXPECT_EQ(seen[0].title, QStringLiteral("提示"));
    EXPECT_TRUE(f.window->isVisible());
    EXPECT_EQ(exits.count(), 0);

    seen = answerMessages([&] { f.window->close(); }, {QStringLiteral("是(&Y)")});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_FALSE(f.window->isVisible());
    EXPECT_EQ(exits.count(), 1);
}

TEST(MainWindow, HelpOpensAnotherViewerEachTime) {
    Fixture f;
    auto viewers = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            n += w->objectName() == u"helpViewer" && w->isVisible();
        return n;
    };
    const int before = viewers();
    f.click(20);
    f.click(20);
    EXPECT_EQ(viewers(), before + 2);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"helpViewer")
            w->close();
}
