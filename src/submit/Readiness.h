#pragma once

// What the submit page itself needs before a report is handed in, beyond the report's own
// rules: the Word report printed from the saved data, and the work and technical reports.
// No widgets: the submit page judges the work folder, the check without a window an
// unpacked package, with the same words.

#include "report/ReportBinding.h"

#include <QString>
#include <QStringList>

namespace submit {

QString notGeneratedMessage();
// The refusal for a report the word processor holds, which cannot be read.
QString reportHeldOpenMessage();
// The problem of a report that was not printed from the saved report.
QString staleReportMessage();
QString missingWorkReportMessage();
QString missingTechReportMessage();

// The problem of the Word report's standing; "" when it was printed from the data beside it.
QString reportProblem(report::Binding binding);

// The submit page's problems for a folder laid out as a package is ("Data.xml", "1.doc",
// "gzbg.doc", "jsbg.doc" and the record of the report), in the order the page lists them.
QStringList packageReadiness(const QString& folder);

} // namespace submit
