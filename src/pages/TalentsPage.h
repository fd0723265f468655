#pragma once

#include "ResultPage.h"

#include <array>

class QComboBox;
class QDateEdit;
class QLineEdit;

namespace pages {

// Talent training: the trained people by degree, the staff promoted by title level, and up
// to ten trained people. The total of trained people comes from the work indicators page.
class TalentsPage : public ResultPage {
    Q_OBJECT
public:
    explicit TalentsPage(PageHost& host, QWidget* parent = nullptr);

    QLineEdit* txtRC;                  // trained people; read-only, fed by the work indicators page
    std::array<QLineEdit*, 4> txtRC_1; // postdoctoral, doctor, master, bachelor
    QLineEdit* txtJS;                  // promoted; computed
    std::array<QLineEdit*, 3> txtJS_1; // senior, associate senior, intermediate

    RowGrid* rows;
    std::array<QLineEdit*, kResultRows> txtName;
    std::array<QLineEdit*, kResultRows> txtNo; // age
    std::array<QDateEdit*, kResultRows> txtDate;
    std::array<QLineEdit*, kResultRows> txtGB;
    std::array<QComboBox*, kResultRows> cmbQtxw;

private:
    void Form_Load();
    void txtJS_1_Change();
};

} // namespace pages
