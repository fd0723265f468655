// A generated report read back by LibreOffice Writer, a word processor we did not write: our
// own engine reading its own output could hide a document that no real program accepts.

#include "ReportFixture.h"
#include "TestSupport.h"
#include "report/Package.h"
#include "report/ReportGenerator.h"
#include "store/Clock.h"
#include "store/Codec.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <initializer_list>

using namespace Qt::Literals::StringLiterals;
using report::ReportResult;
using testing_support::TempProgramFolder;
namespace fx = report_fixture;

namespace {

const QString kCategory = QStringLiteral("重大科技专项");
const QString kFixtureName = QStringLiteral("海湾水质在线监测系统");
// Characters that must be escaped in the document's XML.
const QString kProjectName = QStringLiteral("海湾水质在线监测系统（A&B<2>）");
const QString kTemplateOpinion = QStringLiteral("主管部门对项目完成情况的审核意见：");
const QString kOpinion = QStringLiteral("主管部门审核意见：同意结项，准予验收。");

// Runs one conversion in its own process. The converter exits 0 even when it cannot load
// the file, so only the output file tells success; returns the output path or "".
QString convert(const QString& soffice, const QString& profile, const QString& input,
                const QString& filter, const QString& extension, const QString& outDir,
                QString* log) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(
        soffice,
        {QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile).toString(),
         QStringLiteral("--headless"), QStringLiteral("--norestore"),
         QStringLiteral("--convert-to"), filter, QStringLiteral("--outdir"), outDir, input});
    const bool finished = process.waitForStarted(30000) && process.waitForFinished(120000);
    *log = QString::fromLocal8Bit(process.readAll());
    if (!finished) {
        process.kill();
        process.waitForFinished(10000);
        *log += QStringLiteral("\n(did not finish: %1)").arg(process.errorString());
        return {};
    }
    const QString output =
        QDir(outDir).filePath(QFileInfo(input).completeBaseName() + u'.' + extension);
    return QFileInfo(output).isFile() && QFileInfo(output).size() > 0 ? output : QString();
}

// The paragraphs and table cells of the text export, one a line, trimmed (Word's empty
// result is made of en spaces, which trimming removes).
QStringList linesOf(const QByteArray& utf8) {
    QString text = QString::fromUtf8(utf8);
    text.remove(QChar(0xFEFF));
    text.remove(u'\r');
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        line = line.trimmed();
    return lines;
}

int indexOf(const QStringList& lines, const QString& line, int from = 0) {
    return static_cast<int>(lines.indexOf(line, from));
}

// Where the lines of run follow one another within [from, to), or -1.
int findRun(const QStringList& lines, const QStringList& run, int from = 0, int to = -1) {
    const int end = (to < 0 ? static_cast<int>(lines.size()) : to) - static_cast<int>(run.size());
    for (int i = from; i <= end; ++i) {
        int k = 0;
        for (const QString& want : run) {
            if (lines.at(i + k) != want)
                break;
            ++k;
        }
        if (k == static_cast<int>(run.size()))
            return i;
    }
    return -1;
}

std::string excerpt(const QStringList& lines, int from, int to) {
    return lines.mid(from, to - from).join(u'\n').toStdString();
}

class LibreOfficeWriter : public ::testing::Test {
protected:
    void SetUp() override {
        soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
        if (soffice.isEmpty()) {
            if (qgetenv("JXBG_REQUIRE_LIBREOFFICE") == "1")
                FAIL() << "LibreOffice (soffice) is not on PATH, but JXBG_REQUIRE_LIBREOFFICE=1 "
                          "requires this check: install libreoffice-writer-nogui.";
            GTEST_SKIP() << "soffice not on PATH; set JXBG_REQUIRE_LIBREOFFICE=1 to make "
                            "this a failure";
        }
        store::setTodayForTests(QDate(2011, 7, 5));
    }
    void TearDown() override { store::setTodayForTests(QDate()); }

    QString soffice;
};

} // namespace

