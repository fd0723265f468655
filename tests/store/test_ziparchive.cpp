/*
 * Tests the store's ZIP support: choosing between storing and deflating, writing archives to
 * memory or to a temporary file that is then moved into place, and reading them back under limits
 * and damage checks. Inputs come from fixed seeds, so every run sees the same bytes. Each
 * ZipWriter is driven as addBytes or addFile, then commit, then bytes or moveTo. Failures are
 * checked through the error's kind and its cause text.
 */
#include "store/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

namespace {

using store::ZipCompression;
using store::ZipError;
using store::ZipReader;
using store::ZipWriter;

// A fixed seed means each call with the same size and seed yields the same bytes, and such bytes
// do not compress.
QByteArray randomBytes(qsizetype size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    QRandomGenerator g(seed);
    // char() keeps only the low 8 bits of each 32-bit value.
    for (char& c : bytes)
        c = char(g.generate());
    return bytes;
}

// Mixes UTF-8 and ASCII words with CRLF line ends. The fixed seed makes a shorter call a prefix of
// a longer one.
QByteArray text(qsizetype size) {
    static const char* const words[] = {"项目 ", "research ", "指标 ",
                                        "2024 ", "完成 ",     "unit\r\n"};
    QRandomGenerator g(7);
    QByteArray bytes;
    // Overshoots by up to one word, then truncate cuts to exactly size, possibly inside a
    // multi-byte character, which does not matter for byte tests.
    while (bytes.size() < size)
        bytes += words[g.bounded(6)];
    bytes.truncate(size);
    return bytes;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    // Gives an empty array when the file cannot be opened, which a caller cannot tell apart from
    // an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // An ASSERT in this void helper only returns from the helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// The choice is made from samples; the same data must get the same answer from memory and
// from a file.
TEST(ZipCompressionChoice, StoresWhatDeflateCannotShrinkAndDeflatesTheRest) {
    const qsizetype big = 2 * 1024 * 1024;
    // Small random data is still deflated while large random data is stored. An empty file is
    // stored. Random data with text at its end is deflated, so the tail counts toward the choice.
    const struct {
        const char* name;
        QByteArray bytes;
        ZipCompression expected;
    } cases[] = {
        {"random bytes, like pictures or a Word 2007 package", randomBytes(big, 1),
         ZipCompression::Store},
        {"text", text(big), ZipCompression::Deflate},
        {"compressed data with text at its end", randomBytes(big - 300000, 2) + text(300000),
         ZipCompression::Deflate},
        {"small file of random bytes", randomBytes(5000, 3), ZipCompression::Deflate},
        {"small text", "<Data/>", ZipCompression::Deflate},
        {"empty file", QByteArray(), ZipCompression::Store},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(store::chooseCompression(c.bytes), c.expected);
        const QString path = dir.filePath(QStringLiteral("file"));
        writeFile(path, c.bytes);
        EXPECT_EQ(store::chooseCompression(path), c.expected);
    }
    // A path that cannot be read gets Deflate.
    EXPECT_EQ(store::chooseCompression(dir.filePath(QStringLiteral("missing"))),
              ZipCompression::Deflate);
}

// Stored and deflated entries side by side, from memory and from files, read back by our
// own reader with the method each was given.
TEST(ZipArchive, StoredAndDeflatedEntriesReadBack) {
    QTemporaryDir dir;
    const QByteArray picture = randomBytes(400 * 1024, 4);
    const QByteArray report = text(400 * 1024);
    writeFile(dir.filePath(QStringLiteral("picture.doc")), picture);
    writeFile(dir.filePath(QStringLiteral("report.doc")), report);
    writeFile(dir.filePath(QStringLiteral("empty.doc")), QByteArray());

    const QString target = dir.filePath(QStringLiteral("a.esp"));
    // The writer first writes a temporary file named with the given prefix. Nothing reaches target
    // until moveTo.
    ZipWriter writer = ZipWriter::toTemporaryFile(target, QStringLiteral(".writing-"));
    ASSERT_TRUE(writer) << writer.error().technical.toStdString();
    // Auto leaves the method to the writer. The reader below finds the random bytes stored, the
    // text deflated and the empty file stored.
    ASSERT_TRUE(writer.addFile(QStringLiteral("picture.doc"),
                               dir.filePath(QStringLiteral("picture.doc")), ZipCompression::Auto));
    ASSERT_TRUE(writer.addFile(QStringLiteral("report.doc"),
                               dir.filePath(QStringLiteral("report.doc")), ZipCompression::Auto));
    ASSERT_TRUE(writer.addFile(QStringLiteral("empty.doc"),
                               dir.filePath(QStringLiteral("empty.doc")), ZipCompression::Auto));
    ASSERT_TRUE(writer.addBytes(QStringLiteral("照片/说明.txt"), report, ZipCompression::Store));
    ASSERT_TRUE(writer.commit()) << writer.error().technical.toStdString();
    // moveTo returns an empty string on success.
    EXPECT_TRUE(writer.moveTo(target).isEmpty());
    // Three input files plus the archive, so the temporary file is gone.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 4);

    ZipReader reader = ZipReader::openFile(target, {}, ZipReader::Check::Strict);
    ASSERT_TRUE(reader) << reader.error().technical.toStdString();
    const struct {
        const char* name;
        QByteArray bytes;
        ZipCompression method;
    } expected[] = {
        {"picture.doc", picture, ZipCompression::Store},
        {"report.doc", report, ZipCompression::Deflate},
        {"empty.doc", QByteArray(), ZipCompression::Store},
        {"照片/说明.txt", report, ZipCompression::Store},
    };
    ASSERT_EQ(reader.count(), 4);
    for (qint64 i = 0; i < 4; ++i) {
        SCOPED_TRACE(expected[i].name);
        // Entry names round-trip as UTF-8, including a folder in the name.
        EXPECT_EQ(reader.name(i), QString::fromUtf8(expected[i].name));
        EXPECT_EQ(reader.compression(i), expected[i].method);
        EXPECT_EQ(reader.declaredSize(i), expected[i].bytes.size());
        EXPECT_EQ(reader.readAll(i), expected[i].bytes);
    }
    // Storing every entry whole would come to 2 × report + picture plus headers. Being under that
    // shows that report.doc really shrank.
    EXPECT_LT(fileBytes(target).size(), 2 * report.size() + picture.size());
}

TEST(ZipArchive, InMemoryArchivesAndWritesNotMovedLeaveNothing) {
    ZipWriter memory = ZipWriter::inMemory();
    ASSERT_TRUE(memory);
    // Gives the entries a fixed modification time.
    memory.setModificationTime(315532800);
    ASSERT_TRUE(memory.addBytes(QStringLiteral("a.xml"), "<a/>", ZipCompression::Deflate));
    // A second entry with the same name replaces the first, so the archive holds one entry with
    // the last bytes.
    ASSERT_TRUE(memory.addBytes(QStringLiteral("a.xml"), "<b/>", ZipCompression::Deflate));
    ASSERT_TRUE(memory.commit());
    ZipReader reader = ZipReader::openBytes(memory.bytes());
    ASSERT_TRUE(reader);
    ASSERT_EQ(reader.count(), 1);
    EXPECT_EQ(reader.readAll(0), QByteArray("<b/>"));

    QTemporaryDir dir;
    {
        // The block ends this writer after commit but without moveTo. Its temporary file must then
        // be removed, leaving the folder empty.
        ZipWriter abandoned = ZipWriter::toTemporaryFile(dir.filePath(QStringLiteral("a.esp")),
                                                         QStringLiteral(".writing-"));
        ASSERT_TRUE(abandoned.addBytes(QStringLiteral("x"), "x", ZipCompression::Store));
        ASSERT_TRUE(abandoned.commit());
        EXPECT_TRUE(QFile::exists(abandoned.temporaryPath()));
    }
    EXPECT_TRUE(QDir(dir.path())
                    .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)
                    .isEmpty());

    // The parent folder does not exist, so the writer is invalid from creation, with kind File and
    // a cause.
    ZipWriter nowhere = ZipWriter::toTemporaryFile(dir.filePath(QStringLiteral("no/a.esp")),
                                                   QStringLiteral(".writing-"));
    EXPECT_FALSE(nowhere);
    EXPECT_EQ(nowhere.error().kind, ZipError::Kind::File);
    EXPECT_FALSE(nowhere.error().cause.isEmpty());
}

// What the reader refuses, each with its kind and a Chinese cause.
TEST(ZipArchive, ReaderRefusesWithKindAndCause) {
    ZipWriter writer = ZipWriter::inMemory();
    ASSERT_TRUE(
        writer.addBytes(QStringLiteral("1"), "stored and then damaged", ZipCompression::Store));
    ASSERT_TRUE(
        writer.addBytes(QStringLiteral("2"), QByteArray(3000, 'z'), ZipCompression::Deflate));
    ASSERT_TRUE(
        writer.addBytes(QStringLiteral("3"), QByteArray(3000, 'z'), ZipCompression::Deflate));
    ASSERT_TRUE(writer.commit());
    const QByteArray archive = writer.bytes();

    // Opens with the given limits and checks that success and kind None go together, and that a
    // failure carries a cause.
    const auto kindOfOpening = [](const QByteArray& bytes, const store::ZipLimits& limits) {
        const ZipReader r = ZipReader::openBytes(bytes, limits);
        EXPECT_EQ(bool(r), r.error().kind == ZipError::Kind::None);
        if (!r) {
            EXPECT_FALSE(r.error().cause.isEmpty());
        }
        return r.error().kind;
    };
    EXPECT_EQ(kindOfOpening(archive, {}), ZipError::Kind::None);
    EXPECT_EQ(kindOfOpening("plain text, no archive", {}), ZipError::Kind::NotAnArchive);
    // Half an archive is reported as NotAnArchive, not as damage.
    EXPECT_EQ(kindOfOpening(archive.left(archive.size() / 2), {}), ZipError::Kind::NotAnArchive);
    store::ZipLimits two;
    two.maxEntries = 2;
    // Three entries against a limit of two.
    EXPECT_EQ(kindOfOpening(archive, two), ZipError::Kind::TooManyEntries);

    QTemporaryDir dir;
    writeFile(dir.filePath(QStringLiteral("empty.esp")), QByteArray());
    const ZipReader empty = ZipReader::openFile(dir.filePath(QStringLiteral("empty.esp")));
    EXPECT_EQ(empty.error().kind, ZipError::Kind::NotAnArchive);
    EXPECT_EQ(empty.error().cause, QStringLiteral("不是 ZIP 压缩文件"));

    // The total counts what comes out over all reads: each entry fits, the two together not.
    store::ZipLimits small;
    // Entry 2 yields 3000 bytes, within 5000. Entry 3 would bring the total to 6000, so it fails
    // with TooLarge.
    small.maxTotalBytes = 5000;
    ZipReader capped = ZipReader::openBytes(archive, small);
    ASSERT_TRUE(capped);
    EXPECT_TRUE(capped.readAll(1));
    EXPECT_FALSE(capped.readAll(2));
    EXPECT_EQ(capped.error().kind, ZipError::Kind::TooLarge);
    // Once the cap is reached, a further read of entry 0 fails with TooLarge as well.
    EXPECT_FALSE(capped.readAll(0, 5));
    EXPECT_EQ(capped.error().kind, ZipError::Kind::TooLarge);

    QByteArray damaged = archive;
    // The replacement has the same length inside the stored entry, so offsets and sizes still
    // match and only the content differs from what the entry records.
    damaged.replace("and then damaged", "and then DAMAGED");
    ZipReader reader = ZipReader::openBytes(damaged);
    // Opening still succeeds, because only entry content was changed.
    ASSERT_TRUE(reader);
    EXPECT_FALSE(reader.readAll(0));
    EXPECT_EQ(reader.error().kind, ZipError::Kind::Damaged);
    EXPECT_EQ(reader.error().cause, QStringLiteral("压缩文件的内容已损坏"));
    // Damage to one entry does not stop the others from being read.
    EXPECT_EQ(reader.readAll(1), QByteArray(3000, 'z'));
}

} // namespace
