#pragma once

#include "Page.h"

#include <array>
#include <utility>
#include <vector>

class QLineEdit;
class QPushButton;

namespace pages {

class RowGrid;

// Completing units and participant numbers: up to four units, and the participants'
// total with its breakdowns by title, degree and education, each of which must add up.
class UnitsPage : public Page {
    Q_OBJECT
public:
    explicit UnitsPage(PageHost& host, QWidget* parent = nullptr);

    static constexpr int kUnits = 4; // row 0 is the main unit, filled by the main window
    QLineEdit* txtDW(int row) const;
    // The first row is the main unit's, as the first page names it.
    void setMainUnit(const QString& name, const QString& code);
    QLineEdit* txtDM(int row) const;
    QLineEdit* txtWORK(int row) const;

    QLineEdit* txtZS; // total, the sum of the breakdown edited last
    // Breakdowns: 0 by title (txtZS_1), 1 by degree (txtZS_2), 2 by education (txtZS_3).
    const std::vector<QLineEdit*>& breakdown(int group) const {
        return breakdowns_[static_cast<size_t>(group)];
    }

    QPushButton* cmdSave;
    QPushButton* cmdPrevious;
    QPushButton* cmdNext;

private:
    void breakdownChanged(int group, QLineEdit* box);

    RowGrid* units_;
    std::array<std::vector<QLineEdit*>, 3> breakdowns_;
};

} // namespace pages
