// Checking packages without a window, as an office receiving many does: 1,000 packages of a
// full report with its Word report and attachments, one after another. Target: well under
// 10 ms of CPU per package.

#include "ProgramResources.h"
#include "ReportFixture.h"
#include "report/ReportBinding.h"
#include "report/ReportGenerator.h"
#include "shell/HeadlessCheck.h"
#include "store/Clock.h"
#include "store/Paths.h"
#include "submit/Zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

namespace fx = report_fixture;

QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

constexpr int kPackages = 1000;

// A program folder with the built templates, and kPackages copies of one package of a full
// report.
struct Packages {
    QTemporaryDir program;
    QTemporaryDir outside;
    QStringList files;

    Packages() {
        bench_support::copyProgramResources(program.path());
        writeFile(program.filePath(QStringLiteral("init.ini")), fx::codeTableFile());
        const QByteArray data = fx::fullReportFile(13);
        writeFile(program.filePath(QStringLiteral("Data.xml")), data);
        store::setProgramFolder(program.path());
        store::setTodayForTests(QDate(2011, 7, 5));
        const report::ReportResult made = report::Report2Word(fx::kLeader + fx::kContract);
        const QByteArray word = readFile(made.reportPath);
        const QByteArray record = readFile(report::bindingFilePath());
        QFile::remove(made.reportPath);
        QFile::remove(report::bindingFilePath());
        QFile::remove(program.filePath(QStringLiteral("Data.xml")));

        QTemporaryDir staged;
        QStringList parts;
        for (const auto& [name, bytes] :
             {std::pair{QStringLiteral("Data.xml"), data}, std::pair{QStringLiteral("1.doc"), word},
              std::pair{report::bindingFileName(), record},
              std::pair{QStringLiteral("gzbg.doc"), word},
              std::pair{QStringLiteral("jsbg.doc"), word}}) {
            writeFile(staged.filePath(name), bytes);
            parts << staged.filePath(name);
        }
        const QString first = outside.filePath(QStringLiteral("0.esp"));
        submit::ZipData(first, parts);
        files << first;
        for (int i = 1; i < kPackages; ++i) {
            const QString copy = outside.filePath(QStringLiteral("%1.esp").arg(i));
            QFile::copy(first, copy);
            files << copy;
        }
    }
};

Packages& packages() {
    static Packages p;
    return p;
}

// One job: the CPU time per package is the process's CPU time over the packages.
void BM_CheckPackages(benchmark::State& state) {
    const Packages& p = packages();
    for (auto _ : state) {
        const std::vector<shell::PackageCheck> results = shell::checkPackages(p.files, 1);
        // The fixture's figures need not add up: the rules run all the same.
        if (!results.front().readable)
            state.SkipWithError(results.front().reason.toStdString().c_str());
        benchmark::DoNotOptimize(results.data());
    }
    // Time per package, over the process's CPU time.
    state.counters["per_package"] = benchmark::Counter(
        kPackages, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CheckPackages)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

BENCHMARK_MAIN();
