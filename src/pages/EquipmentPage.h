#pragma once

#include "Page.h"

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace pages {

class RowGrid;

// Large instruments bought: the total amount and number of units, and a list of up to ten
// instruments priced at 5万元 or more.
class EquipmentPage : public Page {
    Q_OBJECT
public:
    explicit EquipmentPage(PageHost& host, QWidget* parent = nullptr);

    static constexpr int kRows = 10;
    QLineEdit* txtName(int row) const;
    QDateEdit* txtDate(int row) const;
    QLineEdit* txtDJ(int row) const;
    QLineEdit* txtNum(int row) const;

    QLineEdit* txt1; // total amount, 万元
    QLineEdit* txt2; // total number of units
    QPushButton* cmdSave;
    QPushButton* cmdPrevious;
    QPushButton* cmdNext;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum Column { Name, Size, GB, CJ, Date, DJ, Num, Addr };
    void checkPriceOnLeaving(QLineEdit* price);

    RowGrid* grid_;
};

} // namespace pages
