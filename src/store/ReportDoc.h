#pragma once

#include "Report.h"
#include "XmlDocument.h"

#include <QString>

#include <functional>

namespace store {

// The shared report of the page saves. Read from "Data.xml" on first use; a missing or
// broken file gives an empty report.
Report& getReport();
// Forgets the shared report so the next getReport() reads "Data.xml" afresh.
void discardReport();
// Makes this the shared report, as a recovered copy of unsaved work becomes it.
void setReport(Report report);
// A report of its own with what the shared report holds, to write a page into and judge
// without touching the shared one.
Report copyOfReport();

// The save convention every page follows.
namespace save {

// The root `Data`, created when the document has no root element yet. Throws XmlError when
// the document's root is another element: a foreign one is not silently replaced.
XmlNode dataElement(XmlDocument& doc);
// Makes the document declare GB2312: adds the declaration when it lacks one and replaces
// another encoding's name.
void ensureDeclaration(XmlDocument& doc);

// How a record list tells a filled row: by its first column, trimmed or as typed.
enum class FirstColumnTest { Trimmed, Raw };

// Writes the shared report to "Data.xml", always in GB2312. Throws XmlError.
void writeReport();

// Runs a page's writes on the shared report and saves it. Returns "" or the failure's
// description, which the page returns as its message.
QString withReport(const std::function<void(Report&)>& write);

} // namespace save
} // namespace store
