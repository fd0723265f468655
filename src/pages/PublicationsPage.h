#pragma once

#include "ResultPage.h"

#include <array>

class QDateEdit;
class QLineEdit;

namespace pages {

// Publications: paper counts by kind, the papers indexed by SCI, EI and ISTP with their
// total, citations, and up to ten publications.
class PublicationsPage : public ResultPage {
    Q_OBJECT
public:
    explicit PublicationsPage(PageHost& host, QWidget* parent = nullptr);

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

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Form_Load();
    void indexedCount_Change();
    // The message of the papers-versus-indexed rule, "" when it holds.
    QString indexedRule() const;
};

} // namespace pages
