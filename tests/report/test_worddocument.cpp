/*
 * Tests for WordDocument and Package that build small Word packages in memory, load them with
 * openBytes, change them and inspect the bytes that come back. Body XML is put together from the
 * fieldStart, kFieldEnd, run and para pieces. docx then places that body, with any extra
 * relationships, content types, settings and parts, into a fixed package skeleton and zips it with
 * Package. After a change, packageOf and partText unzip what toBytes produces, and pugixml queries
 * check the structure. reopen sends a document through toBytes and openBytes so the assertions see
 * what a saved file would hold. The Package tests build raw archives with libzip directly, so the
 * part-count and unpacked-size limits are tested on input that Package did not write itself.
 */
#include "TestSupport.h"
#include "report/Package.h"
#include "report/WordDocument.h"

#include <QFile>
#include <QTemporaryDir>

#include <pugixml.hpp>
#include <zip.h>

#include <gtest/gtest.h>

#include <map>
#include <set>

using report::Package;
using report::WordDocument;

namespace {

// Declares the w and r prefixes on every root element these helpers build (document, settings,
// styles), so fragments using w: and r: parse; any other prefix must come through
// Parts::extraNamespaces.
const QString kNamespaces = QStringLiteral(
    "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\" "
    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"");

// Emits the three runs that open a legacy text form field: a begin fldChar whose ffData carries
// the name, the FORMTEXT instruction, and the separate marker. Everything after it, up to the
// matching kFieldEnd, is the field's result, which formFieldResult reads and setFormFieldResult
// replaces. The name is inserted with arg and is not escaped, so callers pass plain names only.
QString fieldStart(const QString& name) {
    return QStringLiteral(
               "<w:r><w:fldChar w:fldCharType=\"begin\"><w:ffData><w:name w:val=\"%1\"/>"
               "<w:enabled/><w:calcOnExit w:val=\"0\"/><w:textInput/></w:ffData></w:fldChar></w:r>"
               "<w:r><w:instrText xml:space=\"preserve\"> FORMTEXT </w:instrText></w:r>"
               "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>")
        .arg(name);
}
// Closes whichever field is innermost at that point, so a body with nested fields needs one of
// these per begin, placed in order.
const QString kFieldEnd = QStringLiteral("<w:r><w:fldChar w:fldCharType=\"end\"/></w:r>");

QString run(const QString& text) {
    // xml:space="preserve" keeps leading and trailing blanks in the run text; the text goes in
    // unescaped, so it must hold no markup characters.
    return QStringLiteral("<w:r><w:t xml:space=\"preserve\">%1</w:t></w:r>").arg(text);
}
QString para(const QString& inner) {
    return QStringLiteral("<w:p>") + inner + QStringLiteral("</w:p>");
}

// Pieces that docx drops into a fixed package skeleton; each empty string adds nothing to its
// part.
struct Parts {
    QString body;
    QString extraNamespaces;
    QString relationships; // <Relationship> elements of the document part
    QString contentTypes;  // extra <Default>/<Override> elements
    QString settings;      // the settings part, none when empty
    // Extra parts added with Package::set after the skeleton parts, e.g. media files or a styles
    // part.
    std::vector<report::PackagePart> more;
};

// Builds a minimal Word package: content types with the main document override, the root
// relationship, the document's relationship part, the document part, an optional settings part and
// any extra parts, then zips them.
QByteArray docx(const Parts& p) {
    Package pkg;
    pkg.set(QStringLiteral("[Content_Types].xml"),
            (QStringLiteral(
                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas."
                 "openxmlformats.org/package/2006/content-types\"><Default Extension=\"rels\" "
                 "ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                 "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                 "<Override PartName=\"/word/document.xml\" ContentType=\"application/vnd."
                 "openxmlformats-officedocument.wordprocessingml.document.main+xml\"/>") +
             p.contentTypes + QStringLiteral("</Types>"))
                .toUtf8());
    // The package root relationship names word/document.xml as the office document; a zip without
    // it is refused by openBytes in OpenRefusesWhatIsNoWordDocument.
    pkg.set(
        QStringLiteral("_rels/.rels"),
        QByteArrayLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                          "relationships\"><Relationship Id=\"rId1\" Type=\"http://schemas."
                          "openxmlformats.org/officeDocument/2006/relationships/officeDocument\" "
                          "Target=\"word/document.xml\"/></Relationships>"));
    QString rels = p.relationships;
    // The settings part and its relationship exist only when settings text is given, so a bare
    // document has no settings part; FormFieldShadingSetting relies on this to see
    // setFormFieldShading(false) fail.
    if (!p.settings.isEmpty()) {
        rels += QStringLiteral(
            "<Relationship Id=\"rIdSet\" Type=\"http://schemas.openxmlformats.org/"
            "officeDocument/2006/relationships/settings\" Target=\"settings.xml\"/>");
        pkg.set(QStringLiteral("word/settings.xml"),
                (QStringLiteral("<w:settings ") + kNamespaces + u'>' + p.settings +
                 QStringLiteral("</w:settings>"))
                    .toUtf8());
    }
    // The document's relationship part is always written, even when it holds no Relationship
    // element.
    pkg.set(QStringLiteral("word/_rels/document.xml.rels"),
            (QStringLiteral("<Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/"
                            "relationships\">") +
             rels + QStringLiteral("</Relationships>"))
                .toUtf8());
    // extraNamespaces is appended straight after kNamespaces inside the start tag, so it must
    // begin with a space, as the drawingml declaration in the closing-section test does.
    pkg.set(QStringLiteral("word/document.xml"),
            (QStringLiteral(
                 "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?><w:document ") +
             kNamespaces + p.extraNamespaces + QStringLiteral("><w:body>") + p.body +
             QStringLiteral("</w:body></w:document>"))
                .toUtf8());
    for (const auto& part : p.more)
        pkg.set(part.name, part.bytes);
    // EXPECT and not ASSERT, because this helper returns a value; on a zip failure the test goes
    // on with whatever bytes came back and then fails at openBytes.
    QString error;
    const QByteArray bytes = pkg.toZip(&error);
    EXPECT_EQ(error, QString());
    return bytes;
}

