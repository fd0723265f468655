// The largest package the save and submit commands write: three attachments at the 10 MiB
// limit plus the report document.

#include "submit/Zip.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <array>

namespace {

constexpr qsizetype kAttachment = 10 * 1024 * 1024;

class Generator {
public:
    explicit Generator(quint64 seed) : x_(seed) {}
    quint64 next() {
        x_ ^= x_ << 13;
        x_ ^= x_ >> 7;
        x_ ^= x_ << 17;
        return x_;
    }

private:
    quint64 x_;
};

// Word documents are runs of text between embedded pictures that deflate cannot shrink.
QByteArray attachment(quint64 seed) {
    static const std::array<const char*, 12> words{
        "project ",    "research ", "的 ",     "技术 ", "indicator ", "2024 ",
        "completion ", "报告 ",     "result ", "unit ", "funding ",   "\r\n"};
    Generator g(seed);
    QByteArray bytes;
    bytes.reserve(kAttachment);
    while (bytes.size() < kAttachment) {
        for (int i = 0; i < 6000; ++i)
            bytes += words[g.next() % words.size()];
        for (int i = 0; i < 2048; ++i) {
            const quint64 r = g.next();
            bytes.append(reinterpret_cast<const char*>(&r), sizeof r);
        }
    }
    bytes.truncate(kAttachment);
    return bytes;
}

QByteArray reportDocument() {
    QByteArray xml = "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Data>\r\n";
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
            bytes += content.size();
        };
        put(QStringLiteral("Data.xml"), reportDocument());
        put(QStringLiteral("2.doc"), attachment(1));
        put(QStringLiteral("gzbg.doc"), attachment(2));
        put(QStringLiteral("jsbg.doc"), attachment(3));
        files = submit::packageFiles(dir.path());
    }
};

const Staging& staging() {
    static const Staging s;
    return s;
}

void BM_WritePackage(benchmark::State& state) {
    const Staging& s = staging();
    const QString archive = s.dir.filePath(QStringLiteral("fresh.esp"));
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(archive);
        state.ResumeTiming();
        const submit::ZipResult result = submit::ZipData(archive, s.files);
        if (!result.ok)
            state.SkipWithError(result.message.toStdString().c_str());
    }
    state.SetBytesProcessed(state.iterations() * s.bytes);
}
BENCHMARK(BM_WritePackage)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ExtractPackage(benchmark::State& state) {
    const Staging& s = staging();
    const QString archive = s.dir.filePath(QStringLiteral("read.esp"));
    if (!submit::ZipData(archive, s.files).ok) {
        state.SkipWithError("package not written");
        return;
    }
    const QString dest = s.dir.filePath(QStringLiteral("dest"));
    for (auto _ : state) {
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

BENCHMARK_MAIN();
