#pragma once

#include "ResultPage.h"

#include <array>

class QDateEdit;
class QLineEdit;

namespace pages {

// Publications: paper counts by kind, the papers indexed by SCI, EI and ISTP with their
// total, citations, and up to ten publications. The totals are kept consistent as typed.
class Form6 : public ResultPage {
    Q_OBJECT
public:
    explicit Form6(PageHost& host, QWidget* parent = nullptr);

    QString saveFun() override;

    QLineEdit* txt1; // published papers; also fed by the work indicators page
    QLineEdit* txt2;
    QLineEdit* txt3;
    QLineEdit* txt4;
    QLineEdit* txt5;  // SCI
    QLineEdit* Text1; // EI
    QLineEdit* Text2; // ISTP
    QLineEdit* Text3; // SCI + EI + ISTP, computed
    QLineEdit* txt6;  // citations

    RowGrid* rows;
    std::array<QLineEdit*, kResultRows> txtName;
    std::array<QLineEdit*, kResultRows> txtGB;
    std::array<QLineEdit*, kResultRows> txtNo;
    std::array<QDateEdit*, kResultRows> txtDate;

private:
    void Form_Load();
    void txt1_Change();
    void Text3_Change();
    void indexedCount_Change();
    void resetIndexed();

    bool resetting_ = false;
};

} // namespace pages
