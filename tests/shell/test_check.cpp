// Packages judged without a window: the report's rules and the submit page's needs, each
// package on its own, in parallel, a bad file never stopping the run.
#include "GoldenDocument.h"
#include "TestSupport.h"
#include "report/ReportBinding.h"
#include "report/ReportGenerator.h"
#include "shell/HeadlessCheck.h"
#include "store/Codec.h"
#include "store/Paths.h"
#include "submit/Zip.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::TempProgramFolder;

namespace {

using Files = std::vector<std::pair<QString, QByteArray>>;

// Returns an empty array when the file cannot be opened, which the emptiness check on the record
// turns into a failure.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class CheckPackages : public ::testing::Test {
protected:
    // Builds the parts of a valid package from the ordinary golden document. These are its saved
    // bytes, the Word report made from them in a temporary program folder, and the binding record.
    void SetUp() override {
        data = golden::savedBytes(golden::text(QStringLiteral("ordinary")));
        ASSERT_FALSE(data.isEmpty());
        // The Word report and its record, as 生成结项报告 makes them from that data.
        program.write(QStringLiteral("Data.xml"), data);
        const report::ReportResult made = report::Report2Word(QStringLiteral("报告"));
        ASSERT_EQ(made.outcome, report::ReportResult::Outcome::Generated)
            << made.message.toStdString();
        wordReport = readAll(made.reportPath);
        record = readAll(report::bindingFilePath());
        ASSERT_FALSE(record.isEmpty());
        // Nothing of the work folder is what a check reads.
        for (const QString& file :
             {store::dataFilePath(), made.reportPath, report::bindingFilePath()})
            ASSERT_TRUE(QFile::remove(file)) << file.toStdString();
    }

    // The five files of a full package, in a fixed order the test edits by index; the one Word
    // report stands in as 1.doc, gzbg.doc and jsbg.doc.
    Files complete() const {
        return {{QStringLiteral("Data.xml"), data},
                {QStringLiteral("1.doc"), wordReport},
                {report::bindingFileName(), record},
                {QStringLiteral("gzbg.doc"), wordReport},
                {QStringLiteral("jsbg.doc"), wordReport}};
    }

    // Writes each file into a fresh staging folder, zips them into outside/name and returns that
    // path. The staging folder goes when the function returns.
    QString package(const QString& name, const Files& files) {
        QTemporaryDir staged;
        QStringList paths;
        for (const auto& [file, bytes] : files) {
            QFile f(staged.filePath(file));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(bytes);
            paths << f.fileName();
        }
        const QString path = outside.filePath(name);
        EXPECT_TRUE(submit::ZipData(path, paths).ok);
        return path;
    }

    TempProgramFolder program;
    QTemporaryDir outside;
    QByteArray data, wordReport, record;
};

