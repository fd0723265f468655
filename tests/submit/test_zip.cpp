/*
 * Exercises the package writer (submit::packageFiles, submit::ZipData) and reader
 * (submit::extractPackage, submit::isZipArchive) against archives built and inspected directly
 * through libzip. Helpers create archives the program would not write, read entries back with
 * their compression methods, and patch raw header bytes to forge sizes, checksums or data offsets.
 * Writer tests cover entry order and naming, in-place updates of a package of the same report, and
 * read-back checks through the written hook. They also cover size limits and kills run in a child
 * process, and a folder left unchanged after a failed write. Reader tests cover name flattening,
 * refusing to overwrite, size and entry caps, and damaged or non-archive input.
 */
#include "FileSizeLimit.h"
#include "submit/Zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// Readable failure output.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace {

using Entries = std::vector<std::pair<QString, QByteArray>>;

// One entry for makeArchive: a name ending in '/' becomes a directory entry and its data and
// method are ignored; otherwise the data is added with the given method, deflate unless a case
// asks for store.
struct Entry {
    QByteArray name;
    QByteArray data;
    zip_int32_t method = ZIP_CM_DEFLATE;
};

// Creates missing parent folders first; a failing ASSERT returns from this helper only, so the
// caller carries on and fails later on the contents.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// A path that cannot be opened reads as an empty array, the same as an empty file.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Everything in a folder, hidden files included, so stray temporary files show up.
QStringList listing(const QString& folder) {
    // Sorted by name, so two listings compare equal only when the same entries exist; '.' and '..'
    // are left out since every folder has them.
    return QDir(folder).entryList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// Data that deflate cannot shrink to nothing, so a wrong byte cannot hide.
QByteArray sample(int size, int seed) {
    // Bytes come from a xorshift sequence with a fixed seed, so the same size and seed give the
    // same data in every run, and different seeds give different data.
    QByteArray bytes(size, Qt::Uninitialized);
    quint32 x = 2463534242u + quint32(seed);
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // About one value in seven becomes an arbitrary byte and the rest a lowercase letter:
        // mostly text that deflate shrinks, but never a run it could reduce to almost nothing.
        c = char(x % 7 == 0 ? x >> 24 : 'a' + x % 26);
    }
    return bytes;
}

// Builds archives the program itself would never write, straight through libzip.
void makeArchive(const QString& path, const std::vector<Entry>& entries) {
    int code = 0;
    // ZIP_TRUNCATE discards whatever is at the path, so a loop can rebuild the same target in each
    // iteration.
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(za, nullptr);
    for (const Entry& e : entries) {
        zip_int64_t index;
        if (e.name.endsWith('/')) {
            index = zip_dir_add(za, e.name.constData(), ZIP_FL_ENC_UTF_8);
        } else {
            // With freep 0 libzip does not take the buffer and reads it only at zip_close, so the
            // entry data must outlive that call; here the caller's vector holds it.
            zip_source_t* src = zip_source_buffer(za, e.data.constData(), e.data.size(), 0);
            ASSERT_NE(src, nullptr);
            index = zip_file_add(za, e.name.constData(), src, ZIP_FL_ENC_UTF_8);
            ASSERT_GE(index, 0) << zip_strerror(za);
            // Store or deflate per entry; ZIP_CM_STORE leaves the bytes verbatim in the file,
            // which the damaged-entry reader test needs so it can edit them in place.
            ASSERT_EQ(zip_set_file_compression(za, zip_uint64_t(index), e.method, 0), 0);
        }
        // Checked again here for the directory branch, whose index is not checked above.
        ASSERT_GE(index, 0) << zip_strerror(za);
    }
    // Closing is where the data is compressed and written; on failure the message comes from the
    // still-open handle.
    ASSERT_EQ(zip_close(za), 0) << zip_strerror(za);
}

// Names (decoded strictly, so a missing UTF-8 flag shows) and contents in archive order.
Entries readArchive(const QString& path, std::vector<zip_int32_t>* methods = nullptr) {
    Entries entries;
    int code = 0;
    zip_t* za = zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code);
    EXPECT_NE(za, nullptr) << "error " << code;
    if (!za)
        return entries;
    for (zip_int64_t i = 0; i < zip_get_num_entries(za, 0); ++i) {
        zip_stat_t st;
        // Strict decoding converts a name without the UTF-8 flag from CP437, so a UTF-8 name
        // written without the flag comes back different and the comparison fails.
        zip_stat_index(za, zip_uint64_t(i), ZIP_FL_ENC_STRICT, &st);
        // The buffer is sized from the stat size and zip_fread must fill it exactly; a short read
        // fails the expectation but the entry is still recorded.
        QByteArray data(qsizetype(st.size), Qt::Uninitialized);
        zip_file_t* file = zip_fopen_index(za, zip_uint64_t(i), 0);
        EXPECT_EQ(zip_fread(file, data.data(), st.size), zip_int64_t(st.size));
        zip_fclose(file);
        entries.emplace_back(QString::fromUtf8(st.name), data);
        if (methods)
            methods->push_back(st.comp_method);
    }
    // Discarded rather than closed, so checking an archive never rewrites it.
    zip_discard(za);
    return entries;
}

// Writes the low width bytes of value, least significant first; for example, 0xFFFF with width 2
// gives FF FF, and 100 with width 4 gives 64 00 00 00.
void putLittleEndian(QByteArray& bytes, qsizetype at, quint32 value, int width) {
    for (int i = 0; i < width; ++i)
        bytes[at + i] = char(value >> (8 * i));
}

quint32 getLittleEndian16(const QByteArray& bytes, qsizetype at) {
    // Reads a two-byte little-endian field, the form ZIP headers use for the name and extra field
    // lengths.
    return quint8(bytes[at]) | quint32(quint8(bytes[at + 1])) << 8;
}

