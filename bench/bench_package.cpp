// The largest package the save and submit commands write: three attachments at the 10 MiB
// limit of the kinds users attach, the report document and the generated report. When
// Info-ZIP's zip is installed, "zip -6" packs the same files in the same run for comparison.

#include "store/ZipArchive.h"
#include "submit/Zip.h"

#include <QByteArray>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <limits>

namespace {

// textDocument is cut to exactly this size (10,485,760 bytes), pdf to at most this size, and
// wordPackage aims at it through its picture budget.
constexpr qsizetype kAttachment = 10 * 1024 * 1024;

// Deterministic pseudo-random source: each next() applies three xor-shift steps to the 64-bit
// state, so the same seed yields the same files in every run and archive sizes compare across
// runs.
class Generator {
public:
    explicit Generator(quint64 seed) : x_(seed) {}
    quint64 next() {
        x_ ^= x_ << 13;
        x_ ^= x_ >> 7;
        x_ ^= x_ << 17;
        return x_;
    }
    // Bytes as random as the entropy-coded data of a picture.
    QByteArray bytes(qsizetype size) {
        QByteArray out(size, Qt::Uninitialized);
        // Each next() supplies 8 bytes, lowest byte first; the inner bound drops the unused tail
        // of the last word, so size 13 takes two calls and keeps 5 bytes of the second.
        for (qsizetype i = 0; i < size; i += 8) {
            const quint64 r = next();
            for (qsizetype k = 0; k < 8 && i + k < size; ++k)
                out[i + k] = char(r >> (8 * k));
        }
        return out;
    }

private:
    quint64 x_;
};

// Draws count tokens from the table by modulo, so the text repeats a small vocabulary and
// compresses well, unlike Generator::bytes.
QByteArray words(Generator& g, int count) {
    static const std::array<const char*, 12> kWords{
        "project ",    "research ", "的 ",     "技术 ", "indicator ", "2024 ",
        "completion ", "报告 ",     "result ", "unit ", "funding ",   "\r\n"};
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += kWords[g.next() % kWords.size()];
    return text;
}

// A Word 97 document: runs of text between embedded pictures.
QByteArray textDocument(quint64 seed) {
    Generator g(seed);
    QByteArray bytes;
    bytes.reserve(kAttachment);
    // Alternates 6000 words of compressible text with 16 KiB of random bytes until the limit is
    // reached; the last round overshoots and truncate trims it to exactly kAttachment.
    while (bytes.size() < kAttachment) {
        bytes += words(g, 6000);
        bytes += g.bytes(16 * 1024);
    }
    bytes.truncate(kAttachment);
    return bytes;
}

// A Word 2007 document: a ZIP package of deflated XML parts and pictures.
QByteArray wordPackage(quint64 seed, qsizetype size) {
    Generator g(seed);
    // The attachment is itself an archive, so its picture entries barely shrink when packed again.
    store::ZipWriter zip = store::ZipWriter::inMemory();
    zip.addBytes(QStringLiteral("[Content_Types].xml"),
                 "<?xml version=\"1.0\"?><Types><Default Extension=\"jpeg\"/></Types>",
                 store::ZipCompression::Deflate);
    QByteArray body = "<w:document><w:body>";
    for (int p = 0; p < 400; ++p)
        body += "<w:p><w:r><w:t>" + words(g, 60) + "</w:t></w:r></w:p>";
    body += "</w:body></w:document>";
    zip.addBytes(QStringLiteral("word/document.xml"), body, store::ZipCompression::Deflate);
    // 40 KiB is left for the XML parts and the rest is split over 12 pictures: for kAttachment,
    // pictures = 10,444,800 and each picture is 870,400 bytes; for 60 KiB, 20,480 / 12 gives 1,706
    // bytes each.
    const qsizetype pictures = std::max<qsizetype>(0, size - 40 * 1024);
    const int count = 12;
    for (int i = 0; i < count; ++i) {
        // The 11 leading and 2 trailing fixed bytes are why 13 is taken off the random part,
        // keeping each picture at pictures / count bytes.
        const QByteArray jpeg = QByteArray("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11) +
                                g.bytes(pictures / count - 13) + QByteArray("\xFF\xD9", 2);
        zip.addBytes(QStringLiteral("word/media/image%1.jpeg").arg(i + 1), jpeg,
                     store::ZipCompression::Deflate);
    }
    // An empty array comes back when the archive cannot be finished; Staging then writes an empty
    // file and counts no bytes for it.
    if (!zip.commit())
        return {};
    return zip.bytes();
}

// A PDF: pages of deflated content streams, pictures, the cross-reference table.
QByteArray pdf(quint64 seed) {
    Generator g(seed);
    QByteArray bytes = "%PDF-1.7\n%\xE2\xE3\xCF\xD3\n";
    QList<qsizetype> offsets;
    // The offset is recorded before the object is appended, and its number is the count of offsets
    // so far, so objects are numbered from 1 in written order, which the cross-reference table
    // relies on.
    const auto object = [&](const QByteArray& dictionary, const QByteArray& stream) {
        offsets << bytes.size();
        bytes += QByteArray::number(offsets.size()) + " 0 obj\n<< " + dictionary + " /Length " +
                 QByteArray::number(stream.size()) + " >>\nstream\n" + stream +
                 "\nendstream\nendobj\n";
    };
    // Pages stop once within 300 KiB of the limit, leaving room for a last 200 KiB picture and the
    // table; left() then caps the result at kAttachment.
    while (bytes.size() < kAttachment - 300 * 1024) {
        QByteArray page = "BT /F1 10.5 Tf 72 760 Td 14 TL\n";
        for (int line = 0; line < 45; ++line)
            page += '(' + words(g, 12) + ") '\n";
        page += "ET\n";
        // qCompress puts a length in front of zlib's stream; the PDF keeps only the stream.
        object("/Filter /FlateDecode", qCompress(page, 6).mid(4));
        // About one page in three is followed by a 200 KiB random picture, which hardly shrinks
        // under compression.
        if (g.next() % 3 == 0)
            object("/Type /XObject /Subtype /Image /Width 800 /Height 600 /Filter /DCTDecode",
                   g.bytes(200 * 1024));
    }
    const qsizetype xref = bytes.size();
    // Entry 0 is the free head of the table, so the count is one more than the objects; offsets
    // are padded to ten digits, e.g. 15 becomes 0000000015.
    bytes += "xref\n0 " + QByteArray::number(offsets.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype at : offsets)
        bytes += QByteArray::number(at).rightJustified(10, '0') + " 00000 n \n";
    bytes += "trailer\n<< /Size " + QByteArray::number(offsets.size() + 1) + " >>\nstartxref\n" +
             QByteArray::number(xref) + "\n%%EOF\n";
    return bytes.left(kAttachment);
}

QByteArray reportDocument() {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Data>\r\n";
    // Field i holds value i*37, e.g. F2 holds value 74.
    for (int i = 0; i < 300; ++i)
        xml += "<Field Name=\"F" + QByteArray::number(i) + "\" Type=\"String\">value " +
               QByteArray::number(i * 37) + "</Field>\r\n";
    return xml + "</Data>\r\n";
}

struct Staging {
    QTemporaryDir dir;
    QStringList files;
    qint64 bytes = 0;

    Staging() {
        const auto put = [this](const QString& name, const QByteArray& content) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::WriteOnly))
                file.write(content);
            // Counts the content handed in whether or not the write succeeded; the total drives
            // every benchmark's bytes-processed rate.
            bytes += content.size();
        };
        put(QStringLiteral("1.doc"), wordPackage(4, 60 * 1024));
        put(QStringLiteral("Data.xml"), reportDocument());
        put(QStringLiteral("2.doc"), wordPackage(1, kAttachment));
        put(QStringLiteral("gzbg.doc"), pdf(2));
        put(QStringLiteral("jsbg.doc"), textDocument(3));
        // The file list is taken once, before any benchmark writes its archive or extraction
        // folder into the same directory.
        files = submit::packageFiles(dir.path());
    }
};

