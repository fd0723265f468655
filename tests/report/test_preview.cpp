/*
 * Tests the in-memory report filler and the preview built on its bytes. The fixture fixes today's
 * date, writes a code table and a full report data file into a temporary program folder, and
 * removes error.log. Tests call fillReport, which yields document bytes without writing a file,
 * and compare them with what Report2Word writes to disk. ReportPreview loads those bytes and
 * answers with text, page count, page lookup, page images and PDF output. These are checked
 * against the data file's field values and against a small hand-built package. Other tests check
 * that filling stops with the generator's outcomes and messages, and that a failed PDF write
 * leaves an existing file as it was.
 */
#include "FileSizeLimit.h"
#include "ReportFixture.h"
#include "TestSupport.h"
#include "report/Package.h"
#include "report/Preview.h"
#include "report/ReportGenerator.h"
#include "report/WordDocument.h"
#include "store/Clock.h"
#include "store/Paths.h"
#include "store/ReportReader.h"

#include <QDate>
#include <QDateTime>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using report::ReportPreview;
using report::ReportResult;
using testing_support::TempProgramFolder;
namespace fx = report_fixture;

namespace {

const QString kOrdinary = fx::kOrdinary;
const QString kFund = fx::kFund;

// The report's file base name, leader followed by contract number, which both fillReport and
// Report2Word take.
QString baseName() {
    return fx::kLeader + fx::kContract;
}

// Returns the raw bytes of word/document.xml, or an empty array when the package does not parse or
// has no such part.
QByteArray documentPart(const QByteArray& package) {
    QString error;
    const auto pkg = report::Package::fromZip(package, &error);
    const report::PackagePart* part =
        pkg ? pkg->find(QStringLiteral("word/document.xml")) : nullptr;
    return part ? part->bytes : QByteArray();
}

// Every file of the folder with its size and time, to see that nothing was written.
QMap<QString, QString> snapshot(const QString& folder) {
    QMap<QString, QString> files;
    // Hidden files and subfolders are included, so a dot file or a nested file written by the code
    // under test also changes the map.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        files.insert(
            info.filePath(),
            QStringLiteral("%1 %2").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch()));
    }
    return files;
}

class PreviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        store::setTodayForTests(QDate(2011, 7, 5));
        folder.write(QStringLiteral("init.ini"), fx::codeTableFile());
        folder.write(QStringLiteral("Data.xml"), fx::fullReportFile(13));
        // Removed here so a test can check that a run did not create it.
        QFile::remove(folder.file(QStringLiteral("error.log")));
    }
    void TearDown() override { store::setTodayForTests(QDate()); }

    // Writes the data with the given category, then fills it in memory. It uses EXPECT, not
    // ASSERT, because gtest's fatal assertions need a function returning void; on failure the
    // bytes are still returned and the caller's load is expected to fail.
    QByteArray filled(const QString& category) {
        folder.write(QStringLiteral("Data.xml"), fx::fullReportFile(13, category));
        const report::FilledReport f = report::fillReport(baseName());
        EXPECT_EQ(f.result.outcome, ReportResult::Outcome::Generated)
            << f.result.message.toStdString();
        return f.bytes;
    }

    TempProgramFolder folder;
};

} // namespace

TEST_F(PreviewTest, FilledInMemoryIsTheReportTheGeneratorWritesAndTouchesNoFile) {
    // A previous report whose closing section the next report keeps, and an older "1.doc".
    ASSERT_EQ(report::Report2Word(baseName()).outcome, ReportResult::Outcome::Generated);
    const QString report = folder.file(baseName() + QStringLiteral(".doc"));
    {
        QString error;
        auto pkg =
            report::Package::fromZip(folder.read(baseName() + QStringLiteral(".doc")), &error);
        ASSERT_TRUE(pkg.has_value());
        QString xml = QString::fromUtf8(pkg->find(QStringLiteral("word/document.xml"))->bytes);
        // Replacing the template's prompt text makes the closing section look filled in, so the
        // next fill must carry it over.
        xml.replace(QStringLiteral("主管部门对项目完成情况的审核意见："),
                    QStringLiteral("同意结项。"));
        pkg->set(QStringLiteral("word/document.xml"), xml.toUtf8());
        folder.write(baseName() + QStringLiteral(".doc"), pkg->toZip(&error));
    }
    // Taken after the setup writes, so any later difference comes from fillReport alone.
    const auto before = snapshot(folder.path());

    const report::FilledReport f = report::fillReport(baseName());
    ASSERT_EQ(f.result.outcome, ReportResult::Outcome::Generated);
    EXPECT_TRUE(f.result.closingSectionCarried);
    // An empty path is how the result says no file was written.
    EXPECT_TRUE(f.result.reportPath.isEmpty());
    EXPECT_EQ(snapshot(folder.path()), before);
    EXPECT_TRUE(QString::fromUtf8(documentPart(f.bytes)).contains(QStringLiteral("同意结项。")));

    // The generator, run now, writes the same document.
    ASSERT_EQ(report::Report2Word(baseName()).outcome, ReportResult::Outcome::Generated);
    QFile file(report);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Only the main document part is compared, not the whole zip.
    EXPECT_EQ(documentPart(file.readAll()), documentPart(f.bytes));
}

