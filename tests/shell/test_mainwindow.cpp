#include "FakePages.h"
#include "TestSupport.h"
#include "pages/BasicsPage.h"
#include "pages/CrossPageRules.h"
#include "pages/EquipmentPage.h"
#include "pages/ExpenditurePage.h"
#include "pages/FundingSourcesPage.h"
#include "pages/FundingTotals.h"
#include "pages/MembersPage.h"
#include "pages/UnitsPage.h"
#include "shell/LoadAllPages.h"
#include "shell/MainWindow.h"
#include "store/Clock.h"
#include "store/Codec.h"
#include "store/Paths.h"
#include "store/ReportDoc.h"
#include "store/ReportReader.h"
#include "store/XmlDocument.h"
#include "store/ui/Widgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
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
    pages::BasicsPage* form1() {
        return qobject_cast<pages::BasicsPage*>(window->page(QStringLiteral("Form1")));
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
    // The designed size, narrowed to the screen (the offscreen one is 800 wide).
    EXPECT_EQ(w.size(), QSize(837, 615).boundedTo(w.screen()->availableGeometry().size() -
                                                  ui::kWindowDecoration));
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
    EXPECT_EQ(order, (QList<int>{18, 17, 0,  1,  2,  3,  21, 22, 4,  5,  6, 7,
                                 8,  9,  10, 11, 12, 13, 14, 15, 16, 20, 19}));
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

    // The help and close commands never save, nor does 0: the empty first page would refuse.
    seen = f.click(20);
    EXPECT_TRUE(seen.empty());
    seen = f.click(19, {QStringLiteral("否(&N)")});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, QStringLiteral("确认退出？"));
    EXPECT_TRUE(f.click(0).empty());
    EXPECT_EQ(f.window->currentPage(), QStringLiteral("Form1"));
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == u"helpViewer")
            w->close();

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
    ASSERT_NE(publications, nullptr);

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
    Fixture f;
    f.click(11);
    EXPECT_EQ(f.window->currentPage(), QStringLiteral("Form12"));

    pages::BasicsPage* form1 = f.form1();
    form1->cmbJHTX->setCurrentIndex(form1->cmbJHTX->findText(QStringLiteral("十一五计划体系")));
    form1->cmbJhlb->setCurrentIndex(form1->cmbJhlb->findText(QStringLiteral("科技创新专项资金")));
    f.click(11);
    EXPECT_EQ(f.window->currentPage(), QStringLiteral("Form12_1"));
    auto* fund =
        qobject_cast<pages::ExpenditurePage*>(f.window->existingPage(QStringLiteral("Form12_1")));
    auto* ordinary =
        qobject_cast<pages::ExpenditurePage*>(f.window->existingPage(QStringLiteral("Form12")));
    ASSERT_NE(fund, nullptr);
    ASSERT_NE(ordinary, nullptr);

    // Every expenditure page follows the funding totals, so the version not shown is current
    // when the plan category puts it in force.
    f.window->fundingTotals().set(QStringLiteral("12.5"), QStringLiteral("3"));
    for (pages::ExpenditurePage* page : {fund, ordinary}) {
        EXPECT_EQ(page->txtYuS(pages::ExpenditurePage::kBalanceRow)->text(),
                  QStringLiteral("12.5"));
        EXPECT_EQ(page->txtJieYU->text(), QStringLiteral("3.0"));
    }
}

TEST(MainWindow, FundingTotalsCreateTheExpenditurePageWhenNeeded) {
    Fixture f;
    EXPECT_EQ(f.window->existingPage(QStringLiteral("Form12")), nullptr);
    QSignalSpy changes(&f.window->fundingTotals(), &pages::FundingTotals::changed);
    f.window->fundingTotals().set(QStringLiteral("1"), {});
    auto* created =
        qobject_cast<pages::ExpenditurePage*>(f.window->existingPage(QStringLiteral("Form12")));
    ASSERT_NE(created, nullptr);
    EXPECT_EQ(created->txtYuS(pages::ExpenditurePage::kBalanceRow)->text(), QStringLiteral("1.0"));
    EXPECT_EQ(f.window->currentPage(), QString());
    // Handing over the same figures again is no change.
    f.window->fundingTotals().set(QStringLiteral("1"), {});
    EXPECT_EQ(changes.count(), 1);
}

namespace {

// Real units and members pages whose save always succeeds, so the test can go back and forth.
struct SavingUnits : pages::UnitsPage {
    using UnitsPage::UnitsPage;
    QString saveFun() override { return {}; }
};
struct SavingMembers : pages::MembersPage {
    using MembersPage::MembersPage;
    QString saveFun() override { return {}; }
};

} // namespace

