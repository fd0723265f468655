#include "LoadAllPages.h"

#include "MainWindow.h"
#include "pages/Page.h"
#include "store/Paths.h"
#include "store/ReportDoc.h"
#include "store/XmlDocument.h"
#include "store/ui/Dialogs.h"

namespace shell {

using store::XmlDocument;
using store::XmlNode;

void fillPages(frmMain& window, const XmlDocument& doc) {
    const store::FormIndex forms(doc);
    // Pages fill in page order: the work indicators page feeds totals that later pages show.
    for (const ButtonSpec& button : buttonColumn())
        if (button.formName)
            if (pages::Page* page = window.page(QString::fromUtf16(button.formName)))
                page->load(forms);
    // The expenditure table goes by its subjects, which the plan category loaded above may
    // not match; the main window decides where it goes and tells the user.
    try {
        window.loadExpenditure(doc);
    } catch (const store::XmlError&) {
    }
}

void loadAllPages(frmMain& window) {
    XmlDocument doc;
    doc.load(store::dataFilePath());
    const XmlNode data = doc.selectSingleNode(QStringLiteral("Data"));
    const QString broken = QStringLiteral("打开文件错误,新建文件");
    if (!data) {
        ui::inform(&window, broken);
        window.mnuFileNew_Click();
    }
    if (!data || !XmlDocument::selectSingleNode(data, QStringLiteral("Form[@Name='jxbg']"))) {
        ui::inform(&window, broken);
        window.mnuFileNew_Click();
        return;
    }
    fillPages(window, doc);
}

} // namespace shell
