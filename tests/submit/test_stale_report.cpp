// A Word report that no longer matches the saved report: the check names it, the submit asks to
// print it again before anything is handed in, and a package whose report does not match its
// data says so when it is opened.

#include "SubmitPageFixture.h"
#include "pages/IndicatorPages.h"
#include "report/FieldMap.h"
#include "report/Package.h"
#include "report/ReportBinding.h"
#include "report/WordDocument.h"
#include "shell/LoadAllPages.h"
#include "store/Clock.h"
#include "store/Codec.h"
#include "store/Paths.h"
#include "store/ReportDoc.h"
#include "store/ReportReader.h"
#include "submit/Zip.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMap>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace submit_page;
using testing_support::answerMessages;

namespace {

const QString kStale =
    QStringLiteral("【生成结项报告与提交】数据在生成结项报告后已修改，请重新生成结项报告");
const QString kNotGenerated =
    QStringLiteral("【生成结项报告与提交】您还未生成结项报告，请生成完毕后再提交！");
const QString kTemplateOpinion = QStringLiteral("主管部门对项目完成情况的审核意见：");

// The printed date is today's; a run across midnight must not tell two reports apart.
struct FixedToday {
    FixedToday() { store::setTodayForTests(QDate(2024, 6, 15)); }
    ~FixedToday() { store::setTodayForTests(QDate()); }
    FixedToday(const FixedToday&) = delete;
    FixedToday& operator=(const FixedToday&) = delete;
};

// A saved report as the program writes it (GB2312), whole enough to print, with the benefit
// figures.
QByteArray savedReport() {
    return completeReport(QStringLiteral("<Field Name=\"HTXSSR\" Type=\"Float\">1200</Field>"
                                         "<Field Name=\"HTLSHJ\" Type=\"Float\">300</Field>"
                                         "<Field Name=\"HTCKCH\" Type=\"Float\">80</Field>"
                                         "<Field Name=\"XSSR\" Type=\"Float\">1350.25</Field>"
                                         "<Field Name=\"LSHJ\" Type=\"Float\">310.5</Field>"
                                         "<Field Name=\"CKCH\" Type=\"Float\">96.3</Field>"));
}

QStringList listed(const Form17* page) {
    QStringList out;
    for (int i = 0; i < page->lstProblems->count(); ++i)
        out << page->lstProblems->item(i)->text();
    return out;
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    return f.readAll();
}

// The report with what the department writes into its closing section after printing.
QByteArray withOpinion(const QByteArray& report, const QString& opinion) {
    QString error;
    auto pkg = report::Package::fromZip(report, &error);
    EXPECT_TRUE(pkg.has_value()) << error.toStdString();
    if (!pkg)
        return {};
    QString xml = QString::fromUtf8(pkg->find(QStringLiteral("word/document.xml"))->bytes);
    EXPECT_TRUE(xml.contains(kTemplateOpinion));
    xml.replace(kTemplateOpinion, opinion);
    pkg->set(QStringLiteral("word/document.xml"), xml.toUtf8());
    return pkg->toZip(&error);
}

// Every form field of "1.doc" holds what the field map makes of "Data.xml" beside it.
void expectPrintsItsData(const QString& folder) {
    QMap<QString, QString> expected; // a field assigned twice keeps the later text
    for (const report::Assignment& a :
         report::bookmarkMap(store::ReportReader::readFile(folder + QStringLiteral("/Data.xml"))))
        expected.insert(a.field, a.text);
    report::WordDocument doc;
    ASSERT_TRUE(doc.open(folder + QStringLiteral("/1.doc"))) << doc.errorString().toStdString();
    int compared = 0;
    for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
        if (const std::optional<QString> printed = doc.formFieldResult(it.key())) {
            EXPECT_EQ(*printed, it.value()) << it.key().toStdString();
            ++compared;
        }
    }
    EXPECT_GT(compared, 10);
}

// The saved report in the pages, as after a start or an Open.
void loadSaved(Fixture& f) {
    f.folder.write(QStringLiteral("Data.xml"), savedReport());
    store::discardReport();
    EXPECT_TRUE(answerMessages([&] { shell::fillPages(f.window, store::getReport()); }).empty());
}

} // namespace

