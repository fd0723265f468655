#pragma once

#include <QString>

namespace store {

// The program folder and the fixed names of the files in it. The folder is set once at
// start-up from the executable's location; tests set it to a temporary folder.
void setProgramFolder(const QString& folder);
QString programFolder();

// programFolder() joined with a fixed relative name.
QString programPath(const QString& relativeName);

QString iniFilePath();  // "init.ini", the code tables
QString dataFilePath(); // "Data.xml", the working report document
QString templatePath(); // "templet/Datatemplet.xml"
QString attachFolder(); // "attach", staging folder of the submission package

} // namespace store
