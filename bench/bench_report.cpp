// Generating the Word report for a full report document: the generator end to end in a
// program folder, and its two halves, the bookmark map and the engine's form fill.

#include "ProgramResources.h"
#include "ReportFixture.h"
#include "report/FieldMap.h"
#include "report/ReportGenerator.h"
#include "report/WordDocument.h"
#include "store/Clock.h"
#include "store/Paths.h"
#include "store/ReportReader.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

namespace fx = report_fixture;

// A file that cannot be opened gives an empty array, so a missing template shows up later as an
// openBytes failure.
QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A failed open writes nothing and reports nothing; the benchmarks then fail on the missing file.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// A program folder with the built templates and a full "Data.xml".
struct ProgramFolder {
    // Removed with its contents when the object is destroyed; held by the static in folder(), it
    // lasts until the program ends.
    QTemporaryDir dir;

    // The files are written before the program folder is set, and today is pinned to a fixed date
    // so date-based output is the same on every run.
    ProgramFolder() {
        bench_support::copyProgramResources(dir.path());
        writeFile(dir.filePath(QStringLiteral("init.ini")), fx::codeTableFile());
        writeFile(dir.filePath(QStringLiteral("Data.xml")), fx::fullReportFile(13));
        store::setProgramFolder(dir.path());
        store::setTodayForTests(QDate(2011, 7, 5));
    }
    QString file(const QString& name) const { return dir.filePath(name); }
};

// Built once, on the first call; every benchmark calls this before its timed loop so the folder
// and clock are set before any report code runs.
ProgramFolder& folder() {
    static ProgramFolder f;
    return f;
}

// Leader followed by contract number, the same shape as BasicsPage::reportBaseName.
QString baseName() {
    return fx::kLeader + fx::kContract;
}

// Any outcome other than Generated marks the benchmark as failed, with the generator's message.
void generate(benchmark::State& state) {
    const report::ReportResult r = report::Report2Word(baseName());
    if (r.outcome != report::ReportResult::Outcome::Generated)
        state.SkipWithError(r.message.toStdString().c_str());
}

// The first report of a project: no previous report to back up or carry over.
void BM_Report2Word_First(benchmark::State& state) {
    const ProgramFolder& f = folder();
    for (auto _ : state) {
        // Both files are removed outside the timing, so every timed call takes the first-report
        // path with nothing to back up.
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
    // This untimed call leaves a report in the folder, so every timed call finds a previous one.
    generate(state);
    for (auto _ : state)
        generate(state);
}
BENCHMARK(BM_Report2Word_Again)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parsed document is handed to the reader by ownership.
store::Report reportOf(const QByteArray& xml) {
    auto doc = std::make_unique<store::XmlDocument>();
    doc->loadBytes(xml);
    return store::ReportReader::read(std::move(doc));
}

void BM_BookmarkMap(benchmark::State& state) {
    folder();
    const store::Report data = reportOf(fx::fullReportFile(13));
    // An empty expenditure table means the fixture did not load; the benchmark stops instead of
    // timing an empty map.
    if (data.table(store::form::jfzc).rows.empty()) {
        state.SkipWithError("report document not loaded");
        return;
    }
    size_t count = 0;
    for (auto _ : state) {
        const std::vector<report::Assignment> map = report::bookmarkMap(data);
        // Only the last iteration's size is kept; it is reported as the assignments counter.
        count = map.size();
        benchmark::DoNotOptimize(map.data());
    }
    state.counters["assignments"] = static_cast<double>(count);
}
BENCHMARK(BM_BookmarkMap)->Unit(benchmark::kMicrosecond);

// A report with n expenditure rows, in reverse order of their Source, and n patent rows: the
// map looks at the few rows the report prints, each found without a search.
void BM_BookmarkMapLongLists(benchmark::State& state) {
    folder();
    const int n = static_cast<int>(state.range(0));
    // The document holds one plan-category field, n patent rows and n expenditure rows.
    QString xml = QStringLiteral("<Data><Form Name=\"jxbg\"><Field Name=\"JHLB\" "
                                 "Type=\"String\">0101</Field></Form><Form Name=\"sqzl\">");
    for (int i = 0; i < n; ++i)
        xml += QStringLiteral("<zlqk><Field Name=\"ZLMC\" Type=\"String\">专利%1</Field>"
                              "<Field Name=\"SHQSHQH\" Type=\"String\">ZL%1</Field>"
                              "<Field Name=\"SHQSHQSJ\" Type=\"String\">2010.01.01</Field>"
                              "<Field Name=\"GB\" Type=\"String\">中国</Field></zlqk>")
                   .arg(i);
    xml += QStringLiteral("</Form><Form Name=\"jfzc\">");
    // Sources run from n down to 1, so with n = 3 the rows read in Source order 3, 2, 1.
    for (int source = n; source >= 1; --source) {
        xml += QStringLiteral("<zcqk Source=\"%1\"><Money Name=\"KM\">科目</Money>").arg(source);
        // Each of the five amount columns holds the Source plus one half: Source 2 gives 2.5 in
        // every column.
        for (const char* column : {"HDZCYS", "SJZCZE", "SCZ_HDYS", "SCZ_PZTZ", "SCZ_SJZC"})
            xml += QStringLiteral("<Money Name=\"%1\">%2.5</Money>")
                       .arg(QString::fromLatin1(column))
                       .arg(source);
        xml += QStringLiteral("</zcqk>");
    }
    xml += QStringLiteral("</Form></Data>");
    const store::Report data = reportOf(xml.toUtf8());
    // All n expenditure rows must be read, or the timing would not match n.
    if (data.table(store::form::jfzc).rows.size() != size_t(n)) {
        state.SkipWithError("report document not loaded");
        return;
    }
    for (auto _ : state) {
        const std::vector<report::Assignment> map = report::bookmarkMap(data);
        benchmark::DoNotOptimize(map.data());
    }
    // With Complexity(oN) the library fits the time against n; the rows counter counts the patent
    // and expenditure rows, 2n.
    state.SetComplexityN(n);
    state.counters["rows"] = 2.0 * n;
}
BENCHMARK(BM_BookmarkMapLongLists)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

// The template bytes and the map are made once and shared by both engine benchmarks, so their
// loops time only the engine.
struct Fill {
    QByteArray templateBytes;
    std::vector<report::Assignment> map;

    Fill() {
        templateBytes = readFile(folder().file(QStringLiteral("templet/wordtemplet.doc")));
        map = report::bookmarkMap(reportOf(fx::fullReportFile(13)));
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
        // A fresh document for every iteration, so each one opens the template bytes and sets
        // every field again.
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
    // Opened and filled once, outside the loop, so only the packing is timed; the bytes counter
    // keeps the size of the last packing.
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