// Offsets of the local and the central header of an entry.
std::pair<qsizetype, qsizetype> headersOf(const QByteArray& bytes, const QByteArray& name) {
    qsizetype local = -1;
    qsizetype central = -1;
    // Every occurrence of "PK" is tried as a header start, so matches inside file data are tested
    // too; the signature and the name at the header's fixed offsets must both agree, and a later
    // match overrides an earlier one.
    for (qsizetype at = 0; (at = bytes.indexOf("PK", at)) >= 0; ++at) {
        // In a local header the name length sits at offset 26 and the name at 30; in a central
        // header the length is at 28 and the name at 46.
        if (bytes.mid(at, 4) == QByteArray("PK\x03\x04", 4) &&
            bytes.mid(at + 30, getLittleEndian16(bytes, at + 26)) == name)
            local = at;
        if (bytes.mid(at, 4) == QByteArray("PK\x01\x02", 4) &&
            bytes.mid(at + 46, getLittleEndian16(bytes, at + 28)) == name)
            central = at;
    }
    EXPECT_GE(local, 0);
    // The central directory follows the data, so its header must lie after the local one.
    EXPECT_GT(central, local);
    return {local, central};
}

// Makes both headers of an entry claim another uncompressed size.
void lieAboutSize(const QString& path, const QByteArray& name, quint32 claimed) {
    QByteArray bytes = readFile(path);
    const auto [local, central] = headersOf(bytes, name);
    // Offset 22 of the local header and 24 of the central one hold the uncompressed size; changing
    // both keeps the headers consistent with each other, so only the data itself shows the lie.
    putLittleEndian(bytes, local + 22, claimed, 4);
    putLittleEndian(bytes, central + 24, claimed, 4);
    writeFile(path, bytes);
}

// Points the data of an entry beyond the end of the file, which only copying it reveals.
void damageEntry(const QString& path, const QByteArray& name) {
    QByteArray bytes = readFile(path);
    // Offset 28 of the local header is the extra field length; 0xFFFF moves where the data is
    // taken to start, for these small archives past the end of the file, while the central
    // directory still lists the entry normally.
    putLittleEndian(bytes, headersOf(bytes, name).first + 28, 0xFFFF, 2);
    writeFile(path, bytes);
}

// An entry of zeros produced on demand, so a huge archive costs no memory.
struct Zeros {
    // Total number of bytes the source yields.
    zip_uint64_t size;
    // Bytes handed out since the last open; reset on open so a second read starts again from zero.
    zip_uint64_t done = 0;
};

zip_int64_t zerosSource(void* state, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    auto* z = static_cast<Zeros*>(state);
    switch (cmd) {
    case ZIP_SOURCE_OPEN:
        z->done = 0;
        return 0;
    case ZIP_SOURCE_READ: {
        // Hands out at most len bytes and zero once size is reached, which marks the end of data;
        // for example, size 10 and len 4 give 4, 4, 2, then 0.
        const zip_uint64_t n = std::min(len, z->size - z->done);
        std::memset(data, 0, n);
        z->done += n;
        return zip_int64_t(n);
    }
    // Nothing to release: the state belongs to the caller.
    case ZIP_SOURCE_CLOSE:
    case ZIP_SOURCE_FREE:
        return 0;
    // Reports the size in advance, so the entry's length is known before any data is read.
    case ZIP_SOURCE_STAT: {
        auto* st = static_cast<zip_stat_t*>(data);
        zip_stat_init(st);
        st->size = z->size;
        st->valid |= ZIP_STAT_SIZE;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        return zip_error_to_data(nullptr, data, len);
    // Declares the commands handled above; the list ends with -1 as the bitmap call requires.
    case ZIP_SOURCE_SUPPORTS:
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                              ZIP_SOURCE_STAT, ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE,
                                              -1);
    // Any other command is reported as unsupported.
    default:
        return -1;
    }
}

// A report document naming a contract number.
QByteArray reportOf(const char* contract, const char* projectName) {
    // The contract number goes in the HTBH field; tests vary it so the writer treats an existing
    // package as the same report or as another one.
    return QByteArray("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Data><Form Name=\"jxbg\">"
                      "<Field Name=\"XMMC\">") +
           projectName + "</Field><Field Name=\"HTBH\">" + contract + "</Field></Form></Data>\r\n";
}

class ZipTest : public testing::Test {
protected:
    QString path(const QString& relative) const { return dir_.filePath(relative); }
    // Writes the bytes under attach/ in the fixture folder and returns the full path, which is
    // what the writer is given as a listed file.
    QString staged(const QString& name, const QByteArray& bytes) const {
        writeFile(path(QStringLiteral("attach/") + name), bytes);
        return path(QStringLiteral("attach/") + name);
    }

private:
    // Removed, with everything in it, when the test ends.
    QTemporaryDir dir_;
};

// ---------------------------------------------------------------------------------------
// Writer

