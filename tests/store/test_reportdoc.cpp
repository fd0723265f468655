/*
 * Exercises the shared report document: getReportDoc hands out one cached XmlDocument until
 * discardReportDoc drops it, and the save helpers edit that tree inside withReportDoc, which
 * writes Data.xml back. withReportDoc returns an empty string on success and a message otherwise,
 * so most saves are wrapped in ASSERT_EQ against QString(). Each test seeds Data.xml in a
 * TempProgramFolder with chosen bytes and runs one or more saves. It then either reloads the file
 * into a separate XmlDocument or reads its raw bytes, checking structure, field order and the
 * GB2312 declaration. The last test covers VerifyXML, which reads the file, not the cached tree.
 */
#include "TestSupport.h"
#include "store/Codec.h"
#include "store/Paths.h"
#include "store/ReportDoc.h"

#include <QFile>

#include <gtest/gtest.h>

using store::XmlDocument;
using testing_support::TempProgramFolder;
namespace save = store::save;

namespace {

// The file's text, decoded by its declaration (UTF-8 without one).
std::string fileXml(const TempProgramFolder& folder) {
    // Only the exact declaration text the saver writes is matched, so a GB2312 file declared with
    // other spacing or quoting falls through to the UTF-8 branch.
    const QByteArray bytes = folder.read(QStringLiteral("Data.xml"));
    if (bytes.startsWith("<?xml version=\"1.0\" encoding=\"GB2312\"?>"))
        return store::codec::fromCp936(bytes).toStdString();
    return bytes.toStdString();
}

// A page-like save: a few scalar fields, summary counts and a record list.
QString savePage(const QString& name) {
    return save::withReportDoc([&](XmlDocument& doc) {
        save::ensureDeclaration(doc);
        // Touches three forms in one save: a jxbg field, the summary count JDCHG_ZSH that later
        // tests find under cgcx/cgqk, and a one-row jdcg list whose row elements are named cgqk.
        save::setField(doc, QStringLiteral("jxbg"), QStringLiteral("PRJ_NAME"),
                       QStringLiteral("String"), name);
        save::setSummaryField(doc, QStringLiteral("JDCHG_ZSH"), QStringLiteral("2"));
        save::recordList(doc, QStringLiteral("jdcg"), QStringLiteral("cgqk"),
                         {{QStringLiteral("CGMC"), QStringLiteral("String")},
                          {QStringLiteral("JDRQ"), QStringLiteral("String")}},
                         {{QStringLiteral("成果一"), QStringLiteral("2009.01.02")}});
    });
}

} // namespace

// getReportDoc must return the same object on every call and keep the tree it first loaded even
// after the file changes on disk.
TEST(ReportDoc, SharedDocumentIsLoadedOnceAndDiscarded) {
    TempProgramFolder folder;
    folder.write(QStringLiteral("Data.xml"),
                 QByteArrayLiteral("<Data><Form Name=\"old\"/></Data>"));
    XmlDocument& first = store::getReportDoc();
    EXPECT_EQ(&first, &store::getReportDoc());
    EXPECT_TRUE(first.selectSingleNode(QStringLiteral("//Form[@Name='old']")));
    // A change on disk is not seen until the document is discarded.
    folder.write(QStringLiteral("Data.xml"),
                 QByteArrayLiteral("<Data><Form Name=\"new\"/></Data>"));
    EXPECT_TRUE(store::getReportDoc().selectSingleNode(QStringLiteral("//Form[@Name='old']")));
    // Drops the cached tree, so the next getReportDoc reads the rewritten file.
    store::discardReportDoc();
    EXPECT_TRUE(store::getReportDoc().selectSingleNode(QStringLiteral("//Form[@Name='new']")));
}