// Body-only form: every other part keeps the skeleton's defaults.
QByteArray docx(const QString& body) {
    Parts p;
    p.body = body;
    return docx(p);
}

// Serialises the document's current state with toBytes and unzips it, so checks see what save
// would write. On failure it records a test failure and returns an empty Package, so a later find
// returns null rather than touching an absent value.
Package packageOf(const WordDocument& doc) {
    QString error;
    auto pkg = Package::fromZip(doc.toBytes(), &error);
    EXPECT_TRUE(pkg.has_value()) << error.toStdString();
    return pkg ? *pkg : Package();
}

QString partText(const WordDocument& doc, const QString& name) {
    const Package pkg = packageOf(doc);
    const report::PackagePart* part = pkg.find(name);
    // A missing part yields an empty string, so contains checks fail cleanly instead of
    // dereferencing null.
    return part ? QString::fromUtf8(part->bytes) : QString();
}

QString documentXml(const WordDocument& doc) {
    return partText(doc, QStringLiteral("word/document.xml"));
}

// The text of each body paragraph, table cells included.
QStringList paragraphTexts(const WordDocument& doc) {
    pugi::xml_document x;
    const QByteArray bytes = documentXml(doc).toUtf8();
    // parse_ws_pcdata_single keeps a w:t whose only content is whitespace, so the " " and
    // blank-padded cases are counted and not dropped.
    EXPECT_TRUE(x.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()),
                              pugi::parse_default | pugi::parse_ws_pcdata_single));
    QStringList out;
    // The descendant axis also reaches paragraphs inside table cells, in document order. Only w:t
    // text is joined, so w:br and w:tab add nothing to a paragraph's text. pugixml matches the
    // "w:" prefix literally.
    for (const auto& p : x.select_nodes("//w:p")) {
        QString text;
        for (const auto& t : p.node().select_nodes(".//w:t"))
            text += QString::fromUtf8(t.node().child_value());
        out.append(text);
    }
    return out;
}

// Every bookmark start has a distinct id and exactly one end with that id after it.
void expectBookmarksPaired(const WordDocument& doc) {
    pugi::xml_document x;
    const QByteArray bytes = documentXml(doc).toUtf8();
    // ASSERT is allowed here because the helper returns void; an unparsable document stops the
    // check early.
    ASSERT_TRUE(x.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size())));
    // open counts starts minus ends per id; seen rejects a second start reusing an id. With start
    // 1, start 2, end 1, end 2 the counts go 1,1 then 0,0 and the check passes.
    std::map<std::string, int> open;
    std::set<std::string> seen;
    for (const auto& n : x.select_nodes("//w:bookmarkStart | //w:bookmarkEnd")) {
        const std::string id = n.node().attribute("w:id").value();
        if (std::string_view(n.node().name()) == "w:bookmarkStart") {
            EXPECT_TRUE(seen.insert(id).second) << "duplicate bookmark id " << id;
            ++open[id];
        } else {
            // An end must find exactly one open start; a zero count means the end came before its
            // start or has no start at all.
            EXPECT_EQ(open[id], 1) << "end without start " << id;
            --open[id];
        }
    }
    // Any count still at one is a start whose end never came.
    for (const auto& [id, n] : open)
        EXPECT_EQ(n, 0) << "start without end " << id;
}

// Round-trips the document through its own bytes in place and returns it for chaining, so later
// reads see what a reopened saved file would show.
WordDocument& reopen(WordDocument& doc) {
    const QByteArray bytes = doc.toBytes();
    EXPECT_TRUE(doc.openBytes(bytes)) << doc.errorString().toStdString();
    return doc;
}

} // namespace

// The old result begins mid-paragraph, includes a bold run and a proofErr marker, fills the whole
// of a centred paragraph, and ends mid-way into a third paragraph. Writing must fold all of it
// into one run inside the first paragraph.
TEST(WordDocument, ResultSpanningRunsAndParagraphsBecomesOneRunInOneParagraph) {
    WordDocument doc;
    ASSERT_TRUE(doc.openBytes(
        docx(para(run(QStringLiteral("前")) + fieldStart(QStringLiteral("A")) +
                  QStringLiteral("<w:r><w:rPr><w:b/></w:rPr><w:t>旧一</w:t></w:r>"
                                 "<w:proofErr w:type=\"spellStart\"/>") +
                  run(QStringLiteral("旧二"))) +
             QStringLiteral("<w:p><w:pPr><w:jc w:val=\"center\"/></w:pPr>") +
             run(QStringLiteral("旧三")) + QStringLiteral("</w:p>") +
             para(run(QStringLiteral("旧四")) + kFieldEnd + run(QStringLiteral("后"))) +
             para(run(QStringLiteral("下一段"))))));
    // Runs in one paragraph are joined directly and each paragraph boundary becomes "\n": three
    // paragraphs give two newlines.
    EXPECT_EQ(doc.formFieldResult(QStringLiteral("A")), QStringLiteral("旧一旧二\n旧三\n旧四"));

    ASSERT_TRUE(doc.setFormFieldResult(QStringLiteral("A"), QStringLiteral("新")));
    // The text before the field ("前") and after its end ("后") now share one paragraph, so four
    // paragraphs become two; the next paragraph is untouched.
    EXPECT_EQ(paragraphTexts(doc),
              QStringList({QStringLiteral("前新后"), QStringLiteral("下一段")}));
    const QString xml = documentXml(doc);
    // The new run takes the run properties of the first result run, here the bold mark.
    EXPECT_TRUE(xml.contains(
        QStringLiteral("<w:r><w:rPr><w:b/></w:rPr><w:t xml:space=\"preserve\">新</w:t></w:r>")))
        << xml.toStdString();
    // Markers between the old result runs, such as proofErr, go away with them.
    EXPECT_FALSE(xml.contains(QStringLiteral("proofErr")));
    EXPECT_EQ(reopen(doc).formFieldResult(QStringLiteral("A")), QStringLiteral("新"));

    // Setting it again works on the rewritten field.
    ASSERT_TRUE(doc.setFormFieldResult(QStringLiteral("A"), QStringLiteral("再")));
    EXPECT_EQ(paragraphTexts(doc),
              QStringList({QStringLiteral("前再后"), QStringLiteral("下一段")}));
}

