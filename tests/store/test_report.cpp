// The model of the report and its reader and writer: what the model does not understand
// stays in the document byte for byte, and only what the model changed is written.
#include "TestSupport.h"
#include "store/Codec.h"
#include "store/Paths.h"
#include "store/ReportDoc.h"
#include "store/ReportReader.h"
#include "store/ReportWriter.h"

#include <QFile>

#include <gtest/gtest.h>

using store::FieldType;
using store::Report;
using store::ReportReader;
using store::ReportWriter;
using store::XmlDocument;
using testing_support::TempProgramFolder;
namespace field = store::field;
namespace form = store::form;
namespace save = store::save;

namespace {

// The reader takes ownership of the parsed document and keeps it for writing back. A parse failure
// is recorded as a test failure, but the reader is still called.
Report readXml(const QByteArray& xml) {
    auto doc = std::make_unique<XmlDocument>();
    EXPECT_TRUE(doc->loadBytes(xml)) << xml.toStdString();
    return ReportReader::read(std::move(doc));
}

// The document after the model's changes, without declaration, as UTF-8.
std::string written(Report& report) {
    // update writes the model's changes into the document it was read from. Calling it twice in a
    // row gives the same text.
    ReportWriter::update(report);
    return report.document().xml().toStdString();
}

// The file's text, decoded by its declaration (UTF-8 without one).
std::string fileXml(const TempProgramFolder& folder) {
    const QByteArray bytes = folder.read(QStringLiteral("Data.xml"));
    // Only this exact GB2312 declaration switches decoding to code page 936. Any other start is
    // taken as UTF-8.
    if (bytes.startsWith("<?xml version=\"1.0\" encoding=\"GB2312\"?>"))
        return store::codec::fromCp936(bytes).toStdString();
    return bytes.toStdString();
}

// Each field is set as a String on a row that has no element yet, so the writer has to create the
// row's element.
store::Row listRow(std::initializer_list<std::pair<store::FieldName, const char16_t*>> fields) {
    store::Row row;
    for (const auto& [name, text] : fields)
        row.record.set(name, FieldType::String, QString::fromUtf16(text));
    return row;
}

// A page-like save: a scalar field, a summary count and a record list.
QString savePage(const QString& name) {
    // withReport applies the change to the shared report and saves it. It returns an empty string
    // on success and the failure description otherwise.
    return save::withReport([&](Report& report) {
        report.editFields(form::jxbg).set(field::PRJ_NAME, FieldType::String, name);
        report.editFields(form::cgcx)
            .setLast(field::JDCHG_ZSH, FieldType::Int, QStringLiteral("2"));
        store::Table& list = report.editTable(form::jdcg);
        // The row is added only while the list is empty, so a second save must not write it twice.
        if (list.rows.empty())
            list.rows.push_back(listRow({{field::CGMC, u"成果一"}, {field::JDRQ, u"2009.01.02"}}));
    });
}

} // namespace

// One rule finds a form: a Form child of the root, the first of its name. A form nested
// in another, or a second of a name, is not the report's, and stays as it is.
TEST(ReportReader, FindsFormsBelowTheRootOnly) {
    const QByteArray xml =
        "<Data><Form Name=\"jxbg\"><Field Name=\"PRJ_NAME\" Type=\"String\">项目</Field>"
        "<Form Name=\"sqzl\"><zlqk><Field Name=\"ZLMC\">藏在里面</Field></zlqk></Form></Form>"
        "<Form Name=\"sqzl\"><zlqk><Field Name=\"ZLMC\">真专利</Field></zlqk></Form>"
        "<Form Name=\"sqzl\"><zlqk><Field Name=\"ZLMC\">第二个</Field></zlqk></Form></Data>";
    // The sqzl nested in jxbg and the third top-level sqzl are ignored. Only the first top-level
    // sqzl gives the table's single row.
    Report report = readXml(xml);
    EXPECT_EQ(report.project().text(field::PRJ_NAME), QStringLiteral("项目"));
    const store::Table& patents = report.table(form::sqzl);
    ASSERT_EQ(patents.rows.size(), 1u);
    EXPECT_EQ(patents.rows[0].record.text(field::ZLMC), QStringLiteral("真专利"));
    // Nothing changed: nothing is written differently.
    EXPECT_EQ(written(report), QString::fromUtf8(xml).toStdString());
}

