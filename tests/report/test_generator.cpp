/*
 * Tests report::Report2Word, which reads Data.xml from a temporary program folder, fills a Word
 * template picked by the plan category, and writes the report named after the leader and contract
 * number. The fixture fixes today's date and writes the code table and full report data before
 * each test. generate() rewrites Data.xml with a chosen category and runs the generator.
 * writeOpinion() and closingText() open the .doc as a zip package and edit or read
 * word/document.xml, which is how the tests stand in for a user typing an opinion between two
 * runs. The tests check the outcome, the message, the field values, the backup, the file contents
 * and the error.log entries.
 */
#include "FileSizeLimit.h"
#include "ReportFixture.h"
#include "TestSupport.h"
#include "report/Package.h"
#include "report/ReportGenerator.h"
#include "report/WordDocument.h"
#include "store/Clock.h"
#include "store/Codec.h"

#include <QDate>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using report::ReportResult;
using report::WordDocument;
using testing_support::TempProgramFolder;
namespace fx = report_fixture;

namespace {

const QString kOrdinary = fx::kOrdinary;
const QString kFund = fx::kFund;
// The exact success text; when a previous report cannot be read, a notice follows it after a
// newline.
const QString kSuccess =
    QStringLiteral("结项报告已生成，请继续提交工作报告和技术报告，然后点击提交生成上报文件！");
// Placeholder in the template's closing section; writeOpinion replaces it, and finding it after a
// run shows that the closing section came from the template rather than from the earlier report.
const QString kTemplateOpinion = QStringLiteral("主管部门对项目完成情况的审核意见：");

// Leader name followed directly by contract number, with no separator; the report and its backup
// share this name with .doc and .bak.
QString baseName() {
    return fx::kLeader + fx::kContract;
}
QString reportFile() {
    return baseName() + QStringLiteral(".doc");
}
QString backupFile() {
    return baseName() + QStringLiteral(".bak");
}

class GeneratorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // With today fixed, the YSSJ field reads "2011-7-5"; error.log is removed so that each
        // test counts only the log entries it caused.
        store::setTodayForTests(QDate(2011, 7, 5));
        folder.write(QStringLiteral("init.ini"), fx::codeTableFile());
        folder.write(QStringLiteral("Data.xml"), fx::fullReportFile(13));
        QFile::remove(folder.file(QStringLiteral("error.log")));
    }
    // A null QDate is passed once the test ends, undoing the date fixed in SetUp.
    void TearDown() override { store::setTodayForTests(QDate()); }

    // The report of a full "Data.xml" whose plan category is stored as its code.
    ReportResult generate(const QString& category) {
        folder.write(QStringLiteral("Data.xml"), fx::fullReportFile(13, category));
        // Report2Word is given only the base name and finds Data.xml, the templates and the
        // earlier report in the folder.
        return report::Report2Word(baseName());
    }

    // What the user would type into the closing section of a report after printing it.
    void writeOpinion(const QString& relative, const QString& opinion,
                      const std::vector<std::pair<QString, QString>>& alsoReplace = {}) {
        // A fatal assertion here returns only from this helper, so the calling test keeps running
        // after it.
        QString error;
        auto pkg = report::Package::fromZip(folder.read(relative), &error);
        ASSERT_TRUE(pkg.has_value()) << error.toStdString();
        QString xml = QString::fromUtf8(pkg->find(QStringLiteral("word/document.xml"))->bytes);
        // Without the placeholder the replacement would change nothing, and the carry-over checks
        // would not tell a carried opinion from a fresh template.
        ASSERT_TRUE(xml.contains(kTemplateOpinion));
        xml.replace(kTemplateOpinion, opinion);
        // Extra edits are applied to the whole document XML after the opinion, for example
        // renaming the MODEL2009 bookmark to make an earlier report look like another template.
        for (const auto& [from, to] : alsoReplace)
            xml.replace(from, to);
        pkg->set(QStringLiteral("word/document.xml"), xml.toUtf8());
        folder.write(relative, pkg->toZip(&error));
    }

    // The document part from the closing bookmark on.
    QString closingText(const QString& relative) {
        QString error;
        const auto pkg = report::Package::fromZip(folder.read(relative), &error);
        const QString xml =
            QString::fromUtf8(pkg->find(QStringLiteral("word/document.xml"))->bytes);
        // Everything from the ZGBMYJ bookmark name onward, so opinion checks ignore text earlier
        // in the document.
        return xml.mid(xml.indexOf(QStringLiteral("w:name=\"ZGBMYJ\"")));
    }

    // The generator works in this folder: templet/, init.ini, Data.xml, the report, its backup and
    // error.log are all here.
    TempProgramFolder folder;
};

} // namespace