// An outer form field holds a nested form field and a PAGE field. Ends pair with begins by depth,
// so OUTER's result runs to the last kFieldEnd rather than the first one.
TEST(WordDocument, NestedFieldsAreMatchedByTheirOwnEnds) {
    const QString page = QStringLiteral("<w:r><w:fldChar w:fldCharType=\"begin\"/></w:r>"
                                        "<w:r><w:instrText> PAGE </w:instrText></w:r>"
                                        "<w:r><w:fldChar w:fldCharType=\"separate\"/></w:r>") +
                         run(QStringLiteral("1")) + kFieldEnd;
    WordDocument doc;
    ASSERT_TRUE(doc.openBytes(
        docx(para(fieldStart(QStringLiteral("OUTER")) + run(QStringLiteral("外")) +
                  fieldStart(QStringLiteral("INNER")) + run(QStringLiteral("内")) + kFieldEnd +
                  page + kFieldEnd) +
             para(fieldStart(QStringLiteral("AFTER")) + run(QStringLiteral("后")) + kFieldEnd))));
    // Names come in order of their begin markers; the PAGE field has no ffData name and is not
    // listed.
    EXPECT_EQ(doc.formFieldNames(), QStringList({QStringLiteral("OUTER"), QStringLiteral("INNER"),
                                                 QStringLiteral("AFTER")}));
    // The outer result includes the nested results "内" and "1" but not the PAGE instruction text.
    EXPECT_EQ(doc.formFieldResult(QStringLiteral("OUTER")), QStringLiteral("外内1"));

    ASSERT_TRUE(doc.setFormFieldResult(QStringLiteral("INNER"), QStringLiteral("新内")));
    EXPECT_EQ(doc.formFieldResult(QStringLiteral("OUTER")), QStringLiteral("外新内1"));

    // Replacing the outer result takes the inner field with it.
    ASSERT_TRUE(doc.setFormFieldResult(QStringLiteral("OUTER"), QStringLiteral("全新")));
    // Replacing OUTER's result removes the whole nested INNER field, so its name disappears and
    // setting it fails.
    EXPECT_EQ(doc.formFieldNames(),
              QStringList({QStringLiteral("OUTER"), QStringLiteral("AFTER")}));
    EXPECT_FALSE(doc.setFormFieldResult(QStringLiteral("INNER"), QStringLiteral("x")));
    ASSERT_TRUE(doc.setFormFieldResult(QStringLiteral("AFTER"), QStringLiteral("后二")));
    // The field in the next paragraph is unaffected by the outer rewrite and still writable after
    // the round trip.
    EXPECT_EQ(paragraphTexts(reopen(doc)),
              QStringList({QStringLiteral("全新"), QStringLiteral("后二")}));
}

// Bookmark "outer" starts before the field and ends inside its result; "F_Copy_1" starts and ends
// inside it, and their ids interleave. After the rewrite both must remain paired and both must
// cover exactly the new text.
TEST(WordDocument, BookmarksInsideTheOldResultStayPairedAroundTheNewText) {
    WordDocument doc;
    ASSERT_TRUE(doc.openBytes(
        docx(para(QStringLiteral("<w:bookmarkStart w:id=\"1\" w:name=\"outer\"/>") +
                  fieldStart(QStringLiteral("F")) + run(QStringLiteral("甲")) +
                  QStringLiteral("<w:bookmarkStart w:id=\"2\" w:name=\"F_Copy_1\"/>") +
                  run(QStringLiteral("乙")) + QStringLiteral("<w:bookmarkEnd w:id=\"1\"/>") +
                  run(QStringLiteral("丙")) + QStringLiteral("<w:bookmarkEnd w:id=\"2\"/>") +
                  kFieldEnd + run(QStringLiteral("尾"))))));
    ASSERT_TRUE(doc.setFormFieldResult(QStringLiteral("F"), QStringLiteral("新")));
    expectBookmarksPaired(doc);
    EXPECT_EQ(doc.bookmarkText(QStringLiteral("F_Copy_1")), QStringLiteral("新"));
    EXPECT_EQ(doc.bookmarkText(QStringLiteral("outer")), QStringLiteral("新"));
    EXPECT_EQ(paragraphTexts(doc), QStringList({QStringLiteral("新尾")}));
}

