// Generating the Word report for a full report document: the generator end to end in a
// program folder, and its two halves, the bookmark map and the engine's form fill.

#include "ReportFixture.h"
#include "report/FieldMap.h"
#include "report/ReportGenerator.h"
#include "report/WordDocument.h"
#include "store/Clock.h"
#include "store/Paths.h"
#include "store/XmlDocument.h"

#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

namespace {

namespace fx = report_fixture;

const QString kOrdinary = QStringLiteral("重大科技专项");

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// A program folder with the built templates and a full "Data.xml".
struct ProgramFolder {
    QTemporaryDir dir;

    ProgramFolder() {
        const QString from = QStringLiteral(JXBG_PROGRAM_DIR);
        QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString src = it.next();
            const QString rel = QDir(from).relativeFilePath(src);
            if (QFileInfo(src).isExecutable() || rel == u"Data.xml" || rel.startsWith(u"attach"))
                continue;
            QDir().mkpath(QFileInfo(dir.filePath(rel)).path());
            QFile::copy(src, dir.filePath(rel));
        }
        writeFile(dir.filePath(QStringLiteral("Data.xml")), fx::fullReportFile(13));
        store::setProgramFolder(dir.path());
        store::setTodayForTests(QDate(2011, 7, 5));
    }
    QString file(const QString& name) const { return dir.filePath(name); }
};

ProgramFolder& folder() {
    static ProgramFolder f;
    return f;
}

QString baseName() {
    return fx::kLeader + fx::kContract;
}

void generate(benchmark::State& state) {
    const report::ReportResult r = report::Report2Word(baseName(), fx::liveValues(kOrdinary));
    if (r.outcome != report::ReportResult::Outcome::Generated)
        state.SkipWithError(r.message.toStdString().c_str());
}

// The first report of a project: no previous report to back up or carry over.
void BM_Report2Word_First(benchmark::State& state) {
    const ProgramFolder& f = folder();
    for (auto _ : state) {
        state.PauseTiming();
        QFile::remove(f.file(baseName() + QStringLiteral(".doc")));
        QFile::remove(f.file(baseName() + QStringLiteral(".bak")));
        state.ResumeTiming();
        generate(state);
    }
}
BENCHMARK(BM_Report2Word_First)->Unit(benchmark::kMillisecond)->UseRealTime();

// Generating again: the previous report is backed up and its closing section carried over.
void BM_Report2Word_Again(benchmark::State& state) {
    folder();
    generate(state);
    for (auto _ : state)
        generate(state);
}
BENCHMARK(BM_Report2Word_Again)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BookmarkMap(benchmark::State& state) {
    store::XmlDocument data;
    if (!data.loadBytes(fx::fullReportFile(13))) {
        state.SkipWithError("report document not loaded");
        return;
    }
    const report::LivePageValues live = fx::liveValues(kOrdinary);
    size_t count = 0;
    for (auto _ : state) {
        const std::vector<report::Assignment> map = report::bookmarkMap(data, live);
        count = map.size();
        benchmark::DoNotOptimize(map.data());
    }
    state.counters["assignments"] = static_cast<double>(count);
}
BENCHMARK(BM_BookmarkMap)->Unit(benchmark::kMicrosecond);

struct Fill {
    QByteArray templateBytes;
    std::vector<report::Assignment> map;

    Fill() {
        templateBytes = readFile(folder().file(QStringLiteral("templet/wordtemplet.doc")));
        store::XmlDocument data;
        data.loadBytes(fx::fullReportFile(13));
        map = report::bookmarkMap(data, fx::liveValues(kOrdinary));
    }
};

const Fill& fill() {
    static const Fill f;
    return f;
}

// The engine alone: the template read from memory and every form field set.
void BM_EngineFill(benchmark::State& state) {
    const Fill& f = fill();
    for (auto _ : state) {
        report::WordDocument doc;
        if (!doc.openBytes(f.templateBytes)) {
            state.SkipWithError(doc.errorString().toStdString().c_str());
            return;
        }
        for (const report::Assignment& a : f.map)
            doc.setFormFieldResult(a.field, a.text);
        benchmark::DoNotOptimize(&doc);
    }
    state.counters["fields"] = static_cast<double>(f.map.size());
}
BENCHMARK(BM_EngineFill)->Unit(benchmark::kMillisecond);

// The filled document packed again, as save() writes it.
void BM_EngineSerialize(benchmark::State& state) {
    const Fill& f = fill();
    report::WordDocument doc;
    if (!doc.openBytes(f.templateBytes)) {
        state.SkipWithError(doc.errorString().toStdString().c_str());
        return;
    }
    for (const report::Assignment& a : f.map)
        doc.setFormFieldResult(a.field, a.text);
    qint64 bytes = 0;
    for (auto _ : state) {
        const QByteArray zip = doc.toBytes();
        bytes = zip.size();
        benchmark::DoNotOptimize(zip.constData());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_EngineSerialize)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