TEST_F(GeneratorTest, FirstReportIsFilledFromTheOrdinaryTemplate) {
    const ReportResult r = generate(kOrdinary);
    ASSERT_EQ(r.outcome, ReportResult::Outcome::Generated) << r.message.toStdString();
    EXPECT_EQ(r.message, kSuccess);
    EXPECT_EQ(QDir::cleanPath(r.reportPath), QDir::cleanPath(folder.file(reportFile())));
    EXPECT_TRUE(r.missingFields.isEmpty()) << r.missingFields.join(u' ').toStdString();
    // A first report has no earlier document, so nothing is carried and no backup is made.
    EXPECT_FALSE(r.closingSectionCarried);
    EXPECT_FALSE(folder.exists(backupFile()));

    WordDocument doc;
    ASSERT_TRUE(doc.open(folder.file(reportFile())));
    EXPECT_EQ(doc.formFieldResult(QStringLiteral("PRJ_NAME1")),
              QStringLiteral("海湾水质在线监测系统"));
    EXPECT_EQ(doc.formFieldResult(QStringLiteral("JXBGQZSJ")),
              QStringLiteral("2009年03月至2011年06月"));
    EXPECT_EQ(doc.formFieldResult(QStringLiteral("YSSJ")), QStringLiteral("2011-7-5"));
    EXPECT_EQ(doc.formFieldResult(QStringLiteral("JHLB1")), kOrdinary);
    // The narrative is spread over several fields; the third holds the text from character 600 to
    // the end of the 900.
    EXPECT_EQ(doc.formFieldResult(QStringLiteral("QDCGZS3")), fx::narrative(900).mid(600));
    // Source i holds "i.2" received, subject i "i.1" spent in all and "i.4" of the city's.
    EXPECT_EQ(doc.formFieldResult(QStringLiteral("jfly_SJDWS")), QStringLiteral("29.40"));
    EXPECT_EQ(doc.formFieldResult(QStringLiteral("jfzc_HDZCYS13")), QStringLiteral("13.00"));
    EXPECT_EQ(doc.formFieldResult(QStringLiteral("jfzc_SJZCZE")), QStringLiteral("92.30"));
    EXPECT_EQ(doc.formFieldResult(QStringLiteral("jfzc_ZE")), QStringLiteral("-62.90"));
    EXPECT_EQ(doc.formFieldResult(QStringLiteral("jfzc_JY")), QStringLiteral("-94.00"));
    EXPECT_EQ(doc.formFieldResult(QStringLiteral("cyry_XM")), fx::kLeader);
    EXPECT_EQ(doc.formFieldResult(QStringLiteral("cyry_XM11")), QStringLiteral("成员11"));
    EXPECT_EQ(doc.formFieldResult(QStringLiteral("WCDW_3")), QStringLiteral("DWMC4"));
    // MODEL2009 marks a report made from the current templates; the carry-over test shows that a
    // backup without it gives no closing section.
    EXPECT_TRUE(doc.hasBookmark(QStringLiteral("MODEL2009")));
}

// The category is the code table's label of the stored code, so the template follows the
// label; a code the table lacks is taken as it stands.
TEST_F(GeneratorTest, TemplateIsChosenByContainingTheFundsName) {
    struct Case {
        QString category;
        bool fundTemplate;
        bool fundPage; // nine expenditure subjects rather than thirteen
    };
    // The last two categories contain the fund's name without being equal to it; the final one is
    // a code the table lacks, so it is taken as it stands.
    for (const Case& c : {Case{kOrdinary, false, false}, Case{kFund, true, true},
                          Case{QStringLiteral("市级科技创新专项资金项目"), true, false},
                          Case{QStringLiteral("0999科技创新专项资金"), true, false}}) {
        SCOPED_TRACE(c.category.toStdString());
        const ReportResult r = generate(c.category);
        ASSERT_EQ(r.outcome, ReportResult::Outcome::Generated);
        WordDocument doc;
        ASSERT_TRUE(doc.open(folder.file(reportFile())));
        EXPECT_EQ(doc.formFieldResult(QStringLiteral("JHLB1")), c.category);
        // The ordinary template has thirteen expenditure rows, the fund's nine.
        EXPECT_EQ(doc.formFieldNames().contains(QStringLiteral("jfzc_HDZCYS13")), !c.fundTemplate);
        // Rows the chosen template lacks are reported as skipped, not as an error.
        EXPECT_EQ(r.missingFields.contains(QStringLiteral("jfzc_HDZCYS13")),
                  c.fundTemplate && !c.fundPage);
    }
}

