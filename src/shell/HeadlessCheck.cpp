/*
 * Checks packages without a window. checkPackage stages one package, reads its report and gathers
 * every finding as a line that starts with the page caption. checkPackages spreads the files over
 * threads that take indexes from one shared counter. checkTable turns the results into a
 * spreadsheet table. runCheck prints each result, writes the table when one is asked for and folds
 * everything into one exit status.
 */
#include "HeadlessCheck.h"

#include "CommandLine.h"
#include "OpenPackage.h"
#include "store/FieldNames.h"
#include "store/ReportReader.h"
#include "store/Rules.h"
#include "store/SafeFile.h"
#include "submit/Readiness.h"

#include <QDir>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <thread>
#include <vector>

namespace shell {

PackageCheck checkPackage(const QString& path) {
    PackageCheck result;
    result.file = path;
    // Judged as Open judges it, in a staging folder of this run's work folder.
    const StagedPackage staged(path, QStringLiteral("临时文件夹"));
    // A package that cannot be staged still yields a row. readable is false and the reason is the
    // staging failure's message, while contract, leader and project stay empty.
    if (!staged.ok()) {
        result.readable = false;
        result.reason = staged.failure().message;
        return result;
    }
    const store::Report report = store::ReportReader::read(staged.document().clone());
    const store::Record& project = report.project();
    result.contract = project.text(store::field::HTBH);
    result.leader = project.text(store::field::FZR);
    result.project = project.text(store::field::PRJ_NAME);

    // In the order of the report-wide check: the pages, the submit page's own, what lies
    // between pages, what the report lacks.
    const auto add = [&result](const QString& page, const QString& message) {
        // Each finding becomes "【caption】message", with the caption looked up from the form name,
        // so "Form17" gets the submit page's caption.
        result.problems << QStringLiteral("【%1】%2").arg(store::rules::pageCaption(page), message);
    };
    for (const QString& page : store::rules::pagesWithRules())
        for (const store::rules::Finding& f : store::rules::pageProblems(report, page))
            add(f.page, f.message);
    for (const QString& message : submit::packageReadiness(staged.folder()))
        add(QStringLiteral("Form17"), message);
    for (const store::rules::Finding& f : store::rules::crossPageProblems(report))
        add(f.page, f.message);
    for (const store::rules::Finding& f : store::rules::completenessProblems(report))
        add(f.page, f.message);
    return result;
}

std::vector<PackageCheck> checkPackages(const QStringList& files, int jobs) {
    // results is sized up front, so each thread writes only its own index and no lock is needed.
    // The order of files is kept whichever thread finishes first.
    std::vector<PackageCheck> results(size_t(files.size()));
    std::atomic<qsizetype> next{0};
    const auto work = [&] {
        // Each thread claims the next unclaimed index from the atomic counter until it passes the
        // end. Every file is checked exactly once, and one slow package does not hold back the
        // rest.
        for (qsizetype i = next++; i < files.size(); i = next++)
            results[size_t(i)] = checkPackage(files[i]);
    };
    // There is never less than one thread and never more than there are files. With 3 files and
    // jobs 8 there are 3 threads: the calling one and 2 more. With no files there is one, its loop
    // ends at once and an empty vector is returned.
    const int threads = int(std::clamp<qsizetype>(jobs, 1, std::max<qsizetype>(files.size(), 1)));
    std::vector<std::thread> pool;
    for (int t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    return results;
}

namespace {

// A cell as spreadsheets read it. A cell that begins like a formula is kept as text: the
// values come from packages, and a spreadsheet would otherwise run them.
QString csvCell(const QString& value) {
    QString text = value;
    // For example, =SUM(A1) becomes '=SUM(A1). Because it now holds a quote mark, it is then
    // wrapped in double quotes.
    if (!text.isEmpty() && QStringLiteral("=+-@\t\r").contains(text.front()))
        text.prepend(u'\'');
    // Quoting doubles the inner double quotes: a"b is written as "a""b".
    if (text.contains(u',') || text.contains(u'"') || text.contains(u'\n') ||
        text.contains(u'\r') || text.contains(u'\''))
        return u'"' + QString(text).replace(u'"', QStringLiteral("\"\"")) + u'"';
    return text;
}

void print(FILE* to, const QString& text) {
    std::fputs(text.toUtf8().constData(), to);
}

} // namespace

QByteArray checkTable(const std::vector<PackageCheck>& results) {
    QString table = QStringLiteral("文件,合同编号,项目负责人,项目名称,问题数,问题\r\n");
    for (const PackageCheck& r : results) {
        // For an unreadable package the count cell is empty and its reason fills the problems
        // cell. A readable package lists its problems joined by a full-width semicolon.
        const QStringList cells = {
            QDir::toNativeSeparators(r.file),
            r.contract,
            r.leader,
            r.project,
            r.readable ? QString::number(r.problems.size()) : QString(),
            r.readable ? r.problems.join(u'；') : QStringLiteral("无法读取：") + r.reason,
        };
        QStringList line;
        for (const QString& cell : cells)
            line << csvCell(cell);
        table += line.join(u',') + QStringLiteral("\r\n");
    }
    // UTF-8 with its byte order mark: Excel and WPS 表格 then read the Chinese as it is.
    return QByteArray("\xEF\xBB\xBF") + table.toUtf8();
}

int runCheck(const QStringList& files, const QString& csvPath, int jobs) {
    const std::vector<PackageCheck> results = checkPackages(files, jobs);
    bool unreadable = false;
    bool problems = false;
    for (const PackageCheck& r : results) {
        const QString file = QDir::toNativeSeparators(r.file);
        if (!r.readable) {
            unreadable = true;
            print(stdout, QStringLiteral("%1：无法作为上报文件读取：%2\n").arg(file, r.reason));
            continue;
        }
        if (r.problems.isEmpty()) {
            print(stdout, QStringLiteral("%1：未发现问题\n").arg(file));
            continue;
        }
        problems = true;
        print(stdout, QStringLiteral("%1：发现 %2 个问题\n").arg(file).arg(r.problems.size()));
        for (const QString& p : r.problems)
            print(stdout, QStringLiteral("  %1\n").arg(p));
    }
    std::fflush(stdout);
    if (!csvPath.isEmpty()) {
        if (const QString why = store::writeAndReadBack(csvPath, checkTable(results));
            !why.isEmpty()) {
            print(stderr, QStringLiteral("jxbg：检查结果表没有写出：%1\n").arg(why));
            // A table that cannot be written turns even an all-clear run into kFailed, while
            // unreadable packages still give kUnreadable.
            return unreadable ? exit_status::kUnreadable : exit_status::kFailed;
        }
    }
    // Unreadable outranks problems: one unreadable file gives kUnreadable whatever the other files
    // found.
    if (unreadable)
        return exit_status::kUnreadable;
    return problems ? exit_status::kFailed : exit_status::kDone;
}

} // namespace shell