TEST_F(PreviewTest, FillingStopsAsTheGeneratorDoes) {
    struct Case {
        const char* what;
        std::function<void()> arrange;
        QString baseName;
        ReportResult::Outcome outcome;
        QString messageStart;
    };
    const std::vector<Case> cases = {
        {"no report data", [&] { folder.write(QStringLiteral("Data.xml"), "<Other/>"); },
         baseName(), ReportResult::Outcome::NoReportData, QStringLiteral("打开XML文件错误")},
        {"no name", [] {}, QString(), ReportResult::Outcome::Failed,
         QStringLiteral("结项报告没有文件名")},
        {"no template", [&] { QFile::remove(report::ordinaryTemplatePath()); }, baseName(),
         ReportResult::Outcome::Failed, QStringLiteral("找不到结项报告模板")},
    };
    for (const Case& c : cases) {
        // Each case starts from a valid data file, so the "<Other/>" data of the first case does
        // not reach the others. The template removal is never undone, which is why that case comes
        // last.
        folder.write(QStringLiteral("Data.xml"), fx::fullReportFile(13));
        c.arrange();
        const auto f = report::fillReport(c.baseName);
        EXPECT_EQ(f.result.outcome, c.outcome) << c.what;
        EXPECT_TRUE(f.result.message.startsWith(c.messageStart))
            << c.what << ": " << f.result.message.toStdString();
        EXPECT_TRUE(f.bytes.isEmpty()) << c.what;
    }
    EXPECT_FALSE(folder.exists(QStringLiteral("error.log")));
}

TEST_F(PreviewTest, ShowsEveryFieldValueInDocumentOrderOnPagesAsTheTemplateBreaksThem) {
    for (const QString& category : {kOrdinary, kFund}) {
        SCOPED_TRACE(category.toStdString());
        const QByteArray bytes = filled(category);
        ReportPreview preview;
        ASSERT_TRUE(preview.load(bytes)) << preview.errorString().toStdString();

        QMap<QString, QString> values;
        // Expected values come from the data file through the same bookmark mapping the filler
        // uses.
        const store::Report data = store::ReportReader::readFile(store::dataFilePath());
        for (const report::Assignment& a : report::bookmarkMap(data))
            values.insert(a.field, a.text);
        report::WordDocument doc;
        ASSERT_TRUE(doc.openBytes(bytes));
        const QString text = preview.text();
        qsizetype at = 0;
        int checked = 0;
        // Field names come in document order. Each search starts one character past the previous
        // hit, so values must appear in that order. For example, two fields both "1" found at 10
        // and then searched from 11 need two separate occurrences.
        for (const QString& field : doc.formFieldNames()) {
            const QString value = values.value(field).trimmed();
            // An empty value would match anywhere and prove nothing.
            if (value.isEmpty())
                continue;
            const qsizetype found = text.indexOf(value, at);
            ASSERT_GE(found, 0) << field.toStdString() << " = " << value.toStdString();
            at = found + 1;
            ++checked;
        }
        // Guards against a pass where almost every value was empty or unmapped.
        EXPECT_GT(checked, 200);
        EXPECT_FALSE(text.contains(QStringLiteral("FORMTEXT")));

        // The cover, the instructions and the report proper each start a page.
        const int pages = preview.pageCount();
        EXPECT_GE(pages, 6);
        EXPECT_LE(pages, 40);
        // Page indices start at 0: cover, instructions, then the report proper.
        EXPECT_EQ(preview.pageOf(QStringLiteral("结 项 报 告")), 0);
        EXPECT_EQ(preview.pageOf(QStringLiteral("填 写 说 明")), 1);
        EXPECT_EQ(preview.pageOf(QStringLiteral("一、项目基本情况")), 2);
        // A4 in points: 210 mm × 72 / 25.4 ≈ 595 and 297 mm ≈ 842.
        EXPECT_EQ(preview.pageSizePoints().toSize(), QSize(595, 842)); // A4
    }
}

