#pragma once

#include "Page.h"

#include <QStringList>

#include <array>
#include <vector>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pages {

class RowGrid;

// Expenditure per subject, with column totals and the two balances against the funds
// received. One class serves both versions of the page: "Form12" for ordinary plans and
// "Form12_1" for the special innovation funds, which differ in their subjects.
class ExpenditurePage : public Page {
    Q_OBJECT
public:
    using Version = ExpenditureVersion;
    ExpenditurePage(PageHost& host, Version version, QWidget* parent = nullptr);

    // The subject captions of a version, one per item row.
    static QStringList subjects(Version version);
    // The version whose subjects a plan category uses, and its page.
    static Version versionFor(const QString& planCategory);
    static Version otherVersion(Version version);
    static QString formNameOf(Version version);
    // How the user knows the subjects of a version.
    static QString subjectsName(Version version);

    // Any item row holds an amount other than 0.
    bool holdsAmounts() const;
    // The totals row as shown.
    struct Totals {
        QString budget;
        QString spent;
        QString cityBudget;
        QString cityAdjustment;
        QString citySpent;
    };
    Totals totals() const;
    void clearAmounts();
    // Recomputes both balances from the funding totals and this page's totals.
    void refreshBalances();

    Version version() const { return version_; }
    int itemRows() const { return static_cast<int>(subjects_.size()); }
    static constexpr int kTotalsRow = 13;
    static constexpr int kBalanceRow = 14; // only txtYuS has it

    QLabel* lblKM(int row) const;
    QFrame* BSX(int row) const;
    // Item rows 0 .. itemRows()-1, the totals row 13 and, for txtYuS, the balance row 14.
    QLineEdit* txtYuS(int row) const { return box(YuS, row); }
    QLineEdit* txtShiJZ(int row) const { return box(ShiJZ, row); }
    QLineEdit* txtHD(int row) const { return box(HD, row); }
    QLineEdit* txtPiZH(int row) const { return box(PiZH, row); }
    QLineEdit* txtShiJ(int row) const { return box(ShiJ, row); }
    QLineEdit* txtJieYU;

    QPushButton* cmdSave;
    QPushButton* cmdPrevious;
    QPushButton* cmdNext;

protected:
    bool confirmSave() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum Column { YuS, ShiJZ, HD, PiZH, ShiJ, kColumns };
    QLineEdit* box(int column, int row) const;
    void boxChanged(int column, int row);
    void highlightRow(int row);

    Version version_;
    QStringList subjects_;
    RowGrid* grid_;
    std::array<QLineEdit*, kColumns> totals_{};
    QLineEdit* balance_; // txtYuS(14)
    std::vector<QFrame*> markers_;
};

} // namespace pages
