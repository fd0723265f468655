#pragma once

#include "pages/FundingTotals.h"
#include "pages/Page.h"

#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <set>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QStackedWidget;

namespace store {
class XmlDocument;
}

namespace shell {

// Creates the page of a form name. The table of factories is the only place that knows
// which class serves which page.
using PageFactory = std::function<pages::Page*(pages::PageHost& host)>;
using PageTable = std::map<QString, PageFactory>;
PageTable defaultPageTable();

// Page-button indices and what they do, in the column's top-to-bottom order.
struct ButtonSpec {
    int index;
    const char16_t* caption;
    const char16_t* formName; // nullptr for the commands
};
const std::array<ButtonSpec, pages::button::Count>& buttonColumn();
// The form name of a page button's page, "" for the commands (index 11 names Form12).
QString formNameOf(int index);

class frmMain : public QWidget, public pages::PageHost {
    Q_OBJECT
public:
    explicit frmMain(PageTable table = defaultPageTable(), QWidget* parent = nullptr);
    ~frmMain() override;

    // PageHost
    void cmdButton_Click(int index) override;
    pages::Page* page(const QString& formName) override;
    QString reportBaseName() const override;
    void setReportBaseName(const QString& name) override;
    void savePackage() override;
    pages::FundingTotals& fundingTotals() override { return *fundingTotals_; }
    std::vector<pages::Page*> reportPages() override;
    // The report pages in page order with the expenditure version in force; only those
    // already created unless create.
    std::vector<pages::Page*> pagesInOrder(bool create);
    QString pageCaption(const QString& formName) const override;
    bool pagesHoldReport() const override { return pagesHoldReport_; }
    void showProblem(const QString& formName, QWidget* control) override;
    // Hidden mirrors of the funding totals, kept under their design names.

    QString currentPage() const { return currentPage_; }
    // Shows a page without saving the one shown before (page switches go through
    // cmdButton_Click).
    void showPage(const QString& formName);
    // The page if it was created already, without creating it.
    pages::Page* existingPage(const QString& formName) const;
    QString savePage(const QString& formName);
    void unloadFrm(const QString& formName);
    // Whether the user changed a page since it was last saved, loaded or cleared.
    bool hasUnsavedEdits() const { return !edited_.empty(); }
    // Counts every page as edited and unsaved: its entries came back from the recovery copy.
    void markAllEdited();
    // Open filled the pages (true) or New emptied them (false).
    void notePagesFilled(bool filled);
    // Brings the recovery copy up to date with the unsaved entries, or removes it when there
    // are none.
    void keepRecoveryCopy();
    // The expenditure page the plan category on the first page asks for.
    QString expenditurePageName();

    // The notice and the filling instructions, one after the other, each modal.
    void showStartupNotices();
    void showHelp();

    // New report and open submission file.
    void ClearData();
    void mnuFileNew_Click();
    void mnuFileOpen_Click();
    // Open without the file dialog: the package at path, judged whole first.
    void openSubmissionFile(const QString& path);
    // What the Open button does once its file dialog named path: the package opened, then
    // the first page shown.
    void openAndShow(const QString& path);

signals:
    // The user confirmed closing: the program ends.
    void exitRequested();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // Notes the user's own edits of a page's controls; changes made by code do not count.
    void watchEdits(pages::Page* page);
    void forgetEdits();
    void fundingTotalsChanged();
    // Places the banner, the button column and the page host in the window's size.
    void layOut();

    PageTable table_;
    std::array<QPushButton*, pages::button::Count> cmdButton{};
    QWidget* banner_;
    QWidget* column_;
    QScrollArea* buttonList_;
    QStackedWidget* DockingPane1;
    QLabel* lblEsp;
    QLabel* lbl_File;
    pages::FundingTotals* fundingTotals_;
    QString currentPage_;
    std::map<QString, pages::Page*> pages_;
    std::map<QString, QScrollArea*> panes_;
    std::set<QString> edited_;
    // An edit since the recovery copy was last written.
    bool recoveryBehind_ = false;
    bool pagesHoldReport_ = false;
};

} // namespace shell