TEST(ReportReader, MissingAndBrokenFilesGiveAnEmptyReport) {
    TempProgramFolder folder;
    for (const QByteArray& bytes :
         {QByteArray(), QByteArrayLiteral("<Data><Form"), QByteArrayLiteral("<Other/>")}) {
        folder.write(QStringLiteral("Data.xml"), bytes);
        const Report report = ReportReader::readFile(store::dataFilePath());
        EXPECT_FALSE(report.has(form::jxbg));
        EXPECT_TRUE(report.project().empty());
        EXPECT_TRUE(report.table(form::sqzl).rows.empty());
    }
}

// Unknown forms, fields, attributes, comments, elements inside rows and rows of a name the
// model does not know are kept, byte for byte, while known values change around them.
TEST(ReportWriter, KeepsWhatTheModelDoesNotUnderstand) {
    const QByteArray xml =
        "<Data HTBH=\"A-1\" QSSJ=\"2007.03.01\" Ver=\"9\"><!-- by hand -->"
        "<Form Name=\"zzz\" Extra=\"1\"><Anything deep=\"yes\"><x/></Anything></Form>"
        "<Form Name=\"jxbg\" Color=\"red\">"
        "<Field Name=\"PRJ_NAME\" Type=\"String\" Note=\"n\">旧</Field>"
        "<Field Name=\"NEWS\" Type=\"Date\">2020</Field>"
        "<Other>kept</Other>"
        "<Field Name=\"FZR\" Type=\"String\"><![CDATA[张三]]></Field></Form>"
        "<Form Name=\"sqzl\"><zlqk Mark=\"m\"><Field Name=\"ZLMC\" Type=\"String\">一</Field>"
        "<Field Name=\"UNKNOWN\" Type=\"String\">u</Field><Pic/></zlqk>"
        "<Strange>s</Strange>"
        "<zlqk><Field Name=\"ZLMC\" Type=\"String\">二</Field></zlqk></Form></Data>";
    // PRJ_NAME keeps its Note attribute and its place among the unknown siblings. Only its text
    // changes.
    Report report = readXml(xml);
    report.editFields(form::jxbg).set(field::PRJ_NAME, FieldType::String, QStringLiteral("新"));
    // GB is new to the second row, so it is appended after that row's existing field with Type
    // String.
    report.editTable(form::sqzl)
        .rows[1]
        .record.set(field::GB, FieldType::String, QStringLiteral("中国"));
    EXPECT_EQ(written(report),
              "<Data HTBH=\"A-1\" QSSJ=\"2007.03.01\" Ver=\"9\"><!-- by hand -->"
              "<Form Name=\"zzz\" Extra=\"1\"><Anything deep=\"yes\"><x/></Anything></Form>"
              "<Form Name=\"jxbg\" Color=\"red\">"
              "<Field Name=\"PRJ_NAME\" Type=\"String\" Note=\"n\">新</Field>"
              "<Field Name=\"NEWS\" Type=\"Date\">2020</Field>"
              "<Other>kept</Other>"
              "<Field Name=\"FZR\" Type=\"String\"><![CDATA[张三]]></Field></Form>"
              "<Form Name=\"sqzl\"><zlqk Mark=\"m\"><Field Name=\"ZLMC\" Type=\"String\">一</Field>"
              "<Field Name=\"UNKNOWN\" Type=\"String\">u</Field><Pic/></zlqk>"
              "<Strange>s</Strange>"
              "<zlqk><Field Name=\"ZLMC\" Type=\"String\">二</Field>"
              "<Field Name=\"GB\" Type=\"String\">中国</Field></zlqk></Form></Data>");
}

// A row keeps its element, and so what the model does not know of it, wherever the rows
// move; a row gone from the model goes from the document.
TEST(ReportWriter, RowsKeepTheirElementsAsTheListChanges) {
    Report report =
        readXml("<Data><Form Name=\"rcpy\"><rcqk Id=\"a\"><Field Name=\"XM\">甲</Field></rcqk>"
                "<rcqk Id=\"b\"><Field Name=\"XM\">乙</Field></rcqk>"
                "<rcqk Id=\"c\"><Field Name=\"XM\">丙</Field></rcqk></Form></Data>");
    // After the swap the order is c, b, a, and erasing index 1 leaves c, a. The new row has no
    // element, so it gets a bare rcqk and its field gets a Type.
    auto& rows = report.editTable(form::rcpy).rows;
    std::swap(rows[0], rows[2]);
    rows.erase(rows.begin() + 1);
    rows.push_back(listRow({{field::XM, u"丁"}}));
    const std::string expected =
        "<Data><Form Name=\"rcpy\"><rcqk Id=\"c\"><Field Name=\"XM\">丙</Field></rcqk>"
        "<rcqk Id=\"a\"><Field Name=\"XM\">甲</Field></rcqk>"
        "<rcqk><Field Name=\"XM\" Type=\"String\">丁</Field></rcqk></Form></Data>";
    EXPECT_EQ(written(report), expected);
    // Writing again changes nothing more.
    EXPECT_EQ(written(report), expected);
}