TEST(WordDocument, TextIsWrittenSafelyAndReadBackAsWordShowsIt) {
    // Built from UTF-8 bytes so that each character becomes a surrogate pair in QString.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString extB = QString::fromUtf8("\xF0\xA0\x80\x80"); // U+20000, beyond GB2312
    struct Case {
        const char* what;
        QString in, out;
    };
    // Each case gives the text written and the text read back after a round trip: "\r\n" and lone
    // "\r" become "\n", control characters other than tab and newline are dropped, a lone
    // surrogate and U+FFFF are dropped, and blanks at either end survive.
    const std::vector<Case> cases = {
        {"markup characters", QStringLiteral("A&B<C>\"'"), QStringLiteral("A&B<C>\"'")},
        {"line breaks", QStringLiteral("一\r\n二\r三\n四"), QStringLiteral("一\n二\n三\n四")},
        {"tab", QStringLiteral("甲\t乙"), QStringLiteral("甲\t乙")},
        {"control characters",
         QStringLiteral("控") + QChar(1) + QStringLiteral("制") + QChar(0x0B) + QChar(0x1F) +
             QStringLiteral("符"),
         QStringLiteral("控制符")},
        {"outside the BMP", emoji + extB, emoji + extB},
        {"lone surrogate", QChar(0xD800) + QStringLiteral("x") + QChar(0xFFFF),
         QStringLiteral("x")},
        {"blanks kept", QStringLiteral("  两头  "), QStringLiteral("  两头  ")},
        {"a single blank", QStringLiteral(" "), QStringLiteral(" ")},
        {"empty", QString(), QString()},
    };
    for (const Case& c : cases) {
        // A fresh document per case, so one case's result cannot leak into the next.
        WordDocument doc;
        ASSERT_TRUE(doc.openBytes(
            docx(para(fieldStart(QStringLiteral("F")) + run(QStringLiteral("旧")) + kFieldEnd))));
        ASSERT_TRUE(doc.setFormFieldResult(QStringLiteral("F"), c.in)) << c.what;
        const QString xml = documentXml(doc);
        // No numeric character references may appear: characters are written as UTF-8 or dropped,
        // and markup characters use named escapes.
        EXPECT_FALSE(xml.contains(QStringLiteral("&#"))) << c.what;
        EXPECT_EQ(reopen(doc).formFieldResult(QStringLiteral("F")), c.out) << c.what;
    }

    // A field with an empty result, written with mixed text, shows the run layout directly:
    // newline becomes w:br and tab becomes w:tab, with each text piece in its own w:t.
    WordDocument doc;
    ASSERT_TRUE(doc.openBytes(docx(para(fieldStart(QStringLiteral("F")) + kFieldEnd))));
    ASSERT_TRUE(doc.setFormFieldResult(QStringLiteral("F"), QStringLiteral("一\n二\t三")));
    const QString xml = documentXml(doc);
    EXPECT_TRUE(xml.contains(QStringLiteral("<w:t xml:space=\"preserve\">一</w:t><w:br/>"
                                            "<w:t xml:space=\"preserve\">二</w:t><w:tab/>")))
        << xml.toStdString();
    // Word's empty result: five en spaces, read back as nothing.
    ASSERT_TRUE(doc.setFormFieldResult(QStringLiteral("F"), QString()));
    // U+2002 repeated five times, which formFieldResult reports as an empty result (the "empty"
    // case above).
    EXPECT_TRUE(documentXml(doc).contains(QString(5, QChar(0x2002))));
}

// MODEL2009 opens and closes at one point: it exists, and its text is empty rather than nullopt.
// "two" starts in the first paragraph and ends in the second before "c", giving "a\nb". Absent
// names give nullopt or false, never an empty value.
TEST(WordDocument, BookmarksAndMissingNames) {
    WordDocument doc;
    ASSERT_TRUE(doc.openBytes(
        docx(para(QStringLiteral("<w:bookmarkStart w:id=\"0\" w:name=\"MODEL2009\"/>"
                                 "<w:bookmarkEnd w:id=\"0\"/>") +
                  QStringLiteral("<w:bookmarkStart w:id=\"5\" w:name=\"two\"/>") +
                  run(QStringLiteral("a"))) +
             para(run(QStringLiteral("b")) + QStringLiteral("<w:bookmarkEnd w:id=\"5\"/>") +
                  run(QStringLiteral("c"))))));
    EXPECT_TRUE(doc.hasBookmark(QStringLiteral("MODEL2009")));
    EXPECT_EQ(doc.bookmarkText(QStringLiteral("MODEL2009")), QString());
    EXPECT_EQ(doc.bookmarkText(QStringLiteral("two")), QStringLiteral("a\nb"));
    EXPECT_FALSE(doc.hasBookmark(QStringLiteral("ZGBMYJ")));
    EXPECT_EQ(doc.bookmarkText(QStringLiteral("ZGBMYJ")), std::nullopt);
    EXPECT_FALSE(doc.setFormFieldResult(QStringLiteral("JHLB1"), QStringLiteral("x")));
    EXPECT_EQ(doc.formFieldResult(QStringLiteral("JHLB1")), std::nullopt);
}

