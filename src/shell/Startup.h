#pragma once

#include <QLockFile>
#include <QString>
#include <QStringList>

class QWidget;

namespace shell {

class frmMain;

// Points the store at the program folder (the executable's folder) for what the program
// reads, and at the folder for what it writes: the program folder when writable, else the
// user's data folder. Installs the error reporter; runs before any window exists. Returns
// the folder of the working files.
QString initProgram(const QString& programFolder);

// The submission file named on the command line ("jxbg report.esp", or a double-click on
// one), made absolute; "" when none is named. A leading "--" lets a name start with "-".
QString fileToOpen(const QStringList& arguments);

// What the main window does once it is on screen: the notices, then the file named on the
// command line, if any, opened as the Open button opens a chosen one.
void greetAndOpen(frmMain& window, const QString& file);

// Holds the folder of the working files for this process while it lives. Two copies of the
// program on one folder would overwrite each other's saves, so the second one is turned
// away. A lock left by a copy that ended abruptly is taken over.
class ProgramLock {
public:
    explicit ProgramLock(const QString& workFolder);
    ProgramLock(const ProgramLock&) = delete;
    ProgramLock& operator=(const ProgramLock&) = delete;

    // True when another running copy of the program holds the folder.
    bool heldElsewhere() const { return heldElsewhere_; }
    // Tells the user why this copy stops.
    static void explainRefusal(QWidget* parent);

private:
    QLockFile lock_;
    bool heldElsewhere_ = false;
};

} // namespace shell
