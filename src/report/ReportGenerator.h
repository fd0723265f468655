#pragma once

// The report generator: fills a copy of the proper Word template with the saved report and
// carries the closing section over from the previous report. Shows nothing itself; the
// caller shows the message and opens the written report with the system's program.

#include "FieldMap.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace report {

// Program-folder paths of the two templates.
QString ordinaryTemplatePath();   // "templet/wordtemplet.doc"
QString innovationTemplatePath(); // "templet/wordtemplet-cxzj.doc"

struct ReportResult {
    enum class Outcome {
        Generated,    // message: the success text, OK button only
        NoReportData, // "Data.xml" has no root Data; message "打开XML文件错误", OK button only
        Failed,       // a set-up step failed; message says what, information icon, title "错误"
    };
    Outcome outcome = Outcome::Failed;
    QString message;
    QString reportPath;                 // the written report when Generated
    bool closingSectionCarried = false; // the previous report's closing section was kept
    // The previous report could not be read (an old binary Word file, say), so whatever was
    // written into its closing section is not in the new one; the message says so.
    bool closingSectionLost = false;
    QStringList missingFields; // assigned form fields the template lacks, skipped
    // What message adds after the success text, "" when nothing: the submit page names the
    // documents still missing in its own success text and then shows this.
    QString notice;
};

// Generates report base name + ".doc" in the work folder (the name made safe for a file
// name, store::safeFileName) from "Data.xml", read afresh into the report model. Before
// anything is written the previous report is copied to base name + ".bak", and "1.doc", when
// present, over that. A failure to make the backup, read the template or write the report
// stops the run with nothing announced as done; such failures are also logged (module
// "DATA_MOD", procedure "Report2Word"). A missing Data root stops it before any file is
// touched. A written report is recorded with the digest of the "Data.xml" bytes it was printed
// from (ReportBinding.h); when that record cannot be written the run counts as failed.
ReportResult Report2Word(const QString& reportBaseName);

// The report Report2Word would write now, made in memory: no file is written, no backup is
// made and nothing is logged. The closing section comes from the report Report2Word would
// back up ("1.doc", else the current report, else its ".bak"). When the outcome is
// Generated, bytes holds the filled package and reportPath stays empty.
struct FilledReport {
    ReportResult result;
    QByteArray bytes;
};
FilledReport fillReport(const QString& reportBaseName);

} // namespace report
