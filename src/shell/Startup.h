#pragma once

#include <QLockFile>
#include <QString>

class QWidget;

namespace shell {

// Points the store at the program folder (the executable's folder) and installs the
// error reporter; runs before any window exists.
void initProgram(const QString& programFolder);

// Holds the program folder for this process while it lives. Two copies of the program on
// one folder would overwrite each other's saves, so the second one is turned away. A lock
// left by a copy that ended abruptly is taken over.
class ProgramLock {
public:
    explicit ProgramLock(const QString& programFolder);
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