TEST_F(LibreOfficeWriter, ShowsTheValuesOfAFullReportWhereTheyBelong) {
    TempProgramFolder folder;
    QString xml = fx::fullReportXml(13);
    ASSERT_TRUE(xml.contains(kFixtureName));
    xml.replace(kFixtureName, kProjectName.toHtmlEscaped());
    folder.write(QStringLiteral("init.ini"), fx::codeTableFile());
    folder.write(QStringLiteral("Data.xml"), store::codec::toCp936(xml));
    const QString baseName = fx::kLeader + fx::kContract;

    // A first report whose closing section the competent department filled in, then the
    // regenerated one that must carry it over.
    const ReportResult first = report::Report2Word(baseName);
    ASSERT_EQ(first.outcome, ReportResult::Outcome::Generated) << first.message.toStdString();
    {
        QString error;
        auto pkg = report::Package::fromZip(folder.read(baseName + QStringLiteral(".doc")), &error);
        ASSERT_TRUE(pkg.has_value()) << error.toStdString();
        QString body = QString::fromUtf8(pkg->find(QStringLiteral("word/document.xml"))->bytes);
        ASSERT_TRUE(body.contains(kTemplateOpinion));
        body.replace(kTemplateOpinion, kOpinion);
        pkg->set(QStringLiteral("word/document.xml"), body.toUtf8());
        folder.write(baseName + QStringLiteral(".doc"), pkg->toZip(&error));
    }
    const ReportResult r = report::Report2Word(baseName);
    ASSERT_EQ(r.outcome, ReportResult::Outcome::Generated) << r.message.toStdString();
    ASSERT_TRUE(r.closingSectionCarried);
    ASSERT_TRUE(r.missingFields.isEmpty()) << r.missingFields.join(u' ').toStdString();

    // An ASCII name: how the converter decodes a command-line path depends on the locale,
    // which is not what this checks. The ".doc" name over WordprocessingML content is.
    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString input = scratch.filePath(QStringLiteral("report.doc"));
    ASSERT_TRUE(QFile::copy(r.reportPath, input));
    const QString profile = scratch.filePath(QStringLiteral("profile"));
    const QString outDir = scratch.filePath(QStringLiteral("out"));

    // The plain "Text" filter writes the locale's encoding, which loses Chinese under C.
    QString log;
    const QString txt = convert(soffice, profile, input, QStringLiteral("txt:Text (encoded):UTF8"),
                                QStringLiteral("txt"), outDir, &log);
    ASSERT_FALSE(txt.isEmpty()) << "LibreOffice did not convert the report to text:\n"
                                << log.toStdString();
    const QString pdf = convert(soffice, profile, input, QStringLiteral("pdf"),
                                QStringLiteral("pdf"), outDir, &log);
    ASSERT_FALSE(pdf.isEmpty()) << "LibreOffice did not convert the report to PDF:\n"
                                << log.toStdString();
    QFile pdfFile(pdf);
    ASSERT_TRUE(pdfFile.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdfFile.read(5) == "%PDF-");
    // Writer takes the setting that keeps a line ended by a line break from being stretched
    // across a justified cell: its own document says so.
    const QString odt = convert(soffice, profile, input, QStringLiteral("odt"),
                                QStringLiteral("odt"), outDir, &log);
    ASSERT_FALSE(odt.isEmpty()) << log.toStdString();
    {
        QFile odtFile(odt);
        ASSERT_TRUE(odtFile.open(QIODevice::ReadOnly));
        QString error;
        const auto pkg = report::Package::fromZip(odtFile.readAll(), &error);
        ASSERT_TRUE(pkg.has_value()) << error.toStdString();
        ASSERT_NE(pkg->find(QStringLiteral("settings.xml")), nullptr);
        EXPECT_TRUE(QString::fromUtf8(pkg->find(QStringLiteral("settings.xml"))->bytes)
                        .contains(QStringLiteral("\"DoNotJustifyLinesWithManualBreak\" "
                                                 "config:type=\"boolean\">true<")));
    }

    QFile txtFile(txt);
    ASSERT_TRUE(txtFile.open(QIODevice::ReadOnly));
    const QStringList lines = linesOf(txtFile.readAll());
    const int all = static_cast<int>(lines.size());

    // Cover: everything before the instructions page.
    const int instructions = indexOf(lines, QStringLiteral("填 写 说 明"));
    ASSERT_GT(instructions, 0) << excerpt(lines, 0, 60);
    for (const auto& [label, value] :
         {std::pair{QStringLiteral("项目名称："), kProjectName},
          std::pair{QStringLiteral("合同编号："), fx::kContract},
          std::pair{QStringLiteral("计划类别："), kCategory},
          std::pair{QStringLiteral("项目负责人："), fx::kLeader},
          std::pair{QStringLiteral("项目起止时间："), QStringLiteral("2009年03月至2011年06月")},
          std::pair{QStringLiteral("填报日期："), QStringLiteral("2011-7-5")}})
        EXPECT_GE(findRun(lines, {label, value}, 0, instructions), 0)
            << label.toStdString() << " " << value.toStdString() << " not on the cover:\n"
            << excerpt(lines, 0, instructions);

    // The result lists: every row the pages hold, in its own section, the eleventh nowhere.
    const int patents = indexOf(lines, QStringLiteral("（一）专利"));
    const int works = indexOf(lines, QStringLiteral("（二）论著"));
    const int talent = indexOf(lines, QStringLiteral("（三）人才培养"));
    const int appraised = indexOf(lines, QStringLiteral("（四）鉴定成果"));
    const int awards = indexOf(lines, QStringLiteral("（五）获奖成果"));
    const int summary = indexOf(lines, QStringLiteral("（六）取得的成果与成效综述"));
    ASSERT_GT(patents, instructions);
    ASSERT_TRUE(patents < works && works < talent && talent < appraised && appraised < awards &&
                awards < summary);
    struct Rows {
        int from, to;
        QStringList columns;
    };
    for (const Rows& section :
         {Rows{patents, works, {u"ZLMC"_qs, u"SHQSHQH"_qs, u"SHQSHQSJ"_qs, u"GB"_qs}},
          Rows{works, talent, {u"LWTM"_qs, u"CBSH"_qs, u"JQH"_qs, u"CBRQ"_qs}},
          Rows{talent, appraised, {u"XM"_qs, u"LN"_qs, u"BYSJ"_qs, u"BYYX"_qs, u"XW"_qs}},
          Rows{appraised, awards, {u"CGMC"_qs, u"JDDW"_qs, u"JDRQ"_qs}},
          Rows{awards, summary, {u"CGMC"_qs, u"JLMC"_qs, u"DJ"_qs, u"SJRQ"_qs}}}) {
        for (const int n : {1, 5, 10}) {
            QStringList row{QString::number(n)};
            for (const QString& c : section.columns)
                row << c + QString::number(n);
            EXPECT_GE(findRun(lines, row, section.from, section.to), 0)
                << row.join(u' ').toStdString() << ":\n"
                << excerpt(lines, section.from, section.to);
        }
        EXPECT_LT(indexOf(lines, section.columns.last() + QStringLiteral("11")), 0);
    }
    // The indexed papers by index, and the participant numbers beside the units.
    EXPECT_GE(findRun(lines,
                      {QStringLiteral("SCI、EI、ISTP收录（篇）"), QStringLiteral("SCI"),
                       QStringLiteral("SCI"), QStringLiteral("EI"), QStringLiteral("EI"),
                       QStringLiteral("ISTP"), QStringLiteral("ISTP")},
                      works, talent),
              0)
        << excerpt(lines, works, talent);

    // The long summary, cut into four fields, reads as one text again.
    const int accounts = indexOf(lines, QStringLiteral("六、经费决算"), summary);
    ASSERT_GT(summary, works);
    EXPECT_GE(findRun(lines, {fx::narrative(900)}, summary, accounts), 0)
        << excerpt(lines, summary, accounts);

    // Totals and balances computed from the printed rows (source i holds "i.0", "i.1" and
    // "i.2"; subject i spends "i.1" in all and "i.4" of the city's).
    const int equipment = indexOf(lines, QStringLiteral("七、购置大型仪器设备清单"), accounts);
    ASSERT_GT(accounts, summary);
    EXPECT_GE(findRun(lines,
                      {QStringLiteral("来源合计"), QStringLiteral("28.00"), QStringLiteral("28.70"),
                       QStringLiteral("29.40")},
                      accounts, equipment),
              0)
        << excerpt(lines, accounts, equipment);
    EXPECT_GE(findRun(lines,
                      {QStringLiteral("经费结余总额"), QStringLiteral("-62.90"),
                       QStringLiteral("市财政拨款结余"), QStringLiteral("-94.00")},
                      accounts, equipment),
              0)
        << excerpt(lines, accounts, equipment);

    const int units = indexOf(lines, QStringLiteral("八、完成单位及参加人数"), equipment);
    const int members = indexOf(lines, QStringLiteral("九、项目组主要成员"), units);
    ASSERT_GT(units, equipment);
    ASSERT_GT(members, units);
    for (const QStringList& run :
         {QStringList{u"参与项目研发人员总数（人）"_qs, u"101"_qs},
          {u"按职称分（人）"_qs, u"正高级"_qs, u"102"_qs, u"副高级"_qs, u"103"_qs, u"中级"_qs,
           u"104"_qs, u"初级"_qs, u"105"_qs, u"无职称"_qs, u"106"_qs},
          {u"按学位分（人）"_qs, u"博士"_qs, u"107"_qs, u"硕士"_qs, u"108"_qs, u"学士"_qs,
           u"109"_qs, u"其他"_qs, u"110"_qs},
          {u"按学历分（人）"_qs, u"研究生"_qs, u"111"_qs, u"大学"_qs, u"112"_qs, u"大专"_qs,
           u"113"_qs, u"中专"_qs, u"114"_qs, u"其他"_qs, u"115"_qs}})
        EXPECT_GE(findRun(lines, run, units, members), 0) << excerpt(lines, units, members);

    // Closing section: last, after the unit's opinion, with the carried-over text.
    const int unitOpinion = indexOf(lines, QStringLiteral("十、承担单位意见"));
    const int closing = indexOf(lines, QStringLiteral("十一、主管部门意见"));
    ASSERT_GT(unitOpinion, equipment);
    ASSERT_GT(closing, unitOpinion) << excerpt(lines, unitOpinion, all);
    const int opinion = indexOf(lines, kOpinion, closing);
    ASSERT_GT(opinion, closing) << excerpt(lines, closing, all);
    EXPECT_GT(indexOf(lines, QStringLiteral("年　　月　　日"), opinion), opinion)
        << excerpt(lines, closing, all);
    EXPECT_LT(indexOf(lines, kTemplateOpinion), 0);
}

