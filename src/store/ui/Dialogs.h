#pragma once

#include <QString>

class QWidget;

namespace ui {

// Every message box and file dialog of the program goes through here: real Qt dialogs,
// each with an objectName ("msgBox", "fileDialog") so tests can find and answer them.
enum class Icon { None, Information, Warning, Critical, Question };
enum class Buttons { Ok, OkCancel, YesNo };
enum class Answer { Ok, Cancel, Yes, No };

Answer message(QWidget* parent, const QString& text, Buttons buttons = Buttons::Ok,
               Icon icon = Icon::None, const QString& title = QString());

// Convenience for the common forms.
void inform(QWidget* parent, const QString& text, const QString& title = QString());
bool askYesNo(QWidget* parent, const QString& text, const QString& title);

// filter in the form "上报文件|*.esp" (pairs of description and patterns). The answer is
// the chosen path, or "" when the user cancelled.
struct FileDialogOptions {
    QString title;
    QString filter;
    QString fileName; // suggested name, or a full path
    QString folder;   // where the dialog starts when fileName has no folder of its own
    // Added to a chosen name that does not end in it (".esp"); the overwrite question then
    // concerns the name with it.
    QString extension;
    bool askOverwrite = true;
    bool mustExist = true;
};
QString saveFileName(QWidget* parent, const FileDialogOptions& options);
QString openFileName(QWidget* parent, const FileDialogOptions& options);

// The platform's own file dialog where it has one; tests turn it off to drive Qt's.
void setNativeFileDialogs(bool native);

// The folder of the package last opened or saved, kept in the user's settings; the program
// folder when there is none or it is gone.
QString packageFolder();
void rememberPackageFolder(const QString& packagePath);

// Loads Qt's Chinese texts for its own dialogs and menus ("translations/qtbase_zh_CN.qm" in
// the program folder) with ours for what Qt's leave in English ("jxbg_zh_CN.qm"), and makes
// Chinese the default locale, for the calendars' month and weekday names and the file
// dialog's dates. False when a file is missing or unreadable.
bool installQtTranslation(const QString& programFolder);

// Turns "a|*.x|b|*.y;*.z" into Qt's "a (*.x);;b (*.y *.z)".
QString qtFilter(const QString& pipeFilter);

} // namespace ui