// Covers a missing path, a file that is not a zip, and a zip with no document part; each must fail
// with a non-empty errorString.
TEST(WordDocument, OpenRefusesWhatIsNoWordDocument) {
    QTemporaryDir dir;
    const QString text = dir.filePath(QStringLiteral("plain.doc"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{\\rtf1 not a package}");
    f.close();
    Package noDocument;
    noDocument.set(QStringLiteral("[Content_Types].xml"), QByteArrayLiteral("<Types/>"));
    QString error;
    const QByteArray zipWithoutDocument = noDocument.toZip(&error);

    WordDocument doc;
    EXPECT_FALSE(doc.open(dir.filePath(QStringLiteral("missing.doc"))));
    EXPECT_FALSE(doc.errorString().isEmpty());
    EXPECT_FALSE(doc.open(text));
    EXPECT_FALSE(doc.errorString().isEmpty());
    EXPECT_FALSE(doc.openBytes(zipWithoutDocument));
    // After a failed open the object counts as not open, so editing fails and save returns a
    // non-empty error message.
    EXPECT_FALSE(doc.isOpen());
    EXPECT_FALSE(doc.setFormFieldResult(QStringLiteral("A"), QStringLiteral("x")));
    EXPECT_FALSE(doc.save(dir.filePath(QStringLiteral("out.doc"))).isEmpty());

    // The earlier report comes from a package: a body nested a million deep is refused,
    // where working on it would have exhausted the stack.
    const QString deep =
        QStringLiteral("<w:sdt>").repeated(1000000) + QStringLiteral("</w:sdt>").repeated(1000000);
    // A valid paragraph followed by a million nested w:sdt elements; the whole open must fail and
    // leave the object closed.
    EXPECT_FALSE(doc.openBytes(docx({para(run(QStringLiteral("x"))) + deep})));
    EXPECT_FALSE(doc.isOpen());
}

// Ours has a "keep" paragraph, then the ZGBMYJ paragraph and a signature paragraph, then its
// sectPr. Theirs puts ZGBMYJ inside a table and adds a bookmark, a comment range, a hyperlink, a
// picture and a different sectPr. Expected result: our content before ZGBMYJ, then their section
// from the table onwards, then our sectPr.
TEST(WordDocument, ClosingSectionIsReplacedWithItsPicturesAndLinks) {
    const QString sectPr =
        QStringLiteral("<w:sectPr><w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr>");
    Parts target;
    target.body =
        para(QStringLiteral("<w:bookmarkStart w:id=\"1\" w:name=\"keep\"/>") +
             run(QStringLiteral("正文")) + QStringLiteral("<w:bookmarkEnd w:id=\"1\"/>")) +
        para(QStringLiteral(
                 "<w:bookmarkStart w:id=\"0\" w:name=\"ZGBMYJ\"/><w:bookmarkEnd w:id=\"0\"/>") +
             run(QStringLiteral("甲意见"))) +
        para(run(QStringLiteral("甲签字"))) + sectPr;
    // Our package already has word/media/image1.png, the same name their picture uses, so the
    // merge must rename theirs.
    target.relationships =
        QStringLiteral("<Relationship Id=\"rIdOwn\" Type=\"http://schemas.openxmlformats.org/"
                       "officeDocument/2006/relationships/image\" Target=\"media/image1.png\"/>");
    target.more = {{QStringLiteral("word/media/image1.png"), QByteArrayLiteral("OURS")}};

    Parts source;
    source.extraNamespaces =
        QStringLiteral(" xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\"");
    source.body =
        para(run(QStringLiteral("乙正文"))) + QStringLiteral("<w:tbl><w:tr><w:tc>") +
        para(QStringLiteral("<w:bookmarkStart w:id=\"0\" w:name=\"ZGBMYJ\"/>") +
             run(QStringLiteral("乙意见")) + QStringLiteral("<w:bookmarkEnd w:id=\"0\"/>")) +
        QStringLiteral("</w:tc></w:tr></w:tbl>") +
        para(QStringLiteral("<w:bookmarkStart w:id=\"1\" w:name=\"sign\"/>") +
             run(QStringLiteral("乙签字")) +
             QStringLiteral(
                 "<w:bookmarkEnd w:id=\"1\"/><w:commentRangeStart w:id=\"0\"/>"
                 "<w:r><w:commentReference w:id=\"0\"/></w:r><w:commentRangeEnd w:id=\"0\"/>")) +
        para(QStringLiteral("<w:hyperlink r:id=\"rIdLink\">") + run(QStringLiteral("链接")) +
             QStringLiteral(
                 "</w:hyperlink><w:r><w:drawing><a:blip r:embed=\"rIdImg\"/></w:drawing></w:r>")) +
        QStringLiteral("<w:sectPr><w:pgSz w:w=\"1\" w:h=\"1\"/></w:sectPr>");
    source.relationships = QStringLiteral(
        "<Relationship Id=\"rIdImg\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
        "2006/relationships/image\" Target=\"media/image1.png\"/>"
        "<Relationship Id=\"rIdLink\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
        "2006/relationships/hyperlink\" Target=\"http://example.com/\" TargetMode=\"External\"/>");
    source.contentTypes = QStringLiteral("<Default Extension=\"png\" ContentType=\"image/png\"/>");
    source.more = {{QStringLiteral("word/media/image1.png"), QByteArrayLiteral("THEIRS")}};

    // "without" has no ZGBMYJ bookmark and serves as the failing source and the failing target.
    WordDocument ours, theirs, without;
    ASSERT_TRUE(ours.openBytes(docx(target)));
    ASSERT_TRUE(theirs.openBytes(docx(source)));
    ASSERT_TRUE(without.openBytes(docx(para(run(QStringLiteral("无"))))));

    const QString before = documentXml(ours);
    // Replacement fails when either side lacks the bookmark, and a failed call must leave our
    // document byte-for-byte as before.
    EXPECT_FALSE(ours.replaceClosingSection(without, QStringLiteral("ZGBMYJ")));
    EXPECT_FALSE(without.replaceClosingSection(theirs, QStringLiteral("ZGBMYJ")));
    EXPECT_EQ(documentXml(ours), before);

    ASSERT_TRUE(ours.replaceClosingSection(theirs, QStringLiteral("ZGBMYJ")));
    reopen(ours);
    // Their "乙正文" before the table is not taken; their table paragraph, signature and link follow
    // our "正文".
    EXPECT_EQ(paragraphTexts(ours),
              QStringList({QStringLiteral("正文"), QStringLiteral("乙意见"),
                           QStringLiteral("乙签字"), QStringLiteral("链接")}));
    expectBookmarksPaired(ours);
    EXPECT_TRUE(ours.hasBookmark(QStringLiteral("keep")));
    EXPECT_TRUE(ours.hasBookmark(QStringLiteral("sign")));
    const QString xml = documentXml(ours);
    // Our closing bookmark is replaced, not kept alongside theirs.
    EXPECT_EQ(xml.count(QStringLiteral("w:name=\"ZGBMYJ\"")), 1);
    // Our section properties stay at the end of the body; theirs (page size 1 by 1) are not taken.
    EXPECT_TRUE(
        xml.contains(QStringLiteral("<w:pgSz w:w=\"11906\" w:h=\"16838\"/></w:sectPr></w:body>")));
    // Comment range markers and comment references from their section are not carried over.
    EXPECT_FALSE(xml.contains(QStringLiteral("comment")));
    // Their root's drawingml declaration is added, so the a: prefix in the carried drawing still
    // resolves.
    EXPECT_TRUE(xml.contains(QStringLiteral("xmlns:a=")));

    // The picture travels under a name of its own and the link stays external.
    const Package pkg = packageOf(ours);
    // Our own picture keeps its bytes; theirs is stored under a new name with a suffix.
    ASSERT_NE(pkg.find(QStringLiteral("word/media/image1.png")), nullptr);
    EXPECT_EQ(pkg.find(QStringLiteral("word/media/image1.png"))->bytes, QByteArrayLiteral("OURS"));
    ASSERT_NE(pkg.find(QStringLiteral("word/media/image1_1.png")), nullptr);
    EXPECT_EQ(pkg.find(QStringLiteral("word/media/image1_1.png"))->bytes,
              QByteArrayLiteral("THEIRS"));
    const QString rels = partText(ours, QStringLiteral("word/_rels/document.xml.rels"));
    pugi::xml_document relDoc;
    const QByteArray relBytes = rels.toUtf8();
    ASSERT_TRUE(relDoc.load_buffer(relBytes.constData(), static_cast<size_t>(relBytes.size())));
    // The drawing's r:embed must use whatever relationship id now points at the renamed picture,
    // so the id is looked up and not assumed to be rIdImg.
    const auto image = relDoc.select_node("//Relationship[@Target='media/image1_1.png']").node();
    ASSERT_TRUE(image);
    EXPECT_TRUE(xml.contains(
        QStringLiteral("r:embed=\"%1\"").arg(QString::fromUtf8(image.attribute("Id").value()))));
    // The hyperlink relationship keeps its external target and mode, and the carried w:hyperlink
    // refers to it.
    const auto link = relDoc.select_node("//Relationship[@TargetMode='External']").node();
    ASSERT_TRUE(link);
    EXPECT_STREQ(link.attribute("Target").value(), "http://example.com/");
    EXPECT_TRUE(xml.contains(
        QStringLiteral("r:id=\"%1\"").arg(QString::fromUtf8(link.attribute("Id").value()))));
    // Their png content-type default is carried along with the picture.
    EXPECT_TRUE(partText(ours, QStringLiteral("[Content_Types].xml"))
                    .contains(QStringLiteral("Extension=\"png\"")));
}

// The settings start with zoom, compat and rsids; doNotShadeFormData must appear between zoom and
// compat.
TEST(WordDocument, FormFieldShadingSetting) {
    WordDocument doc;
    Parts withSettings;
    withSettings.body = para(run(QStringLiteral("x")));
    withSettings.settings = QStringLiteral("<w:zoom w:percent=\"100\"/><w:compat/><w:rsids/>");
    ASSERT_TRUE(doc.openBytes(docx(withSettings)));
    ASSERT_TRUE(doc.setFormFieldShading(false));
    EXPECT_TRUE(partText(doc, QStringLiteral("word/settings.xml"))
                    .contains(QStringLiteral(
                        "<w:zoom w:percent=\"100\"/><w:doNotShadeFormData/><w:compat/>")));
    // Calling it a second time adds no second element.
    ASSERT_TRUE(doc.setFormFieldShading(false)); // stays single
    EXPECT_EQ(partText(doc, QStringLiteral("word/settings.xml"))
                  .count(QStringLiteral("doNotShadeFormData")),
              1);
    // Turning shading back on removes the element.
    ASSERT_TRUE(doc.setFormFieldShading(true));
    EXPECT_FALSE(partText(doc, QStringLiteral("word/settings.xml"))
                     .contains(QStringLiteral("doNotShadeFormData")));

    WordDocument bare;
    ASSERT_TRUE(bare.openBytes(docx(para(run(QStringLiteral("x"))))));
    // With no settings part there is nothing to edit, and the call reports failure.
    EXPECT_FALSE(bare.setFormFieldShading(false));
}

// A successful save reopens with the written value. Saving over a read-only file must fail and
// leave the old bytes in place, and saving into a missing folder must fail.
TEST(WordDocument, SaveReplacesTheFileWholeOrNotAtAll) {
    QTemporaryDir dir;
    WordDocument doc;
    ASSERT_TRUE(doc.openBytes(docx(para(fieldStart(QStringLiteral("F")) + kFieldEnd))));
    ASSERT_TRUE(doc.setFormFieldResult(QStringLiteral("F"), QStringLiteral("保存")));
    const QString path = dir.filePath(QStringLiteral("报告.doc"));
    ASSERT_EQ(doc.save(path), QString());
    WordDocument again;
    ASSERT_TRUE(again.open(path));
    EXPECT_EQ(again.formFieldResult(QStringLiteral("F")), QStringLiteral("保存"));

    // Makes the file read-only for its owner, then keeps its bytes to compare after the failed
    // save.
    QFile::setPermissions(path, QFile::ReadOwner);
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray old = before.readAll();
    before.close();
    ASSERT_TRUE(doc.setFormFieldResult(QStringLiteral("F"), QStringLiteral("改")));
    EXPECT_FALSE(doc.save(path).isEmpty());
    QFile after(path);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    EXPECT_EQ(after.readAll(), old);
    // Restores write permission on the file.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_FALSE(doc.save(dir.filePath(QStringLiteral("no/such/folder/x.doc"))).isEmpty());
}

namespace {

// An archive built straight with the ZIP library, entries deflated, as a hostile sender
// would make it.
QByteArray zipOf(const std::vector<std::pair<QString, QByteArray>>& entries) {
    zip_error_t zerr;
    zip_error_init(&zerr);
    // An empty growable memory source that the archive writes into when it is closed.
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &zerr);
    zip_t* za = zip_open_from_source(buffer, ZIP_TRUNCATE, &zerr);
    zip_error_fini(&zerr);
    if (!za)
        return {};
    // zip_close releases the archive's source; this extra reference keeps the buffer alive to read
    // the finished bytes.
    zip_source_keep(buffer);
    for (const auto& [name, bytes] : entries) {
        // freep is 0: the source does not own the data, which must stay valid until zip_close, as
        // it does while entries is in scope.
        zip_source_t* data =
            zip_source_buffer(za, bytes.constData(), static_cast<zip_uint64_t>(bytes.size()), 0);
        const zip_int64_t index = zip_file_add(za, name.toUtf8().constData(), data, 0);
        // Deflate at level 1 keeps large runs of zeros small in the packed archive.
        zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 1);
    }
    QByteArray out;
    // After close the buffer holds the whole archive; it is opened, sized with stat and read in
    // one call.
    if (zip_close(za) == 0 && zip_source_open(buffer) == 0) {
        zip_stat_t st;
        zip_stat_init(&st);
        zip_source_stat(buffer, &st);
        out.resize(static_cast<qsizetype>(st.size));
        zip_source_read(buffer, out.data(), st.size);
        zip_source_close(buffer);
    }
    // Drops the reference taken by zip_source_keep.
    zip_source_free(buffer);
    return out;
}

// Parts named p/0.xml, p/1.xml and so on, each with four bytes, so only their number matters.
std::vector<std::pair<QString, QByteArray>> smallParts(qint64 count) {
    std::vector<std::pair<QString, QByteArray>> parts;
    for (qint64 i = 0; i < count; ++i)
        parts.push_back({QStringLiteral("p/%1.xml").arg(i), QByteArrayLiteral("<a/>")});
    return parts;
}

} // namespace

