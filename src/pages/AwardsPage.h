#pragma once

#include "ResultPage.h"

#include <array>

class QComboBox;
class QDateEdit;
class QLineEdit;

namespace pages {

// Awards: the awarded results by level with their total, and up to ten awarded results.
class AwardsPage : public ResultPage {
    Q_OBJECT
public:
    explicit AwardsPage(PageHost& host, QWidget* parent = nullptr);

    QLineEdit* txtCG;                 // total; computed
    std::array<QLineEdit*, 3> txtCG1; // national, provincial or ministerial, other

    RowGrid* rows;
    std::array<QLineEdit*, kResultRows> txtName;
    std::array<QLineEdit*, kResultRows> txtNo; // name of the award
    std::array<QComboBox*, kResultRows> cmb1;  // grade
    std::array<QDateEdit*, kResultRows> txtDate;

private:
    void Form_Load();
    void txtCG1_Change();
};

} // namespace pages
