// Saving the project-information page into a report document that already holds a full
// report: every save rewrites the whole "Data.xml", so its cost grows with the report.

#include "ProgramResources.h"
#include "ReportFixture.h"
#include "pages/BasicsPage.h"
#include "pages/FundingTotals.h"
#include "store/Clock.h"
#include "store/Codec.h"
#include "store/Paths.h"
#include "store/ReportDoc.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

namespace fx = report_fixture;

class Host : public pages::PageHost {
public:
    void cmdButton_Click(int) override {}
    pages::Page* page(const QString&) override { return nullptr; }
    QString reportBaseName() const override { return baseName_; }
    void setReportBaseName(const QString& name) override { baseName_ = name; }
    void savePackage() override {}
    pages::FundingTotals& fundingTotals() override { return totals_; }

private:
    QString baseName_;
    pages::FundingTotals totals_;
};

// The full report plus the result pages' counts, which the report itself does not print.
QByteArray fullReport() {
    QString xml = fx::fullReportXml(13);
    QString counts = QStringLiteral("<Form Name=\"cgcx\"><cgqk>");
    for (const char* name : {"FBLW_ZSH", "ZL_ZSH", "RC_ZSH", "JDCHG_ZSH", "HJCG_ZSH", "GZHYQ_WY",
                             "GZHYQ_T", "CDDW_ZSH", "CYRY_ZSH"})
        counts += QStringLiteral("<Field Name=\"%1\" Type=\"int\">12</Field>")
                      .arg(QString::fromLatin1(name));
    counts += QStringLiteral("</cgqk></Form>");
    xml.insert(xml.lastIndexOf(QStringLiteral("</Data>")), counts);
    return store::codec::toCp936(xml);
}

struct Fixture {
    QTemporaryDir dir;
    Host host;
    std::unique_ptr<pages::BasicsPage> page;
    QString error;

    Fixture() {
        bench_support::copyProgramResources(dir.path());
        QFile data(dir.filePath(QStringLiteral("Data.xml")));
        if (data.open(QIODevice::WriteOnly))
            data.write(fullReport());
        data.close();
        store::setProgramFolder(dir.path());
        store::discardReport();
        store::setTodayForTests(QDate(2011, 7, 5));

        page = std::make_unique<pages::BasicsPage>(host);
        page->txtXmmc->setText(QStringLiteral("海湾水质在线监测系统"));
        page->txtHtbh->setText(fx::kContract);
        page->txtDW->setText(QStringLiteral("澄湾海洋研究所"));
        page->txtFzr->setText(fx::kLeader);
        page->txtUnitCode->setText(QStringLiteral("12345678-8"));
        page->cmbJTFS->setCurrentIndex(0);
        page->cmbJHTX->setCurrentIndex(page->cmbJHTX->findText(QStringLiteral("十一五计划体系")));
        page->cmbJhlb->setCurrentIndex(page->cmbJhlb->findText(QStringLiteral("产业技术攻关计划")));
        page->cmbXMLB->setCurrentIndex(0);
        page->cmbLymc->setCurrentIndex(0);
        page->cmbJsly->setCurrentIndex(0);
        // The first save also loads the document; the page must pass every check.
        error = page->saveFun();
    }

    qint64 dataSize() const { return QFileInfo(dir.filePath(QStringLiteral("Data.xml"))).size(); }
};

// Widgets must be gone before the application object, so no function-local static.
std::unique_ptr<Fixture> theFixture;

Fixture& fixture() {
    if (!theFixture)
        theFixture = std::make_unique<Fixture>();
    return *theFixture;
}

// The document already in memory, as for every save after the first.
void BM_Form1Save(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.error.isEmpty()) {
        state.SkipWithError(f.error.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        const QString message = f.page->saveFun();
        if (!message.isEmpty())
            state.SkipWithError(message.toStdString().c_str());
    }
    state.counters["Data.xml bytes"] = static_cast<double>(f.dataSize());
}
BENCHMARK(BM_Form1Save)->Unit(benchmark::kMillisecond)->UseRealTime();

// The first save after start: "Data.xml" is read and parsed before the write.
void BM_Form1SaveFirstAfterStart(benchmark::State& state) {
    Fixture& f = fixture();
    if (!f.error.isEmpty()) {
        state.SkipWithError(f.error.toStdString().c_str());
        return;
    }
    for (auto _ : state) {
        store::discardReport();
        const QString message = f.page->saveFun();
        if (!message.isEmpty())
            state.SkipWithError(message.toStdString().c_str());
    }
    state.counters["Data.xml bytes"] = static_cast<double>(f.dataSize());
}
BENCHMARK(BM_Form1SaveFirstAfterStart)->Unit(benchmark::kMillisecond)->UseRealTime();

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
