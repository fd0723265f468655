// Generating and opening the Word report, its preview and PDF, and the report-wide check list.

#include "SubmitPageFixture.h"
#include "report/WordDocument.h"
#include "store/Paths.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace submit_page;

// What the saved report lacks refuses generation, and the report-wide check lists the same,
// each with what to do.
TEST(ReportActionsGenerate, RefusesAnIncompleteReportAsTheCheckListsIt) {
    // An absent Data.xml lacks all five saved pages. A complete report with only the patent page's
    // element removed lacks just that page.
    const QString patents = QStringLiteral("尚未保存专利页：没有专利时请打开该页并点击保存");
    const std::pair<QByteArray, QStringList> cases[] = {
        {QByteArray(),
         {QStringLiteral("尚未保存项目基本情况页：请打开该页填写并点击保存"), patents,
          QStringLiteral("尚未保存论著页：没有论著时请打开该页并点击保存"),
          QStringLiteral("尚未保存人才页：没有培养人才时请打开该页并点击保存"),
          QStringLiteral("尚未保存成果页：没有鉴定成果时请打开该页并点击保存")}},
        {QByteArray(kCompleteReport).replace("<Form Name=\"sqzl\"/>", ""), {patents}},
    };
    // section keeps the text after the first 】, so the tag in front of each problem is ignored in
    // comparisons.
    const auto listed = [](Form17* page) {
        QStringList out;
        for (int i = 0; i < page->lstProblems->count(); ++i)
            out << page->lstProblems->item(i)->text().section(u'】', 1);
        return out;
    };
    for (const auto& [data, expected] : cases) {
        Fixture f;
        if (!data.isEmpty())
            f.folder.write(QStringLiteral("Data.xml"), data);
        // The check also lists the empty pages of this fixture.
        f.page->checkAll();
        const QStringList all = listed(f.page);
        for (const QString& message : expected)
            EXPECT_TRUE(all.contains(message)) << message.toStdString();
        f.page->lstProblems->clear();

        // Generation must refuse with the problem count, for example 5 for the empty case and 1
        // for the missing patents. It writes no report and opens nothing.
        const auto seen = f.press(f.page->cmdMakeReport);
        ASSERT_EQ(
            texts(seen),
            QStringList{QStringLiteral(
                            "发现 %1 个问题，已列在本页下方的列表中，请逐项修改后再生成结项报告。")
                            .arg(expected.size())});
        EXPECT_EQ(seen[0].title, QStringLiteral("错误"));
        EXPECT_EQ(listed(f.page), expected);
        EXPECT_FALSE(f.folder.exists(kBase + QStringLiteral(".doc")));
        EXPECT_TRUE(f.opened.isEmpty());
    }
}

// The report prints the saved report: the plan category's label from its stored code, the
// totals from the stored amounts of the version the category puts in force.
TEST(ReportActionsGenerate, WritesTheReportFromTheSavedReportAndOpensIt) {
    struct Case {
        QString code;
        QString category;
        QString expectedActual;
    };
    const Case cases[] = {
        {QStringLiteral("0101"), QStringLiteral("科技攻关计划"), QStringLiteral("30.00")},
        {QStringLiteral("0201"), QStringLiteral("科技创新专项资金"), QStringLiteral("40.00")},
    };
    for (const Case& c : cases) {
        Fixture f;
        // With 0201 the spent total is 40, otherwise 30, and it must appear as 40.00 or 30.00 in
        // jfzc_SJZCZE.
        const QString spent = c.code == u"0201" ? QStringLiteral("40") : QStringLiteral("30");
        // A complete report of that category, with more received than spent.
        QByteArray data = kCompleteReport;
        // QByteArray::replace needs an exact byte match. Each edit relies on kCompleteReport
        // holding that text, so the received money becomes 50 and a spending form is added before
        // </Data>.
        data.replace("<Field Name=\"JHLB\" Type=\"String\">0101</Field>",
                     QStringLiteral("<Field Name=\"JHLB\" Type=\"String\">%1</Field>")
                         .arg(c.code)
                         .toLatin1());
        data.replace("<Money Name=\"SJDWS\">10</Money>", "<Money Name=\"SJDWS\">50</Money>");
        data.replace("</Data>", QStringLiteral("<Form Name=\"jfzc\"><zcqk Source=\"1\"><Money "
                                               "Name=\"SJZCZE\">%1</Money></zcqk></Form></Data>")
                                    .arg(spent)
                                    .toLatin1());
        f.folder.write(QStringLiteral("Data.xml"), data);

        bool busyWhileOpening = false;
        // onOpen runs when the recorded opener is called, that is, while the report is being
        // opened. At that moment the button must be disabled and read 正在生成..., with a wait cursor
        // in place. After the press, all three must be restored.
        f.onOpen = [&] {
            const QCursor* cursor = QApplication::overrideCursor();
            busyWhileOpening = !f.page->cmdMakeReport->isEnabled() &&
                               f.page->cmdMakeReport->text() == u"正在生成..." && cursor &&
                               cursor->shape() == Qt::WaitCursor;
        };
        const auto seen = f.press(f.page->cmdMakeReport);

        const QString reportPath = store::workPath(kBase + QStringLiteral(".doc"));
        // The close-Word warning comes before the success text, and the opener receives the
        // report's path in the work folder.
        EXPECT_EQ(texts(seen), (QStringList{kCloseWord, kGenerated})) << c.category.toStdString();
        EXPECT_EQ(f.opened, QStringList{reportPath});
        EXPECT_TRUE(busyWhileOpening);
        EXPECT_TRUE(f.page->cmdMakeReport->isEnabled());
        EXPECT_EQ(f.page->cmdMakeReport->text(), QStringLiteral("生成结项报告(&R)"));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);

        // The written document is read back through its form fields, so the category label and the
        // two-decimal money totals are checked as printed.
        report::WordDocument doc;
        ASSERT_TRUE(doc.open(reportPath)) << doc.errorString().toStdString();
        EXPECT_EQ(doc.formFieldResult(QStringLiteral("JHLB1")), c.category);
        EXPECT_EQ(doc.formFieldResult(QStringLiteral("jfly_SJDWS")), QStringLiteral("50.00"));
        EXPECT_EQ(doc.formFieldResult(QStringLiteral("jfzc_SJZCZE")), c.expectedActual)
            << c.category.toStdString();
    }
}