TEST(ReportWriter, NewFormsFollowInTheOrderFirstWritten) {
    Report report;
    // editTable returns the same table on each call, so back() finds the row pushed just above.
    report.editTable(form::jfly).rows.push_back({});
    auto& income = report.editTable(form::jfly).rows.back();
    income.source = QStringLiteral("1");
    // setMoney writes Money elements without a Type. The row's source becomes the Source attribute
    // of its Income element.
    income.record.setMoney(field::KM, QStringLiteral("市财政"));
    income.record.setMoney(field::HDYSS, QStringLiteral("0"));
    // An empty value gives a self-closed Field element.
    report.editFields(form::jxbgdoc).set(field::MB_HT, FieldType::String, QString());
    // A root attribute set last still lands on Data. The forms follow in the order they were first
    // edited, jfly before jxbgdoc.
    report.setRootAttribute(store::attribute::HTBH, QStringLiteral("H"));
    EXPECT_EQ(written(report), "<Data HTBH=\"H\"><Form Name=\"jfly\"><Income Source=\"1\">"
                               "<Money Name=\"KM\">市财政</Money><Money Name=\"HDYSS\">0</Money>"
                               "</Income></Form><Form Name=\"jxbgdoc\">"
                               "<Field Name=\"MB_HT\" Type=\"String\"/></Form></Data>");
}

TEST(ReportWriter, SummaryCountsStandInTheOrderWritten) {
    Report report = readXml("<Data><Form Name=\"cgcx\"><cgqk>"
                            "<Field Name=\"XW_QT\" Type=\"int\">1</Field>"
                            "<Field Name=\"OTHER\" Type=\"int\">9</Field>"
                            "<Field Name=\"XW_BSH\" Type=\"int\">1</Field></cgqk></Form></Data>");
    store::Record& summary = report.editFields(form::cgcx);
    // Each setLast moves its field to the end in call order: XW_BSH, then XW_QT, then the new
    // XW_SSH. OTHER is left first, and the existing "int" type spelling is kept.
    summary.setLast(field::XW_BSH, FieldType::Int, QStringLiteral("3"));
    summary.setLast(field::XW_QT, FieldType::Int, QStringLiteral("4"));
    summary.setLast(field::XW_SSH, FieldType::Int, QStringLiteral("0"));
    EXPECT_EQ(written(report),
              "<Data><Form Name=\"cgcx\"><cgqk>"
              "<Field Name=\"OTHER\" Type=\"int\">9</Field>"
              "<Field Name=\"XW_BSH\" Type=\"int\">3</Field>"
              "<Field Name=\"XW_QT\" Type=\"int\">4</Field>"
              "<Field Name=\"XW_SSH\" Type=\"int\">0</Field></cgqk></Form></Data>");
}

TEST(ReportWriter, ForeignRootIsReportedNotReplaced) {
    TempProgramFolder folder;
    folder.write(QStringLiteral("Data.xml"), QByteArrayLiteral("<Other/>"));
    // A root other than Data makes the save fail with a description, and the file keeps its bytes.
    EXPECT_FALSE(savePage(QStringLiteral("x")).isEmpty());
    EXPECT_EQ(folder.read(QStringLiteral("Data.xml")), QByteArrayLiteral("<Other/>"));
}

