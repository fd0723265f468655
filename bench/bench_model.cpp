// Reading "Data.xml" into the report model: time per MB and peak memory against the file's
// size, for reports of 4 to 32 MB (a long narrative and long lists). The peak is measured in
// a process of its own that reads the report once, less one that reads nothing.

#include "store/Codec.h"
#include "store/ReportReader.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>

namespace {

constexpr double kMB = 1024.0 * 1024.0;

QString field(const char* name, const QString& value) {
    return QStringLiteral("<Field Name=\"%1\" Type=\"String\">%2</Field>")
        .arg(QString::fromLatin1(name), value);
}

// A report of about `target` bytes as the program writes it (GB2312): a quarter of it one
// narrative, the rest patent, expenditure and member rows in turn.
QByteArray reportOfSize(qint64 target) {
    const QString sentence = QStringLiteral("本项目完成了海湾水质在线监测系统的研制与示范应用，");
    QString narrative;
    while (narrative.size() * 2 < target / 4)
        narrative += sentence;
    QByteArray out = store::codec::toCp936(
        QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Data><Form Name=\"jxbg\">") +
        field("PRJ_NAME", QStringLiteral("海湾水质在线监测系统")) +
        field("JHLB", QStringLiteral("0101")) + QStringLiteral("</Form><Form Name=\"jxbgdoc\">") +
        field("QDCGZS", narrative) + QStringLiteral("</Form>"));
    narrative.clear();

    const QByteArray tail = "</Data>\r\n";
    const qint64 rows = target - out.size() - tail.size();
    struct List {
        const char* form;
        std::function<QString(int)> row;
        QByteArray text;
    };
    List lists[] = {
        {"sqzl",
         [](int i) {
             return QStringLiteral("<zlqk>") +
                    field("ZLMC", QStringLiteral("一种赤潮监测浮标%1").arg(i)) +
                    field("SHQSHQH", QStringLiteral("ZL2010%1.7").arg(i)) +
                    field("SHQSHQSJ", QStringLiteral("2010.03.01")) +
                    field("GB", QStringLiteral("中国")) + field("LB", QStringLiteral("发明专利")) +
                    QStringLiteral("</zlqk>");
         },
         {}},
        {"jfzc",
         [](int i) {
             QString row =
                 QStringLiteral("<zcqk Source=\"%1\"><Money Name=\"KM\">人员费</Money>").arg(i);
             for (const char* name : {"HDZCYS", "SJZCZE", "SCZ_HDYS", "SCZ_PZTZ", "SCZ_SJZC"})
                 row += QStringLiteral("<Money Name=\"%1\">%2.25</Money>")
                            .arg(QString::fromLatin1(name))
                            .arg(i % 1000);
             return row + QStringLiteral("</zcqk>");
         },
         {}},
        {"cyry",
         [](int i) {
             return QStringLiteral("<ryqk>") + field("XM", QStringLiteral("成员%1").arg(i)) +
                    field("SFZH",
                          QStringLiteral("11010119800101%1").arg(i % 10000, 4, 10, QChar(u'0'))) +
                    field("ZC", QStringLiteral("高级工程师")) +
                    field("ZW", QStringLiteral("组长")) +
                    field("ZZDW", QStringLiteral("澄湾海洋研究所")) +
                    field("WCGZ", QStringLiteral("数据采集与分析")) +
                    field("SFFZR", QStringLiteral("0")) + QStringLiteral("</ryqk>");
         },
         {}},
    };
    qint64 written = 0;
    for (int i = 1; written < rows; ++i)
        for (List& list : lists) {
            const QByteArray row = store::codec::toCp936(list.row(i));
            list.text += row;
            written += row.size();
        }
    for (const List& list : lists)
        out += "<Form Name=\"" + QByteArray(list.form) + "\">" + list.text + "</Form>";
    return out + tail;
}

struct ReportFile {
    QString path;
    qint64 bytes = 0;
};

const ReportFile& reportFile(int megabytes) {
    static QTemporaryDir dir;
    static std::map<int, ReportFile> files;
    ReportFile& file = files[megabytes];
    if (file.path.isEmpty()) {
        file.path = dir.filePath(QStringLiteral("Data%1.xml").arg(megabytes));
        QFile out(file.path);
        const QByteArray bytes = reportOfSize(qint64(megabytes) * 1024 * 1024);
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
        file.bytes = bytes.size();
    }
    return file;
}

bool readsRows(const QString& path) {
    const store::Report report = store::ReportReader::readFile(path);
    return !report.table(store::form::cyry).rows.empty() && !report.narrative().empty();
}

constexpr const char* kReadOption = "--read-report";

// The peak resident size of this process in bytes, from the kernel's high-water mark of its
// memory since it started (or since exec). 0 when unknown.
qint64 highWaterMark() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toLongLong() * 1024;
    return 0;
}

// The peak resident size, in bytes, of this program started afresh to read the report at
// path, or to read nothing for an empty path; -1 when it failed. A fresh program, not a bare
// fork: a fork would reuse the heap this process already holds, and its ru_maxrss keeps
// this process's size even across exec.
double peakOfReading(const QString& path) {
    const QByteArray file = path.toLocal8Bit();
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[1], STDOUT_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        execl("/proc/self/exe", "bench_model", kReadOption, file.constData(), nullptr);
        _exit(127);
    }
    close(pipeEnds[1]);
    QByteArray answer;
    char buffer[64];
    for (ssize_t n; pid > 0 && (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        answer.append(buffer, n);
    close(pipeEnds[0]);
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    bool ok = false;
    const double bytes = answer.trimmed().toDouble(&ok);
    return ok && bytes > 0 ? bytes : -1;
}

// The reading process: reads the report once and tells its peak resident size.
int readAndTellPeak(const char* path) {
    if (path[0] != 0 && !readsRows(QString::fromLocal8Bit(path)))
        return 1;
    std::printf("%lld\n", static_cast<long long>(highWaterMark()));
    return 0;
}

void BM_ReadReport(benchmark::State& state) {
    const ReportFile& file = reportFile(int(state.range(0)));
    if (!readsRows(file.path)) {
        state.SkipWithError("the report was not read");
        return;
    }
    for (auto _ : state) {
        store::Report report = store::ReportReader::readFile(file.path);
        benchmark::DoNotOptimize(&report);
    }
    const double megabytes = double(file.bytes) / kMB;
    state.SetBytesProcessed(state.iterations() * file.bytes);
    state.SetComplexityN(file.bytes);
    state.counters["file_MB"] = megabytes;
    // Inverted rate: elapsed milliseconds per megabyte read.
    state.counters["ms_per_MB"] =
        benchmark::Counter(megabytes / 1000, benchmark::Counter::kIsIterationInvariantRate |
                                                 benchmark::Counter::kInvert);

    const double base = peakOfReading(QString());
    const double peak = peakOfReading(file.path);
    if (base < 0 || peak < 0) {
        state.SkipWithError("the memory of a child process could not be measured");
        return;
    }
    state.counters["peak_MB"] = (peak - base) / kMB;
    state.counters["peak_per_file"] = (peak - base) / double(file.bytes);
}
BENCHMARK(BM_ReadReport)
    ->Arg(4)
    ->Arg(8)
    ->Arg(16)
    ->Arg(32)
    ->Unit(benchmark::kMillisecond)
    ->Complexity(benchmark::oN);

} // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], kReadOption) == 0)
        return readAndTellPeak(argv[2]);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
