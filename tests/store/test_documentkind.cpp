/*
 * Checks that judgeDocument tells Word, PDF and RTF files from everything else by their bytes, and
 * gives the reason for each refusal with a matching message. Samples are built in memory. Compound
 * writes a minimal version 3 compound file, zipWith a deflated zip package, and pdfWith a
 * one-object PDF whose cross-reference offsets are correct. withWord copies a sample with one
 * 32-bit field overwritten, which produces the crafted and mangled cases. The last test feeds
 * every seventh prefix and many corrupted fields through the judge, checking only that each call
 * returns.
 */
#include "store/DocumentKind.h"
#include "store/ZipArchive.h"

#include <QStringList>

#include <gtest/gtest.h>

namespace {

using store::DocumentKind;
using store::judgeDocument;
using Refusal = store::DocumentVerdict::Refusal;

// Special sector numbers written into FAT and chain fields: end of a chain, an unused slot, and a
// sector that holds the FAT itself.
constexpr quint32 kEnd = 0xFFFFFFFE;
constexpr quint32 kFree = 0xFFFFFFFF;
constexpr quint32 kFatSect = 0xFFFFFFFD;

// Little-endian, low byte first: put16(b, 0, 0x1234) stores 0x34 then 0x12.
void put16(QByteArray& b, qsizetype at, quint16 v) {
    b[at] = char(v & 0xFF);
    b[at + 1] = char(v >> 8);
}
void put32(QByteArray& b, qsizetype at, quint32 v) {
    put16(b, at, quint16(v & 0xFFFF));
    put16(b, at + 2, quint16(v >> 16));
}

// A version 3 compound file, 512-byte sectors: header, FAT in sector 0, directory in sector
// 1, then the first stream's data. The first stream is the one with data; with `small` it
// is 64 bytes in the mini stream (sector 2), otherwise 4096 bytes in sectors 2 to 9.
struct Compound {
    // The streams listed here get directory entries 1, 2, …; only the first receives data.
    QStringList streams{QStringLiteral("WordDocument")};
    // ident and flags are written at the start of the first stream's data; tests change each to
    // get a refusal.
    quint16 ident = 0xA5EC;
    quint16 flags = 0;
    bool small = false;

    // Sector n begins at 512 × (n + 1) because the header fills the first 512 bytes, so the FAT is
    // at 512 and the directory at 1024. Entries are 128 bytes each, putting entry(2) at 1280.
    static constexpr qsizetype kFat = 512;
    static constexpr qsizetype kDir = 1024;
    static qsizetype entry(int index) { return kDir + 128 * index; }

    QByteArray build() const {
        const int dataSectors = small ? 1 : 8;
        // One 512-byte block each for the header, the FAT and the directory, then the data
        // sectors, plus one for the mini FAT with small: 5632 bytes normally, 2560 with small.
        QByteArray b(512 * (1 + 2 + dataSectors + (small ? 1 : 0)), '\0');
        b.replace(0, 8, QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8));
        put16(b, 0x18, 0x3E);
        put16(b, 0x1A, 3);
        put16(b, 0x1C, 0xFFFE);
        put16(b, 0x1E, 9);
        put16(b, 0x20, 6);
        put32(b, 0x2C, 1);    // FAT sectors
        put32(b, 0x30, 1);    // first directory sector
        put32(b, 0x38, 4096); // mini stream cutoff
        // With small this names sector 3, the mini FAT sector, and 0x40 gets 1; otherwise kEnd and
        // zero.
        put32(b, 0x3C, small ? quint32(2 + dataSectors) : kEnd);
        put32(b, 0x40, small ? 1 : 0);
        put32(b, 0x44, kEnd);
        // Only the first of the 109 FAT slots in the header is used, naming sector 0.
        for (int i = 0; i < 109; ++i)
            put32(b, 0x4C + 4 * i, i == 0 ? 0 : kFree);

