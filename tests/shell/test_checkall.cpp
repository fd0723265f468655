// The report-wide check on the submit page: every problem of every page and between pages in
// one list, nothing saved, and each entry leading to its box.

#include "ReportFilling.h"
#include "TestSupport.h"
#include "pages/BasicsPage.h"
#include "pages/ExpenditurePage.h"
#include "pages/MembersPage.h"
#include "pages/PublicationsPage.h"
#include "shell/MainWindow.h"
#include "store/Paths.h"
#include "store/ReportDoc.h"
#include "store/ReportReader.h"
#include "store/ReportWriter.h"
#include "submit/Form17.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace filling;
using testing_support::answerMessages;
using testing_support::TempProgramFolder;

namespace {

// Collects the rows of the list from top to bottom, so a test can compare the whole problem list,
// order included, with one expected list.
QStringList entries(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

// Gives an empty array when the file cannot be opened, which is why the caller first asserts that
// the data file is not empty before comparing snapshots.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Each test starts on the submit page of a report filled from the ordinary plan, with the date
// fixed and a temporary program folder. The clock and the folder are declared before the window,
// so they are built before it and destroyed after it.
struct CheckAll : ::testing::Test {
    const FixedToday clock{QDate(2024, 6, 15)};
    TempProgramFolder folder;
    shell::frmMain w;

    // The window has to be the active one before it is filled, and later tests depend on that for
    // key presses and focus; setup fails if it never becomes active.
    void SetUp() override {
        w.show();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
        fillWholeReport(w, kOrdinaryPlan);
        ASSERT_EQ(w.currentPage(), QStringLiteral("Form17"));
    }
    submit::Form17* submitPage() {
        return qobject_cast<submit::Form17*>(w.page(QStringLiteral("Form17")));
    }
    // The list is read inside the watched call, right after the click, and any message box that
    // shows up during the check fails the test.
    QStringList check() {
        QStringList listed;
        const auto seen = answerMessages([&] {
            submitPage()->cmdCheckAll->click();
            listed = entries(submitPage()->lstProblems);
        });
        EXPECT_TRUE(seen.empty()) << texts(seen); // the check shows no message box
        return listed;
    }
    // Only the file's presence under the work path matters to the submit page here; the few bytes
    // written are not a real document.
    void touch(const QString& name) {
        QFile f(store::workPath(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("doc");
    }
};

// The three remaining entries are the missing generated report and the two missing attachments,
// and they come in that order.
TEST_F(CheckAll, ACompleteReportListsOnlyWhatTheSubmitPageStillNeedsThenNothing) {
    EXPECT_EQ(check(), (QStringList{
                           u"【生成结项报告与提交】您还未生成结项报告，请生成完毕后再提交！"_qs,
                           u"【生成结项报告与提交】您还未上传工作报告，请上传完毕后再提交！"_qs,
                           u"【生成结项报告与提交】您还未上传技术报告，请上传完毕后再提交！"_qs,
                       }));
    // These three names match the three entries above: the report's base name plus .doc, then the
    // work report and the technical report attachments.
    touch(w.reportBaseName() + QStringLiteral(".doc"));
    touch(QStringLiteral("gzbg.doc"));
    touch(QStringLiteral("jsbg.doc"));
    // A report the program did not print cannot be shown to match the saved report.
    EXPECT_EQ(
        check(),
        QStringList{u"【生成结项报告与提交】数据在生成结项报告后已修改，请重新生成结项报告"_qs});

    // The opener is a static hook shared by every page. Here it is swapped for one that does
    // nothing, so generating the report opens no viewer, and the saved opener is put back right
    // after the click.
    const submit::Form17::DocumentOpener savedOpener = submit::Form17::documentOpener();
    submit::Form17::documentOpener() = [](const QString&) {};
    const auto seen = answerMessages([&] { submitPage()->cmdMakeReport->click(); });
    submit::Form17::documentOpener() = savedOpener;
    // A real generation shows two messages. Afterwards the printed report matches the saved data,
    // and the check only says that it found no problem.
    ASSERT_EQ(seen.size(), 2u) << texts(seen);
    EXPECT_EQ(check(), QStringList{u"未发现问题"_qs});
}

TEST_F(CheckAll, ListsEveryProblemWithoutSavingAndAnEntryLeadsToItsBox) {
    const QByteArray saved = fileBytes(store::dataFilePath());
    ASSERT_FALSE(saved.isEmpty());
    // Pages are looked up by their form names Form1, Form6 and Form16 and cast to their page
    // classes.
    auto* basics = qobject_cast<pages::BasicsPage*>(w.page(QStringLiteral("Form1")));
    auto* publications = qobject_cast<pages::PublicationsPage*>(w.page(QStringLiteral("Form6")));
    auto* members = qobject_cast<pages::MembersPage*>(w.page(QStringLiteral("Form16")));
    // The test sets up three problems on different pages. It empties the project name, appends a
    // digit to the publications total so that the parts no longer add up to it, and puts someone
    // other than the leader in the first member row.
    basics->txtXmmc->clear();
    publications->txt2->setText(publications->txt2->text() + u'9');
    members->txtName(0)->setText(QStringLiteral("别人"));

    const QStringList listed = check();
    // The expected member message quotes the leader name that the basics page holds, so it follows
    // whatever the plan filled in.
    const QString leader = basics->txtFzr->text();
    for (const QString& expected :
         {u"【项目基本情况】项目名称没有填写,请仔细填写必填项"_qs,
          u"【成果及成效—论著】国外刊物，国内刊物，会议宣读总和应等于论著总数！"_qs,
          QStringLiteral("【项目组主要成员情况】项目组主要成员的第一行应为项目负责人“%1”")
              .arg(leader)})
        EXPECT_TRUE(listed.contains(expected)) << expected.toStdString() << "\n" << lines(listed);
    // Pages come in page order: the first page's problem before the publications page's.
    EXPECT_LT(
        listed.indexOf(u"【项目基本情况】项目名称没有填写,请仔细填写必填项"_qs),
        listed.indexOf(u"【成果及成效—论著】国外刊物，国内刊物，会议宣读总和应等于论著总数！"_qs));
    // A byte-for-byte snapshot of the data file, taken before the edits, shows that the check
    // wrote nothing.
    EXPECT_EQ(fileBytes(store::dataFilePath()), saved); // nothing was saved

    // Enter on an entry shows its page with the focus in the box concerned.
    QListWidget* list = submitPage()->lstProblems;
    const int row = static_cast<int>(
        listed.indexOf(u"【成果及成效—论著】国外刊物，国内刊物，会议宣读总和应等于论著总数！"_qs));
    // The window is made active again before the key press, so that QTest's key click and
    // QApplication::focusWidget refer to this window.
    QApplication::setActiveWindow(&w);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    list->setFocus();
    list->setCurrentRow(row);
    QTest::keyClick(list, Qt::Key_Return);
    EXPECT_EQ(w.currentPage(), QStringLiteral("Form6"));
    EXPECT_EQ(QApplication::focusWidget(), publications->txt2);
}

// After a restart the pages are empty; the saved report is judged as it stands, by the same
// rules, and generation refuses for exactly what the check lists.
TEST_F(CheckAll, AfterARestartTheSavedReportIsJudgedAsItStands) {
    {
        // The test changes the saved file directly and sets GWKW in the jxbg form to 99. None of
        // the pages has seen this value, so only the stored report carries the broken sum.
        store::Report saved = store::ReportReader::readFile(store::dataFilePath());
        saved.editFields(store::form::jxbg)
            .set(store::field::GWKW, store::FieldType::Int, QStringLiteral("99"));
        store::ReportWriter::save(saved, store::dataFilePath());
    }
    // The report held by the store is dropped before a second window is built, so the new window
    // starts as it would after a restart.
    store::discardReport();
    shell::frmMain restarted;
    restarted.show();
    auto* page = qobject_cast<submit::Form17*>(restarted.page(QStringLiteral("Form17")));
    ASSERT_NE(page, nullptr);
    const QString problem =
        u"【成果及成效—论著】国外刊物，国内刊物，会议宣读总和应等于论著总数！"_qs;
    QStringList listed;
    // The message boxes are answered but not checked here; only the listed problems count.
    answerMessages([&] {
        page->cmdCheckAll->click();
        listed = entries(page->lstProblems);
    });
    ASSERT_FALSE(listed.isEmpty());
    EXPECT_EQ(listed.front(), problem) << lines(listed);

    const submit::Form17::DocumentOpener savedOpener = submit::Form17::documentOpener();
    QStringList opened;
    submit::Form17::documentOpener() = [&](const QString& path) { opened << path; };
    const auto seen = answerMessages([&] { page->cmdMakeReport->click(); });
    submit::Form17::documentOpener() = savedOpener;
    ASSERT_EQ(seen.size(), 1u) << texts(seen);
    EXPECT_EQ(
        seen[0].text,
        QStringLiteral("发现 1 个问题，已列在本页下方的列表中，请逐项修改后再生成结项报告。"));
    // Generation fills the same list with the same single entry that the check listed.
    EXPECT_EQ(entries(page->lstProblems), QStringList{problem});
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(CheckAll, MoreSpentThanReceivedIsFoundBetweenThePages) {
    // The expenditure page is reached through the window's own accessor, not by form name.
    auto* expenditure = w.expenditurePage();
    ASSERT_NE(expenditure, nullptr);
    // Far beyond what the sources brought in, on the first subject.
    expenditure->txtShiJZ(0)->setText(QStringLiteral("99999"));
    const QStringList listed = check();
    // Only the start of the entry is fixed, so the test does not depend on the rest of its text.
    EXPECT_TRUE(std::any_of(listed.begin(), listed.end(), [](const QString& entry) {
        return entry.startsWith(u"【经费决算—支出】实际支出总额超出实际到位资金"_qs);
    })) << lines(listed);
}

} // namespace

namespace {

TEST_F(CheckAll, GeneratingAndSubmittingShowTheListInsteadOfStoppingAtTheFirstProblem) {
    const submit::Form17::DocumentOpener savedOpener = submit::Form17::documentOpener();
    QStringList opened;
    // Recording the opened paths shows that generation is refused while problems remain, and that
    // it goes through once they are put right.
    submit::Form17::documentOpener() = [&](const QString& path) { opened << path; };
    auto* publications = qobject_cast<pages::PublicationsPage*>(w.page(QStringLiteral("Form6")));
    auto* members = qobject_cast<pages::MembersPage*>(w.page(QStringLiteral("Form16")));
    const QString total = publications->txt2->text();
    publications->txt2->setText(total + u'9');
    members->txtName(0)->setText(QStringLiteral("别人"));

    submit::Form17* page = submitPage();
    // With two page problems, generation shows a single message that counts them and lists both,
    // instead of stopping at the first one.
    auto seen = answerMessages([&] { page->cmdMakeReport->click(); });
    ASSERT_EQ(seen.size(), 1u) << texts(seen);
    EXPECT_EQ(
        seen[0].text,
        QStringLiteral("发现 2 个问题，已列在本页下方的列表中，请逐项修改后再生成结项报告。"));
    EXPECT_EQ(page->lstProblems->count(), 2);
    EXPECT_TRUE(opened.isEmpty()); // nothing generated

    // The submit lists the pages' problems and its own in one go.
    seen = answerMessages([&] { page->cmdSubmit->click(); });
    // Five entries are the two page problems plus the three submit-page entries the first test
    // showed, since no report or attachment exists here.
    ASSERT_EQ(seen.size(), 1u) << texts(seen);
    EXPECT_EQ(seen[0].text,
              QStringLiteral("发现 5 个问题，已列在本页下方的列表中，请逐项修改后再提交。"));
    EXPECT_EQ(page->lstProblems->count(), 5);

    // Put right, the report is generated.
    publications->txt2->setText(total);
    // The first member row is set back to the leader name read from the basics page, which removes
    // the second problem.
    members->txtName(0)->setText(w.basicsPage()->txtFzr->text());
    // The generation's message is answered with its confirm button.
    seen = answerMessages([&] { page->cmdMakeReport->click(); }, {QStringLiteral("确定")});
    EXPECT_EQ(opened.size(), 1) << texts(seen);
    submit::Form17::documentOpener() = savedOpener;
}

} // namespace
