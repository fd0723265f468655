#pragma once

// "jxbg --check": packages judged without a window, by the rules of the report and the submit
// page's own needs, the same list as "全面检查" gives after Open of the package.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

namespace shell {

struct PackageCheck {
    QString file;
    bool readable = true;
    QString reason; // why the file is no readable package, in Chinese
    QString contract, leader, project;
    QStringList problems; // "【page】message", in the order of the report-wide check
};

// Judges one package as Open judges it, unpacked into a staging folder of the work folder
// that goes again; nothing else is written. Safe to run on several threads at once.
PackageCheck checkPackage(const QString& path);
// Every package, jobs of them at once; the results in the order of files.
std::vector<PackageCheck> checkPackages(const QStringList& files, int jobs);
// The results as a table for a spreadsheet: one row per package, UTF-8 with a byte order mark.
QByteArray checkTable(const std::vector<PackageCheck>& results);

// Judges each package in files, jobs of them at once (jobs >= 1), prints the findings and
// writes them to csvPath as well when it is not "". Called by runWithoutWindow, so the store
// already reads from the program folder and writes into a temporary work folder of this run
// only. Returns exit_status::kDone when every report is complete, kFailed when problems were
// found and kUnreadable when a file cannot be read as a package.
int runCheck(const QStringList& files, const QString& csvPath, int jobs);

} // namespace shell