        for (int i = 0; i < 128; ++i)
            put32(b, kFat + 4 * i, kFree);
        // Entry 0 marks the FAT's own sector and entry 1 ends the one-sector directory. The data
        // sectors chain 2→3→…→9 and then end; with small, the lone data sector 2 ends at once.
        put32(b, kFat, kFatSect);
        put32(b, kFat + 4, kEnd);
        for (int s = 2; s < 2 + dataSectors; ++s)
            put32(b, kFat + 4 * s, s + 1 < 2 + dataSectors ? quint32(s + 1) : kEnd);
        if (small) {
            put32(b, kFat + 4 * (2 + dataSectors), kEnd); // the mini FAT's own sector
            // With small, dataSectors is 1, so the mini FAT is at 512 × 4 = 2048, which is sector
            // 3. Its entry 0 ends the single mini chain the 64-byte stream uses.
            const qsizetype miniFat = 512 * (3 + dataSectors);
            for (int i = 0; i < 128; ++i)
                put32(b, miniFat + 4 * i, i == 0 ? kEnd : kFree);
        }

        // Each of the four entries, the root and up to three streams, starts with its three index
        // fields at 0x44, 0x48 and 0x4C set to kFree.
        for (int i = 0; i < 4; ++i) {
            put32(b, entry(i) + 0x44, kFree);
            put32(b, entry(i) + 0x48, kFree);
            put32(b, entry(i) + 0x4C, kFree);
        }
        name(b, 0, QStringLiteral("Root Entry"), 5);
        // The root points at entry 1 through 0x4C. With small it also starts in sector 2 with 64
        // bytes.
        put32(b, entry(0) + 0x4C, 1);
        put32(b, entry(0) + 0x74, small ? 2 : kEnd);
        put32(b, entry(0) + 0x78, small ? 64 : 0);
        for (int i = 0; i < streams.size(); ++i) {
            name(b, i + 1, streams[i], 2);
            // Each stream but the last names the next entry at 0x48, so with three streams,
            // entries 1→2→3 form one chain.
            if (i + 2 <= streams.size())
                put32(b, entry(i + 1) + 0x48, quint32(i + 2));
            // The first stream starts at mini sector 0 with 64 bytes when small, otherwise at
            // sector 2 with 4096 bytes; the others are empty.
            put32(b, entry(i + 1) + 0x74, i == 0 ? (small ? 0 : 2) : kEnd);
            put32(b, entry(i + 1) + 0x78, i == 0 ? (small ? 64 : 4096) : 0);
        }

        // Offset 1536 is sector 2, where the first stream's data begins in both layouts: either
        // its first regular sector, or mini sector 0 at the start of the mini stream.
        put16(b, 1536, ident);
        put16(b, 1536 + 2, 0x00C1);
        put16(b, 1536 + 0x0A, flags);
        return b;
    }

private:
    static void name(QByteArray& b, int index, const QString& text, char type) {
        for (qsizetype i = 0; i < text.size(); ++i)
            put16(b, entry(index) + 2 * i, text[i].unicode());
        // The stored length is in bytes and counts the terminating zero: "Root Entry" gives 2 × 11
        // = 22.
        put16(b, entry(index) + 0x40, quint16(2 * (text.size() + 1)));
        // The type byte comes from the caller: 5 for the root, 2 for streams.
        b[entry(index) + 0x42] = type;
    }
};

QByteArray zipWith(const QStringList& names, const QByteArray& content = "<w:document/>") {
    // Every name gets the same content, deflated. A failing EXPECT marks the test failed but still
    // lets the bytes be returned.
    store::ZipWriter zip = store::ZipWriter::inMemory();
    for (const QString& n : names)
        EXPECT_TRUE(zip.addBytes(n, content, store::ZipCompression::Deflate));
    EXPECT_TRUE(zip.commit());
    return zip.bytes();
}

