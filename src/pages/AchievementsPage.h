#pragma once

#include "ResultPage.h"

#include <array>

class QDateEdit;
class QLineEdit;

namespace pages {

// Appraised results: how many results passed an appraisal, and up to ten of them.
class AchievementsPage : public ResultPage {
    Q_OBJECT
public:
    explicit AchievementsPage(PageHost& host, QWidget* parent = nullptr);

    QLineEdit* txtCGZS;

    RowGrid* rows;
    std::array<QLineEdit*, kResultRows> txtName;
    std::array<QLineEdit*, kResultRows> txtNo; // appraising organisation
    std::array<QDateEdit*, kResultRows> txtDate;

private:
    void Form_Load();
};

} // namespace pages
