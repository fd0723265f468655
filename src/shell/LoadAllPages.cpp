#include "LoadAllPages.h"

#include "MainWindow.h"
#include "pages/BasicsPage.h"
#include "pages/Page.h"
#include "store/ReportDoc.h"
#include "store/ui/Dialogs.h"

namespace shell {

void fillPages(frmMain& window, const store::Report& report) {
    // Pages fill in page order: the work indicators page feeds totals that later pages show,
    // and the plan category on the first page decides which expenditure version is filled.
    for (const ButtonSpec& button : buttonColumn()) {
        if (!button.formName)
            continue;
        const QString name = button.index == pages::button::Expenditure
                                 ? window.expenditurePageName()
                                 : QString::fromUtf16(button.formName);
        if (pages::Page* page = window.page(name))
            page->load(report);
        if (button.index == pages::button::Basics)
            if (pages::BasicsPage* form1 = window.basicsPage())
                form1->categorySettled();
    }
}

void loadAllPages(frmMain& window) {
    store::discardReport();
    const QString broken = QStringLiteral("打开文件错误,新建文件");
    const bool hasRoot = store::element::Data.view() ==
                         QString::fromUtf8(store::getReport().document().documentElement().name());
    if (!hasRoot) {
        ui::inform(&window, broken);
        window.mnuFileNew_Click();
    }
    if (!hasRoot || !store::getReport().has(store::form::jxbg)) {
        ui::inform(&window, broken);
        window.mnuFileNew_Click();
        return;
    }
    fillPages(window, store::getReport());
    window.notePagesFilled(true);
}

} // namespace shell