TEST_F(ZipTest, PackageListsReportAndDocumentAlwaysAndOptionalFilesWhenPresent) {
    // Each case gives the files present in a staging folder and the paths packageFiles must
    // return, in that order: 1.doc and Data.xml lead even when absent, then the recognised
    // optional files present follow in name order here, and the unrecognised other.doc is left
    // out.
    const struct {
        QStringList present;
        QStringList expected;
    } cases[] = {
        {{}, {QStringLiteral("1.doc"), QStringLiteral("Data.xml")}},
        {{QStringLiteral("jsbg.doc"), QStringLiteral("2.doc")},
         {QStringLiteral("1.doc"), QStringLiteral("Data.xml"), QStringLiteral("2.doc"),
          QStringLiteral("jsbg.doc")}},
        {{QStringLiteral("gzbg.doc"), QStringLiteral("1.doc"), QStringLiteral("jsbg.doc"),
          QStringLiteral("2.doc"), QStringLiteral("other.doc")},
         {QStringLiteral("1.doc"), QStringLiteral("Data.xml"), QStringLiteral("2.doc"),
          QStringLiteral("gzbg.doc"), QStringLiteral("jsbg.doc")}},
        // The report's record travels with it.
        {{QStringLiteral("report-digest.json"), QStringLiteral("1.doc")},
         {QStringLiteral("1.doc"), QStringLiteral("Data.xml"),
          QStringLiteral("report-digest.json")}},
    };
    for (const auto& c : cases) {
        QTemporaryDir staging;
        // Only existence matters here, not contents.
        for (const QString& name : c.present)
            writeFile(staging.filePath(name), "x");
        QStringList expected;
        for (const QString& name : c.expected)
            expected << staging.filePath(name);
        // The case's present names are printed on failure to tell the cases apart.
        EXPECT_EQ(submit::packageFiles(staging.path()), expected)
            << c.present.join(u',').toStdString();
    }
}

TEST_F(ZipTest, WritesDeflatedEntriesInListOrderUnderBareUtf8Names) {
    // Each listed file must reappear byte for byte, so the contents differ from one another.
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"GB2312\"?><Data/>";
    const QByteArray report = sample(300 * 1024, 1);
    const QByteArray photo = sample(5000, 2);
    // Not in alphabetical order, so a sorting writer shows.
    const QStringList files{staged(QStringLiteral("Data.xml"), xml),
                            staged(QStringLiteral("1.doc"), report),
                            staged(QStringLiteral("照片.doc"), photo)};

    // The target folder must exist beforehand; a later test shows the writer fails when it does
    // not.
    QDir().mkpath(path(QStringLiteral("out")));
    const submit::ZipResult written = submit::ZipData(path(QStringLiteral("out/a.esp")), files);
    ASSERT_TRUE(written.ok) << written.message.toStdString();
    EXPECT_TRUE(written.message.isEmpty());
    EXPECT_TRUE(written.skipped.isEmpty());

    std::vector<zip_int32_t> methods;
    const Entries expected{{QStringLiteral("Data.xml"), xml},
                           {QStringLiteral("1.doc"), report},
                           {QStringLiteral("照片.doc"), photo}};
    // Entry names are the bare file names without the attach/ folder, and the CJK name must carry
    // the UTF-8 flag to survive strict decoding.
    EXPECT_EQ(readArchive(path(QStringLiteral("out/a.esp")), &methods), expected);
    EXPECT_EQ(methods, std::vector<zip_int32_t>(3, ZIP_CM_DEFLATE));
    // Only the package remains in the output folder, so no temporary file is left after success.
    EXPECT_EQ(listing(path(QStringLiteral("out"))), QStringList{QStringLiteral("a.esp")});
}

TEST_F(ZipTest, ReportsProgressUpToCompletion) {
    const QStringList files{staged(QStringLiteral("1.doc"), sample(200000, 3))};
    std::vector<double> seen;
    // The callback collects every progress fraction reported.
    ASSERT_TRUE(submit::ZipData(path(QStringLiteral("a.esp")), files, [&](double done) {
                    seen.push_back(done);
                }).ok);
    ASSERT_FALSE(seen.empty());
    // Progress may never go backwards, and it must end at exactly 1.0.
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_DOUBLE_EQ(seen.back(), 1.0);
}

TEST_F(ZipTest, LeavesOutListedFilesThatDoNotExist) {
    const QString missing = path(QStringLiteral("attach/1.doc"));
    // A missing file and a folder are both listed; only the real file should be packed.
    const QStringList files{missing, staged(QStringLiteral("Data.xml"), "<Data/>"),
                            path(QStringLiteral("attach"))};
    const submit::ZipResult result = submit::ZipData(path(QStringLiteral("a.esp")), files);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    // Skipped paths are reported as given, in list order, and skipping them does not fail the
    // write.
    EXPECT_EQ(result.skipped, (QStringList{missing, path(QStringLiteral("attach"))}));
    EXPECT_EQ(readArchive(path(QStringLiteral("a.esp"))),
              (Entries{{QStringLiteral("Data.xml"), "<Data/>"}}));
}

TEST_F(ZipTest, UpdatesAnExistingPackageOfTheSameReportKeepingTheRest) {
    const QString target = path(QStringLiteral("a.esp"));
    // The earlier package has the same contract number and holds gzbg.doc, which is not listed
    // now.
    makeArchive(target, {{"1.doc", "old report"},
                         {"gzbg.doc", "work report"},
                         {"Data.xml", reportOf("CW2008-07", "old")}});
    const QStringList files{staged(QStringLiteral("1.doc"), "new report"),
                            staged(QStringLiteral("Data.xml"), reportOf("CW2008-07", "new"))};
    const submit::ZipResult result = submit::ZipData(target, files);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_TRUE(result.updatedInPlace);
    // Listed entries replace their namesakes in their old positions, and the unlisted gzbg.doc
    // survives between them.
    EXPECT_EQ(readArchive(target),
              (Entries{{QStringLiteral("1.doc"), "new report"},
                       {QStringLiteral("gzbg.doc"), "work report"},
                       {QStringLiteral("Data.xml"), reportOf("CW2008-07", "new")}}));
}