const Staging& staging() {
    // Built on first use and shared by all three benchmarks, so the roughly 30 MiB of inputs are
    // generated once; the folder lives until the program exits.
    static const Staging s;
    return s;
}

// The fastest round of each writer and the size it wrote, for the closing comparison.
struct Result {
    // Starts at the largest double so std::min takes the first round's time.
    double seconds = std::numeric_limits<double>::max();
    qint64 size = 0;
};
Result ours;
Result zipCommand;

void BM_WritePackage(benchmark::State& state) {
    const Staging& s = staging();
    const QString archive = s.dir.filePath(QStringLiteral("fresh.esp"));
    for (auto _ : state) {
        // The previous archive is removed outside the timed part, so each round writes a new file
        // rather than replacing one.
        state.PauseTiming();
        QFile::remove(archive);
        state.ResumeTiming();
        // A separate timer keeps the fastest single round for the closing summary, while the
        // library reports averages.
        QElapsedTimer timer;
        timer.start();
        const submit::ZipResult result = submit::ZipData(archive, s.files);
        ours.seconds = std::min(ours.seconds, double(timer.nsecsElapsed()) / 1e9);
        if (!result.ok)
            state.SkipWithError(result.message.toStdString().c_str());
    }
    // The size comes from the archive the last round left.
    ours.size = QFileInfo(archive).size();
    state.counters["archive_bytes"] = double(ours.size);
    state.SetBytesProcessed(state.iterations() * s.bytes);
}
// MinTime(3.0) repeats rounds until at least three seconds have run, giving the minimum several
// chances.
BENCHMARK(BM_WritePackage)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_InfoZipZip6(benchmark::State& state) {
    const QString zip = QStandardPaths::findExecutable(QStringLiteral("zip"));
    if (zip.isEmpty()) {
        state.SkipWithError("zip is not installed");
        return;
    }
    const Staging& s = staging();
    const QString archive = s.dir.filePath(QStringLiteral("info-zip.zip"));
    // -q silences output, -6 sets the compression level and -j stores file names without their
    // folders.
    QStringList arguments{QStringLiteral("-q"), QStringLiteral("-6"), QStringLiteral("-j"),
                          archive};
    // Only files present on disk are passed to zip.
    for (const QString& file : s.files)
        if (QFileInfo::exists(file))
            arguments << file;
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(archive);
        state.ResumeTiming();
        QElapsedTimer timer;
        // The measured time includes starting the zip process and waiting for it.
        timer.start();
        QProcess process;
        process.start(zip, arguments);
        // waitForFinished(-1) waits with no timeout; a crash or a nonzero exit code counts as
        // failure.
        const bool done = process.waitForFinished(-1) &&
                          process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
        zipCommand.seconds = std::min(zipCommand.seconds, double(timer.nsecsElapsed()) / 1e9);
        if (!done)
            state.SkipWithError("zip failed");
    }
    zipCommand.size = QFileInfo(archive).size();
    state.counters["archive_bytes"] = double(zipCommand.size);
    state.SetBytesProcessed(state.iterations() * s.bytes);
}
BENCHMARK(BM_InfoZipZip6)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(3.0);