// The seeded file holds a fblz form from an earlier run. The same page is then saved twice, and
// the second save must overwrite the jxbg value rather than add a second field, while fblz
// survives untouched.
TEST(ReportDoc, SavingKeepsAnEarlierRunsFormsAndNeverDuplicates) {
    TempProgramFolder folder;
    folder.write(
        QStringLiteral("Data.xml"),
        store::codec::toCp936(QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"GB2312\"?><Data><Form Name=\"fblz\">"
            "<lzqk><Field Name=\"LWTM\" Type=\"String\">旧论文</Field></lzqk></Form></Data>")));
    ASSERT_EQ(savePage(QStringLiteral("第一次")), QString());
    ASSERT_EQ(savePage(QStringLiteral("第二次")), QString());

    // A fresh XmlDocument loads the file from disk, independent of the shared cached tree, so the
    // checks see what was actually written.
    XmlDocument doc;
    doc.load(store::dataFilePath());
    EXPECT_EQ(doc.selectNodes(QStringLiteral("Data")).count(), 1);
    EXPECT_EQ(doc.selectNodes(QStringLiteral("//Form[@Name='jxbg']")).count(), 1);
    // One Field under jxbg after two saves means setField overwrote PRJ_NAME instead of appending
    // a copy.
    EXPECT_EQ(doc.selectNodes(QStringLiteral("//Form[@Name='jxbg']/Field")).count(), 1);
    EXPECT_EQ(XmlDocument::text(doc.selectSingleNode(
                  QStringLiteral("//Form[@Name='jxbg']/Field[@Name='PRJ_NAME']"))),
              QStringLiteral("第二次"));
    // The seeded file never had cgcx; one cgqk holding one Field after two saves shows that
    // setSummaryField created them once and then reused them.
    EXPECT_EQ(doc.selectNodes(QStringLiteral("//Form[@Name='cgcx']/cgqk")).count(), 1);
    EXPECT_EQ(doc.selectNodes(QStringLiteral("//Form[@Name='cgcx']/cgqk/Field")).count(), 1);
    // One input row and two saves give exactly one cgqk row, so recordList replaces the form's
    // earlier rows.
    EXPECT_EQ(doc.selectNodes(QStringLiteral("//Form[@Name='jdcg']/cgqk")).count(), 1);
    // The fblz form's only text is the old paper title, so the earlier run's data came through
    // both saves intact.
    EXPECT_EQ(XmlDocument::text(doc.selectSingleNode(QStringLiteral("//Form[@Name='fblz']"))),
              QStringLiteral("旧论文"));
    // The saved bytes keep the GB2312 declaration, with the Data root immediately after it.
    EXPECT_TRUE(
        QString::fromStdString(fileXml(folder))
            .startsWith(QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?><Data>")));
}

TEST(ReportDoc, FieldsGetNameAndTypeOnEverySave) {
    TempProgramFolder folder;
    folder.write(QStringLiteral("Data.xml"),
                 QByteArrayLiteral(
                     "<Data><Form Name=\"jxbg\"><Field Name=\"XSSR\">1</Field></Form></Data>"));
    // The seeded XSSR field has no Type attribute; setField must add Type="Float" after Name and
    // store the value exactly as given, leading and trailing spaces included.
    ASSERT_EQ(save::withReportDoc([](XmlDocument& doc) {
                  save::setField(doc, QStringLiteral("jxbg"), QStringLiteral("XSSR"),
                                 QStringLiteral("Float"), QStringLiteral(" 2.5 "));
              }),
              QString());
    // The whole file is compared byte for byte. It therefore also pins that a declaration is added
    // to a file that had none, and that no whitespace or newlines are inserted between elements.
    EXPECT_EQ(fileXml(folder), "<?xml version=\"1.0\" encoding=\"GB2312\"?>"
                               "<Data><Form Name=\"jxbg\"><Field Name=\"XSSR\" "
                               "Type=\"Float\"> 2.5 </Field></Form></Data>");
}

TEST(ReportDoc, SummaryFieldsMoveToTheEndInWriteOrder) {
    TempProgramFolder folder;
    folder.write(
        QStringLiteral("Data.xml"),
        QByteArrayLiteral("<Data><Form Name=\"cgcx\"><cgqk>"
                          "<Field Name=\"B\" Type=\"int\">1</Field>"
                          "<Field Name=\"OTHER\" Type=\"int\">9</Field>"
                          "<Field Name=\"A\" Type=\"int\">1</Field></cgqk></Form></Data>"));
    // The seeded order is B=1, OTHER=9, A=1. Setting A, then B, then the new C moves each to the
    // end in call order, so the untouched OTHER ends up first: OTHER=9,A=3,B=4,C=0.
    ASSERT_EQ(save::withReportDoc([](XmlDocument& doc) {
                  save::setSummaryField(doc, QStringLiteral("A"), QStringLiteral("3"));
                  save::setSummaryField(doc, QStringLiteral("B"), QStringLiteral("4"));
                  save::setSummaryField(doc, QStringLiteral("C"), QStringLiteral("0"));
              }),
              QString());
    XmlDocument doc;
    doc.load(store::dataFilePath());
    const auto fields = doc.selectNodes(QStringLiteral("//Form[@Name='cgcx']/cgqk/Field"));
    // Joins Name=text for each Field in document order, so one string records both the order and
    // the values.
    QStringList order;
    for (int i = 0; i < fields.count(); ++i)
        order << XmlDocument::attribute(fields.item(i), QStringLiteral("Name")) + u'=' +
                     XmlDocument::text(fields.item(i));
    EXPECT_EQ(order.join(u','), QStringLiteral("OTHER=9,A=3,B=4,C=0"));
}

TEST(ReportDoc, RecordListsCloseUpBlankRows) {
    TempProgramFolder folder;
    const std::vector<save::Column> columns = {{QStringLiteral("XM"), QStringLiteral("String")},
                                               {QStringLiteral("XW"), QStringLiteral("String")}};
    // Rows two and four have a blank first cell: the first holds only spaces, the second is null.
    // The default first-column test drops both. The kept cell " 李四 " is stored with its spaces, so
    // trimming is used only to decide whether a row counts, never on the stored value.
    const std::vector<QStringList> rows = {{QStringLiteral("张三"), QStringLiteral("博士")},
                                           {QStringLiteral("  "), QStringLiteral("ignored")},
                                           {QStringLiteral(" 李四 "), QString()},
                                           {QString(), QString()}};
    // Reads the file from disk and takes the text of each rcqk row's first child, which the
    // expectations treat as the XM column.
    auto names = [] {
        XmlDocument doc;
        doc.load(store::dataFilePath());
        const auto rows = doc.selectNodes(QStringLiteral("//Form[@Name='rcpy']/rcqk"));
        QStringList out;
        for (int i = 0; i < rows.count(); ++i)
            out << XmlDocument::text(rows.item(i).first_child());
        return out;
    };
    // Two passes with the same rows must leave two rows, not four.
    for (int pass = 0; pass < 2; ++pass) {
        ASSERT_EQ(save::withReportDoc([&](XmlDocument& doc) {
                      save::recordList(doc, QStringLiteral("rcpy"), QStringLiteral("rcqk"), columns,
                                       rows);
                  }),
                  QString());
        EXPECT_EQ(names(), (QStringList{QStringLiteral("张三"), QStringLiteral(" 李四 ")}));
    }
    // The raw test keeps a row whose first cell is only blanks.
    ASSERT_EQ(save::withReportDoc([&](XmlDocument& doc) {
                  save::recordList(doc, QStringLiteral("rcpy"), QStringLiteral("rcqk"), columns,
                                   rows, save::FirstColumnTest::Raw);
              }),
              QString());
    // With FirstColumnTest::Raw the all-spaces row counts as filled, while the null first cell is
    // still dropped, leaving three rows.
    EXPECT_EQ(names().size(), 3);
    // No filled row still leaves the Form, which the completeness check counts.
    ASSERT_EQ(save::withReportDoc([&](XmlDocument& doc) {
                  // An empty row list clears all three rows written by the Raw save.
                  save::recordList(doc, QStringLiteral("rcpy"), QStringLiteral("rcqk"), columns,
                                   {});
              }),
              QString());
    XmlDocument doc;
    doc.load(store::dataFilePath());
    EXPECT_TRUE(doc.selectSingleNode(QStringLiteral("//Form[@Name='rcpy']")));
    EXPECT_FALSE(doc.selectSingleNode(QStringLiteral("//Form[@Name='rcpy']/rcqk")));
}

TEST(ReportDoc, MoneyTablesNumberRowsAndWriteZeroForEmptyAmounts) {
    TempProgramFolder folder;
    const QStringList names = {QStringLiteral("KM"), QStringLiteral("HDYSS"),
                               QStringLiteral("ZQPZS")};
    // Both passes write the same two rows, so only two Income elements may remain. Each row gets
    // Source numbered from 1 in row order, and one Money per name in the given order. A null
    // amount is written as 0, while the first column keeps its text.
    for (int pass = 0; pass < 2; ++pass)
        ASSERT_EQ(save::withReportDoc([&](XmlDocument& doc) {
                      save::moneyTable(
                          doc, QStringLiteral("jfly"), QStringLiteral("Income"), names,
                          {{QStringLiteral("市财政"), QStringLiteral("10.5"), QString()},
                           {QStringLiteral("自筹"), QString(), QStringLiteral("3")}});
                  }),
                  QString());
    // Comparing the whole decoded file also pins the attribute order, the element names taken from
    // the arguments, and the absence of any other form.
    EXPECT_EQ(fileXml(folder),
              std::string("<?xml version=\"1.0\" encoding=\"GB2312\"?><Data><Form Name=\"jfly\">"
                          "<Income Source=\"1\"><Money Name=\"KM\">市财政</Money><Money "
                          "Name=\"HDYSS\">10.5</Money><Money Name=\"ZQPZS\">0</Money></Income>"
                          "<Income Source=\"2\"><Money Name=\"KM\">自筹</Money><Money "
                          "Name=\"HDYSS\">0</Money><Money Name=\"ZQPZS\">3</Money></Income>"
                          "</Form></Data>"));
}

TEST(ReportDoc, DocumentWithoutRootGetsDataAndDeclaration) {
    TempProgramFolder folder;
    // "<broken" leaves the file without a usable root element. The save must still succeed,
    // writing the declaration and a new Data root that starts with the jxbg form.
    folder.write(QStringLiteral("Data.xml"), QByteArrayLiteral("<!-- kept --><broken"));
    ASSERT_EQ(savePage(QStringLiteral("x")), QString());
    EXPECT_TRUE(QString::fromStdString(fileXml(folder))
                    .startsWith(QStringLiteral(
                        "<?xml version=\"1.0\" encoding=\"GB2312\"?><Data><Form Name=\"jxbg\">")));

    // A comment before the root stays where it is.
    folder.write(QStringLiteral("Data.xml"), QByteArrayLiteral("<!-- kept --><Data/>"));
    // The file changed on disk, so the cached tree is dropped; otherwise this save would reuse the
    // tree built in the first half.
    store::discardReportDoc();
    ASSERT_EQ(savePage(QStringLiteral("x")), QString());
    // The declaration goes before the comment, so the comment stays between the declaration and
    // the root.
    EXPECT_TRUE(QString::fromStdString(fileXml(folder))
                    .contains(QStringLiteral("?><!-- kept --><Data><Form")));
}

// Whichever page saves first and whatever the file declared, the agency gets GB2312.
TEST(ReportDoc, EverySaveWritesGb2312WithItsDeclaration) {
    // An empty before value means no Data.xml is written at all for that case.
    struct Case {
        const char* what;
        QByteArray before;
    };
    // Builds a UTF-16 file: the FF FE byte-order mark, then the text's 16-bit units copied in host
    // byte order, two bytes per QChar.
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
        TempProgramFolder folder;
        if (!c.before.isEmpty())
            folder.write(QStringLiteral("Data.xml"), c.before);
        // A save from a page other than the first: the units page's table.
        ASSERT_EQ(save::withReportDoc([](XmlDocument& doc) {
                      save::setField(doc, QStringLiteral("jxbg"), QStringLiteral("CDDW"),
                                     QStringLiteral("String"), QStringLiteral("澄湾大学"));
                  }),
                  QString());
        const QByteArray saved = folder.read(QStringLiteral("Data.xml"));
        // Only the text up to the encoding is checked, so the test does not depend on whether a
        // standalone attribute carried over from the UTF-8 case is kept.
        EXPECT_TRUE(saved.startsWith("<?xml version=\"1.0\" encoding=\"GB2312\""));
        // The unit name must appear as CP936 bytes, which shows the body was re-encoded and not
        // just the declaration rewritten.
        EXPECT_TRUE(saved.contains(store::codec::toCp936(QStringLiteral("澄湾大学"))));
        // And it saves again, as it did not when another encoding was kept.
        store::discardReportDoc();
        // After a reload, an empty callback still rewrites the file, so this must succeed on
        // whatever the first save produced.
        EXPECT_EQ(save::withReportDoc([](XmlDocument&) {}), QString());
    }
}