TEST(MainWindow, UnitsAndMembersPagesGetTheFirstPagesValues) {
    TempProgramFolder folder;
    shell::PageTable table = shell::defaultPageTable();
    table[QStringLiteral("Form15")] = [](pages::PageHost& h) { return new SavingUnits(h); };
    table[QStringLiteral("Form16")] = [](pages::PageHost& h) { return new SavingMembers(h); };
    frmMain w(table);
    pages::BasicsPage* form1 = w.basicsPage();
    ASSERT_NE(form1, nullptr);
    form1->txtDW->setText(QStringLiteral("澄湾大学"));
    form1->txtUnitCode->setText(QStringLiteral("12345678-8"));
    form1->txtFzr->setText(QStringLiteral("王明"));

    w.cmdButton_Click(14);
    pages::UnitsPage* units = w.unitsPage();
    ASSERT_NE(units, nullptr);
    EXPECT_EQ(w.currentPage(), QStringLiteral("Form15"));
    EXPECT_EQ(units->txtDW(0)->text(), QStringLiteral("澄湾大学"));
    EXPECT_EQ(units->txtDM(0)->text(), QStringLiteral("12345678-8"));
    // Overwritten on every visit, also after the user changed it.
    units->txtDW(0)->setText(QStringLiteral("别的单位"));
    w.cmdButton_Click(15);
    EXPECT_EQ(w.currentPage(), QStringLiteral("Form16"));
    ASSERT_NE(w.membersPage(), nullptr);
    EXPECT_EQ(w.membersPage()->txtName(0)->text(), QStringLiteral("王明"));
    w.cmdButton_Click(14);
    EXPECT_EQ(units->txtDW(0)->text(), QStringLiteral("澄湾大学"));
}

TEST(MainWindow, NewReportAfterConfirmation) {
    Fixture f;
    store::setTodayForTests(QDate(2010, 2, 3));
    f.click(0);
    typeText(f.form1()->txtXmmc, QStringLiteral("旧项目"));
    f.form1()->cmbJTFS->setCurrentIndex(1);
    f.folder.write(QStringLiteral("Data.xml"),
                   QByteArrayLiteral("<Data><Form Name=\"old\"/></Data>"));
    f.folder.write(QStringLiteral("x.doc"), "doc");
    f.folder.write(QStringLiteral("x.bak"), "bak");
    f.folder.write(QStringLiteral("sctg.xml"), "m");
    f.folder.write(QStringLiteral("attach/gzbg.doc"), "g");
    f.folder.write(QStringLiteral("error.log"), "keep");
    store::getReport();

    // No: nothing changes.
    auto seen = f.click(17, {QStringLiteral("否(&N)")});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, QStringLiteral("警告"));
    EXPECT_EQ(seen[0].text,
              QStringLiteral("确定要新建结项报告？这样会丢失所有已填写信息，是否继续？"));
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
    EXPECT_TRUE(store::getReport().document().xml() ==
                store::ReportReader::readFile(store::templatePath()).document().xml());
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

namespace {

// Chooses a list item as the user does: through the list's popup and Return.
void chooseByUser(QComboBox* list, const QString& text) {
    const int index = list->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    list->showPopup();
    QAbstractItemView* view = list->view();
    view->setCurrentIndex(list->model()->index(index, 0));
    QTest::keyClick(view, Qt::Key_Return);
}

void choose(QComboBox* list, const QString& text) {
    list->setCurrentIndex(list->findText(text));
}

const QString kOrdinary = QStringLiteral("产业技术攻关计划");
const QString kFund = QStringLiteral("科技创新专项资金");

void fillProjectTexts(pages::BasicsPage* form1) {
    form1->txtXmmc->setText(QStringLiteral("海水淡化"));
    form1->txtHtbh->setText(QStringLiteral("2008-001"));
    form1->txtDW->setText(QStringLiteral("澄湾水务"));
    form1->txtFzr->setText(QStringLiteral("张三"));
    form1->txtUnitCode->setText(QStringLiteral("12345678-8"));
    choose(form1->cmbJTFS, form1->cmbJTFS->itemText(0));
    choose(form1->cmbJsly, form1->cmbJsly->itemText(0));
}

// Everything the first page needs to be saved, under the ordinary plan category.
void fillProjectPage(pages::BasicsPage* form1) {
    fillProjectTexts(form1);
    choose(form1->cmbJHTX, QStringLiteral("十一五计划体系"));
    chooseByUser(form1->cmbJhlb, kOrdinary);
    choose(form1->cmbXMLB, QStringLiteral("一般项目"));
    choose(form1->cmbLymc, QStringLiteral("生物医药"));
}

// The stored expenditure rows as "subject=budget/spent".
QStringList storedExpenditure() {
    const store::Report report = store::ReportReader::readFile(store::dataFilePath());
    QStringList out;
    for (const store::Row& row : report.table(store::form::jfzc).rows)
        out << row.record.text(store::field::KM) + u'=' + row.record.text(store::field::HDZCYS) +
                   u'/' + row.record.text(store::field::SJZCZE);
    return out;
}

QString storedCategory() {
    store::XmlDocument doc;
    doc.load(store::dataFilePath());
    const auto field =
        doc.selectSingleNode(QStringLiteral("//Form[@Name='jxbg']/Field[@Name='JHLB']"));
    return field ? store::XmlDocument::text(field) : QString();
}

} // namespace