// A package of another report, or one whose report cannot be told, is never mixed with this
// one: the new package holds only what is listed now.
TEST_F(ZipTest, WritesAFreshPackageOverOneOfAnotherReport) {
    const QByteArray ours = reportOf("CW2008-07", "B");
    // Each case pairs an earlier package with a staged Data.xml that cannot be matched to it; the
    // last case stages a report with no contract, so even an earlier package that also lacks one
    // does not match.
    const struct {
        const char* name;
        std::vector<Entry> existing;
        QByteArray staged;
    } cases[] = {
        {"another contract number", {{"Data.xml", reportOf("CW2001-01", "A")}}, ours},
        {"no report document", {}, ours},
        {"report document that does not parse", {{"Data.xml", "<Data><Form"}}, ours},
        {"no contract number in the package", {{"Data.xml", "<Data/>"}}, ours},
        {"no contract number staged", {{"Data.xml", "<Data/>"}}, "<Data/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString target = path(QStringLiteral("a.esp"));
        std::vector<Entry> existing = c.existing;
        // Entries an in-place update would keep, so their absence proves that a fresh package was
        // written.
        existing.push_back({"gzbg.doc", "work report of A"});
        existing.push_back({"1.doc", "report of A"});
        makeArchive(target, existing);
        const QStringList files{staged(QStringLiteral("Data.xml"), c.staged)};
        const submit::ZipResult result = submit::ZipData(target, files);
        ASSERT_TRUE(result.ok) << result.message.toStdString();
        EXPECT_FALSE(result.updatedInPlace);
        EXPECT_EQ(readArchive(target), (Entries{{QStringLiteral("Data.xml"), c.staged}}));
    }
}

// A package that does not read back as written never takes the place of the earlier one.
TEST_F(ZipTest, AWrittenPackageThatDoesNotReadBackLeavesTheEarlierOne) {
    const struct {
        const char* name;
        std::function<void(QByteArray&)> damage;
    } cases[] = {
        {"a byte of compressed data flipped",
         [](QByteArray& bytes) {
             const auto [local, central] = headersOf(bytes, "1.doc");
             Q_UNUSED(central);
             // The 30 fixed header bytes plus the 5 bytes of "1.doc" reach the entry's data; 100
             // bytes further on, one byte is XORed with 0x55, which changes it whatever its value.
             bytes[local + 30 + 5 + 100] = char(bytes[local + 30 + 5 + 100] ^ 0x55);
         }},
        {"cut short", [](QByteArray& bytes) { bytes.chop(bytes.size() / 2); }},
        {"emptied", [](QByteArray& bytes) { bytes.clear(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh folder for each case, so the final listing covers only this case's files.
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("a.esp"));
        // The earlier package of the same report, kept byte for byte to compare against after the
        // failed write.
        makeArchive(target, {{"Data.xml", reportOf("CW2008-07", "earlier")}});
        const QByteArray earlier = readFile(target);
        writeFile(dir.filePath(QStringLiteral("1.doc")), sample(20000, 7));
        writeFile(dir.filePath(QStringLiteral("Data.xml")), reportOf("CW2008-07", "now"));
        // The hook gets the path of the package just written and damages it on disk; the unchanged
        // target shows that the writer's read-back check runs on these bytes before the target is
        // replaced.
        submit::setArchiveWrittenHook([&](const QString& written) {
            QByteArray bytes = readFile(written);
            c.damage(bytes);
            writeFile(written, bytes);
        });
        const submit::ZipResult result =
            submit::ZipData(target, {dir.filePath(QStringLiteral("1.doc")),
                                     dir.filePath(QStringLiteral("Data.xml"))});
        // Cleared at once, so later writes are not damaged.
        submit::setArchiveWrittenHook(nullptr);
        EXPECT_FALSE(result.ok);
        // The message must carry the Chinese word the writer uses for this check.
        EXPECT_TRUE(result.message.contains(QStringLiteral("校验")))
            << result.message.toStdString();
        EXPECT_EQ(readFile(target), earlier);
        // No temporary package is left beside the target after the failure.
        EXPECT_EQ(listing(dir.path()),
                  (QStringList{QStringLiteral("1.doc"), QStringLiteral("Data.xml"),
                               QStringLiteral("a.esp")}));
    }
}

// The package is larger than the file system allows: the writer says so in Chinese and the
// earlier package stays byte for byte, with nothing left beside it.
TEST_F(ZipTest, ASizeLimitFailsTheWriteAndKeepsTheEarlierPackage) {
    const QString target = path(QStringLiteral("a.esp"));
    makeArchive(target, {{"Data.xml", reportOf("CW2008-07", "earlier")}});
    const QByteArray earlier = readFile(target);
    const QStringList files{staged(QStringLiteral("1.doc"), sample(200000, 8)),
                            staged(QStringLiteral("Data.xml"), reportOf("CW2008-07", "now"))};
    // A listing of the fixture folder before the write, to show that the failed write leaves
    // nothing behind.
    const QStringList before = listing(path(QString()));
    // The write runs in a child process with a 100000-byte file size limit and hands back only its
    // message; the 200000-byte sample has to outgrow that limit once packed.
    const QString message = testing_support::inChildWithFileSizeLimit(
        100000, [&] { return submit::ZipData(target, files).message; });
    EXPECT_TRUE(message.contains(QStringLiteral("文件超过了系统允许的大小")))
        << message.toStdString();
    EXPECT_EQ(readFile(target), earlier);
    // Apart from the unchanged target, no temporary file remains in the folder.
    EXPECT_EQ(listing(path(QString())), before);
}

TEST_F(ZipTest, ReplacesAnExistingFileThatIsNoArchive) {
    const QString target = path(QStringLiteral("a.esp"));
    // Plain text at the target path is no package to update; it is overwritten by a fresh one.
    writeFile(target, "just some text, certainly no archive\n");
    const QStringList files{staged(QStringLiteral("Data.xml"), "<Data/>")};
    const submit::ZipResult result = submit::ZipData(target, files);
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(readArchive(target), (Entries{{QStringLiteral("Data.xml"), "<Data/>"}}));
}

// Each case prepares a folder and returns the archive path and the file list; the write must
// fail with a message and leave the folder exactly as it was.
TEST_F(ZipTest, FailedWriteLeavesEverythingAsItWas) {
    using Setup = std::function<std::pair<QString, QStringList>(const QString& dir)>;
    // Writes a file under dir and returns its path, so a case can create a file and list it in one
    // expression.
    const auto file = [](const QString& dir, const char* name, const QByteArray& bytes) {
        writeFile(dir + u'/' + QString::fromUtf8(name), bytes);
        return dir + u'/' + QString::fromUtf8(name);
    };
    const std::pair<const char*, Setup> cases[] = {
        {"folder of the archive is a file",
         [&](const QString& dir) {
             // A plain file named blocker makes blocker/a.esp impossible to create.
             file(dir, "blocker", "a file where a folder should be");
             return std::pair(dir + QStringLiteral("/blocker/a.esp"),
                              QStringList{file(dir, "Data.xml", "<Data/>")});
         }},
        {"folder of the archive does not exist",
         [&](const QString& dir) {
             return std::pair(dir + QStringLiteral("/missing/a.esp"),
                              QStringList{file(dir, "Data.xml", "<Data/>")});
         }},
        {"archive path is a folder",
         [&](const QString& dir) {
             // A folder sits at the archive path itself.
             QDir(dir).mkdir(QStringLiteral("a.esp"));
             return std::pair(dir + QStringLiteral("/a.esp"),
                              QStringList{file(dir, "Data.xml", "<Data/>")});
         }},
        {"no listed file exists",
         [&](const QString& dir) {
             // A user's file at the target that a failed write must not touch, while the only
             // listed file is missing: when every listed file is skipped the write fails, unlike
             // the case where some files remain.
             file(dir, "a.esp", "not an archive, but the user's file");
             return std::pair(dir + QStringLiteral("/a.esp"),
                              QStringList{dir + QStringLiteral("/1.doc")});
         }},
        {"two listed files share a name",
         [&](const QString& dir) {
             const QString target = dir + QStringLiteral("/a.esp");
             makeArchive(target, {{"1.doc", "old report"}});
             // Both files would be stored as bare 1.doc, so the writer must refuse rather than
             // keep one of them, and the earlier archive must stay as it was.
             return std::pair(
                 target, QStringList{file(dir, "1.doc", "new"), file(dir, "sub/1.doc", "other")});
         }},
    };
    for (const auto& [name, setup] : cases) {
        SCOPED_TRACE(name);
        QTemporaryDir dir;
        const auto [target, files] = setup(dir.path());
        // A snapshot of each top-level name with its contents as readFile returns them, compared
        // after the write.
        std::vector<std::pair<QString, QByteArray>> before;
        for (const QString& entry : listing(dir.path()))
            before.emplace_back(entry, readFile(dir.filePath(entry)));

        const submit::ZipResult result = submit::ZipData(target, files);
        EXPECT_FALSE(result.ok);
        // The message must name the target in native separators, so the user sees which package
        // failed.
        EXPECT_TRUE(result.message.contains(QDir::toNativeSeparators(target)))
            << result.message.toStdString();

        std::vector<std::pair<QString, QByteArray>> after;
        for (const QString& entry : listing(dir.path()))
            after.emplace_back(entry, readFile(dir.filePath(entry)));
        EXPECT_EQ(after, before);
    }
}

// ---------------------------------------------------------------------------------------
// Reader

TEST_F(ZipTest, ReaderRestoresWhatTheWriterWrote) {
    const QByteArray report = sample(400 * 1024, 4);
    const QStringList files{staged(QStringLiteral("1.doc"), report),
                            staged(QStringLiteral("Data.xml"), "<Data/>"),
                            staged(QStringLiteral("照片.doc"), "photo")};
    ASSERT_TRUE(submit::ZipData(path(QStringLiteral("a.esp")), files).ok);
    QDir().mkdir(path(QStringLiteral("dest")));

    // The writer's own archive, extracted with the default limits into an empty folder.
    const submit::ExtractResult result =
        submit::extractPackage(path(QStringLiteral("a.esp")), path(QStringLiteral("dest")));
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    // Extracted names come back in archive order, which is the order the files were listed.
    EXPECT_EQ(result.extracted, (QStringList{QStringLiteral("1.doc"), QStringLiteral("Data.xml"),
                                             QStringLiteral("照片.doc")}));
    EXPECT_EQ(readFile(path(QStringLiteral("dest/1.doc"))), report);
    EXPECT_EQ(readFile(path(QStringLiteral("dest/Data.xml"))), "<Data/>");
    EXPECT_EQ(readFile(path(QStringLiteral("dest/照片.doc"))), "photo");
    // Exactly three files, so nothing beyond the entries was created.
    EXPECT_EQ(listing(path(QStringLiteral("dest"))).size(), 3);
}

// A document that is compressed already is stored, one with text deflated; readers see two
// ordinary entries.
TEST_F(ZipTest, StoresCompressedDocumentsDeflatesTheRestAndReadsBothBack) {
    // Bytes from a 64-bit xorshift generator have no structure to exploit, like an already
    // compressed document, so the writer is expected to store them.
    QByteArray compressed(1024 * 1024, Qt::Uninitialized);
    quint64 x = 88172645463325252ull;
    for (char& c : compressed) {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        c = char(x >> 32);
    }
    const QByteArray report = sample(1024 * 1024, 5);
    const QStringList files{staged(QStringLiteral("gzbg.doc"), compressed),
                            staged(QStringLiteral("jsbg.doc"), report),
                            staged(QStringLiteral("Data.xml"), "<Data/>")};
    ASSERT_TRUE(submit::ZipData(path(QStringLiteral("a.esp")), files).ok);

    std::vector<zip_int32_t> methods;
    const Entries expected{{QStringLiteral("gzbg.doc"), compressed},
                           {QStringLiteral("jsbg.doc"), report},
                           {QStringLiteral("Data.xml"), "<Data/>"}};
    EXPECT_EQ(readArchive(path(QStringLiteral("a.esp")), &methods), expected);
    // gzbg.doc is stored, while the compressible jsbg.doc and Data.xml are deflated, in listing
    // order.
    EXPECT_EQ(methods, (std::vector<zip_int32_t>{ZIP_CM_STORE, ZIP_CM_DEFLATE, ZIP_CM_DEFLATE}));

    QDir().mkdir(path(QStringLiteral("dest")));
    const submit::ExtractResult result =
        submit::extractPackage(path(QStringLiteral("a.esp")), path(QStringLiteral("dest")));
    ASSERT_TRUE(result.ok) << result.message.toStdString();
    EXPECT_EQ(readFile(path(QStringLiteral("dest/gzbg.doc"))), compressed);
    EXPECT_EQ(readFile(path(QStringLiteral("dest/jsbg.doc"))), report);

    // Another ZIP reader, where one is installed, finds nothing unusual in either kind.
    const QString unzip = QStandardPaths::findExecutable(QStringLiteral("unzip"));
    // Skipped when no unzip is found; -tq tests every entry quietly, and the exit code is 0 only
    // if all of them pass.
    if (!unzip.isEmpty()) {
        QProcess check;
        check.start(unzip, {QStringLiteral("-tq"), path(QStringLiteral("a.esp"))});
        // Waits up to 60 seconds for the check to end.
        ASSERT_TRUE(check.waitForFinished(60000));
        EXPECT_EQ(check.exitCode(), 0) << check.readAllStandardOutput().toStdString();
    }
}

// One entry name and the single file it should produce in the destination.
struct NameCase {
    const char* entry;
    const char* file; // what lands in the destination; "" for nothing
};

// Prints the entry name, so a failing parameter is readable.
void PrintTo(const NameCase& c, std::ostream* os) {
    *os << '"' << c.entry << '"';
}

// Parameterised over NameCase; each instance builds its own archive in a fresh folder.
class EntryName : public testing::TestWithParam<NameCase> {};

// Whatever the entry is called, at most one file appears, directly in the destination.
TEST_P(EntryName, LandsOnlyInsideTheDestinationUnderItsLastComponent) {
    const NameCase& c = GetParam();
    QTemporaryDir root;
    // The destination sits two levels down, so a name climbing one or two levels with .. would
    // land in inner or in the root, where the final listings would show it.
    const QString dest = root.filePath(QStringLiteral("inner/dest"));
    QDir().mkpath(dest);
    const QString archive = root.filePath(QStringLiteral("a.esp"));
    makeArchive(archive, {{c.entry, "payload"}});

    const submit::ExtractResult result = submit::extractPackage(archive, dest);
    EXPECT_TRUE(result.ok) << result.message.toStdString();
    const QString expected = QString::fromUtf8(c.file);
    // At most one file, named by the last component.
    EXPECT_EQ(listing(dest), expected.isEmpty() ? QStringList() : QStringList{expected});
    // The reported names match exactly what is on disk.
    EXPECT_EQ(result.extracted, listing(dest));
    if (!expected.isEmpty()) {
        EXPECT_EQ(readFile(dest + u'/' + expected), "payload");
    }
    // Nothing leaked beside the archive or into inner.
    EXPECT_EQ(listing(root.path()),
              (QStringList{QStringLiteral("a.esp"), QStringLiteral("inner")}));
    EXPECT_EQ(listing(root.filePath(QStringLiteral("inner"))), QStringList{QStringLiteral("dest")});
}

// Separators of both kinds and a drive prefix such as C: are stripped down to the last component;
// names that end in a separator, or whose last component is empty, . or .., yield no file, yet
// extraction still succeeds.
INSTANTIATE_TEST_SUITE_P(
    Reader, EntryName,
    testing::Values(NameCase{"Data.xml", "Data.xml"}, NameCase{"attach/1.doc", "1.doc"},
                    NameCase{"../evil.txt", "evil.txt"}, NameCase{"../../evil.txt", "evil.txt"},
                    NameCase{"/abs.txt", "abs.txt"}, NameCase{"C:drive.txt", "drive.txt"},
                    NameCase{"C:\\x\\drive.txt", "drive.txt"}, NameCase{"a\\b\\c.doc", "c.doc"},
                    NameCase{"..\\evil.txt", "evil.txt"}, NameCase{"", ""}, NameCase{".", ""},
                    NameCase{"..", ""}, NameCase{"a/..", ""}, NameCase{"a\\", ""},
                    NameCase{"folder/", ""}),
    [](const testing::TestParamInfo<NameCase>& info) {
        // Cases are numbered, since entry names hold characters that test names cannot.
        return "case" + std::to_string(info.index);
    });

TEST_F(ZipTest, ReaderNeverReplacesAnythingInTheDestination) {
    const QString dest = path(QStringLiteral("dest"));
    // An existing file named like an entry, which must keep its content.
    writeFile(dest + QStringLiteral("/1.doc"), "mine");
    // A dangling link would let a write escape to where it points.
    ASSERT_TRUE(
        QFile::link(path(QStringLiteral("outside.txt")), dest + QStringLiteral("/link.doc")));
    const QString archive = path(QStringLiteral("a.esp"));
    // x/2.doc and y/2.doc both flatten to 2.doc, and link.doc names the dangling link.
    makeArchive(archive, {{"1.doc", "theirs"},
                          {"link.doc", "escaped"},
                          {"x/2.doc", "first"},
                          {"y/2.doc", "second"},
                          {"Data.xml", "<Data/>"}});

    const submit::ExtractResult result = submit::extractPackage(archive, dest);
    EXPECT_TRUE(result.ok) << result.message.toStdString();
    // 1.doc and link.doc are refused because something already exists under those names, and the
    // second 2.doc because the first took the name; refusals still leave the result ok.
    EXPECT_EQ(result.extracted, (QStringList{QStringLiteral("2.doc"), QStringLiteral("Data.xml")}));
    EXPECT_EQ(readFile(dest + QStringLiteral("/1.doc")), "mine");
    EXPECT_EQ(readFile(dest + QStringLiteral("/2.doc")), "first");
    // The link's target was never created, so nothing was written through the link.
    EXPECT_FALSE(QFileInfo::exists(path(QStringLiteral("outside.txt"))));
    EXPECT_EQ(listing(dest), (QStringList{QStringLiteral("1.doc"), QStringLiteral("2.doc"),
                                          QStringLiteral("Data.xml"), QStringLiteral("link.doc")}));
}

TEST_F(ZipTest, ReaderRefusesAnArchiveBeyondTheDefaultSizeBeforeWritingAnything) {
    const QString archive = path(QStringLiteral("big.esp"));
    // 201 MiB of zeros produced by zerosSource, so neither memory nor disk holds the uncompressed
    // data.
    Zeros zeros{201ull * 1024 * 1024};
    int code = 0;
    // ZIP_CREATE without truncate, since the path is new in the fixture folder.
    zip_t* za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE, &code);
    ASSERT_NE(za, nullptr);
    zip_source_t* src = zip_source_function(za, zerosSource, &zeros);
    // Once added, the source belongs to the archive.
    ASSERT_GE(zip_file_add(za, "zeros.doc", src, 0), 0);
    // Level 1 deflate; zeros compress so far that the archive file stays small while its header
    // records the full uncompressed size.
    ASSERT_EQ(zip_set_file_compression(za, 0, ZIP_CM_DEFLATE, 1), 0);
    ASSERT_EQ(zip_close(za), 0) << zip_strerror(za);
    QDir().mkdir(path(QStringLiteral("dest")));

    const submit::ExtractResult result =
        submit::extractPackage(archive, path(QStringLiteral("dest")));
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.message.isEmpty());
    // The destination stays empty, so the refusal came from the declared size before extraction
    // began.
    EXPECT_TRUE(listing(path(QStringLiteral("dest"))).isEmpty());
}

// Headers that understate the size are caught while the data streams; the file being written
// is removed, files completed before stay.
TEST_F(ZipTest, ReaderStopsWhenTheDataExceedsTheCapWhateverTheHeadersSay) {
    const QString liar = path(QStringLiteral("liar.zip"));
    // 64 KiB of zeros under big.doc, well beyond the 4096-byte cap set below.
    makeArchive(liar, {{"a.doc", "small one"}, {"big.doc", QByteArray(64 * 1024, '\0')}});
    // Both headers now claim 100 bytes, so the declared total of 9 + 100 bytes passes the cap, and
    // only the streamed data can exceed it.
    lieAboutSize(liar, "big.doc", 100);
    const QString dest = path(QStringLiteral("dest"));
    QDir().mkdir(dest);

    submit::ExtractLimits limits;
    limits.maxTotalBytes = 4096;
    const submit::ExtractResult result = submit::extractPackage(liar, dest, limits);
    EXPECT_FALSE(result.ok);
    EXPECT_FALSE(result.message.isEmpty());
    // a.doc, completed first, stays, and the partly written big.doc is gone.
    EXPECT_EQ(listing(dest), QStringList{QStringLiteral("a.doc")});
}

TEST_F(ZipTest, ReaderRefusesTooManyEntries) {
    const QString archive = path(QStringLiteral("many.esp"));
    makeArchive(archive, {{"1", "1"}, {"2", "2"}, {"3", "3"}, {"4", "4"}});
    QDir().mkdir(path(QStringLiteral("dest")));
    submit::ExtractLimits limits;
    // The limit counts entries: four entries exceed 3.
    limits.maxEntries = 3;
    EXPECT_FALSE(submit::extractPackage(archive, path(QStringLiteral("dest")), limits).ok);
    // A limit equal to the count passes.
    limits.maxEntries = 4;
    EXPECT_TRUE(submit::extractPackage(archive, path(QStringLiteral("dest")), limits).ok);
    EXPECT_EQ(listing(path(QStringLiteral("dest"))).size(), 4);
}

TEST_F(ZipTest, ReaderSkipsADamagedEntryAndExtractsTheRest) {
    const QString archive = path(QStringLiteral("a.esp"));
    // Stored entries keep their content verbatim in the file, so it can be edited there.
    makeArchive(archive, {{"1.doc", "intact before", ZIP_CM_STORE},
                          {"2.doc", "this content gets damaged", ZIP_CM_STORE},
                          {"3.doc", "intact after", ZIP_CM_STORE}});
    QByteArray bytes = readFile(archive);
    // Both strings are 12 bytes long, so offsets and sizes stay valid and only the CRC check can
    // catch the change.
    bytes.replace("gets damaged", "got damaged!");
    writeFile(archive, bytes);
    const QString dest = path(QStringLiteral("dest"));
    QDir().mkdir(dest);

    const submit::ExtractResult result = submit::extractPackage(archive, dest);
    EXPECT_FALSE(result.ok);
    // The failure names the damaged entry, and the entries around it are still extracted.
    EXPECT_TRUE(result.message.contains(QStringLiteral("2.doc"))) << result.message.toStdString();
    EXPECT_EQ(result.extracted, (QStringList{QStringLiteral("1.doc"), QStringLiteral("3.doc")}));
    // The damaged entry leaves no partial file behind.
    EXPECT_EQ(listing(dest), result.extracted);
}

TEST_F(ZipTest, FilesThatAreNoArchiveAreRecognisedAndRefused) {
    const QString real = path(QStringLiteral("real.esp"));
    makeArchive(real, {{"Data.xml", "<Data/>"}});
    // Text that starts like a report but is no archive.
    writeFile(path(QStringLiteral("text.esp")), "<Data/>\r\n");
    writeFile(path(QStringLiteral("empty.esp")), "");
    QDir().mkdir(path(QStringLiteral("folder.esp")));
    EXPECT_TRUE(submit::isZipArchive(real));

    const QString dest = path(QStringLiteral("dest"));
    QDir().mkdir(dest);
    // Text, empty, missing and folder paths must each be refused by both isZipArchive and
    // extractPackage, with the path in the message and nothing written.
    for (const char* name : {"text.esp", "empty.esp", "missing.esp", "folder.esp"}) {
        SCOPED_TRACE(name);
        const QString file = path(QString::fromUtf8(name));
        EXPECT_FALSE(submit::isZipArchive(file));
        const submit::ExtractResult result = submit::extractPackage(file, dest);
        EXPECT_FALSE(result.ok);
        EXPECT_TRUE(result.message.contains(QDir::toNativeSeparators(file)));
        EXPECT_TRUE(listing(dest).isEmpty());
    }
    // A destination that does not exist fails even for a real archive.
    EXPECT_FALSE(submit::extractPackage(real, path(QStringLiteral("no such folder"))).ok);
}

} // namespace

