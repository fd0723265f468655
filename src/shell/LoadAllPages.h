#pragma once

#include <QString>

namespace store {
class Report;
}

namespace shell {

class frmMain;

// Fills every page from "Data.xml", each page by its own bindings. A document without its root or
// without the project information is reported and replaced by a new report.
void loadAllPages(frmMain& window);

// Fills the pages from the report, without the checks above.
void fillPages(frmMain& window, const store::Report& report);

} // namespace shell