TEST_F(PreviewTest, PagesAreDrawnWithTextAndTheFooterPageNumber) {
    const QByteArray report = filled(kOrdinary);
    ReportPreview preview;
    ASSERT_TRUE(preview.load(report));
    // Counts pixels with gray below 128 inside the rectangle, bounds inclusive.
    const auto inked = [](const QImage& image, const QRect& area) {
        int dark = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                dark += qGray(image.pixel(x, y)) < 128;
        return dark;
    };
    for (int page : {0, 1, preview.pageCount() - 1}) {
        // At 72 dpi one pixel is one point, so the image matches the A4 page size.
        const QImage image = preview.pageImage(page, 72);
        ASSERT_EQ(image.size(), QSize(595, 842));
        // The area inside one-inch margins, x 72 to 521 and y 72 to 761, must hold more than 500
        // dark pixels.
        EXPECT_GT(inked(image, QRect(72, 72, 450, 690)), 500) << page;
        // "第 N 页" below the text, except on the cover.
        EXPECT_EQ(inked(image, QRect(200, 774, 195, 38)) > 0, page > 0) << page;
    }
    // When set, the variable names a folder that receives PNGs of every page at 110 dpi, the
    // report and its PDF.
    const QString env = qEnvironmentVariable("JXBG_PREVIEW_PNG");
    // Pictures to look at, and the report to compare them with in a word processor.
    if (!env.isEmpty()) {
        for (int i = 0; i < preview.pageCount(); ++i)
            preview.pageImage(i, 110).save(QStringLiteral("%1/page%2.png").arg(env).arg(i + 1));
        QFile doc(env + QStringLiteral("/report.doc"));
        ASSERT_TRUE(doc.open(QIODevice::WriteOnly));
        doc.write(report);
        EXPECT_EQ(preview.writePdf(env + QStringLiteral("/report.pdf")), QString());
    }
}

TEST_F(PreviewTest, PdfIsWrittenAndReadBack) {
    ReportPreview preview;
    ASSERT_TRUE(preview.load(filled(kOrdinary)));
    QString error;
    const QByteArray pdf = preview.toPdf(&error);
    ASSERT_TRUE(pdf.startsWith("%PDF-")) << error.toStdString();
    // Matches "/Type /Page" but not "/Pages", the page-tree node, so the count equals the number
    // of pages.
    static const QRegularExpression page(QStringLiteral("/Type\\s*/Page(?!s)"));
    EXPECT_EQ(QString::fromLatin1(pdf).count(page), preview.pageCount());

    // A non-ASCII name in a subfolder that mkpath must create first.
    const QString path = folder.file(QStringLiteral("导出/结项报告.pdf"));
    QDir().mkpath(QFileInfo(path).path());
    EXPECT_EQ(preview.writePdf(path), QString());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().startsWith("%PDF-"));
}

TEST_F(PreviewTest, FailedPdfWriteIsReportedAndLeavesTheOldFile) {
    ReportPreview preview;
    ASSERT_TRUE(preview.load(filled(kOrdinary)));
    const QString path = folder.file(QStringLiteral("report.pdf"));

    // A disk that fills up: nothing is announced as written, no partial file replaces it.
    folder.write(QStringLiteral("report.pdf"), "old");
    // The write runs in a child process limited to 4096 bytes of file size, so the PDF cannot be
    // completed there.
    const QString why =
        testing_support::inChildWithFileSizeLimit(4096, [&] { return preview.writePdf(path); });
    EXPECT_FALSE(why.isEmpty());
    // The message must be non-empty and must not begin with "child process", so it has to come
    // from writePdf itself.
    EXPECT_FALSE(why.startsWith(QStringLiteral("child process"))) << why.toStdString();
    EXPECT_EQ(folder.read(QStringLiteral("report.pdf")), QByteArray("old"));

    // A file marked read-only stays as it is.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::ReadUser);
    EXPECT_FALSE(preview.writePdf(path).isEmpty());
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_EQ(folder.read(QStringLiteral("report.pdf")), QByteArray("old"));
}

