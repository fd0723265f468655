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
    QString fileName; // suggested name or starting path
    bool askOverwrite = true;
    bool mustExist = true;
};
QString saveFileName(QWidget* parent, const FileDialogOptions& options);
QString openFileName(QWidget* parent, const FileDialogOptions& options);

// Turns "a|*.x|b|*.y;*.z" into Qt's "a (*.x);;b (*.y *.z)".
QString qtFilter(const QString& pipeFilter);

} // namespace ui
