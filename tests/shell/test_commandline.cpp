// The command line. The modes without a window are run as a script runs them: the built
// program, copied into a program folder of its own, as a child process with no display at all.

#include "GoldenDocument.h"
#include "TestSupport.h"
#include "report/Package.h"
#include "report/Preview.h"
#include "report/ReportBinding.h"
#include "report/ReportGenerator.h"
#include "shell/CommandLine.h"
#include "store/ZipArchive.h"
#include "submit/Zip.h"

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Mode = shell::CommandLine::Mode;
using testing_support::TempProgramFolder;

namespace {

// The pattern matches any character of the Han script and is compiled once; the tests use it to
// require that error messages are in Chinese.
bool hasChinese(const QString& text) {
    static const QRegularExpression han(QStringLiteral("\\p{Han}"));
    return text.contains(han);
}

// Every file and folder below folder with its bytes, to see that a run changed nothing.
QMap<QString, QByteArray> contents(const QString& folder) {
    // Keys are paths relative to folder. A directory, or a file that cannot be opened, is stored
    // with the marker "<dir>", so adding or removing it still changes the map. Hidden and system
    // entries are included so that dot files a run leaves behind are noticed too.
    QMap<QString, QByteArray> all;
    QDirIterator it(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        all.insert(QDir(folder).relativeFilePath(path),
                   it.fileInfo().isDir() || !file.open(QIODevice::ReadOnly) ? QByteArray("<dir>")
                                                                            : file.readAll());
    }
    return all;
}

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // This ASSERT only returns from this helper, not from the test that calls it; the test carries
    // on after a failed write.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Opens the Word report as a zip package and returns its main document XML as text. It returns an
// empty string when the bytes are no package or that part is missing.
QString documentPart(const QByteArray& wordReport) {
    QString error;
    const auto pkg = report::Package::fromZip(wordReport, &error);
    const report::PackagePart* part =
        pkg ? pkg->find(QStringLiteral("word/document.xml")) : nullptr;
    return part ? QString::fromUtf8(part->bytes) : QString();
}

// The report's name from the leader and contract number the golden documents hold.
const QString kBaseName = QStringLiteral("陈静怡CW2007-KJ-033");

// A status of -1 means the process did not end with a normal exit, so the exit code says nothing.
struct Answer {
    int status = -1;
    QString out;
    QString err;
};

class Headless : public ::testing::Test {
protected:
    void SetUp() override {
        // JXBG_PROGRAM_DIR is a string macro joined to the literal at compile time.
        ASSERT_TRUE(QFile::copy(QStringLiteral(JXBG_PROGRAM_DIR "/jxbg"),
                                program.file(QStringLiteral("jxbg"))));
        // The user's current work, which no run may touch.
        program.write(QStringLiteral("Data.xml"), "current report");
        program.write(QStringLiteral("attach/gzbg.doc"), "current work report");
        before = contents(program.path());
    }
    void TearDown() override {
        EXPECT_EQ(contents(program.path()), before) << "the program folder changed";
        EXPECT_TRUE(contents(tmp.path()).isEmpty()) << "a run left its temporary files";
        // Nor did a run choose a work folder of its own, as the window does.
        EXPECT_FALSE(QFileInfo::exists(QString::fromLocal8Bit(qgetenv("XDG_DATA_HOME")) +
                                       QStringLiteral("/jxbg")));
    }

    // Each run happens without any display. The display and Qt platform variables are removed from
    // the child's environment, TMPDIR points into tmp, and the working directory is outside, so
    // that relative paths cannot land in the program folder. The child gets two minutes; if it
    // runs longer, the expectation fails but the output read so far is still returned.
    Answer run(const QStringList& arguments) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            env.remove(QString::fromLatin1(name));
        env.insert(QStringLiteral("TMPDIR"), tmp.path());
        QProcess process;
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(outside.path());
        process.start(program.file(QStringLiteral("jxbg")), arguments);
        EXPECT_TRUE(process.waitForFinished(120000));
        Answer r;
        // The exit code counts only after a normal exit; a crash gives -1.
        r.status = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        r.out = QString::fromUtf8(process.readAllStandardOutput());
        r.err = QString::fromUtf8(process.readAllStandardError());
        return r;
    }

