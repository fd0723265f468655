// Renders the main window with each page shown, at the default window size, into PNG files,
// so a change can be looked at without a display:
//   QT_QPA_PLATFORM=offscreen render_pages <program folder copy> <output folder> [Form…]
// The program folder should be a copy of the built one: pages may write into it.

#include "shell/MainWindow.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: render_pages <program folder> <output folder> [Form…]\n");
        return 2;
    }
    shell::initProgram(args[1]);
    QDir().mkpath(args[2]);
    QStringList forms = args.mid(3);
    if (forms.isEmpty()) {
        for (const shell::ButtonSpec& b : shell::buttonColumn())
            if (b.formName)
                forms << QString::fromUtf16(b.formName);
        forms << QStringLiteral("Form12_1");
    }
    shell::frmMain window;
    window.show();
    for (const QString& form : forms) {
        if (!window.page(form))
            continue;
        window.showPage(form);
        QApplication::processEvents();
        window.grab().save(QDir(args[2]).filePath(form + QStringLiteral(".png")));
    }
    return 0;
}