TEST(ReportDoc, ForeignRootIsReportedNotReplaced) {
    TempProgramFolder folder;
    folder.write(QStringLiteral("Data.xml"), QByteArrayLiteral("<Other/>"));
    // A root other than Data makes the save return a non-empty message, and the file keeps its
    // exact original bytes.
    const QString message = savePage(QStringLiteral("x"));
    EXPECT_FALSE(message.isEmpty());
    EXPECT_EQ(folder.read(QStringLiteral("Data.xml")), QByteArrayLiteral("<Other/>"));
}

TEST(ReportDoc, ReadOnlyDataFileFailsWithDescriptionAndLaterSaveCatchesUp) {
    TempProgramFolder folder;
    ASSERT_EQ(savePage(QStringLiteral("一")), QString());
    const QByteArray before = folder.read(QStringLiteral("Data.xml"));
    // Making the file read-only for the owner makes the write fail. The save must then report a
    // message and leave the bytes from the first save in place.
    QFile::setPermissions(store::dataFilePath(), QFile::ReadOwner);
    EXPECT_FALSE(savePage(QStringLiteral("二")).isEmpty());
    EXPECT_EQ(folder.read(QStringLiteral("Data.xml")), before);
    QFile::setPermissions(store::dataFilePath(), QFile::ReadOwner | QFile::WriteOwner);
    // Once write permission returns, an empty save writes a tree that still holds "二". The edit
    // made during the failed save stayed in the shared document.
    ASSERT_EQ(save::withReportDoc([](XmlDocument&) {}), QString());
    EXPECT_TRUE(QString::fromStdString(fileXml(folder)).contains(QStringLiteral("二")));
}