// Templates and generated reports come from files the user picks: a crafted archive must
// be refused before it can exhaust memory.
TEST(Package, RefusesArchivesWithTooManyParts) {
    QString error;
    // Exactly kMaxParts parts is still accepted, and every part is returned.
    const auto atCap = Package::fromZip(zipOf(smallParts(Package::kMaxParts)), &error);
    ASSERT_TRUE(atCap) << error.toStdString();
    EXPECT_EQ(atCap->parts().size(), static_cast<size_t>(Package::kMaxParts));

    // One part over the limit is refused with a fixed error message.
    EXPECT_FALSE(Package::fromZip(zipOf(smallParts(Package::kMaxParts + 1)), &error));
    EXPECT_EQ(error, QStringLiteral("文档包含的部件过多"));
}

TEST(Package, RefusesArchivesThatUnpackBeyondTheSizeCap) {
    // Two parts of half the cap each, one byte more in all: small when packed, and no
    // single part is beyond the cap, so only the running total can catch it.
    const qint64 half = Package::kMaxTotalBytes / 2;
    // All zeros, so the deflated archive stays small while the unpacked size reaches the limit.
    const QByteArray zeros(static_cast<qsizetype>(half), '\0');
    QString error;
    const QByteArray atCap =
        zipOf({{QStringLiteral("a.bin"), zeros}, {QStringLiteral("b.bin"), zeros}});
    // Confirms the packed size is small, so any refusal must come from the unpacked total and not
    // from the archive size.
    ASSERT_LT(atCap.size(), 2 * 1024 * 1024);
    const auto read = Package::fromZip(atCap, &error);
    ASSERT_TRUE(read) << error.toStdString();
    EXPECT_EQ(read->parts().size(), 2u);
    EXPECT_EQ(read->parts()[1].bytes.size(), half);

    // The same two halves plus a one-byte part push the running total past the limit.
    const QByteArray beyond = zipOf({{QStringLiteral("a.bin"), zeros},
                                     {QStringLiteral("b.bin"), zeros},
                                     {QStringLiteral("c.bin"), QByteArrayLiteral("x")}});
    EXPECT_FALSE(Package::fromZip(beyond, &error));
    EXPECT_EQ(error, QStringLiteral("文档过大"));
}

