#pragma once

#include <QString>

namespace bench_support {

// Copies what the built program folder delivers (templates, code tables, help, translations)
// into folder: never the executable nor an earlier run's work.
void copyProgramResources(const QString& folder);

} // namespace bench_support