// Each plan category has its own expenditure subjects: amounts under the other subjects
// never travel silently with a change of category.
TEST(MainWindow, ChangingThePlanCategoryAsksBeforeExpenditureAmountsGo) {
    Fixture f;
    pages::BasicsPage* form1 = f.form1();
    fillProjectPage(form1);
    ASSERT_EQ(form1->saveFun(), QString());
    f.click(11);
    auto* ordinary =
        qobject_cast<pages::ExpenditurePage*>(f.window->page(QStringLiteral("Form12")));
    ASSERT_NE(ordinary, nullptr);
    typeText(ordinary->txtShiJZ(0), QStringLiteral("5"));
    typeText(ordinary->txtShiJZ(10), QStringLiteral("7"));
    ASSERT_EQ(ordinary->saveFun(), QString());
    ASSERT_EQ(storedExpenditure().size(), 13);
    f.click(0);

    // Declined: the category and the lists below it go back to what they were.
    auto seen =
        answerMessages([&] { chooseByUser(form1->cmbJhlb, kFund); }, {QStringLiteral("否(&N)")});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, QStringLiteral("提示"));
    EXPECT_TRUE(seen[0].text.contains(QStringLiteral("一般科技计划项目的支出科目")));
    EXPECT_EQ(form1->cmbJhlb->currentText(), kOrdinary);
    EXPECT_EQ(form1->cmbXMLB->currentText(), QStringLiteral("一般项目"));
    EXPECT_EQ(form1->cmbLymc->currentText(), QStringLiteral("生物医药"));
    EXPECT_EQ(ordinary->txtShiJZ(10)->text(), QStringLiteral("7"));

    // Accepted: the ordinary amounts go, and saving the first page stores the fund's own
    // subjects under the fund's category.
    seen = answerMessages([&] { chooseByUser(form1->cmbJhlb, kFund); }, {QStringLiteral("是(&Y)")});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(form1->cmbJhlb->currentText(), kFund);
    EXPECT_EQ(ordinary->txtShiJZ(10)->text(), QString());
    EXPECT_FALSE(ordinary->holdsAmounts());
    choose(form1->cmbXMLB, QStringLiteral("公共技术服务平台"));
    choose(form1->cmbLymc, QStringLiteral("检测认证与技术转移平台"));
    seen = answerMessages([&] { EXPECT_EQ(form1->saveFun(), QString()); });
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(storedCategory(), QStringLiteral("0201"));
    const QStringList stored = storedExpenditure();
    ASSERT_EQ(stored.size(), 9);
    EXPECT_EQ(stored[0], QStringLiteral("技术购买费=0/0"));

    f.click(11);
    EXPECT_EQ(f.window->currentPage(), QStringLiteral("Form12_1"));
    auto* fund = qobject_cast<pages::ExpenditurePage*>(f.window->page(QStringLiteral("Form12_1")));
    for (int r = 0; r < fund->itemRows(); ++r)
        EXPECT_EQ(fund->lblKM(r)->text(), pages::ExpenditurePage::subjects(
                                              pages::ExpenditurePage::Version::InnovationFund)[r]);

    // Back to an ordinary category with amounts on the fund's page: asked again.
    typeText(fund->txtShiJ(2), QStringLiteral("3"));
    f.click(0);
    seen = answerMessages([&] { chooseByUser(form1->cmbJhlb, kOrdinary); },
                          {QStringLiteral("否(&N)")});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(form1->cmbJhlb->currentText(), kFund);
    EXPECT_EQ(fund->txtShiJ(2)->text(), QStringLiteral("3"));
}