TEST_F(GeneratorTest, ClosingSectionIsCarriedOverOnlyForTheSameKindOfReport) {
    const QString model = QStringLiteral("w:name=\"MODEL2009\"");
    // The quoted name matches both the form field and its bookmark, so one replacement hides both
    // from the generator.
    const QString jhlb = QStringLiteral("\"JHLB1\""); // the field's name and its bookmark
    struct Case {
        const char* what;
        QString before, now;
        std::vector<std::pair<QString, QString>> edit;
        bool carried;
    };
    const std::vector<Case> cases = {
        {"same ordinary category", kOrdinary, QStringLiteral("其他计划"), {}, true},
        {"both the fund", kFund, kFund, {}, true},
        {"ordinary, then the fund", kOrdinary, kFund, {}, false},
        {"the fund, then ordinary", kFund, kOrdinary, {}, false},
        // Only equality counts as the fund, so a longer name is on the ordinary side.
        {"longer name, then ordinary",
         QStringLiteral("市级科技创新专项资金项目"),
         kOrdinary,
         {},
         true},
        {"backup without MODEL2009",
         kOrdinary,
         kOrdinary,
         {{model, QStringLiteral("w:name=\"MODEL2008\"")}},
         false},
        {"backup without JHLB1, ordinary",
         kFund,
         kOrdinary,
         {{jhlb, QStringLiteral("\"OTHER1\"")}},
         true},
        {"backup without JHLB1, the fund",
         kFund,
         kFund,
         {{jhlb, QStringLiteral("\"OTHER1\"")}},
         false},
    };
    for (const Case& c : cases) {
        // First run makes the report, the opinion is typed into it, and the second run must keep
        // the earlier report and decide whether its closing section carries over.
        ASSERT_EQ(generate(c.before).outcome, ReportResult::Outcome::Generated) << c.what;
        writeOpinion(reportFile(), QStringLiteral("同意结项。"), c.edit);
        const ReportResult r = generate(c.now);
        ASSERT_EQ(r.outcome, ReportResult::Outcome::Generated) << c.what;
        EXPECT_EQ(r.closingSectionCarried, c.carried) << c.what;
        EXPECT_EQ(closingText(reportFile()).contains(QStringLiteral("同意结项。")), c.carried)
            << c.what;
        EXPECT_EQ(closingText(reportFile()).contains(kTemplateOpinion), !c.carried) << c.what;
        WordDocument doc;
        ASSERT_TRUE(doc.open(folder.file(reportFile())));
        EXPECT_EQ(doc.formFieldResult(QStringLiteral("JHLB1")), c.now) << c.what;
        // Removing both files makes the next case start again as a first report.
        QFile::remove(folder.file(reportFile()));
        QFile::remove(folder.file(backupFile()));
    }
}

TEST_F(GeneratorTest, OlderReportOneDocTakesTheBackupsPlace) {
    ASSERT_EQ(generate(kOrdinary).outcome, ReportResult::Outcome::Generated);
    // With 1.doc present, the next run takes it as the earlier report: the backup equals 1.doc,
    // and its opinion, not the current report's, is carried over.
    QFile::copy(folder.file(reportFile()), folder.file(QStringLiteral("1.doc")));
    writeOpinion(QStringLiteral("1.doc"), QStringLiteral("旧报告的意见"));
    writeOpinion(reportFile(), QStringLiteral("本次报告的意见"));

    const ReportResult r = generate(kOrdinary);
    ASSERT_EQ(r.outcome, ReportResult::Outcome::Generated);
    EXPECT_EQ(folder.read(backupFile()), folder.read(QStringLiteral("1.doc")));
    EXPECT_TRUE(closingText(reportFile()).contains(QStringLiteral("旧报告的意见")));
}

