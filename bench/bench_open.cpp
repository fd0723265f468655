// Opening a submission file whose lists hold tens of thousands of rows: a few kilobytes of
// package. The whole open must stay well under a second, so the load has to be linear in the
// size of the document and take no more rows than a page has.

#include "ProgramResources.h"
#include "shell/LoadAllPages.h"
#include "shell/MainWindow.h"
#include "shell/OpenPackage.h"
#include "store/Codec.h"
#include "store/Paths.h"
#include "store/ReportDoc.h"
#include "submit/Zip.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

QByteArray manyRows(int rows) {
    QString xml =
        QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?><Data><Form Name=\"jxbg\">"
                       "<Field Name=\"PRJ_NAME\" Type=\"String\">长列表项目</Field>"
                       "<Field Name=\"JHLB\" Type=\"String\">02</Field></Form>");
    const auto list = [&](const char* form, const QString& row) {
        xml += QStringLiteral("<Form Name=\"%1\">").arg(QString::fromLatin1(form));
        for (int i = 0; i < rows; ++i)
            xml += row.arg(i + 1);
        xml += QStringLiteral("</Form>");
    };
    list("jfly", QStringLiteral("<Income Source=\"%1\"><Money Name=\"KM\">来源</Money>"
                                "<Money Name=\"HDYSS\">1</Money></Income>"));
    // Without amounts, so no row is worth a message to the user.
    list("jfzc", QStringLiteral("<Expense Source=\"%1\"><Money Name=\"KM\"></Money>"
                                "<Money Name=\"HDZCYS\">0</Money></Expense>"));
    list("sqzl", QStringLiteral("<zlqk><Field Name=\"ZLMC\">专利%1</Field></zlqk>"));
    list("gzsb", QStringLiteral("<sbqk><Field Name=\"SBMC\">设备%1</Field></sbqk>"));
    list("cyry", QStringLiteral("<ryqk><Field Name=\"XM\">成员%1</Field>"
                                "<Field Name=\"SFFZR\">0</Field></ryqk>"));
    xml += QStringLiteral("</Data>");
    return store::codec::toCp936(xml);
}

struct Fixture {
    QTemporaryDir dir;
    QTemporaryDir outside;
    QString package;
    qint64 packageBytes = 0;
    std::unique_ptr<shell::frmMain> window;

    explicit Fixture(int rows) {
        bench_support::copyProgramResources(dir.path());
        store::setProgramFolder(dir.path());
        store::discardReport();

        QFile data(outside.filePath(QStringLiteral("Data.xml")));
        if (data.open(QIODevice::WriteOnly))
            data.write(manyRows(rows));
        data.close();
        package = outside.filePath(QStringLiteral("many.esp"));
        submit::ZipData(package, {data.fileName()});
        packageBytes = QFileInfo(package).size();
        window = std::make_unique<shell::frmMain>();
    }
};

// Widgets must be gone before the application object, so no function-local static.
std::unique_ptr<Fixture> theFixture;

// Open after the file dialog: judging the package, replacing the working files, clearing and
// filling every page.
void BM_OpenPackageWithManyRows(benchmark::State& state) {
    const int rows = static_cast<int>(state.range(0));
    theFixture = std::make_unique<Fixture>(rows);
    Fixture& f = *theFixture;
    for (auto _ : state) {
        shell::StagedPackage staged(f.package);
        if (!staged.ok()) {
            state.SkipWithError(staged.failure().message.toStdString().c_str());
            return;
        }
        const shell::OpenFailure failure = staged.replaceWorkingFiles(QStringLiteral("many.doc"));
        if (!failure.message.isEmpty()) {
            state.SkipWithError(failure.message.toStdString().c_str());
            return;
        }
        f.window->ClearData();
        store::discardReport();
        shell::fillPages(*f.window, store::getReport());
    }
    state.counters["package bytes"] = static_cast<double>(f.packageBytes);
    state.counters["rows per list"] = rows;
    theFixture.reset();
}
BENCHMARK(BM_OpenPackageWithManyRows)
    ->Arg(60000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QStandardPaths::setTestModeEnabled(true);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    theFixture.reset();
    return 0;
}