// An earlier package of the same report with a damaged entry cannot be updated in place: a
// fresh package takes its place, and the user hears that the earlier one was damaged.
TEST_F(ZipTest, AnEarlierPackageWithADamagedEntryIsReplacedByAFreshOne) {
    // Two ways to damage gzbg.doc: a CRC that no longer matches, set the same in both headers so
    // only reading the data reveals it, and an extra field length that sends the data past the
    // end.
    const std::function<void(const QString&)> damages[] = {
        [](const QString& target) {
            QByteArray bytes = readFile(target);
            const auto [local, central] = headersOf(bytes, "gzbg.doc");
            // Offset 14 of the local header and offset 16 of the central header hold the CRC-32.
            putLittleEndian(bytes, local + 14, 0x12345678, 4);
            putLittleEndian(bytes, central + 16, 0x12345678, 4);
            writeFile(target, bytes);
        },
        [](const QString& target) { damageEntry(target, "gzbg.doc"); },
    };
    for (const auto& damage : damages) {
        const QString target = path(QStringLiteral("a.esp"));
        makeArchive(target,
                    {{"gzbg.doc", "work report"}, {"Data.xml", reportOf("CW2008-07", "old")}});
        // The earlier package names the same contract as the staged report, so without the damage
        // it would be updated in place.
        damage(target);

        const QStringList files{staged(QStringLiteral("Data.xml"), reportOf("CW2008-07", "new"))};
        const submit::ZipResult result = submit::ZipData(target, files);
        ASSERT_TRUE(result.ok) << result.message.toStdString();
        EXPECT_FALSE(result.updatedInPlace);
        // The fresh package is written, yet the result flags the earlier damage and names the
        // target.
        EXPECT_TRUE(result.earlierDamaged);
        EXPECT_TRUE(result.earlierDamagedMessage.contains(QDir::toNativeSeparators(target)))
            << result.earlierDamagedMessage.toStdString();
        // gzbg.doc from the damaged package is not carried over.
        EXPECT_EQ(readArchive(target),
                  (Entries{{QStringLiteral("Data.xml"), reportOf("CW2008-07", "new")}}));
    }
}