TEST_F(GeneratorTest, AReportDocumentWithoutDataRootTouchesNoFile) {
    ASSERT_EQ(generate(kOrdinary).outcome, ReportResult::Outcome::Generated);
    const QByteArray previous = folder.read(reportFile());
    // An empty file, a truncated one and one with another root element all count as no report
    // data.
    for (const QByteArray& data :
         {QByteArray(), QByteArrayLiteral("<Data><Form"), QByteArrayLiteral("<Report/>")}) {
        folder.write(QStringLiteral("Data.xml"), data);
        const ReportResult r = report::Report2Word(baseName());
        EXPECT_EQ(r.outcome, ReportResult::Outcome::NoReportData);
        EXPECT_EQ(r.message, QStringLiteral("打开XML文件错误"));
        // Nothing is written when data is missing, so the earlier report stays unchanged and no
        // backup appears.
        EXPECT_EQ(folder.read(reportFile()), previous);
        EXPECT_FALSE(folder.exists(backupFile()));
    }
    QFile::remove(folder.file(QStringLiteral("Data.xml")));
    // A missing Data.xml gives the same outcome.
    EXPECT_EQ(report::Report2Word(baseName()).outcome, ReportResult::Outcome::NoReportData);
}

TEST_F(GeneratorTest, SetUpFailuresAreReportedLoggedAndNeverAnnouncedAsSuccess) {
    ASSERT_EQ(generate(kOrdinary).outcome, ReportResult::Outcome::Generated);
    const QByteArray previous = folder.read(reportFile());

    // The report is held read-only, as Word holds an open document.
    QFile::setPermissions(folder.file(reportFile()), QFile::ReadOwner);
    ReportResult r = generate(kOrdinary);
    EXPECT_EQ(r.outcome, ReportResult::Outcome::Failed);
    EXPECT_TRUE(r.message.startsWith(
        QStringLiteral("请先关闭您打开的结项报告Word文档，再进行生成上报文件。")))
        << r.message.toStdString();
    EXPECT_EQ(folder.read(reportFile()), previous);
    QFile::setPermissions(folder.file(reportFile()), QFile::ReadOwner | QFile::WriteOwner);

    // A backup that cannot be made stops the run before the report is replaced.
    QFile::setPermissions(folder.file(backupFile()), QFile::ReadOwner);
    r = generate(kOrdinary);
    EXPECT_EQ(r.outcome, ReportResult::Outcome::Failed);
    EXPECT_NE(r.message, kSuccess);
    EXPECT_EQ(folder.read(reportFile()), previous);
    QFile::setPermissions(folder.file(backupFile()), QFile::ReadOwner | QFile::WriteOwner);

    // Removing the fund template makes the fund category fail, and the message names the missing
    // file.
    ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("templet/wordtemplet-cxzj.doc"))));
    r = generate(kFund);
    EXPECT_EQ(r.outcome, ReportResult::Outcome::Failed);
    EXPECT_TRUE(r.message.contains(QStringLiteral("wordtemplet-cxzj.doc")))
        << r.message.toStdString();
    EXPECT_EQ(folder.read(reportFile()), previous);

    // An empty base name would give ".doc"; the run fails before writing it.
    r = report::Report2Word(QString());
    EXPECT_EQ(r.outcome, ReportResult::Outcome::Failed);
    EXPECT_FALSE(folder.exists(QStringLiteral(".doc")));

    const QString log = store::codec::fromCp936(folder.read(QStringLiteral("error.log")));
    // The log is CP936 text with one DATA_MOD line per failure: read-only report, blocked backup,
    // missing template and empty name make four.
    EXPECT_EQ(log.count(QStringLiteral("\tDATA_MOD\tReport2Word\t")), 4) << log.toStdString();
}

