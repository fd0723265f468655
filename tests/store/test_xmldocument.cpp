/*
 * Tests XmlDocument, the store's XML wrapper: loading from files and from bytes, where a failed
 * load leaves an empty document; reading each encoding the program meets; refusing nesting beyond
 * a limit; saving in GB2312 with references for characters outside code page 936, replacing the
 * file in one step; path selection; text gathering; and editing. Documents are built either by
 * writing bytes into a TempProgramFolder and calling load, or by handing bytes to loadBytes.
 * Results are then checked through selectSingleNode, text, attribute and xml. Several tests run
 * the same bytes through both paths so that file and memory decode alike.
 */
#include "TestSupport.h"
#include "store/Codec.h"
#include "store/XmlDocument.h"

#include <QDir>
#include <QFile>
#include <QStringEncoder>

#include <gtest/gtest.h>

using store::XmlDocument;
using store::XmlError;
using testing_support::TempProgramFolder;

namespace {

// Encodes through store::codec::toCp936, so test files carry the same bytes that codec produces.
QByteArray gbk(const QString& s) {
    return store::codec::toCp936(s);
}

// The declaration a GB2312 save is expected to begin with. Tests compare it as Latin-1 bytes,
// which it consists of entirely.
const QString kDecl = QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>");

} // namespace

// Every broken input, a missing file and a folder given as a file all load as an empty document
// whose xml() is an empty string, and none of them throws.
TEST(XmlLoad, BrokenOrMissingFilesLoadAsEmptyDocuments) {
    TempProgramFolder folder(false);
    const std::vector<std::pair<const char*, QByteArray>> cases = {
        {"empty file", QByteArray()},
        {"truncated", QByteArrayLiteral("<?xml version=\"1.0\"?><Data><Form>")},
        {"not xml", QByteArrayLiteral("PK\x03\x04 binary")},
        {"unknown encoding",
         QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"X-NONE\"?><Data/>")},
        {"only a declaration", QByteArrayLiteral("<?xml version=\"1.0\"?>")},
    };
    for (const auto& [name, bytes] : cases) {
        folder.write(QStringLiteral("f.xml"), bytes);
        XmlDocument doc;
        // Loading a valid document first proves that a failed load clears earlier content rather
        // than keeping it.
        doc.loadBytes(QByteArrayLiteral("<Old/>"));
        doc.load(folder.file(QStringLiteral("f.xml")));
        EXPECT_TRUE(doc.isEmpty()) << name;
        EXPECT_EQ(doc.xml(), QString()) << name;
    }
    XmlDocument missing;
    missing.load(folder.file(QStringLiteral("nothing-here.xml")));
    EXPECT_TRUE(missing.isEmpty());
    XmlDocument folderAsFile;
    folderAsFile.load(folder.path());
    EXPECT_TRUE(folderAsFile.isEmpty());
}