    // A package in outside holding the files given by name.
    QString package(const QString& name, const std::vector<std::pair<QString, QByteArray>>& files) {
        // The files are first written to a temporary staging folder that disappears when this
        // function returns, so only the zip is left in outside. Each pair's first item becomes the
        // file's name inside the package.
        QTemporaryDir staged;
        QStringList paths;
        for (const auto& [file, bytes] : files) {
            writeFile(staged.filePath(file), bytes);
            paths << staged.filePath(file);
        }
        const QString path = outside.filePath(name);
        EXPECT_TRUE(submit::ZipData(path, paths).ok);
        return path;
    }

    QString out(const QString& name) const { return outside.filePath(name); }

    TempProgramFolder program; // the executable with what it reads, and the work folder
    QTemporaryDir outside;     // packages and what the runs write
    QTemporaryDir tmp;         // the runs' temporary folder
    QMap<QString, QByteArray> before;
};

} // namespace

// parseCommandLine gets the argument list with the program name first, as the process receives it.
TEST(CommandLineParse, OnlyOurOptionsLeaveTheWindow) {
    struct Case {
        QStringList arguments;
        Mode mode;
        QStringList files;
        QString csv;
        // A jobs value of 0 in a case means no fixed number is expected; only at least one worker
        // is required.
        int jobs = 0; // 0: the default, at least one
        QString output;
    };
    const QString a = QStringLiteral("甲.esp");
    const QString b = QStringLiteral("乙.esp");
    // These cases cover several rules. Plain file arguments and Qt's own -platform option stay in
    // window mode, and so does a --report that comes after "--". A help request wins over
    // --report, -o may come before the mode, and --output= works as a single argument.
    const std::vector<Case> cases = {
        {{}, Mode::Window, {}, {}, 0, {}},
        {{a}, Mode::Window, {}, {}, 0, {}},
        {{QStringLiteral("-platform"), QStringLiteral("offscreen"), a},
         Mode::Window,
         {},
         {},
         0,
         {}},
        {{QStringLiteral("--"), QStringLiteral("--report")}, Mode::Window, {}, {}, 0, {}},
        {{QStringLiteral("-h")}, Mode::Help, {}, {}, 0, {}},
        {{QStringLiteral("--report"), QStringLiteral("--help")}, Mode::Help, {}, {}, 0, {}},
        {{QStringLiteral("-v")}, Mode::Version, {}, {}, 0, {}},
        {{QStringLiteral("--check"), a}, Mode::Check, {a}, {}, 0, {}},
        {{QStringLiteral("--check"), a, b, QStringLiteral("--csv"), QStringLiteral("结果.csv"),
          QStringLiteral("--jobs"), QStringLiteral("3")},
         Mode::Check,
         {a, b},
         QStringLiteral("结果.csv"),
         3,
         {}},
        {{QStringLiteral("-o"), QStringLiteral("报告.PDF"), QStringLiteral("--report"), a},
         Mode::Report,
         {a},
         {},
         0,
         QStringLiteral("报告.PDF")},
        {{QStringLiteral("--report"), a, QStringLiteral("--output=报告.doc")},
         Mode::Report,
         {a},
         {},
         0,
         QStringLiteral("报告.doc")},
    };
    for (const Case& c : cases) {
        const auto line =
            shell::parseCommandLine(QStringList{QStringLiteral("jxbg")} + c.arguments);
        SCOPED_TRACE(c.arguments.join(u' ').toStdString() + " " + line.error.toStdString());
        EXPECT_EQ(line.mode, c.mode);
        // Files, table, output and jobs are only compared for the two modes that use them.
        if (c.mode != Mode::Check && c.mode != Mode::Report)
            continue;
        EXPECT_EQ(line.files, c.files);
        EXPECT_EQ(line.csvPath, c.csv);
        EXPECT_EQ(line.output, c.output);
        if (c.jobs > 0)
            EXPECT_EQ(line.jobs, c.jobs);
        else
            EXPECT_GE(line.jobs, 1);
    }

    // Each of these lines must be refused, and the refusal must give a Chinese reason. They are:
    // --report without an output, an output with an unaccepted extension, two packages for one
    // report, -o with no value, --check with no package, zero jobs, two modes at once, a value
    // given to --check, --csv outside check mode, and a misspelt option.
    const QStringList wrong[] = {
        {QStringLiteral("--report"), a},
        {QStringLiteral("--report"), a, QStringLiteral("-o"), QStringLiteral("报告.txt")},
        {QStringLiteral("--report"), a, b, QStringLiteral("-o"), QStringLiteral("报告.doc")},
        {QStringLiteral("--report"), a, QStringLiteral("-o")},
        {QStringLiteral("--check")},
        {QStringLiteral("--check"), a, QStringLiteral("--jobs"), QStringLiteral("0")},
        {QStringLiteral("--check"), a, QStringLiteral("--report")},
        {QStringLiteral("--check=是"), a},
        {QStringLiteral("--csv"), QStringLiteral("结果.csv"), a},
        {QStringLiteral("--chek"), QStringLiteral("--check"), a},
    };
    for (const QStringList& arguments : wrong) {
        const auto line = shell::parseCommandLine(QStringList{QStringLiteral("jxbg")} + arguments);
        EXPECT_EQ(line.mode, Mode::Invalid) << arguments.join(u' ').toStdString();
        EXPECT_TRUE(hasChinese(line.error)) << line.error.toStdString();
    }
}

