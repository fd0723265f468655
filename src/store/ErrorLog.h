#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace store {

// Failure numbers the program reports, in the tradition of the agency's tools.
enum ErrorNumber : int {
    kErrInvalidCall = 5,
    kErrFileNotFound = 53,
    kErrPermissionDenied = 70,
    kErrFileAccess = 75,
};

// One line of "error.log": description, number, module, procedure and the local date and
// time, tab separated, ending in CR LF.
QString errorLogLine(const QString& description, int number, const QString& module,
                     const QString& procedure, const QDateTime& when);

// Appends that line to "error.log" in the work folder in code page 936. Returns an empty
// text, or when the line could not be written whole the reason for the user, with the log
// left as it was before. Never reports anything itself, so a failing log cannot feed itself.
QString appendErrorLog(const QString& description, int number, const QString& module,
                       const QString& procedure);

// How a failure that a procedure guards against is reported. The user interface installs
// a handler that shows the message box first; without one the failure is only logged.
using ErrorReporter = std::function<void(const QString& module, const QString& procedure,
                                         const QString& description, int number)>;
// reportError also tells the user, through the reporter, when the log could not take the line.
void setErrorReporter(ErrorReporter reporter);
void reportError(const QString& module, const QString& procedure, const QString& description,
                 int number);

} // namespace store