TEST(SharedReport, IsReadOnceAndDiscarded) {
    TempProgramFolder folder;
    folder.write(QStringLiteral("Data.xml"),
                 QByteArrayLiteral("<Data><Form Name=\"jxbg\"/></Data>"));
    // getReport returns the same object until discardReport, so a file change in between is not
    // seen.
    Report& first = store::getReport();
    EXPECT_EQ(&first, &store::getReport());
    EXPECT_TRUE(first.has(form::jxbg));
    folder.write(QStringLiteral("Data.xml"),
                 QByteArrayLiteral("<Data><Form Name=\"sqzl\"/></Data>"));
    // The sqzl form written to the file above is not visible yet, because the report read first is
    // still the one returned.
    EXPECT_FALSE(store::getReport().has(form::sqzl));
    store::discardReport();
    EXPECT_TRUE(store::getReport().has(form::sqzl));
    EXPECT_FALSE(store::getReport().has(form::jxbg));
}

TEST(SharedReport, SavingKeepsAnEarlierRunsFormsAndNeverDuplicates) {
    TempProgramFolder folder;
    // The earlier run's file is stored in code page 936, as its GB2312 declaration states.
    folder.write(
        QStringLiteral("Data.xml"),
        store::codec::toCp936(QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"GB2312\"?><Data><Form Name=\"fblz\">"
            "<lzqk><Field Name=\"LWTM\" Type=\"String\">旧论文</Field></lzqk></Form></Data>")));
    // Both saves share one cached report. The second replaces PRJ_NAME and, with the list already
    // filled, adds no second jdcg row. The fblz form stays first, and the new forms follow in edit
    // order jxbg, cgcx, jdcg.
    ASSERT_EQ(savePage(QStringLiteral("第一次")), QString());
    ASSERT_EQ(savePage(QStringLiteral("第二次")), QString());
    EXPECT_EQ(fileXml(folder),
              "<?xml version=\"1.0\" encoding=\"GB2312\"?><Data><Form Name=\"fblz\">"
              "<lzqk><Field Name=\"LWTM\" Type=\"String\">旧论文</Field></lzqk></Form>"
              "<Form Name=\"jxbg\"><Field Name=\"PRJ_NAME\" Type=\"String\">第二次</Field></Form>"
              "<Form Name=\"cgcx\"><cgqk><Field Name=\"JDCHG_ZSH\" Type=\"int\">2</Field></cgqk>"
              "</Form><Form Name=\"jdcg\"><cgqk><Field Name=\"CGMC\" Type=\"String\">成果一"
              "</Field><Field Name=\"JDRQ\" Type=\"String\">2009.01.02</Field></cgqk></Form>"
              "</Data>");
}

TEST(SharedReport, DocumentWithoutRootGetsDataAndDeclaration) {
    TempProgramFolder folder;
    // An unparsable file does not stop the save. The result starts with the declaration and a Data
    // root.
    folder.write(QStringLiteral("Data.xml"), QByteArrayLiteral("<!-- kept --><broken"));
    ASSERT_EQ(savePage(QStringLiteral("x")), QString());
    EXPECT_TRUE(QString::fromStdString(fileXml(folder))
                    .startsWith(QStringLiteral(
                        "<?xml version=\"1.0\" encoding=\"GB2312\"?><Data><Form Name=\"jxbg\">")));

    // A comment before the root stays where it is.
    folder.write(QStringLiteral("Data.xml"), QByteArrayLiteral("<!-- kept --><Data/>"));
    // Without discarding, the next save would reuse the report cached from the broken file and
    // never read this one.
    store::discardReport();
    ASSERT_EQ(savePage(QStringLiteral("x")), QString());
    EXPECT_TRUE(QString::fromStdString(fileXml(folder))
                    .contains(QStringLiteral("?><!-- kept --><Data><Form")));
}