// The disk fills up while the backup or the report is written: the run fails naming the
// cause, and the earlier report and backup stay byte for byte.
TEST_F(GeneratorTest, AFullDiskKeepsTheEarlierReportAndBackup) {
    ASSERT_EQ(generate(kOrdinary).outcome, ReportResult::Outcome::Generated);
    const qint64 reportSize = folder.read(reportFile()).size();
    const struct {
        const char* name;
        qint64 limit;
    } cases[] = {
        {"the backup does not fit", reportSize / 2},
        // The earlier report is small enough to be backed up, the new one is not.
        {"the report does not fit", reportSize / 2 + 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In the second case the report is shrunk to half size, so with a limit 100 bytes larger
        // its backup fits but the full new report does not.
        if (c.limit > reportSize / 2)
            folder.write(reportFile(), QByteArray(int(reportSize / 2), 'r'));
        folder.write(backupFile(), "an earlier backup");
        const QByteArray report = folder.read(reportFile());
        // The limit applies only in a child process, which hands back the failure text, or "not
        // failed", for the checks below.
        const QString message = testing_support::inChildWithFileSizeLimit(c.limit, [&] {
            const ReportResult r = report::Report2Word(baseName());
            return r.outcome == ReportResult::Outcome::Failed ? r.message
                                                              : QStringLiteral("not failed");
        });
        EXPECT_TRUE(message.contains(QStringLiteral("文件超过了系统允许的大小")))
            << message.toStdString();
        // A write that fails because the disk is full must not be reported as a document left open
        // in Word.
        EXPECT_FALSE(message.contains(QStringLiteral("请先关闭"))) << message.toStdString();
        EXPECT_EQ(folder.read(reportFile()), report);
        // Only in the first case did the backup write fail, so only there must the old backup text
        // survive.
        if (c.limit < reportSize / 2) {
            EXPECT_EQ(folder.read(backupFile()), "an earlier backup");
        }
    }
}

// A previous report the engine cannot read (saved by Word in its old binary format, or
// damaged) gives no closing section; the user hears so in words, without the library's.
TEST_F(GeneratorTest, APreviousReportThatCannotBeReadIsNamedInTheMessage) {
    const struct {
        const char* what;
        QByteArray previous;
        QString notice;
    } cases[] = {
        {"Word 97-2003", QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(504, '\0'),
         QStringLiteral("上次的结项报告是旧版 Word 格式（Word 97-2003），其中的主管部门意见无法"
                        "带入新报告，请在新报告中重新填写。")},
        {"damaged", QByteArrayLiteral("PK\x03\x04 not a whole archive"),
         QStringLiteral("上次的结项报告无法读取（文件已损坏，或不是本软件能读取的 Word 文档），"
                        "其中的主管部门意见没有带入新报告，请在新报告中重新填写。")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        folder.write(reportFile(), c.previous);
        const ReportResult r = generate(kOrdinary);
        ASSERT_EQ(r.outcome, ReportResult::Outcome::Generated) << r.message.toStdString();
        // The run still succeeds; the notice follows the success text, and the new report keeps
        // the template's placeholder.
        EXPECT_EQ(r.message, kSuccess + u'\n' + c.notice);
        EXPECT_TRUE(r.closingSectionLost);
        EXPECT_FALSE(r.closingSectionCarried);
        EXPECT_TRUE(closingText(reportFile()).contains(kTemplateOpinion));
        QFile::remove(folder.file(reportFile()));
        QFile::remove(folder.file(backupFile()));
    }
    // A first report has nothing to lose.
    const ReportResult first = generate(kOrdinary);
    EXPECT_EQ(first.message, kSuccess);
    EXPECT_FALSE(first.closingSectionLost);
}

// Characters no file system takes in a name ("/" in a contract number) are replaced in the
// report's file name.
TEST_F(GeneratorTest, TheReportsFileNameIsSafe) {
    // The name is passed directly, not through baseName(); each "/" becomes "_", giving
    // 张三CW_2023_15.doc.
    const ReportResult r = report::Report2Word(QStringLiteral("张三CW/2023/15"));
    ASSERT_EQ(r.outcome, ReportResult::Outcome::Generated) << r.message.toStdString();
    EXPECT_EQ(QDir::cleanPath(r.reportPath),
              QDir::cleanPath(folder.file(QStringLiteral("张三CW_2023_15.doc"))));
    EXPECT_TRUE(folder.exists(QStringLiteral("张三CW_2023_15.doc")));
}

// A template that is no Word document is named with a cause in words; libzip's own text
// goes to error.log only.
TEST_F(GeneratorTest, AnUnreadableTemplateIsExplainedInChinese) {
    // Plain text in place of the ordinary template makes the package unreadable when the report is
    // generated.
    folder.write(QStringLiteral("templet/wordtemplet.doc"), "not a document");
    const ReportResult r = generate(kOrdinary);
    EXPECT_EQ(r.outcome, ReportResult::Outcome::Failed);
    // The message ends with the cause in words, and the library's own text is left to the log
    // entry.
    EXPECT_TRUE(r.message.endsWith(QStringLiteral("文件已损坏，或不是本软件能读取的 Word 文档")))
        << r.message.toStdString();
    const QString log = store::codec::fromCp936(folder.read(QStringLiteral("error.log")));
    EXPECT_TRUE(log.contains(QStringLiteral("\tDATA_MOD\tReport2Word\t"))) << log.toStdString();
}