// Declared labels match whatever their case, so "gb2312" works as well as "GB2312". Text nodes
// holding only CR, LF, spaces or tabs are not kept.
TEST(XmlLoad, HonoursDeclaredEncodingAndDropsWhitespaceText) {
    TempProgramFolder folder(false);
    const QString body =
        QStringLiteral("<Data>\r\n  <Form Name=\"jxbg\">\n\t<Field Name=\"A\">项目名称</Field>\n"
                       "  </Form>\n</Data>");
    // Each label writes the same body encoded as code page 936, with only the declaration changed.
    for (const char* label : {"GB2312", "GBK", "gb2312"}) {
        folder.write(QStringLiteral("f.xml"),
                     gbk(QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>")
                             .arg(QString::fromLatin1(label)) +
                         body));
        XmlDocument doc;
        doc.load(folder.file(QStringLiteral("f.xml")));
        const auto field =
            doc.selectSingleNode(QStringLiteral("//Form[@Name='jxbg']/Field[@Name='A']"));
        ASSERT_TRUE(field) << label;
        EXPECT_EQ(XmlDocument::text(field), QStringLiteral("项目名称")) << label;
        // Only element children remain.
        const auto form = doc.selectSingleNode(QStringLiteral("Data/Form"));
        // If whitespace were kept, Form would hold a text node before and after Field, and its
        // first and last child would differ. Equal means Field is the single child.
        EXPECT_EQ(form.first_child(), form.last_child()) << label;
    }
    // A UTF-8 file with the same body shows that the declaration is followed rather than GB2312
    // being assumed.
    folder.write(QStringLiteral("u.xml"),
                 (QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>") + body).toUtf8());
    XmlDocument utf8;
    utf8.load(folder.file(QStringLiteral("u.xml")));
    EXPECT_EQ(XmlDocument::text(utf8.selectSingleNode(QStringLiteral("//Field"))),
              QStringLiteral("项目名称"));
}

// Every encoding the program meets reads to the same text, from a file and from bytes alike.
TEST(XmlLoad, EachEncodingReadsToTheSameText) {
    TempProgramFolder folder(false);
    // Encodes the whole document, declaration included, in the labelled encoding. The text goes in
    // unescaped as both attribute and content, so "&lt;" in it is a real entity reference.
    const auto declared = [](const char* label, const QString& text) {
        QByteArray out;
        const QString xml =
            QStringLiteral("<?xml version=\"1.0\" encoding=\"%1\"?>\r\n<Data><Field "
                           "Name=\"%2\">%2</Field></Data>")
                .arg(QString::fromLatin1(label), text);
        EXPECT_TRUE(store::codec::encode(xml, QString::fromLatin1(label), out)) << label;
        return out;
    };
    // There is no declaration here: the byte order mark written by QStringEncoder is the only sign
    // of the encoding.
    const auto withBom = [](QStringEncoder::Encoding encoding, const QString& text) {
        QStringEncoder encoder(encoding, QStringEncoder::Flag::WriteBom);
        return QByteArray(
            encoder(QStringLiteral("<Data><Field Name=\"%1\">%1</Field></Data>").arg(text)));
    };
    const QString chinese = QStringLiteral("科技计划 镕 😀 𠀀 a&lt;b");
    // The expected reading differs from the source only where the entity "&lt;" becomes "<".
    const QString read = QStringLiteral("科技计划 镕 😀 𠀀 a<b");
    // Each "é" takes two bytes in UTF-8, more than the room first made for it.
    const QString latin = QStringLiteral("Café ü ").repeated(5000);
    struct Case {
        const char* name;
        QByteArray bytes;
        QString text;
    };
    const Case cases[] = {
        // Outside code page 936, the emoji and the rare character are stored as references.
        {"GB2312", declared("GB2312", chinese), read},
        {"GBK", declared("GBK", chinese), read},
        {"GB18030", declared("GB18030", chinese), read},
        {"ISO-8859-1", declared("ISO-8859-1", latin), latin},
        {"UTF-8", declared("UTF-8", chinese), read},
        {"UTF-8 without declaration",
         QStringLiteral("<Data><Field Name=\"%1\">%1</Field></Data>").arg(chinese).toUtf8(), read},
        {"UTF-8 with BOM", withBom(QStringEncoder::Utf8, chinese), read},
        {"UTF-16LE with BOM", withBom(QStringEncoder::Utf16LE, chinese), read},
        {"UTF-16BE with BOM", withBom(QStringEncoder::Utf16BE, chinese), read},
    };
    // Each case is read twice, once through load from a file and once through loadBytes. Both must
    // give the same field text and Name attribute.
    for (const Case& c : cases) {
        folder.write(QStringLiteral("f.xml"), c.bytes);
        XmlDocument fromFile;
        fromFile.load(folder.file(QStringLiteral("f.xml")));
        XmlDocument fromBytes;
        EXPECT_TRUE(fromBytes.loadBytes(c.bytes)) << c.name;
        for (const XmlDocument* doc : {&fromFile, &fromBytes}) {
            const auto field = doc->selectSingleNode(QStringLiteral("Data/Field"));
            ASSERT_TRUE(field) << c.name;
            EXPECT_EQ(XmlDocument::text(field), c.text) << c.name;
            EXPECT_EQ(XmlDocument::attribute(field, QStringLiteral("Name")), c.text) << c.name;
        }
    }
}

// Bytes that are no character of code page 936 read as the codec decodes them, and cost
// neither the markup after them nor the text before.
TEST(XmlLoad, BrokenMultibyteSequencesReadAsTheCodecDecodesThem) {
    // The expected text is not written out. It is whatever store::codec::decode makes of the whole
    // file, so loading must agree with the codec and must keep the text on both sides of the bad
    // bytes.
    TempProgramFolder folder(false);
    const std::pair<const char*, QByteArray> cases[] = {
        {"lead byte before markup", gbk(QStringLiteral("项目")) + "\xCF"},
        {"lead byte before a letter", gbk(QStringLiteral("项目")) + "\xCF" + "x"},
        {"lone high bytes", "a\x80\xFF" + gbk(QStringLiteral("项目"))},
        {"trail byte alone", QByteArray("\xA1") + " " + gbk(QStringLiteral("项目"))},
    };
    for (const auto& [name, text] : cases) {
        const QByteArray head = kDecl.toLatin1() + "<Data><Field Name=\"A\">";
        const QByteArray bytes = head + text + "</Field></Data>";
        QString decoded;
        ASSERT_TRUE(store::codec::decode(bytes, QStringLiteral("GB2312"), decoded));
        // The declaration ends in "?>" rather than '">', so the first '">' found is the one
        // closing Name="A". Adding 2 steps past it to the first character of the field text.
        const qsizetype from = decoded.indexOf(QStringLiteral("\">")) + 2;
        // The length runs from that start up to "</Field>", so expected holds exactly the field's
        // decoded content.
        const QString expected = decoded.mid(from, decoded.indexOf(u"</Field>") - from);

        folder.write(QStringLiteral("f.xml"), bytes);
        XmlDocument doc;
        doc.load(folder.file(QStringLiteral("f.xml")));
        const auto field = doc.selectSingleNode(QStringLiteral("Data/Field"));
        ASSERT_TRUE(field) << name;
        EXPECT_EQ(XmlDocument::text(field), expected) << name;
        // Checked separately, so that a loader and codec that both lost the Chinese text would
        // still fail.
        EXPECT_TRUE(XmlDocument::text(field).contains(QStringLiteral("项目"))) << name;
    }
    // Cut inside its last character, a file is incomplete like any other cut one.
    XmlDocument cut;
    // chopped(1) drops the final byte, leaving the last character's lead byte alone with no
    // closing tag after it. loadBytes must return false and leave the document empty.
    EXPECT_FALSE(
        cut.loadBytes(kDecl.toLatin1() + "<Data>" + gbk(QStringLiteral("项目")).chopped(1)));
    EXPECT_TRUE(cut.isEmpty());
}

// A small file can nest a million elements. Such a document is refused whole at load, and
// nothing that works on a loaded one needs the stack in proportion to its depth.
TEST(XmlLoad, NestingBeyondTheLimitIsRefusedWithoutExhaustingTheStack) {
    // Builds Data, Form and Field, then depth nested <a> elements around inner, with every one of
    // them closed.
    const auto nested = [](int depth, const QByteArray& inner) {
        QByteArray xml = "<Data><Form Name=\"jxbg\"><Field Name=\"PRJ_NAME\">";
        xml += QByteArray("<a>").repeated(depth) + inner + QByteArray("</a>").repeated(depth);
        return xml + "</Field></Form></Data>";
    };
    XmlDocument doc;
    // One million levels take only a few megabytes of input, yet the document must be refused and
    // left empty.
    EXPECT_FALSE(doc.loadBytes(nested(1000000, "x")));
    EXPECT_TRUE(doc.isEmpty());
    // An unclosed one is refused as well, whichever check finds it.
    EXPECT_FALSE(doc.loadBytes(QByteArray("<Data>") + QByteArray("<a>").repeated(1000000)));

    // Right at the limit (Data, Form, Field and the text take four levels) it loads, and its
    // text is collected, replaced and written as for any other document.
    const int deepest = XmlDocument::kMaxDepth - 4;
    ASSERT_TRUE(doc.loadBytes(nested(deepest, "项目")));
    const auto field = doc.selectSingleNode(QStringLiteral("//Field[@Name='PRJ_NAME']"));
    // text reaches down through every a element to the single text at the bottom.
    EXPECT_EQ(XmlDocument::text(field), QStringLiteral("项目"));
    // setText replaces everything under Field, the whole a chain included, with one text node, as
    // the expected xml() shows.
    XmlDocument::setText(field, QStringLiteral("新项目"));
    EXPECT_EQ(
        doc.xml(),
        QStringLiteral(
            "<Data><Form Name=\"jxbg\"><Field Name=\"PRJ_NAME\">新项目</Field></Form></Data>"));
    // One level beyond the limit is refused.
    EXPECT_FALSE(doc.loadBytes(nested(deepest + 1, "x")));
}

// Saving with the GB2312 declaration and loading the file back keeps every character, in text and
// in an attribute alike.
TEST(XmlSave, Gb2312RoundTripKeepsEveryCharacter) {
    TempProgramFolder folder(false);
    // Inside GB2312, inside GBK only, and outside code page 936 entirely (emoji, a rare
    // CJK extension B character): nothing may be lost or turned into "?".
    const QString text = QStringLiteral("科技计划 镕 😀 𠀀 a<b & \"c\" 'd'");
    XmlDocument doc;
    // With this declaration, save writes code page 936 bytes, as the checks on the file's bytes
    // below show.
    doc.prependProcessingInstruction(QStringLiteral("xml"), store::gb2312DeclarationData());
    auto data = XmlDocument::appendElement(doc.root(), QStringLiteral("Data"));
    auto field = XmlDocument::appendElement(data, QStringLiteral("Field"));
    XmlDocument::setAttribute(field, QStringLiteral("Name"), text);
    XmlDocument::setText(field, text);
    const QString path = folder.file(QStringLiteral("Data.xml"));
    doc.save(path);

    const QByteArray bytes = folder.read(QStringLiteral("Data.xml"));
    EXPECT_TRUE(bytes.startsWith(kDecl.toLatin1()));
    EXPECT_TRUE(bytes.contains(gbk(QStringLiteral("科技计划"))));
    // The emoji and the extension B character are written as decimal character references to their
    // code points.
    EXPECT_TRUE(bytes.contains("&#128512;"));
    EXPECT_TRUE(bytes.contains("&#131072;"));
    // Each of those characters is followed by a space in the text, so replacing one with '?' would
    // leave "? " in the file.
    EXPECT_FALSE(bytes.contains('?' + QByteArray(" ")));

    XmlDocument back;
    back.load(path);
    const auto f = back.selectSingleNode(QStringLiteral("Data/Field"));
    EXPECT_EQ(XmlDocument::text(f), text);
    EXPECT_EQ(XmlDocument::attribute(f, QStringLiteral("Name")), text);
}

// On save, control characters that XML 1.0 cannot hold are removed from both text and attributes,
// while tab is kept.
TEST(XmlSave, DropsCharactersXmlCannotHold) {
    TempProgramFolder folder(false);
    XmlDocument doc;
    doc.prependProcessingInstruction(QStringLiteral("xml"), store::gb2312DeclarationData());
    auto data = XmlDocument::appendElement(doc.root(), QStringLiteral("Data"));
    // The literal is split so that "b" and "d" are not read as further hex digits of the \x08 and
    // \x1f escapes.
    XmlDocument::setText(data, QStringLiteral("a\x01\x08"
                                              "b\tc\x1f"
                                              "d"));
    XmlDocument::setAttribute(data, QStringLiteral("HTBH"), QStringLiteral("x\x02y"));
    doc.save(folder.file(QStringLiteral("Data.xml")));
    XmlDocument back;
    back.load(folder.file(QStringLiteral("Data.xml")));
    ASSERT_FALSE(back.isEmpty());
    // "a\x01\x08b\tc\x1fd" minus its three control characters gives "ab\tcd".
    EXPECT_EQ(XmlDocument::text(back.documentElement()), QStringLiteral("ab\tcd"));
    EXPECT_EQ(XmlDocument::attribute(back.documentElement(), QStringLiteral("HTBH")),
              QStringLiteral("xy"));
}

// Without a declaration, xml() has none and encodedBytes gives UTF-8. An empty document serialises
// to an empty string.
TEST(XmlSave, WithoutDeclarationWritesUtf8AndSerialisesWithoutIt) {
    XmlDocument doc;
    EXPECT_EQ(doc.xml(), QString());
    auto data = XmlDocument::appendElement(doc.root(), QStringLiteral("Data"));
    XmlDocument::setText(data, QStringLiteral("中"));
    EXPECT_EQ(doc.xml(), QStringLiteral("<Data>中</Data>"));
    EXPECT_EQ(doc.encodedBytes(), QStringLiteral("<Data>中</Data>").toUtf8());
    // A declaration added afterwards is placed in front of the existing root in xml().
    doc.prependProcessingInstruction(QStringLiteral("xml"), store::gb2312DeclarationData());
    EXPECT_TRUE(doc.hasDeclaration());
    EXPECT_EQ(doc.xml(), kDecl + QStringLiteral("<Data>中</Data>"));
}

// When save cannot write, it throws XmlError with a non-empty description, and the file already on
// disk keeps its bytes.
TEST(XmlSave, FailuresLeaveThePreviousFileIntact) {
    TempProgramFolder folder(false);
    const QString path = folder.file(QStringLiteral("Data.xml"));
    folder.write(QStringLiteral("Data.xml"), QByteArrayLiteral("<Data>old</Data>"));
    XmlDocument doc;
    doc.loadBytes(QByteArrayLiteral("<Data>new</Data>"));

    // Read-only for owner, group and others.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
    try {
        doc.save(path);
        // Reached only if save returned normally.
        ADD_FAILURE() << "saving over a read-only file succeeded";
    } catch (const XmlError& e) {
        EXPECT_FALSE(e.description().isEmpty());
    }
    EXPECT_EQ(folder.read(QStringLiteral("Data.xml")), QByteArrayLiteral("<Data>old</Data>"));

    // A missing parent folder and a path that is a folder both throw as well.
    EXPECT_THROW(doc.save(folder.file(QStringLiteral("missing/Data.xml"))), XmlError);
    EXPECT_THROW(doc.save(folder.path()), XmlError);
}

TEST(XmlSave, ReplacesAtomicallyLeavingNoTemporaryFiles) {
    TempProgramFolder folder(false);
    const QString path = folder.file(QStringLiteral("Data.xml"));
    folder.write(QStringLiteral("Data.xml"), QByteArrayLiteral("<Data>old</Data>"));
    // Another handle on the old file keeps seeing the old content: the file was replaced,
    // not rewritten in place.
    QFile oldHandle(path);
    // The handle is opened before save, so its reads come from the file as it was at that point.
    ASSERT_TRUE(oldHandle.open(QIODevice::ReadOnly));
    XmlDocument doc;
    doc.loadBytes(QByteArrayLiteral("<Data>new</Data>"));
    doc.save(path);
    EXPECT_EQ(oldHandle.readAll(), QByteArrayLiteral("<Data>old</Data>"));
    EXPECT_EQ(folder.read(QStringLiteral("Data.xml")), QByteArrayLiteral("<Data>new</Data>"));
    // Listing hidden files too shows that no temporary file remains beside Data.xml after the
    // replacement.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("Data.xml")});
}

// Covers the path forms in use: child steps, descendant steps, attribute equality predicates and
// chains of these. selectNodes counts every match, and selectSingleNode returns the first in
// document order.
TEST(XmlSelect, PathShapesFindInDocumentOrder) {
    XmlDocument doc;
    ASSERT_TRUE(doc.loadBytes(
        QStringLiteral(
            "<Data><Form Name='jxbg'><Field Name='PRJ_ID'>1</Field><Field "
            "Name='PRJ_ID'>2</Field></Form>"
            "<Form Name='cgcx'><cgqk><Field Name='A'>3</Field></cgqk></Form>"
            "<Form Name='jfly'><Income Source='1'><Money Name='KM'>财政</Money></Income>"
            "<Income Source='2'/></Form><Codes><JHLB parent='02'>x</JHLB><JHLB parent='01'>y</JHLB>"
            "<g><JHLB parent='02'>z</JHLB></g></Codes></Data>")
            .toUtf8()));
    struct Case {
        const char16_t* path;
        int count;
        const char16_t* firstText;
    };
    // "//JHLB" also finds the one nested in g, and its first match is "x" because that comes first
    // in the document. "[@parent='2']" finds nothing because values compare as strings, and "02"
    // is not "2".
    const Case cases[] = {
        {u"Data", 1, nullptr},
        {u"//Form[@Name='jxbg']/Field[@Name='PRJ_ID']", 2, u"1"},
        {u"//Form[@Name='cgcx']/cgqk", 1, u"3"},
        {u"//Form[@Name='jfly']/Income[@Source='1']/Money[@Name='KM']", 1, u"财政"},
        {u"//JHLB", 3, u"x"},
        {u"//JHLB[@parent='02']", 2, u"x"},
        {u"//JHLB[@parent='2']", 0, nullptr},
        {u"//Form[@Name='none']", 0, nullptr},
    };
    for (const Case& c : cases) {
        const QString path = QString::fromUtf16(c.path);
        EXPECT_EQ(doc.selectNodes(path).count(), c.count) << path.toStdString();
        const auto first = doc.selectSingleNode(path);
        // selectSingleNode gives a null node exactly when selectNodes finds nothing.
        EXPECT_EQ(bool(first), c.count > 0) << path.toStdString();
        if (c.firstText) {
            EXPECT_EQ(XmlDocument::text(first), QString::fromUtf16(c.firstText))
                << path.toStdString();
        }
    }
    const auto data = doc.documentElement();
    // The static overload takes a path relative to the given element.
    EXPECT_TRUE(XmlDocument::selectSingleNode(data, QStringLiteral("Form[@Name='cgcx']")));
    // text joins the text of all descendants in document order: x, y, then z from inside g.
    EXPECT_EQ(XmlDocument::text(data.child("Codes")), QStringLiteral("xyz"));
    // A malformed path throws XmlError instead of returning a null node, and so does a search
    // starting from a null node.
    EXPECT_THROW(doc.selectSingleNode(QStringLiteral("Form[@Name='x")), XmlError);
    EXPECT_THROW(XmlDocument::selectSingleNode(store::XmlNode(), QStringLiteral("Field")),
                 XmlError);
}

// text includes CDATA content unchanged and the text inside child elements. It skips comments and
// gives an empty string for an empty element.
TEST(XmlText, GathersAllTextBelowANode) {
    const std::pair<const char*, const char16_t*> cases[] = {
        {"<F>项目</F>", u"项目"},
        {"<F><![CDATA[a<b]]></F>", u"a<b"},
        {"<F>a<![CDATA[<b>]]>c</F>", u"a<b>c"},
        {"<F><g>项</g>目<h/></F>", u"项目"},
        {"<F><g>项目</g></F>", u"项目"},
        {"<F><!--x-->项目</F>", u"项目"},
        {"<F/>", u""},
    };
    for (const auto& [xml, text] : cases) {
        XmlDocument doc;
        ASSERT_TRUE(doc.loadBytes(QByteArray(xml))) << xml;
        EXPECT_EQ(XmlDocument::text(doc.documentElement()), QString::fromUtf16(text)) << xml;
    }
}

// appendChild given a node already in the tree moves it to the end rather than copying it.
// setAttribute on an existing name overwrites it, and removeAllChildren keeps attributes.
TEST(XmlEdit, AppendMovesAndAttributesReplace) {
    XmlDocument doc;
    ASSERT_TRUE(doc.loadBytes(QByteArrayLiteral("<Data><a/><b/><c/></Data>")));
    auto data = doc.documentElement();
    XmlDocument::appendChild(data, data.child("a"));
    EXPECT_EQ(doc.xml(), QStringLiteral("<Data><b/><c/><a/></Data>"));
    // An int value and then a string for the same name leave a single attribute holding "13".
    XmlDocument::setAttribute(data, QStringLiteral("N"), 12);
    XmlDocument::setAttribute(data, QStringLiteral("N"), QStringLiteral("13"));
    EXPECT_EQ(XmlDocument::attribute(data, QStringLiteral("N")), QStringLiteral("13"));
    EXPECT_FALSE(XmlDocument::hasAttribute(data, QStringLiteral("M")));
    XmlDocument::removeAllChildren(data);
    // With no children left, the element is written self-closed, keeping its attribute.
    EXPECT_EQ(doc.xml(), QStringLiteral("<Data N=\"13\"/>"));
}