// Five packages are checked in one call: complete, edited, truncated, overfull and absent. Their
// results are expected in the order given.
TEST_F(CheckPackages, EachPackageGetsTheListTheReportWideCheckGives) {
    // Without the patents list and with the sales revenue changed after printing.
    QString text = golden::compacted(golden::text(QStringLiteral("ordinary")));
    const qsizetype from = text.indexOf(QStringLiteral("<Form Name=\"sqzl\">"));
    ASSERT_GE(from, 0);
    // Removes the patents form from its opening tag through the 7 characters of the first </Form>
    // after it.
    text.remove(from, text.indexOf(QStringLiteral("</Form>"), from) + 7 - from);
    Files incomplete = complete();
    // Drops the text before <Data and puts the saved declaration in front of the CP936 bytes, as
    // savedBytes does with GB2312.
    incomplete[0].second =
        golden::kDeclaration + store::codec::toCp936(text.mid(text.indexOf(u"<Data")));
    // Index 4 is jsbg.doc in complete()'s order.
    incomplete.erase(incomplete.begin() + 4); // no technical report

    // Data.xml plus 1000 one-byte files, 1001 entries in all.
    Files many{{QStringLiteral("Data.xml"), data}};
    for (int i = 0; i < 1000; ++i)
        many.push_back({QStringLiteral("%1.txt").arg(i), "x"});

    struct Case {
        const char* what;
        QString file;
        bool readable;
        QStringList problems; // or the reason when not readable
    };
    const Case cases[] = {
        {"complete", package(QStringLiteral("完整.esp"), complete()), true, {}},
        {"incomplete and printed from other data",
         package(QStringLiteral("不完整.esp"), incomplete),
         true,
         {QStringLiteral("【成果及成效—专利】必须填写专利情况,请在列表中填写专利情况!"),
          QStringLiteral("【生成结项报告与提交】数据在生成结项报告后已修改，请重新生成结项报告"),
          QStringLiteral("【生成结项报告与提交】您还未上传技术报告，请上传完毕后再提交！"),
          QStringLiteral("【成果及成效—专利】尚未保存专利页：没有专利时请打开该页并点击保存")}},
        {"damaged",
         package(QStringLiteral("损坏.esp"), complete()),
         false,
         {QStringLiteral("所选文件不是有效的上报文件")}},
        {"hostile: more entries than a package holds",
         package(QStringLiteral("过多.esp"), many),
         false,
         {QStringLiteral("所选文件超出上报文件允许的大小")}},
        {"missing", outside.filePath(QStringLiteral("没有.esp")), false, {}},
    };
    // Damaged: the archive cut short.
    {
        // Halving the size drops the archive's tail.
        QFile f(cases[2].file);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        ASSERT_TRUE(f.resize(f.size() / 2));
    }

    QStringList files;
    for (const Case& c : cases)
        files << c.file;
    const QStringList before =
        QDir(program.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    // Results are matched to cases by position; the file check below confirms each keeps its own
    // path.
    const std::vector<shell::PackageCheck> results = shell::checkPackages(files, 3);
    ASSERT_EQ(results.size(), std::size(cases));
    for (size_t i = 0; i < results.size(); ++i) {
        const Case& c = cases[i];
        const shell::PackageCheck& r = results[i];
        SCOPED_TRACE(c.what);
        EXPECT_EQ(r.file, c.file);
        EXPECT_EQ(r.readable, c.readable) << r.reason.toStdString();
        // Unreadable packages are judged by reason: the expected one when listed, otherwise any
        // non-empty text, as for the missing file.
        if (!c.readable) {
            if (!c.problems.isEmpty()) {
                EXPECT_EQ(r.reason, c.problems.front());
            }
            EXPECT_FALSE(r.reason.isEmpty());
            continue;
        }
        EXPECT_EQ(r.problems, c.problems) << r.problems.join(u'\n').toStdString();
        EXPECT_EQ(r.contract, QStringLiteral("CW2007-KJ-033"));
    }
    // Each staging folder went again.
    EXPECT_EQ(QDir(program.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before);

    // The table: one row per package, the Chinese intact behind a byte order mark.
    const QByteArray table = shell::checkTable(results);
    // The three bytes are the UTF-8 byte order mark, which mid(3) skips before decoding.
    ASSERT_TRUE(table.startsWith("\xEF\xBB\xBF"));
    const QStringList rows =
        QString::fromUtf8(table.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    // A header row plus one row per case; empty rows are dropped by the split.
    ASSERT_EQ(rows.size(), qsizetype(std::size(cases)) + 1);
    EXPECT_EQ(rows[0], QStringLiteral("文件,合同编号,项目负责人,项目名称,问题数,问题"));
    // The complete package ends with a zero count and an empty problems cell, while the incomplete
    // one carries its four.
    EXPECT_TRUE(rows[1].endsWith(QStringLiteral(",0,"))) << rows[1].toStdString();
    EXPECT_TRUE(rows[2].contains(QStringLiteral(",4,"))) << rows[2].toStdString();
    EXPECT_TRUE(rows[3].endsWith(QStringLiteral(",,无法读取：所选文件不是有效的上报文件")))
        << rows[3].toStdString();
}

// Cells with a comma are quoted. A cell starting with = also gets a leading apostrophe inside its
// quotes, with its inner quotes doubled.
TEST(CheckTable, ACellThatLooksLikeAFormulaStaysText) {
    shell::PackageCheck r;
    r.file = QStringLiteral("a.esp");
    r.project = QStringLiteral("=HYPERLINK(\"x\",\"y\")");
    r.leader = QStringLiteral("张,三");
    const QString row =
        QString::fromUtf8(shell::checkTable({r}).mid(3)).split(QStringLiteral("\r\n"))[1];
    // Columns follow the header: file, empty contract, leader, project, zero problems and empty
    // problem text.
    EXPECT_EQ(row, QStringLiteral("a.esp,,\"张,三\",\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\",0,"));
}

} // namespace
