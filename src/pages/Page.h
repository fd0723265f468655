#pragma once

#include "Binding.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <functional>
#include <initializer_list>
#include <optional>
#include <tuple>

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace pages {

class BasicsPage;
class PatentsPage;
class PublicationsPage;
class TalentsPage;
class FundingSourcesPage;
class ExpenditurePage;
class UnitsPage;
class WorkIndicatorsPage;
class MembersPage;
class FundingTotals;
class Page;

// The two expenditure pages: ordinary plans and the special innovation funds.
enum class ExpenditureVersion { Ordinary, InnovationFund };

// Indices of the main window's page buttons, which cmdButton_Click takes.
namespace button {
enum : int {
    Basics = 0,
    Content = 1,
    Goals = 2,
    Benefits = 3,
    Patents = 4,
    Publications = 5,
    Talents = 6,
    Achievements = 7,
    Awards = 8,
    Summary = 9,
    FundingSources = 10,
    Expenditure = 11,
    ExpenditureNotes = 12,
    Equipment = 13,
    Units = 14,
    Members = 15,
    Submit = 16,
    NewReport = 17,
    Open = 18,
    Close = 19,
    Help = 20,
    WorkIndicators = 21,
    ResultIndicators = 22,
    Count = 23
};
} // namespace button

// What the pages ask of the main window.
class PageHost {
public:
    virtual ~PageHost() = default;
    // Switches pages by page-button index, saving the page being left where that applies.
    virtual void cmdButton_Click(int index) = 0;
    // The page with that form name, created on first use.
    virtual Page* page(const QString& formName) = 0;
    virtual QString reportBaseName() const = 0;
    virtual void setReportBaseName(const QString& name) = 0;
    // The save command every page's "保存" runs after its own save succeeded.
    virtual void savePackage() = 0;
    // What the funding sources page hands over to the expenditure pages.
    virtual FundingTotals& fundingTotals() = 0;

    // The pages of the report in page order, created on first use, with the expenditure
    // version in force; the submit page last.
    virtual std::vector<Page*> reportPages() { return {}; }
    // The pages hold the report of this run: the user typed into them, or Open or the
    // recovery filled them. At start they are empty while an earlier run's "Data.xml" may
    // stay complete, so the pages' checks say nothing about it then.
    virtual bool pagesHoldReport() const { return false; }
    // The page's name as the user knows it.
    virtual QString pageCaption(const QString& formName) const { return formName; }
    // Goes to the page and puts the focus in the box.
    virtual void showProblem(const QString& formName, QWidget* control) {
        Q_UNUSED(formName);
        Q_UNUSED(control);
    }

    // The pages other pages work with, created on first use; nullptr where the page table
    // serves that form with another class.
    BasicsPage* basicsPage();
    WorkIndicatorsPage* workIndicatorsPage();
    PatentsPage* patentsPage();
    PublicationsPage* publicationsPage();
    TalentsPage* talentsPage();
    FundingSourcesPage* fundingSourcesPage();
    // The version the plan category on the first page puts in force.
    ExpenditurePage* expenditurePage();
    ExpenditurePage* expenditurePage(ExpenditureVersion version);
    UnitsPage* unitsPage();
    MembersPage* membersPage();
};

// What is wrong on a page: the message the user reads, and the box to put right.
struct Problem {
    QString message;
    QPointer<QWidget> control;
};

// One report page. Its objectName is its form name ("Form1").
class Page : public QWidget {
    Q_OBJECT
public:
    Page(PageHost& host, const QString& formName, QWidget* parent = nullptr);
    QString formName() const { return objectName(); }

    // Everything the page's rules find wrong, in the order the page checks it: the rules of
    // the report judge the saved report with this page written into a copy of it. Saves
    // nothing and shows nothing.
    virtual QList<Problem> check() const;
    // Writes the page into the report. Checks nothing. A stored value whose box still shows
    // what loading put there stays as stored.
    virtual void save(store::Report& report) const;
    // Fills the page from the report.
    virtual void load(const store::Report& report);
    // The stored values the page keeps without showing them, and rows it has no room for,
    // as they stand now; each with what the user reads.
    virtual std::vector<KeptValue> keptValues() const;
    // Writes the page into another report (a copy of unsaved work, or one to judge), leaving
    // what the page knows of the shared report as it is. Returns the bindings as that write
    // left them, to find the box of a value of the copy (controlAt).
    Bindings saveCopy(store::Report& copy, Rows rows = Rows::Filled) const;
    // Forgets what the page loaded, as for a new report.
    void forgetStored();
    // What the page writes and reads, control by control, in the order it writes them.
    const Bindings& bindings() const { return bindings_; }

    // Checks the page and writes it into the report document: "" when saved, otherwise the
    // message of the first problem, whose box takes the focus; "用户取消" when the user
    // declined a question of the page.
    virtual QString saveFun();

signals:
    // The page's "保存" wrote it into the report document.
    void saved();

protected:
    PageHost& host() const { return host_; }

    // What every page shows: its title, its own parts, the save hint, and the buttons
    // "保存", "上一步" and "下一步" that save or go to the neighbouring pages.
    struct Frame {
        QVBoxLayout* parts;
        QPushButton* save;
        QPushButton* previous;
        QPushButton* next;
    };
    enum class Fill { Parts, Stretch };
    // Lays the page out in that frame. beforeEachButton runs first on each of the three
    // buttons. Fill::Stretch ends the page with empty space; Fill::Parts leaves any extra
    // room to parts that were added with a stretch.
    Frame buildFrame(const QString& title, int previousIndex, int nextIndex,
                     std::function<void()> beforeEachButton = {}, Fill fill = Fill::Stretch);

    void setBindings(Bindings bindings) { bindings_ = std::move(bindings); }
    // While save() writes a copy (saveCopy), the rows it keeps; a page that writes another
    // page too writes that page's copy then.
    std::optional<Rows> copying() const { return copying_; }
    // The box still holds a stored value as loaded, which saving writes back unchanged.
    bool keepsStored(const QWidget* control) const {
        return pages::keepsStored(bindings_, control);
    }
    // Questions or warnings the page puts to the user once its checks passed; false when the
    // user declined.
    virtual bool confirmSave() { return true; }
    // What follows a save that reached the disk.
    virtual void afterSave() {}
    // The "保存" button: the page's save, then the save command.
    void saveAndPackage();

    // Shows the kept values: a note below the title and each one's note on its box.
    void showKeptValues();

private:
    PageHost& host_;
    // Mutable so that a copy can be written through them and they are put back after.
    mutable Bindings bindings_;
    // Set while save() writes a copy: what it keeps of the lists.
    mutable std::optional<Rows> copying_;
    QLabel* keptNote_ = nullptr;
    QList<QPointer<QWidget>> noted_;
};

// The hint every page shows above its buttons.
QLabel* saveHint(QWidget* parent);
// The buttons most pages end with: "保存(&S)", "上一步(&P)" and "下一步(&N)", named cmdSave,
// cmdPrevious and cmdNext.
std::tuple<QPushButton*, QPushButton*, QPushButton*> pageButtons(QWidget* parent);
// A button named for its control ("cmdSave").
QPushButton* namedButton(QWidget* parent, const QString& caption, const QString& name);
// The page's buttons, centred in one row.
QHBoxLayout* buttonRow(std::initializer_list<QWidget*> buttons);

// Fonts of the pages: the Song face where the system has one, another CJK face otherwise.
QFont songFont(int pointSize, bool bold = false);

} // namespace pages