// Another word processor renames the style ids the closing section uses: a style the
// template has under the same name is used by its own id, one it lacks comes along (with
// what it is based on), and a name taken by another id gets a fresh one.
TEST(WordDocument, ClosingSectionBringsItsStylesOrFindsTheTemplatesByName) {
    // styles builds a styles part; style builds one w:style with type, id and name plus optional
    // content; styled builds a paragraph that uses a style id.
    const auto styles = [](const QString& inner) {
        return report::PackagePart{QStringLiteral("word/styles.xml"),
                                   (QStringLiteral("<w:styles ") + kNamespaces + u'>' + inner +
                                    QStringLiteral("</w:styles>"))
                                       .toUtf8()};
    };
    const auto style = [](const char* type, const char* id, const char* name,
                          const QString& inner = {}) {
        return QStringLiteral("<w:style w:type=\"%1\" w:styleId=\"%2\"><w:name w:val=\"%3\"/>")
                   .arg(QLatin1String(type), QLatin1String(id), QString::fromUtf8(name)) +
               inner + QStringLiteral("</w:style>");
    };
    const QString stylesRelationship = QStringLiteral(
        "<Relationship Id=\"rIdSty\" Type=\"http://schemas.openxmlformats.org/officeDocument/"
        "2006/relationships/styles\" Target=\"styles.xml\"/>");
    const auto styled = [](const char* id, const QString& text) {
        return QStringLiteral("<w:p><w:pPr><w:pStyle w:val=\"%1\"/></w:pPr>")
                   .arg(QLatin1String(id)) +
               run(text) + QStringLiteral("</w:p>");
    };
    // An empty bookmark marking where the closing section starts, used by both documents.
    const QString closing = QStringLiteral(
        "<w:bookmarkStart w:id=\"0\" w:name=\"ZGBMYJ\"/><w:bookmarkEnd w:id=\"0\"/>");

    // Our styles: Heading1, TableText named "Report Table Text", and Quote named "Our Quote".
    Parts target;
    target.body = para(closing + run(QStringLiteral("模板意见")));
    target.relationships = stylesRelationship;
    target.more = {styles(style("paragraph", "Heading1", "heading 1") +
                          style("paragraph", "TableText", "Report Table Text") +
                          style("paragraph", "Quote", "Our Quote"))};

    // Their paragraphs use Heading1, ReportTableText (same name as our TableText), Signature (ours
    // has no such style; it is based on ReportTableText and has list numbering), Quote (same id as
    // ours but another name), and Unknown, which neither styles part defines.
    Parts source;
    source.body = QStringLiteral("<w:p><w:pPr><w:pStyle w:val=\"Heading1\"/></w:pPr>") + closing +
                  run(QStringLiteral("十一、主管部门意见")) + QStringLiteral("</w:p>") +
                  styled("ReportTableText", QStringLiteral("同意结项。")) +
                  styled("Signature", QStringLiteral("签字")) +
                  styled("Quote", QStringLiteral("引文")) +
                  styled("Unknown", QStringLiteral("无样式"));
    source.relationships = stylesRelationship;
    source.more = {styles(
        style("paragraph", "Heading1", "Heading 1") +
        style("paragraph", "ReportTableText", "Report Table Text") +
        style("paragraph", "Signature", "Signature Line",
              QStringLiteral("<w:basedOn w:val=\"ReportTableText\"/><w:pPr><w:numPr>"
                             "<w:numId w:val=\"3\"/></w:numPr><w:jc w:val=\"right\"/></w:pPr>")) +
        style("paragraph", "Quote", "Their Quote"))};

    WordDocument ours, theirs;
    ASSERT_TRUE(ours.openBytes(docx(target)));
    ASSERT_TRUE(theirs.openBytes(docx(source)));
    ASSERT_TRUE(ours.replaceClosingSection(theirs, QStringLiteral("ZGBMYJ")));

    const QString xml = documentXml(ours);
    // Finds the last pStyle before a text, which is that paragraph's own style, since each test
    // paragraph puts its pPr before its runs; 17 is the length of the searched prefix up to the
    // opening quote.
    const auto styleOf = [&](const QString& text) {
        const qsizetype at = xml.indexOf(text);
        const qsizetype open = xml.lastIndexOf(QStringLiteral("<w:pStyle w:val=\""), at);
        const qsizetype from = open + 17;
        return xml.mid(from, xml.indexOf(u'"', from) - from);
    };
    EXPECT_EQ(styleOf(QStringLiteral("十一、主管部门意见")), QStringLiteral("Heading1"));
    // ReportTableText maps to our TableText through the shared name.
    EXPECT_EQ(styleOf(QStringLiteral("同意结项。")), QStringLiteral("TableText"));
    EXPECT_EQ(styleOf(QStringLiteral("签字")), QStringLiteral("Signature"));
    // Quote is taken by our different "Our Quote", so theirs arrives under a fresh id.
    EXPECT_EQ(styleOf(QStringLiteral("引文")), QStringLiteral("QuoteCarried1"));
    // An id with no definition in their styles part is left as it stands.
    EXPECT_EQ(styleOf(QStringLiteral("无样式")), QStringLiteral("Unknown"));

    const QString carried = partText(ours, QStringLiteral("word/styles.xml"));
    pugi::xml_document doc;
    const QByteArray bytes = carried.toUtf8();
    ASSERT_TRUE(doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size())));
    // Our three styles plus Signature and QuoteCarried1; styles that matched by id or name add
    // nothing.
    EXPECT_EQ(doc.select_nodes("//w:style").size(), 5u);
    const auto signature = doc.select_node("//w:style[@w:styleId='Signature']").node();
    ASSERT_TRUE(signature);
    // The carried style's basedOn is rewritten to the id it was mapped to.
    EXPECT_STREQ(signature.child("w:basedOn").attribute("w:val").value(), "TableText");
    EXPECT_FALSE(signature.child("w:pPr").child("w:numPr")); // the lists stay behind
    EXPECT_TRUE(signature.child("w:pPr").child("w:jc"));
    EXPECT_TRUE(doc.select_node("//w:style[@w:styleId='QuoteCarried1']/w:name[@w:val='Their "
                                "Quote']"));
    // Our own Quote keeps its id and name.
    EXPECT_TRUE(doc.select_node("//w:style[@w:styleId='Quote']/w:name[@w:val='Our Quote']"));
}