// Generated, then the actual sales changed on the benefit page and saved: the check names the
// report, and the submit either prints it again, keeping the department's opinion, and hands in
// a report that prints the package's own data, or hands in nothing.
TEST(StaleReport, AfterAChangedValueTheCheckNamesItAndTheSubmitPrintsItAgainOrWritesNothing) {
    const FixedToday today;
    const std::pair<QString, bool> cases[] = {{kYes, true}, {kNo, false}};
    for (const auto& [answer, submitted] : cases) {
        SCOPED_TRACE(answer.toStdString());
        Fixture f;
        loadSaved(f);
        ASSERT_EQ(texts(f.press(f.page->cmdMakeReport)), (QStringList{kCloseWord, kGenerated}));
        EXPECT_FALSE(listed(f.page).contains(kStale)) << listed(f.page).join(u'\n').toStdString();
        const QString reportFile = kBase + QStringLiteral(".doc");
        f.folder.write(reportFile,
                       withOpinion(f.folder.read(reportFile), QStringLiteral("同意结项。")));
        for (const char* name : {"2.doc", "gzbg.doc", "jsbg.doc"})
            f.folder.write(QString::fromLatin1(name), pdf(name));

        const auto edited = answerMessages([&] {
            f.window.cmdButton_Click(pages::button::Benefits);
            auto* benefits =
                qobject_cast<pages::BenefitIndicatorsPage*>(f.window.page(QStringLiteral("Form4")));
            ASSERT_NE(benefits, nullptr);
            ASSERT_EQ(benefits->txtXs_SJ->text(), QStringLiteral("1350.25"));
            benefits->txtXs_SJ->setText(QStringLiteral("2000"));
            f.window.cmdButton_Click(pages::button::Submit);
        });
        ASSERT_TRUE(edited.empty()) << texts(edited).join(u'\n').toStdString();
        ASSERT_EQ(f.window.currentPage(), QStringLiteral("Form17"));

        EXPECT_TRUE(f.press(f.page->cmdCheckAll).empty());
        EXPECT_TRUE(listed(f.page).contains(kStale)) << listed(f.page).join(u'\n').toStdString();

        f.folder.write(QStringLiteral("attach/earlier.doc"), "staged before");
        const QByteArray reportBefore = f.folder.read(reportFile);
        const QString target = f.outside.filePath(QStringLiteral("上报.esp"));
        const auto seen = f.press(f.page->cmdSubmit, {answer}, target);
        ASSERT_FALSE(seen.empty());
        EXPECT_TRUE(seen[0].text.contains(QStringLiteral("是否重新生成结项报告并提交")))
            << seen[0].text.toStdString();
        EXPECT_EQ(seen[0].icon, QMessageBox::Question);

        if (!submitted) {
            EXPECT_EQ(seen.size(), 1u) << texts(seen).join(u'\n').toStdString();
            EXPECT_FALSE(QFileInfo::exists(target));
            EXPECT_EQ(f.attach(), QStringList{QStringLiteral("earlier.doc")});
            EXPECT_EQ(f.folder.read(reportFile), reportBefore);
            EXPECT_TRUE(listed(f.page).contains(kStale));
            continue;
        }
        ASSERT_EQ(texts(seen).last(), kSubmitted) << texts(seen).join(u'\n').toStdString();
        EXPECT_EQ(seen.size(), 2u) << texts(seen).join(u'\n').toStdString();
        EXPECT_FALSE(listed(f.page).contains(kStale)) << "the list follows the new report";

        QTemporaryDir out;
        ASSERT_TRUE(submit::extractPackage(target, out.path()).ok);
        EXPECT_EQ(report::judgePackageFolder(out.path()), report::Binding::Matches);
        expectPrintsItsData(out.path());
        report::WordDocument printed;
        ASSERT_TRUE(printed.open(out.filePath(QStringLiteral("1.doc"))));
        EXPECT_EQ(printed.formFieldResult(QStringLiteral("XSSR")), QStringLiteral("2000"));
        QString error;
        const auto pkg =
            report::Package::fromZip(fileBytes(out.filePath(QStringLiteral("1.doc"))), &error);
        ASSERT_TRUE(pkg.has_value()) << error.toStdString();
        EXPECT_TRUE(QString::fromUtf8(pkg->find(QStringLiteral("word/document.xml"))->bytes)
                        .contains(QStringLiteral("同意结项。")))
            << "the closing section is carried over";
    }
}

// What an opened package's report is judged by is the package's own record: a package without
// one, or whose data or report changed after printing, shows the problem; the current work's
// record never speaks for it.
TEST(StaleReport, OpeningAPackageListsTheProblemWhenItsReportDoesNotMatchItsData) {
    const FixedToday today;
    struct Case {
        const char* what;
        bool withReport;
        bool withRecord;
        bool dataChanged;
        bool reportChanged;
        QString expected; // "" when neither problem is listed
    };
    const Case cases[] = {
        {"as submitted", true, true, false, false, QString()},
        {"no record: by hand or by an older version", true, false, false, false, kStale},
        {"data changed after printing", true, true, true, false, kStale},
        {"report changed after printing", true, true, false, true, kStale},
        {"no report at all", false, true, false, false, kNotGenerated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        f.folder.write(QStringLiteral("Data.xml"), savedReport());
        ASSERT_EQ(texts(f.press(f.page->cmdMakeReport)), (QStringList{kCloseWord, kGenerated}));
        const QByteArray data = f.folder.read(QStringLiteral("Data.xml"));
        const QByteArray printed = f.folder.read(kBase + QStringLiteral(".doc"));

        QTemporaryDir made;
        QStringList files;
        const auto put = [&](const QString& name, const QByteArray& bytes) {
            QFile file(made.filePath(name));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(bytes);
            files << file.fileName();
        };
        put(QStringLiteral("Data.xml"),
            c.dataChanged ? QByteArray(data).replace("1350.25", "2000") : data);
        if (c.withReport)
            put(QStringLiteral("1.doc"),
                c.reportChanged ? withOpinion(printed, QStringLiteral("同意结项。")) : printed);
        if (c.withRecord)
            put(report::bindingFileName(), f.folder.read(report::bindingFileName()));
        const QString package = f.outside.filePath(kBase + QStringLiteral(".esp"));
        ASSERT_TRUE(submit::ZipData(package, files).ok);

        const auto seen = answerMessages([&] { f.window.openSubmissionFile(package); });
        ASSERT_TRUE(seen.empty()) << texts(seen).join(u'\n').toStdString();
        const QStringList problems = listed(f.page);
        for (const QString& problem : {kStale, kNotGenerated})
            EXPECT_EQ(problems.contains(problem), problem == c.expected)
                << problem.toStdString() << "\n"
                << problems.join(u'\n').toStdString();
    }
}