// A previous report that LibreOffice Writer saved: Writer renames the style ids the closing
// section uses ("TableText" becomes "ReportTableText"), so the section must bring its
// styles, or find the template's of the same name, to print as it did.
TEST_F(LibreOfficeWriter, CarriesTheClosingSectionOfAReportWriterSaved) {
    TempProgramFolder folder;
    folder.write(QStringLiteral("init.ini"), fx::codeTableFile());
    folder.write(QStringLiteral("Data.xml"), fx::fullReportFile(13, kCategory));
    const QString baseName = fx::kLeader + fx::kContract;
    const ReportResult first = report::Report2Word(baseName);
    ASSERT_EQ(first.outcome, ReportResult::Outcome::Generated) << first.message.toStdString();

    QTemporaryDir scratch;
    ASSERT_TRUE(scratch.isValid());
    const QString profile = scratch.filePath(QStringLiteral("profile"));
    const QString input = scratch.filePath(QStringLiteral("previous.doc"));
    {
        QString error;
        auto pkg = report::Package::fromZip(folder.read(baseName + QStringLiteral(".doc")), &error);
        ASSERT_TRUE(pkg.has_value()) << error.toStdString();
        QString body = QString::fromUtf8(pkg->find(QStringLiteral("word/document.xml"))->bytes);
        ASSERT_TRUE(body.contains(kTemplateOpinion));
        body.replace(kTemplateOpinion, kOpinion);
        pkg->set(QStringLiteral("word/document.xml"), body.toUtf8());
        QFile out(input);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(pkg->toZip(&error));
    }
    QString log;
    const QString saved =
        convert(soffice, profile, input, QStringLiteral("docx:MS Word 2007 XML"),
                QStringLiteral("docx"), scratch.filePath(QStringLiteral("saved")), &log);
    ASSERT_FALSE(saved.isEmpty()) << "LibreOffice did not save the report:\n" << log.toStdString();
    QFile savedFile(saved);
    ASSERT_TRUE(savedFile.open(QIODevice::ReadOnly));
    folder.write(baseName + QStringLiteral(".doc"), savedFile.readAll());

    const ReportResult r = report::Report2Word(baseName);
    ASSERT_EQ(r.outcome, ReportResult::Outcome::Generated) << r.message.toStdString();
    ASSERT_TRUE(r.closingSectionCarried);

    QString error;
    const auto pkg =
        report::Package::fromZip(folder.read(baseName + QStringLiteral(".doc")), &error);
    ASSERT_TRUE(pkg.has_value()) << error.toStdString();
    const QString body = QString::fromUtf8(pkg->find(QStringLiteral("word/document.xml"))->bytes);
    const QString styles = QString::fromUtf8(pkg->find(QStringLiteral("word/styles.xml"))->bytes);
    // Every style the document names is there.
    static const QRegularExpression reference(
        QStringLiteral(R"re(<w:(?:pStyle|rStyle|tblStyle) w:val="([^"]+)")re"));
    for (auto m = reference.globalMatch(body); m.hasNext();) {
        const QString id = m.next().captured(1);
        EXPECT_TRUE(styles.contains(QStringLiteral("w:styleId=\"%1\"").arg(id)))
            << "style " << id.toStdString() << " is missing";
    }
    // The closing section in the template's styles: its heading a heading, its text in the
    // table's cell.
    const qsizetype closing = body.indexOf(QStringLiteral("w:name=\"ZGBMYJ\""));
    ASSERT_GT(closing, 0);
    const QString section = body.mid(body.lastIndexOf(QStringLiteral("<w:p>"), closing));
    EXPECT_TRUE(section.startsWith(QStringLiteral("<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/>")))
        << section.left(300).toStdString();
    const qsizetype opinion = section.indexOf(kOpinion);
    ASSERT_GT(opinion, 0);
    EXPECT_GT(opinion, section.indexOf(QStringLiteral("<w:tc>")));
    EXPECT_LT(opinion, section.indexOf(QStringLiteral("</w:tc>")));
    EXPECT_TRUE(section.left(opinion).contains(QStringLiteral("w:val=\"TableText\"")));
    EXPECT_EQ(body.count(QStringLiteral("十一、主管部门意见")), 1);

    // And Writer reads the result with the opinion under its heading.
    const QString again = scratch.filePath(QStringLiteral("again.doc"));
    ASSERT_TRUE(QFile::copy(r.reportPath, again));
    const QString txt =
        convert(soffice, profile, again, QStringLiteral("txt:Text (encoded):UTF8"),
                QStringLiteral("txt"), scratch.filePath(QStringLiteral("out")), &log);
    ASSERT_FALSE(txt.isEmpty()) << log.toStdString();
    QFile txtFile(txt);
    ASSERT_TRUE(txtFile.open(QIODevice::ReadOnly));
    const QStringList lines = linesOf(txtFile.readAll());
    const int heading = indexOf(lines, QStringLiteral("十一、主管部门意见"));
    ASSERT_GT(heading, 0);
    EXPECT_GT(indexOf(lines, kOpinion, heading), heading);
}
