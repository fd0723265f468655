#pragma once

#include "Report.h"

#include <memory>

namespace store {

// Data.xml -> the model, in one pass over the forms below the root: a form is a `Form`
// child of `Data`, the first of each name. Forms nested deeper, unknown forms and
// everything else the model does not know stay in the document the report keeps.
class ReportReader {
public:
    // The report of a loaded document; the report keeps the document.
    static Report read(std::unique_ptr<XmlDocument> doc);
    // The report of a file. A missing or broken file gives an empty report, as the document
    // service gives an empty document; bounds are the document service's.
    static Report readFile(const QString& path);
};

} // namespace store
