#pragma once

#include "Report.h"

namespace store {

// The model -> Data.xml. Writes what the model changed into the document the report was
// read from: a field keeps its element (and what the model does not know of it) and its
// place; rows keep theirs; new forms, fields and rows are appended in the order first
// written. A value the model did not change is not touched, so its stored bytes stay.
class ReportWriter {
public:
    // Throws XmlError when the document's root element is not `Data`.
    static void update(Report& report);
    // update(), then writes the document to path in GB2312 through the checked write.
    // Throws XmlError on failure; the file is then as it was.
    static void save(Report& report, const QString& path);
};

} // namespace store