// The expenditure table goes by Source into the version of the plan category. A caption
// that differs from the page's, or a row the page has no room for, decides nothing: it is
// pointed out on the page and by the report-wide check, and kept as stored.
TEST(MainWindow, AStoredTableIsPlacedBySourceAndWhatDiffersIsKeptAndPointedOut) {
    Fixture f;
    QString rows;
    const QStringList subjects =
        pages::ExpenditurePage::subjects(pages::ExpenditurePage::Version::Ordinary);
    for (int r = 0; r < subjects.size(); ++r)
        rows +=
            QStringLiteral("<zcqk Source=\"%1\"><Money Name=\"KM\">%2</Money>"
                           "<Money Name=\"HDZCYS\">%3</Money><Money Name=\"SJZCZE\">0</Money>"
                           "<Money Name=\"SCZ_HDYS\">0</Money><Money Name=\"SCZ_PZTZ\">0</Money>"
                           "<Money Name=\"SCZ_SJZC\">0</Money></zcqk>")
                .arg(r + 1)
                .arg(subjects[r])
                .arg(r == 10 ? 7 : 1);
    f.folder.write(
        QStringLiteral("Data.xml"),
        store::codec::toCp936(QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?><Data>"
                                             "<Form Name=\"jxbg\"><Field Name=\"JHTX\">02</Field>"
                                             "<Field Name=\"JHLB\">0201</Field></Form>"
                                             "<Form Name=\"jfzc\">%1</Form></Data>")
                                  .arg(rows)));
    const QByteArray before = f.folder.read(QStringLiteral("Data.xml"));
    auto seen = answerMessages([&] { shell::loadAllPages(*f.window); });
    EXPECT_TRUE(seen.empty()) << seen.front().text.toStdString();
    pages::BasicsPage* form1 = f.form1();
    EXPECT_EQ(form1->cmbJhlb->currentText(), kFund);
    auto* fund = qobject_cast<pages::ExpenditurePage*>(f.window->page(QStringLiteral("Form12_1")));
    EXPECT_EQ(fund->lblKM(0)->text(), QStringLiteral("技术购买费"));
    EXPECT_EQ(fund->txtYuS(0)->text(), QStringLiteral("1"));
    EXPECT_EQ(fund->txtYuS(13)->text(), QStringLiteral("9"));

    QStringList notes;
    for (const pages::KeptValue& kept : fund->keptValues())
        notes << kept.note;
    EXPECT_TRUE(notes.contains(
        QStringLiteral("第1行科目原为“人员费”，与本页“技术购买费”不同，将按原值保存")))
        << notes.join(u'\n').toStdString();
    EXPECT_TRUE(notes.contains(QStringLiteral("另有 4 行未显示，将按原样保存")))
        << notes.join(u'\n').toStdString();
    const auto* note = fund->findChild<QLabel*>(QStringLiteral("lblKeptNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->isVisibleTo(fund));
    int listed = 0;
    for (const pages::Finding& finding : pages::checkReport(*f.window))
        listed += finding.notice && finding.formName == u"Form12_1";
    EXPECT_EQ(listed, notes.size());

    // Choosing the loaded category again asks nothing; saving the page leaves the table as
    // it was stored.
    seen = answerMessages([&] { chooseByUser(form1->cmbJhlb, kFund); });
    EXPECT_TRUE(seen.empty());
    // The budget is above the sources (none were entered): the page warns and saves.
    answerMessages([&] { EXPECT_EQ(fund->saveFun(), QString()); });
    EXPECT_EQ(f.folder.read(QStringLiteral("Data.xml")), before);

    // A new report shows each version's own subjects.
    auto* ordinary =
        qobject_cast<pages::ExpenditurePage*>(f.window->page(QStringLiteral("Form12")));
    answerMessages([&] { f.click(17); }, {QStringLiteral("是(&Y)")});
    EXPECT_EQ(fund->lblKM(0)->text(), QStringLiteral("技术购买费"));
    EXPECT_EQ(ordinary->lblKM(0)->text(), QStringLiteral("人员费"));
    EXPECT_EQ(ordinary->txtJieYU->text(), QStringLiteral("0"));
    EXPECT_EQ(fund->txtYuS(14)->text(), QStringLiteral("0"));
    EXPECT_TRUE(fund->keptValues().empty());
    EXPECT_FALSE(note->isVisibleTo(fund));
}

// "其他费用" for "其它费用" is a caption spelt differently, nothing more: leaving the first
// page asks nothing, and the stored caption stays.
TEST(MainWindow, ACaptionSpeltDifferentlyAsksNothing) {
    Fixture f;
    QString rows;
    QStringList subjects =
        pages::ExpenditurePage::subjects(pages::ExpenditurePage::Version::Ordinary);
    subjects.last().replace(u'它', u'他');
    for (int r = 0; r < subjects.size(); ++r)
        rows += QStringLiteral("<zcqk Source=\"%1\"><Money Name=\"KM\">%2</Money>"
                               "<Money Name=\"HDZCYS\">2</Money></zcqk>")
                    .arg(r + 1)
                    .arg(subjects[r]);
    f.folder.write(QStringLiteral("Data.xml"),
                   store::codec::toCp936(
                       QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?><Data>"
                                      "<Form Name=\"jxbg\"/><Form Name=\"jfzc\">%1</Form></Data>")
                           .arg(rows)));
    answerMessages([&] { shell::loadAllPages(*f.window); });
    pages::BasicsPage* form1 = f.form1();
    fillProjectPage(form1);
    auto seen = answerMessages([&] { EXPECT_EQ(form1->saveFun(), QString()); });
    EXPECT_TRUE(seen.empty()) << seen.front().text.toStdString();
    EXPECT_EQ(storedExpenditure().last(), subjects.last() + QStringLiteral("=2/"));
}