// The success text asks only for the documents not handed in yet.
TEST(ReportActionsGenerate, TheSuccessMessageNamesOnlyTheDocumentsStillMissing) {
    // The text leaves out only the work and technical reports once they are picked. The photos
    // never change it: with jsbg and zpwj picked, only the work report is asked for. Each pick
    // gets a distinct body from pdf(name).
    const std::pair<std::vector<const char*>, QString> cases[] = {
        {{}, kGenerated},
        {{"cmb_gzbg"},
         QStringLiteral("结项报告已生成，请继续提交技术报告，然后点击提交生成上报文件！")},
        {{"cmb_jsbg", "cmb_zpwj"},
         QStringLiteral("结项报告已生成，请继续提交工作报告，然后点击提交生成上报文件！")},
        {{"cmb_gzbg", "cmb_jsbg"}, QStringLiteral("结项报告已生成，请点击提交生成上报文件！")},
    };
    for (const auto& [uploaded, expected] : cases) {
        Fixture f;
        f.folder.write(QStringLiteral("Data.xml"), kCompleteReport);
        for (const char* name : uploaded) {
            auto* pick = f.page->findChild<QPushButton*>(QString::fromLatin1(name));
            ASSERT_NE(pick, nullptr) << name;
            ASSERT_TRUE(
                f.press(pick, {}, f.outsideFile(QStringLiteral("chosen.pdf"), pdf(name))).empty());
        }
        EXPECT_EQ(texts(f.press(f.page->cmdMakeReport)), (QStringList{kCloseWord, expected}));
    }
}

// The first message is the close-Word warning, so the failure is the second. Removing the template
// gives an Information message starting with 找不到结项报告模板. Nothing is opened or written, and the
// button and cursor are restored.
TEST(ReportActionsGenerate, AGeneratorFailureIsShownAndNothingOpens) {
    struct Case {
        QByteArray data;
        const char* removeTemplate; // nullptr to keep both
        QString messageStart;
        int icon;
    };
    const Case cases[] = {
        {kCompleteReport, "templet/wordtemplet.doc", QStringLiteral("找不到结项报告模板"),
         QMessageBox::Information},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.folder.write(QStringLiteral("Data.xml"), c.data);
        if (c.removeTemplate) {
            ASSERT_TRUE(QFile::remove(f.folder.file(QString::fromLatin1(c.removeTemplate))));
        }
        const auto seen = f.press(f.page->cmdMakeReport);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_TRUE(seen[1].text.startsWith(c.messageStart)) << seen[1].text.toStdString();
        EXPECT_EQ(seen[1].icon, c.icon);
        EXPECT_TRUE(f.opened.isEmpty());
        EXPECT_FALSE(f.folder.exists(kBase + QStringLiteral(".doc")));
        EXPECT_TRUE(f.page->cmdMakeReport->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST(ReportActions, OpenReportHandsTheReportToTheDesktopWithoutAsking) {
    Fixture f;
    // Opening needs no prior generate. The opener gets the work-folder report path, and nothing is
    // asked.
    const auto seen = f.press(f.page->cmdOpenSQS);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(f.opened, QStringList{store::workPath(kBase + QStringLiteral(".doc"))});
}

TEST(ReportActions, ThePreviewButtonShowsTheReportAndExportWritesAPdf) {
    Fixture f;
    f.folder.write(QStringLiteral("Data.xml"), kCompleteReport);
    f.choosePlan(QStringLiteral("十五计划体系"), QStringLiteral("科技攻关计划"));

    // The dialog is modal: look at it while it is open, then close it.
    bool shownWithPages = false;
    // The zero-delay shot fires inside the modal loop that press enters. It finds the visible
    // PreviewDialog among top-level widgets, records whether it has more than one page, and closes
    // it so press returns.
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == u"PreviewDialog" && w->isVisible()) {
                shownWithPages =
                    w->findChildren<QWidget*>(QStringLiteral("pagePreview")).size() > 1;
                w->close();
            }
        }
    });
    const auto seen = f.press(f.page->cmdPreview);
    EXPECT_TRUE(seen.empty()) << texts(seen).join(u'\n').toStdString();
    EXPECT_TRUE(shownWithPages);
    // The preview draws from the data, so no Word report appears in the work folder.
    EXPECT_FALSE(QFileInfo::exists(store::workPath(kBase + QStringLiteral(".doc"))))
        << "the preview writes no report";

    const QString pdf = f.outside.filePath(QStringLiteral("结项报告.pdf"));
    // Export is answered with 确定 and the outside path, and only the file's first five bytes are
    // checked.
    f.press(f.page->cmdExportPdf, {QStringLiteral("确定")}, pdf);
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.read(5) == "%PDF-");
}
