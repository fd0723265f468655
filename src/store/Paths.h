#pragma once

#include <QString>

namespace store {

// The program reads from one folder and writes into another. The resource folder is the
// program folder (the executable's folder): init.ini, templet/, help/. The work folder holds
// everything the program writes: Data.xml, attach/, the reports, the logs, the lock. Both are
// the program folder when the user may write there; an installed program's folder is not
// writable, and then the work folder is the user's own data folder. Set once at start-up;
// tests set them to a temporary folder.
void setFolders(const QString& resourceFolder, const QString& workFolder);
// One folder for both, as in a program folder the user may write to.
void setProgramFolder(const QString& folder);

// The work folder for a program folder: the program folder itself when a file can be
// created there, else userDataFolder, which is created when missing.
QString chooseWorkFolder(const QString& programFolder, const QString& userDataFolder);

QString resourceFolder();
QString workFolder();
// The folder joined with a fixed relative name.
QString resourcePath(const QString& relativeName);
QString workPath(const QString& relativeName);

// Where the save dialog proposes a submission file: beside the working files in a program
// folder of the user's own; for an installed program, the user's documents folder (or home
// folder, when there is none), where the user finds it again: the data folder is hidden.
QString packageFolder();

QString iniFilePath();  // "init.ini", the code tables (resource)
QString templatePath(); // "templet/Datatemplet.xml" (resource)
QString dataFilePath(); // "Data.xml", the working report document
QString attachFolder(); // "attach", staging folder of the submission package

} // namespace store