TEST_F(Headless, HelpAndVersionAnswerInChinese) {
    for (const QString& option : {QStringLiteral("--help"), QStringLiteral("-h")}) {
        // Help goes to standard output with exit status 0. It must contain the usage and
        // exit-status headings and name every option.
        const Answer r = run({option});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        EXPECT_TRUE(r.out.contains(QStringLiteral("用法")) &&
                    r.out.contains(QStringLiteral("退出状态")))
            << r.out.toStdString();
        for (const char* name :
             {"--check", "--csv", "--jobs", "--report", "-o", "--help", "--version"})
            EXPECT_TRUE(r.out.contains(QString::fromLatin1(name))) << name;
    }
    for (const QString& option : {QStringLiteral("--version"), QStringLiteral("-v")}) {
        const Answer r = run({option});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        // JXBG_VERSION is joined to the literal at compile time, so the built program must print
        // the version it was compiled with.
        EXPECT_TRUE(r.out.contains(QStringLiteral("版本 " JXBG_VERSION))) << r.out.toStdString();
    }
}

// The Word report is the one "生成结项报告" writes right after Open of the package, the
// department's opinion in the package's own report included; the PDF is the same report drawn.
TEST_F(Headless, ReportIsTheGeneratorsReportOfThePackage) {
    // Every step is repeated for both plan kinds, and SCOPED_TRACE names the kind that failed.
    for (const QString& kind : {QStringLiteral("ordinary"), QStringLiteral("innovation_fund")}) {
        SCOPED_TRACE(kind.toStdString());
        const QByteArray data = golden::savedBytes(golden::text(kind));
        const QString doc = kBaseName + QStringLiteral(".doc");
        QByteArray previous;
        QByteArray expected;
        {
            TempProgramFolder reference;
            reference.write(QStringLiteral("Data.xml"), data);
            ASSERT_EQ(report::Report2Word(kBaseName).outcome,
                      report::ReportResult::Outcome::Generated);
            QString xml = documentPart(reference.read(doc));
            ASSERT_TRUE(xml.contains(QStringLiteral("主管部门对项目完成情况的审核意见：")));
            xml.replace(QStringLiteral("主管部门对项目完成情况的审核意见："),
                        QStringLiteral("同意结项。"));
            QString error;
            auto pkg = report::Package::fromZip(reference.read(doc), &error);
            pkg->set(QStringLiteral("word/document.xml"), xml.toUtf8());
            previous = pkg->toZip(&error);

            // The first generation's report is removed, along with the .bak file of the same base
            // name, so the second generation writes afresh.
            QFile::remove(reference.file(doc));
            QFile::remove(reference.file(kBaseName + QStringLiteral(".bak")));
            reference.write(QStringLiteral("1.doc"), previous);
            ASSERT_EQ(report::Report2Word(kBaseName).outcome,
                      report::ReportResult::Outcome::Generated);
            expected = reference.read(doc);
            ASSERT_TRUE(documentPart(expected).contains(QStringLiteral("同意结项。")));
        }
        // The package holds the same Data.xml and 1.doc as the reference folder, so the child
        // program works from the same input as the in-process generator.
        const QString esp =
            package(kBaseName + QStringLiteral(".esp"),
                    {{QStringLiteral("Data.xml"), data}, {QStringLiteral("1.doc"), previous}});
        const QByteArray packed = readAll(esp);

        Answer r = run({QStringLiteral("--report"), esp, QStringLiteral("-o"),
                        out(kind + QStringLiteral(".doc"))});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        EXPECT_TRUE(r.err.isEmpty()) << r.err.toStdString();
        // The Word output must equal the in-process generator's report byte for byte.
        EXPECT_TRUE(readAll(out(kind + QStringLiteral(".doc"))) == expected);

        r = run({QStringLiteral("--report"), esp, QStringLiteral("-o"),
                 out(kind + QStringLiteral(".pdf"))});
        EXPECT_EQ(r.status, 0) << r.err.toStdString();
        const QByteArray pdf = readAll(out(kind + QStringLiteral(".pdf")));
        EXPECT_TRUE(pdf.startsWith("%PDF-"));
        report::ReportPreview preview;
        ASSERT_TRUE(preview.load(expected));
        // The negative lookahead counts page objects but skips the /Pages tree node, so the number
        // of pages in the PDF must equal the page count of the preview of the expected Word
        // report.
        static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
        EXPECT_EQ(QString::fromLatin1(pdf).count(page), preview.pageCount());
        EXPECT_GT(pdf.size(), 10000);

        // Each run must leave the input package's bytes unchanged.
        EXPECT_TRUE(readAll(esp) == packed) << "the package changed";
    }
}