// A run killed while writing a package leaves its temporary file beside it; the next write
// into that folder removes it, and nothing of another name.
TEST_F(ZipTest, TheNextWriteRemovesWhatAKilledWriteLeftBeside) {
    const QString target = path(QStringLiteral("a.esp"));
    const QStringList files{staged(QStringLiteral("1.doc"), sample(400000, 3)),
                            staged(QStringLiteral("Data.xml"), reportOf("CW2008-07", "now"))};
    // A limit of 1 TiB does not constrain the write; the child process exists so that the kill
    // ends it rather than the test.
    const QString ended = testing_support::inChildWithFileSizeLimit(qint64(1) << 40, [&] {
        // Any non-negative progress report kills the child, so it dies at the first report,
        // partway through the write.
        submit::ZipData(target, files, [](double done) {
            if (done >= 0.0)
                std::raise(SIGKILL);
        });
        return QStringLiteral("finished");
    });
    // The helper reports a death by signal with this prefix; a return of "finished" would mean the
    // kill never happened.
    EXPECT_TRUE(ended.startsWith(QStringLiteral("child process ended by signal")))
        << ended.toStdString();
    const QStringList left =
        QDir(path(QString()))
            .entryList({QStringLiteral(".esp-writing-*")}, QDir::Files | QDir::Hidden);
    // The killed write left a temporary file matching .esp-writing-*.
    ASSERT_FALSE(left.isEmpty());
    // A user's file sharing the prefix, to show that cleanup does not go by the prefix alone.
    writeFile(path(QStringLiteral(".esp-writing-notes.txt")), "the user's own");

    ASSERT_TRUE(submit::ZipData(target, files).ok);
    // Only the user's file remains: the leftover was removed, and the new write left none of its
    // own.
    EXPECT_EQ(QDir(path(QString()))
                  .entryList({QStringLiteral(".esp-writing-*")}, QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral(".esp-writing-notes.txt")});
}
