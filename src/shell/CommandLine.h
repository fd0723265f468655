#pragma once

// The command line. Without an option of ours the program opens its window as it always
// did, with the submission file named (fileToOpen); the options ask for help, the version,
// the check of packages or a package's printed report, all answered without a window.

#include <QString>
#include <QStringList>

namespace shell {

// Exit statuses of the modes without a window.
namespace exit_status {
constexpr int kDone = 0;
constexpr int kFailed = 1;     // problems found, or the report not written
constexpr int kUnreadable = 2; // a file is no readable package, or the command line is wrong
} // namespace exit_status

struct CommandLine {
    enum class Mode { Window, Help, Version, Check, Report, Invalid };
    Mode mode = Mode::Window;
    QStringList files; // the packages of Check and Report, as given
    QString csvPath;   // Check: "" when no table is asked for
    int jobs = 1;      // Check: how many packages are judged at once
    QString output;    // Report: a ".doc" or ".pdf" file
    QString error;     // Invalid: what is wrong, in Chinese
};

// The arguments as main() gets them, program name first. Qt's own options (-platform,
// -style, ...) name none of ours and so keep the window, where QApplication takes them.
CommandLine parseCommandLine(const QStringList& arguments);

QString helpText();
QString versionText();

// Runs any mode but Window and returns the exit status. Checking and printing run on Qt's
// offscreen platform, whatever display there is or is not, with the program folder as the
// resource folder and a temporary folder, removed afterwards, as the work folder.
int runWithoutWindow(const CommandLine& line, char* programName);

} // namespace shell