// A file that is no sound package is refused as Open refuses it, with status 2; a report that
// cannot be written, with status 1. Either way no output appears.
TEST_F(Headless, RefusalsGiveTheReasonAndWriteNoOutput) {
    const QByteArray data = golden::savedBytes(golden::text(QStringLiteral("ordinary")));
    const QString sound = package(QStringLiteral("完好.esp"), {{QStringLiteral("Data.xml"), data}});
    const QString namedLikeAReport =
        package(QStringLiteral("报告.doc"), {{QStringLiteral("Data.xml"), data}});
    const QString damaged = out(QStringLiteral("损坏.esp"));
    // The file starts with the zip local-header signature but is followed by plain text, so it
    // only looks like a package at first glance.
    writeFile(damaged, "PK\x03\x04 not really a zip");
    // One byte of the stored report changed, as a bad disk changes it: its checksum fails.
    store::ZipWriter stored = store::ZipWriter::inMemory();
    // The entry is stored without compression, so the XML appears as is in the archive and indexOf
    // can find it. Changing the letter right after '<' keeps the size the same, but the stored
    // checksum no longer matches.
    stored.addBytes(QStringLiteral("Data.xml"), data, store::ZipCompression::Store);
    ASSERT_TRUE(stored.commit());
    QByteArray flipped = stored.bytes();
    const qsizetype at = flipped.indexOf("<Data");
    ASSERT_GT(at, 0);
    flipped[at + 1] = 'd';
    const QString corrupt = out(QStringLiteral("校验错.esp"));
    writeFile(corrupt, flipped);
    // A directory carries an output's name and extension, so writing to it must fail.
    QDir().mkpath(out(QStringLiteral("文件夹.doc")));

    struct Case {
        QString package;
        QString output;
        int status;
        QString reason;
    };
    // Problems with the package give status 2 and problems with the output give status 1. The
    // exception is an output with the package's own .esp name, which is refused with status 2 for
    // its extension. A package named like a report cannot be its own output, and that gives status
    // 1.
    const Case cases[] = {
        {damaged, out(QStringLiteral("a.doc")), 2, QStringLiteral("不是有效的上报文件")},
        {out(QStringLiteral("没有.esp")), out(QStringLiteral("a.doc")), 2,
         QStringLiteral("找不到")},
        {package(QStringLiteral("无数据.esp"), {{QStringLiteral("1.doc"), "report"}}),
         out(QStringLiteral("a.pdf")), 2, QStringLiteral("不是有效的上报文件")},
        {package(QStringLiteral("非报告.esp"), {{QStringLiteral("Data.xml"), "<Other/>"}}),
         out(QStringLiteral("a.doc")), 2, QStringLiteral("不是有效的上报文件")},
        {package(QStringLiteral("过大.esp"),
                 {{QStringLiteral("Data.xml"), QByteArray(33 * 1024 * 1024, ' ')}}),
         out(QStringLiteral("a.doc")), 2, QStringLiteral("报告数据过大")},
        {corrupt, out(QStringLiteral("a.doc")), 2, QStringLiteral("已损坏")},
        {sound, out(QStringLiteral("没有的文件夹/a.doc")), 1, QStringLiteral("不存在")},
        {sound, out(QStringLiteral("文件夹.doc")), 1, QStringLiteral("文件夹")},
        {sound, sound, 2, QStringLiteral("扩展名")},
        {namedLikeAReport, namedLikeAReport, 1, QStringLiteral("上报文件本身")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.package.toStdString() + " -> " + c.output.toStdString());
        const QByteArray packed = readAll(c.package);
        const Answer r =
            run({QStringLiteral("--report"), c.package, QStringLiteral("-o"), c.output});
        EXPECT_EQ(r.status, c.status);
        EXPECT_TRUE(r.err.contains(c.reason)) << r.err.toStdString();
        EXPECT_TRUE(r.out.isEmpty());
        // No output file may appear. The two cases whose output is the package itself are exempt,
        // since that file existed before the run.
        EXPECT_FALSE(QFileInfo(c.output).isFile() && c.output != c.package);
        EXPECT_TRUE(readAll(c.package) == packed) << "the package changed";
    }
    // Neither the directory named like an output nor the missing parent folder gains anything from
    // the failed runs.
    EXPECT_TRUE(QDir(out(QStringLiteral("文件夹.doc"))).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(out(QStringLiteral("没有的文件夹"))));
}