// A PDF of one object with its cross-reference table, trailer and the table's offset.
QByteArray pdfWith(const QByteArray& object) {
    QByteArray pdf = "%PDF-1.4\n";
    // Always 9, the length of "%PDF-1.4\n". The xref entry writes it padded to ten digits.
    const qsizetype objectAt = pdf.size();
    pdf += "1 0 obj" + object + "endobj\n";
    // startxref repeats this offset so it names the xref keyword exactly.
    const qsizetype xrefAt = pdf.size();
    pdf += "xref\n0 2\n0000000000 65535 f \n" +
           QByteArray::number(objectAt).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer<</Size 2/Root 1 0 R>>\nstartxref\n" + QByteArray::number(xrefAt) + "\n%%EOF\n";
    return pdf;
}

const QByteArray kPdf = pdfWith("<</Type/Catalog>>");

// b is taken by value, so the shared base sample stays intact for the next case.
QByteArray withWord(QByteArray b, qsizetype at, quint32 value) {
    put32(b, at, value);
    return b;
}

} // namespace

TEST(DocumentKind, AcceptsWordAndPdfByContentAndRefusesTheRestWithTheirReason) {
    // One clean Word 97 sample, also the base that the crafted cases below overwrite.
    const QByteArray word = Compound{}.build();
    struct Case {
        const char* name;
        QByteArray bytes;
        Refusal refusal;
        DocumentKind kind = DocumentKind::Word97;
    };
    const Case cases[] = {
        {"Word 97", word, Refusal::None, DocumentKind::Word97},
        {"Word 97 with a small WordDocument",
         [] {
             Compound c;
             c.small = true;
             return c.build();
         }(),
         Refusal::None, DocumentKind::Word97},
        {"WordDocument among other streams",
         [] {
             Compound c;
             c.streams << QStringLiteral("1Table") << QStringLiteral("\x05SummaryInformation");
             return c.build();
         }(),
         Refusal::None, DocumentKind::Word97},
        {"Word 2007",
         zipWith({QStringLiteral("[Content_Types].xml"), QStringLiteral("word/document.xml")}),
         Refusal::None, DocumentKind::WordXml},
        {"PDF", kPdf, Refusal::None, DocumentKind::Pdf},
        {"PDF after a few bytes of rubbish", "\xEF\xBB\xBF" + kPdf, Refusal::None,
         DocumentKind::Pdf},
        {"PDF naming only EncryptMetadata", pdfWith("<</Type/Catalog/EncryptMetadata false>>"),
         Refusal::None, DocumentKind::Pdf},
        {"RTF saved as .doc", "{\\rtf1\\ansi\\ansicpg936 工作报告\\par}\r\n", Refusal::None,
         DocumentKind::Rtf},

        {"empty", QByteArray(), Refusal::Empty},
        {"PNG", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), Refusal::NotADocument},
        {"text", "这是一份工作报告", Refusal::NotADocument},
        {"a spreadsheet compound file",
         [] {
             Compound c;
             c.streams = {QStringLiteral("Workbook")};
             return c.build();
         }(),
         Refusal::NotADocument},
        {"WordDocument without Word's ident",
         [] {
             Compound c;
             c.ident = 0x1234;
             return c.build();
         }(),
         Refusal::NotADocument},
        {"a spreadsheet package", zipWith({QStringLiteral("xl/workbook.xml")}),
         Refusal::NotADocument},
        {"PDF cut short", kPdf.left(kPdf.size() - 8), Refusal::Damaged},
        {"a broken package", QByteArray("PK\x03\x04 not really a zip"), Refusal::Damaged},
        {"RTF cut short", "{\\rtf1\\ansi 工作报告\\par", Refusal::Damaged},
        {"header and end marker and nothing between", "%PDF-1.4 %%EOF", Refusal::Damaged},
        {"a package whose main part is no document",
         zipWith({QStringLiteral("word/document.xml")}, "x"), Refusal::Damaged},
        // 70 MB of one letter deflate to well under a megabyte.
        {"a package whose main part swells beyond any report",
         zipWith({QStringLiteral("word/document.xml")}, "<w:document>" + QByteArray(70 << 20, 'a')),
         Refusal::Damaged},

        {"Word 97 marked encrypted",
         [] {
             Compound c;
             c.flags = 0x0100;
             return c.build();
         }(),
         Refusal::Encrypted},
        {"encrypted Word 2007 container",
         [] {
             Compound c;
             c.streams = {QStringLiteral("EncryptionInfo"), QStringLiteral("EncryptedPackage")};
             return c.build();
         }(),
         Refusal::Encrypted},
        {"PDF with /Encrypt",
         "%PDF-1.6\ntrailer<</Size 9/Root 1 0 R/Encrypt 8 0 R/ID[<01><02>]>>\n%%EOF\n",
         Refusal::Encrypted},

        // Crafted compound files: each must end in a refusal, not a hang or a crash.
        {"directory chain looping on itself", withWord(word, Compound::kFat + 4, 1),
         Refusal::Damaged},
        {"stream chain looping back", withWord(word, Compound::kFat + 4 * 9, 2), Refusal::Damaged},
        {"stream claiming two gigabytes", withWord(word, Compound::entry(1) + 0x78, 0x7FFFFFFF),
         Refusal::Damaged},
        {"FAT sector far outside", withWord(word, 0x4C, 0x00FFFFFF), Refusal::Damaged},
        {"FAT sector count beyond the file", withWord(word, 0x2C, 0xFFFFFFF0), Refusal::Damaged},
        {"directory tree pointing back at itself", withWord(word, Compound::entry(1) + 0x44, 1),
         Refusal::Damaged},
        {"truncated after the header", word.left(600), Refusal::Damaged},
    };
    // The kind is compared only for accepted files; refused cases leave their default kind unused.
    for (const Case& c : cases) {
        const store::DocumentVerdict v = judgeDocument(c.bytes);
        EXPECT_EQ(v.refusal, c.refusal) << c.name << ": " << v.technical.toStdString();
        if (c.refusal == Refusal::None) {
            EXPECT_EQ(v.kind, c.kind) << c.name;
        }
    }
}

