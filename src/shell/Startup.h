#pragma once

#include <QString>

namespace shell {

// Points the store at the program folder (the executable's folder) and installs the
// error reporter; runs before any window exists.
void initProgram(const QString& programFolder);

} // namespace shell
