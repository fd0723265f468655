#include "Startup.h"

#include "store/Paths.h"
#include "store/ui/Common.h"
#include "store/ui/Dialogs.h"

namespace shell {

void initProgram(const QString& programFolder) {
    store::setProgramFolder(programFolder);
    ui::installErrorReporter();
}

ProgramLock::ProgramLock(const QString& programFolder)
    : lock_(programFolder + QStringLiteral("/.jxbg.lock")) {
    // A folder where no lock can be written holds no work to protect either: every save
    // there fails with its own message.
    heldElsewhere_ = !lock_.tryLock(0) && lock_.error() == QLockFile::LockFailedError;
}

void ProgramLock::explainRefusal(QWidget* parent) {
    ui::message(parent,
                QStringLiteral("本程序已经在此文件夹中运行，请使用已打开的窗口。\n"
                               "同时运行两个会使保存的内容互相覆盖。"),
                ui::Buttons::Ok, ui::Icon::Information, QStringLiteral("提示"));
}

} // namespace shell