namespace {

// Packages checked by the program without a display: its status, its list, its table; a bad
// file never stops the run, and nothing is written but the table.
TEST_F(Headless, CheckGivesTheStatusTheListAndTheTable) {
    const QByteArray data = golden::savedBytes(golden::text(QStringLiteral("ordinary")));
    QByteArray word, record;
    {
        TempProgramFolder reference;
        reference.write(QStringLiteral("Data.xml"), data);
        // A real generation in a scratch program folder supplies a report and its binding record.
        // The report's bytes are reused as both attachments, which gives a package the check
        // should find complete.
        const report::ReportResult made = report::Report2Word(kBaseName);
        ASSERT_EQ(made.outcome, report::ReportResult::Outcome::Generated);
        word = readAll(made.reportPath);
        record = readAll(report::bindingFilePath());
    }
    const QString complete =
        package(QStringLiteral("完整.esp"), {{QStringLiteral("Data.xml"), data},
                                             {QStringLiteral("1.doc"), word},
                                             {report::bindingFileName(), record},
                                             {QStringLiteral("gzbg.doc"), word},
                                             {QStringLiteral("jsbg.doc"), word}});
    // A package with only Data.xml lacks the generated report and both attachments, which makes
    // three problems.
    const QString incomplete =
        package(QStringLiteral("未生成报告.esp"), {{QStringLiteral("Data.xml"), data}});
    const QString damaged = out(QStringLiteral("损坏.esp"));
    writeFile(damaged, "PK\x03\x04 not really a zip");
    const QString table = out(QStringLiteral("检查结果.csv"));

    struct Case {
        QStringList packages;
        int status;
        QStringList lines; // the output begins with each, in order
    };
    // Status 0 means every package passed, and 1 means problems were found. A file that cannot be
    // read as a package makes it 2, even when other packages are checked in the same run.
    const Case cases[] = {
        {{complete}, 0, {complete + QStringLiteral("：未发现问题")}},
        {{complete, incomplete},
         1,
         {complete + QStringLiteral("：未发现问题"), incomplete + QStringLiteral("：发现 3 个问题"),
          QStringLiteral("  【生成结项报告与提交】您还未生成结项报告，请生成完毕后再提交！")}},
        {{damaged, complete, incomplete},
         2,
         {damaged + QStringLiteral("：无法作为上报文件读取："),
          complete + QStringLiteral("：未发现问题"),
          incomplete + QStringLiteral("：发现 3 个问题")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.packages.join(u' ').toStdString());
        // The table is removed before each run, so the file checked below comes from that run
        // alone.
        QFile::remove(table);
        const Answer r = run(QStringList{QStringLiteral("--check")} + c.packages +
                             QStringList{QStringLiteral("--jobs"), QStringLiteral("2"),
                                         QStringLiteral("--csv"), table});
        EXPECT_EQ(r.status, c.status) << r.out.toStdString() << r.err.toStdString();
        qsizetype from = 0;
        for (const QString& line : c.lines) {
            // The search resumes where the previous line was found, so the expected lines must
            // appear in the given order.
            from = r.out.indexOf(line, from);
            EXPECT_GE(from, 0) << line.toStdString() << "\n" << r.out.toStdString();
        }
        const QByteArray csv = readAll(table);
        EXPECT_TRUE(
            csv.startsWith("\xEF\xBB\xBF文件,合同编号,项目负责人,项目名称,问题数,问题\r\n"));
        // There is one line per package plus the header, so even the damaged package gets a row.
        EXPECT_EQ(csv.count("\r\n"), c.packages.size() + 1);
        EXPECT_TRUE(QString::fromUtf8(csv).contains(QStringLiteral("CW2007-KJ-033")));
    }
}

} // namespace