TEST(DocumentKind, TheRefusalSaysWhich) {
    // Each refusal reason has its own message, and an accepted file's message is empty.
    EXPECT_EQ(judgeDocument(QByteArray()).message(), QStringLiteral("所选文件是空文件"));
    EXPECT_EQ(judgeDocument("plain text").message(), QStringLiteral("所选文件不是Word或PDF文档"));
    EXPECT_EQ(judgeDocument("%PDF-1.4 trailer<</Encrypt 3 0 R>>").message(),
              QStringLiteral("所选文件设有密码，请去掉密码后重新上传"));
    EXPECT_TRUE(judgeDocument(kPdf).message().isEmpty());
}

// Every prefix and every 32-bit field of the structure set to awkward values: whatever the
// verdict, judging reads nothing outside the bytes and comes back.
TEST(DocumentKind, MangledCompoundFilesAreJudgedSafely) {
    // Both layouts are mangled, so the mini FAT path is exercised as well.
    Compound small;
    small.small = true;
    for (const QByteArray& good : {Compound{}.build(), small.build()}) {
        // Prefix lengths 0, 7, 14, … cut inside the header, the FAT, the directory and the data.
        for (qsizetype n = 0; n < good.size(); n += 7)
            judgeDocument(good.left(n));
        // Each 4-byte field from 0x18 up to the directory's end at 1535 is overwritten in turn
        // with each of seven values, kEnd and kFree among them. Nothing is asserted: the test
        // passes as long as every call returns.
        for (qsizetype at = 0x18; at < 1536; at += 4)
            for (quint32 value : {0u, 1u, 5u, 0x7FFFFFFFu, 0xFFFFFFFAu, kEnd, kFree})
                judgeDocument(withWord(good, at, value));
    }
}
