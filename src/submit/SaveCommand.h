#pragma once

#include <QString>

class QWidget;

namespace submit {

// Writes the package through ZipData with the wait cursor and the user's messages:
// true when the archive was written; otherwise the writer's message has been shown.
bool ZipData(QWidget* parent, const QString& archivePath);

// The save command every page's "保存" runs once the page saved: stages "Data.xml", asks
// where to write the submission file (suggesting the report base name) and writes it.
// Cancelling the dialog ends it silently.
void savePackage(QWidget* parent, const QString& reportBaseName);

} // namespace submit