// The city-finance balance as the report prints it, typed for real on both pages.
TEST(MainWindow, CityBalanceIsRecomputedWhicheverPageChanges) {
    Fixture f;
    auto* sources =
        qobject_cast<pages::FundingSourcesPage*>(f.window->page(QStringLiteral("Form11")));
    auto* ordinary =
        qobject_cast<pages::ExpenditurePage*>(f.window->page(QStringLiteral("Form12")));
    auto* fund = qobject_cast<pages::ExpenditurePage*>(f.window->page(QStringLiteral("Form12_1")));
    const auto retype = [](QLineEdit* box, const QString& text) {
        QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Backspace);
        typeText(box, text);
    };
    retype(sources->txtShiJ(1), QStringLiteral("60"));
    retype(ordinary->txtShiJ(0), QStringLiteral("50"));
    retype(fund->txtShiJ(0), QStringLiteral("50"));
    EXPECT_EQ(ordinary->txtJieYU->text(), QStringLiteral("10.0"));
    EXPECT_EQ(fund->txtJieYU->text(), QStringLiteral("10.0"));

    // The 60 moves to another source: no city finance received any more.
    retype(sources->txtShiJ(1), QString());
    retype(sources->txtShiJ(4), QStringLiteral("60"));
    EXPECT_EQ(ordinary->txtJieYU->text(), QStringLiteral("-50.0"));
    EXPECT_EQ(fund->txtJieYU->text(), QStringLiteral("-50.0"));
    EXPECT_EQ(ordinary->txtYuS(14)->text(), QStringLiteral("60.0")); // nothing spent in all

    // City spending typed afterwards counts as well.
    retype(ordinary->txtShiJ(0), QStringLiteral("20"));
    EXPECT_EQ(ordinary->txtJieYU->text(), QStringLiteral("-20.0"));
    retype(sources->txtShiJ(1), QStringLiteral("20"));
    EXPECT_EQ(ordinary->txtJieYU->text(), QStringLiteral("0"));
}

// A page left by its own 下一步 through Alt+N, which clicks without moving the focus: the
// box being edited still finishes its leaving before the page is saved, as with the mouse.
TEST(MainWindow, AMnemonicLetsTheEditedBoxFinishBeforeThePageIsSaved) {
    Fixture f;
    f.window->show();
    QApplication::setActiveWindow(f.window.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.window.get()));
    f.click(13);
    ASSERT_EQ(f.window->currentPage(), QStringLiteral("Form14"));
    auto* instruments =
        qobject_cast<pages::EquipmentPage*>(f.window->page(QStringLiteral("Form14")));
    ASSERT_NE(instruments, nullptr);
    QLineEdit* price = instruments->txtDJ(0);
    price->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), price);
    typeText(price, QStringLiteral("3")); // below the price the list is for

    // Leaving the box raises its own message first; only then does the save run, which
    // refuses with the row named. The price stays as typed: a check never empties it.
    const auto seen = answerMessages([&] {
        QTest::keyClick(price, Qt::Key_N, Qt::AltModifier);
        // The mnemonic and the box's handling arrive as events; both messages come in turn,
        // each answered at once.
        QTest::qWait(1000);
    });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, QStringLiteral("请填写单价5万元及以上的大型仪器和成套设备！"));
    EXPECT_EQ(seen[1].text, QStringLiteral("第1行：请填写单价5万元及以上的大型仪器和成套设备！"));
    EXPECT_EQ(price->text(), QStringLiteral("3"));
    EXPECT_EQ(f.window->currentPage(), QStringLiteral("Form14"));
}