TEST(PreviewLoad, RefusesWhatIsNoWordDocument) {
    // Covers both an empty array and bytes that are not a zip.
    for (const QByteArray& bytes : {QByteArray(), QByteArray("not a zip at all")}) {
        ReportPreview preview;
        EXPECT_FALSE(preview.load(bytes));
        EXPECT_TRUE(preview.errorString().startsWith(QStringLiteral("结项报告无法预览")));
        EXPECT_EQ(preview.pageCount(), 0);
        // After a failed load the preview holds no pages and yields an empty PDF.
        EXPECT_TRUE(preview.toPdf().isEmpty());
    }
}

// What a word processor shows of a document the templates do not make yet: a vertical merge,
// a page break inside a run, a field's instruction and a PAGE field in a footer.
TEST(PreviewLoad, DrawsWhatTheDocumentSaysNotWhatTheTemplatesHappenToHold) {
    // Builds one table cell: props go into tcPr, and text goes into a single run of a single
    // paragraph.
    const auto cell = [](const QString& text, const QString& props = {}) {
        return QStringLiteral("<w:tc><w:tcPr>%1</w:tcPr><w:p><w:r><w:t>%2</w:t></w:r></w:p></w:tc>")
            .arg(props, text);
    };
    // The field's instruction " FORMTEXT " sits between begin and separate and must be hidden,
    // while "结果" is its shown result. The first column's cell restarts a vertical merge and the
    // empty cell below continues it. The break inside the last run starts page two. The pgSz
    // values 11906 × 16838 twips are A4.
    const QString document =
        QStringLiteral(
            "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
            "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
            "<w:body><w:p><w:r><w:t>开头</w:t></w:r>"
            "<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
            "<w:r><w:instrText> FORMTEXT </w:instrText></w:r>"
            "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r><w:r><w:t>结果</w:t></w:r>"
            "<w:r><w:fldChar w:fldCharType=\"end\"/></w:r></w:p>"
            "<w:tbl><w:tblGrid><w:gridCol w:w=\"3000\"/><w:gridCol w:w=\"3000\"/></w:tblGrid>"
            "<w:tr>") +
        cell(QStringLiteral("合并"), QStringLiteral("<w:vMerge w:val=\"restart\"/>")) +
        cell(QStringLiteral("甲")) + QStringLiteral("</w:tr><w:tr>") +
        cell(QString(), QStringLiteral("<w:vMerge/>")) + cell(QStringLiteral("乙")) +
        QStringLiteral("</w:tr></w:tbl>"
                       "<w:p><w:r><w:t>前</w:t><w:br w:type=\"page\"/><w:t>第二页</w:t></w:r></w:p>"
                       "<w:sectPr><w:footerReference w:type=\"default\" r:id=\"rIdF\"/>"
                       "<w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body></w:document>");
    // The footer's PAGE field carries a cached "9".
    const QByteArray footer =
        "<w:ftr xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:p>"
        "<w:fldSimple w:instr=\" PAGE \"><w:r><w:t>9</w:t></w:r></w:fldSimple></w:p></w:ftr>";
    // A minimal package: a placeholder content-types part, the body, and a relationship rIdF that
    // points the footer reference to footer1.xml.
    report::Package package;
    package.set(QStringLiteral("[Content_Types].xml"), "<Types/>");
    package.set(QStringLiteral("word/document.xml"), document.toUtf8());
    package.set(QStringLiteral("word/_rels/document.xml.rels"),
                "<Relationships><Relationship Id=\"rIdF\" Target=\"footer1.xml\"/>"
                "</Relationships>");
    package.set(QStringLiteral("word/footer1.xml"), footer);
    QString error;
    ReportPreview preview;
    ASSERT_TRUE(preview.load(package.toZip(&error))) << preview.errorString().toStdString();

    const QString text = preview.text();
    // The field result follows "开头" directly, and the paragraph's end gives the newline.
    EXPECT_TRUE(text.startsWith(QStringLiteral("开头结果\n"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("FORMTEXT")));
    // The continued merge cell is empty, so "合并" appears once.
    EXPECT_EQ(text.count(QStringLiteral("合并")), 1);
    EXPECT_LT(text.indexOf(QStringLiteral("甲")), text.indexOf(QStringLiteral("乙")));
    // Two pages, both from the page break inside the run.
    EXPECT_EQ(preview.pageCount(), 2);
    EXPECT_EQ(preview.pageOf(QStringLiteral("第二页")), 1);
}