void BM_ExtractPackage(benchmark::State& state) {
    const Staging& s = staging();
    const QString archive = s.dir.filePath(QStringLiteral("read.esp"));
    // The archive is written once before timing, so only extraction is measured.
    if (!submit::ZipData(archive, s.files).ok) {
        state.SkipWithError("package not written");
        return;
    }
    const QString dest = s.dir.filePath(QStringLiteral("dest"));
    for (auto _ : state) {
        // The destination is emptied and recreated outside the timed part, so each round extracts
        // into an empty folder.
        state.PauseTiming();
        QDir(dest).removeRecursively();
        QDir().mkpath(dest);
        state.ResumeTiming();
        const submit::ExtractResult result = submit::extractPackage(archive, dest);
        if (!result.ok)
            state.SkipWithError(result.message.toStdString().c_str());
    }
    state.SetBytesProcessed(state.iterations() * s.bytes);
}
BENCHMARK(BM_ExtractPackage)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Printed only when both writers produced an archive, so not when zip is missing or a filter
    // left one out; 100 ms against 125 ms and 30,300,000 against 30,000,000 bytes print 80% and
    // +1.00%.
    if (ours.size > 0 && zipCommand.size > 0) {
        std::printf("\nFastest write of the same files (wall time):\n"
                    "  ZipData   %8.1f ms  %10lld bytes\n"
                    "  zip -6    %8.1f ms  %10lld bytes\n"
                    "  ZipData takes %.0f%% of zip's time for %+.2f%% size\n",
                    ours.seconds * 1e3, static_cast<long long>(ours.size), zipCommand.seconds * 1e3,
                    static_cast<long long>(zipCommand.size),
                    100.0 * ours.seconds / zipCommand.seconds,
                    100.0 * (double(ours.size) / double(zipCommand.size) - 1.0));
    }
    return 0;
}
