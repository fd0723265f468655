#pragma once

#include <QString>

#include <optional>

namespace shell {

enum class ReportFormat { Word, Pdf };

// The format an output file's extension asks for (".doc", ".pdf", in any case); none for
// another.
std::optional<ReportFormat> reportFormatOf(const QString& outputPath);

// "jxbg --report": writes the Word report of the package at packagePath, or its PDF, to
// outputPath, the same bytes as "生成结项报告" and "导出PDF" give right after Open of that
// package. The package is judged as Open judges it; nothing but outputPath is written outside
// the store's work folder, which must be a folder of this run only. Returns an exit status;
// the reason of a failure goes to stderr.
int runReport(const QString& packagePath, const QString& outputPath);

} // namespace shell