TEST(VerifyXML, ReportsTheFirstMissingPartInOrder) {
    TempProgramFolder folder;
    struct Case {
        QStringList forms;
        QString expected;
    };
    // Each case lists the forms present, and expected is the label of the first required form
    // found missing, or empty when all five are present. The cases fix the checking order only in
    // part: jxbg, then sqzl, then fblz, with fblz ahead of both rcpy and jdcg. Document order does
    // not matter, as the last case shows.
    const Case cases[] = {
        {{}, QStringLiteral("结项报告基本信息")},
        {{QStringLiteral("fblz"), QStringLiteral("rcpy"), QStringLiteral("jdcg")},
         QStringLiteral("结项报告基本信息")},
        {{QStringLiteral("jxbg"), QStringLiteral("fblz"), QStringLiteral("rcpy"),
          QStringLiteral("jdcg")},
         QStringLiteral("专利情况")},
        {{QStringLiteral("jxbg"), QStringLiteral("sqzl"), QStringLiteral("rcpy")},
         QStringLiteral("发表论著")},
        {{QStringLiteral("jxbg"), QStringLiteral("sqzl"), QStringLiteral("fblz"),
          QStringLiteral("jdcg")},
         QStringLiteral("人才培养")},
        {{QStringLiteral("jdcg"), QStringLiteral("rcpy"), QStringLiteral("fblz"),
          QStringLiteral("sqzl"), QStringLiteral("jxbg")},
         QString()},
    };
    for (const Case& c : cases) {
        QString xml = QStringLiteral("<Data>");
        for (const QString& f : c.forms)
            xml += QStringLiteral("<Form Name=\"%1\"/>").arg(f);
        folder.write(QStringLiteral("Data.xml"), (xml + QStringLiteral("</Data>")).toUtf8());
        // The streamed form list identifies which case failed.
        EXPECT_EQ(store::VerifyXML(), c.expected) << c.forms.join(u',').toStdString();
    }
    // The check reads the file, never the shared document.
    store::getReportDoc();
    folder.write(QStringLiteral("Data.xml"), QByteArray());
    EXPECT_EQ(store::VerifyXML(), QStringLiteral("结项报告基本信息"));
}