// Whichever page saves first and whatever the file declared, the agency gets GB2312.
TEST(SharedReport, EverySaveWritesGb2312WithItsDeclaration) {
    struct Case {
        const char* what;
        QByteArray before;
    };
    // A BOM followed by the text's raw UTF-16 code units, built by hand because the bytes contain
    // zeros.
    QByteArray utf16 = QByteArrayLiteral("\xFF\xFE");
    const QString text = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?><Data><Form Name=\"jxbg\"/></Data>");
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    const Case cases[] = {
        {"no file", {}},
        {"no declaration", QByteArrayLiteral("<Data><Form Name=\"jxbg\"/></Data>")},
        {"UTF-8", QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>"
                                    "<Data><Form Name=\"jxbg\"/></Data>")},
        {"UTF-16", utf16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case. The "no file" case writes nothing, so Data.xml is absent.
        TempProgramFolder folder;
        if (!c.before.isEmpty())
            folder.write(QStringLiteral("Data.xml"), c.before);
        ASSERT_EQ(save::withReport([](Report& report) {
                      report.editFields(form::jxbg)
                          .set(field::CDDW, FieldType::String, QStringLiteral("澄湾大学"));
                  }),
                  QString());
        const QByteArray saved = folder.read(QStringLiteral("Data.xml"));
        EXPECT_TRUE(saved.startsWith("<?xml version=\"1.0\" encoding=\"GB2312\""));
        // The value is checked in code page 936 bytes, so the file is encoded as it declares.
        EXPECT_TRUE(saved.contains(store::codec::toCp936(QStringLiteral("澄湾大学"))));
        // And it saves again, as it did not when another encoding was kept.
        store::discardReport();
        // Rereading the GB2312 file just written and saving it with no change must succeed.
        EXPECT_EQ(save::withReport([](Report&) {}), QString());
    }
}

TEST(SharedReport, ReadOnlyDataFileFailsWithDescriptionAndLaterSaveCatchesUp) {
    TempProgramFolder folder;
    ASSERT_EQ(savePage(QStringLiteral("一")), QString());
    const QByteArray before = folder.read(QStringLiteral("Data.xml"));
    QFile::setPermissions(store::dataFilePath(), QFile::ReadOwner);
    // With the file only readable by its owner the save fails, but the new name stays in the
    // shared report.
    EXPECT_FALSE(savePage(QStringLiteral("二")).isEmpty());
    EXPECT_EQ(folder.read(QStringLiteral("Data.xml")), before);
    QFile::setPermissions(store::dataFilePath(), QFile::ReadOwner | QFile::WriteOwner);
    // Once write permission is back, a save with no change writes the pending "二" that the failed
    // save held.
    ASSERT_EQ(save::withReport([](Report&) {}), QString());
    EXPECT_TRUE(QString::fromStdString(fileXml(folder)).contains(QStringLiteral("二")));
}

// Short texts that repeat are shared while reading; a list of more distinct ones than that
// sharing holds still reads every value as stored.
TEST(ReportReader, ManyDistinctShortValuesReadAsStored) {
    QByteArray xml = "<Data><Form Name=\"rcpy\">";
    // 40000 distinct XM values, more than the sharing of short texts holds. The repeated XW value
    // is shared.
    constexpr int kRows = 40000;
    for (int i = 0; i < kRows; ++i)
        xml += "<rcqk><Field Name=\"XM\" Type=\"String\">" + QByteArray::number(i) +
               "</Field><Field Name=\"XW\" Type=\"String\">博士</Field></rcqk>";
    xml += "</Form></Data>";
    const Report report = readXml(xml);
    const auto& rows = report.table(form::rcpy).rows;
    ASSERT_EQ(rows.size(), size_t(kRows));
    // The checked indices include both ends and the neighbours of 16384 and 32768.
    for (int i : {0, 1, 16383, 16384, 16385, 32768, kRows - 1}) {
        EXPECT_EQ(rows[size_t(i)].record.text(field::XM), QString::number(i)) << i;
        EXPECT_EQ(rows[size_t(i)].record.text(field::XW), QStringLiteral("博士")) << i;
        // The Type attribute also reads back exactly as stored for a late row.
        EXPECT_EQ(rows[size_t(i)].record.find(field::XM.view())->type, QStringLiteral("String"));
    }
}

// Money rows are found by their Source as the program writes it, the first of each; other
// spellings and numbers past the page's rows find nothing.
TEST(ReportTable, SourceIndexTakesTheFirstPlainSourceOfEachRow) {
    store::Table table;
    // Sources "2", "03", " 4", "2", "1", "9", "x", "". Entry n-1 of sourceIndex(4) is the first
    // row whose Source is exactly n: "1" is row 4 and "2" is row 0. "03" and " 4" do not match 3
    // and 4, so those get -1. "9" is past the four entries, and sourceIndex(0) is empty.
    for (const char* source : {"2", "03", " 4", "2", "1", "9", "x", ""}) {
        table.rows.push_back({});
        table.rows.back().source = QString::fromLatin1(source);
    }
    EXPECT_EQ(table.sourceIndex(4), (std::vector<int>{4, 0, -1, -1}));
    EXPECT_TRUE(table.sourceIndex(0).empty());
}
