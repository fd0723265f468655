#pragma once

#include "Page.h"

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

namespace pages {

class RowGrid;

// Funding sources: budget, approved adjustment and received amount of seven sources, with
// column totals. The received totals travel to the expenditure page through the main
// window's carriers.
class FundingSourcesPage : public Page {
    Q_OBJECT
public:
    explicit FundingSourcesPage(PageHost& host, QWidget* parent = nullptr);

    static constexpr int kSources = 7;     // rows 0-6; row 7 holds the column totals
    static constexpr int kCityFinance = 1; // the city finance allocation
    QLabel* lblKM(int row) const;
    QLineEdit* txtYuS(int row) const;
    QLineEdit* txtPiZH(int row) const;
    QLineEdit* txtShiJ(int row) const;

    QPushButton* cmdSave;
    QPushButton* cmdPrevious;
    QPushButton* cmdNext;

    // The red note both final-accounts pages show under their table.
    static QString accountsNote();
    // The reminder every button of the final-accounts pages shows first.
    static void confirmUnit(QWidget* parent);

protected:
    bool confirmSave() override;

private:
    enum Column { YuS, PiZH, ShiJ };
    QLineEdit* box(int column, int row) const;
    void boxChanged(int column, int row);
    void handOverTotals();

    RowGrid* grid_;
    std::array<QLineEdit*, 3> totals_{};
};

} // namespace pages
