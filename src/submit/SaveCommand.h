#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace submit {

// Writes the package through ZipData with the wait cursor and the user's messages:
// true when the archive was written; otherwise the writer's message has been shown.
bool ZipData(QWidget* parent, const QString& archivePath);

// The file name the save dialog proposes: the report base name made safe for a file name
// ("结项报告" when it is empty) with ".esp".
QString proposedPackageName(const QString& reportBaseName);

enum class PackageWrite { Written, Cancelled, Failed };

// The one way a submission file is written, for the save command and the submit page:
// "Data.xml" is staged into "attach", the save dialog proposes the report base name in the
// folder of the last package and the archive is written through ZipData; ".esp" is added to a
// name typed without it. A failure before the dialog is reported under module
// and procedure; a failed archive shows the writer's message. *chosen is the path written.
// stagedReady, when given, judges the staged files once the file is chosen, just before they
// are packed; false fails the write (it has told the user why).
PackageWrite writePackage(QWidget* parent, const QString& reportBaseName, const QString& module,
                          const QString& procedure, QString* chosen,
                          const std::function<bool()>& stagedReady = {});

// The save command every page's "保存" runs once the page saved: stages "Data.xml", asks
// where to write the submission file (suggesting the report base name) and writes it.
// Cancelling the dialog ends it silently.
void savePackage(QWidget* parent, const QString& reportBaseName);

} // namespace submit
