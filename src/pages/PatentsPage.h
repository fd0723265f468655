#pragma once

#include "ResultPage.h"

#include <array>

class QComboBox;
class QDateEdit;
class QLineEdit;

namespace pages {

// Patents: counts of patents applied for and granted, and up to ten patents.
class PatentsPage : public ResultPage {
    Q_OBJECT
public:
    explicit PatentsPage(PageHost& host, QWidget* parent = nullptr);

    // The storage format of the patent dates: no leading zeros, as 2009-1-5.
    static QString dateFormat() { return QStringLiteral("yyyy-M-d"); }

    // Applied for (the total txtZls1 follows the work indicators page) and granted.
    QLineEdit* txtZls1;
    QLineEdit* txtFm_SQ1;
    QLineEdit* txtXx_SQ1;
    QLineEdit* txtGw_SQ1;
    QLineEdit* txtZls2;
    QLineEdit* txtFm_SQ2;
    QLineEdit* txtXx_SQ2;
    QLineEdit* txtGw_SQ2;

    RowGrid* rows;
    std::array<QLineEdit*, kResultRows> txtName;
    std::array<QLineEdit*, kResultRows> txtNo;
    std::array<QDateEdit*, kResultRows> txtDate;
    std::array<QLineEdit*, kResultRows> txtGB;
    std::array<QComboBox*, kResultRows> txtLB;

private:
    void Form_Load();
};

} // namespace pages
