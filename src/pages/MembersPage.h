#pragma once

#include "Page.h"

class QComboBox;
class QLineEdit;
class QPushButton;

namespace pages {

class RowGrid;

// Main team members: the project leader in row 0 and up to eleven others, by contribution.
class MembersPage : public Page {
    Q_OBJECT
public:
    explicit MembersPage(PageHost& host, QWidget* parent = nullptr);

    static constexpr int kRows = 12; // row 0 is the leader, filled by the main window
    QLineEdit* txtName(int row) const;
    // The first row is the project leader's, as the first page names the leader.
    void setLeader(const QString& name);
    QLineEdit* txtNo(int row) const;
    QLineEdit* cmbZW(int row) const; // free text despite its name
    QComboBox* cmbZC(int row) const;
    QLineEdit* txtSzdw(int row) const;
    QLineEdit* txtGZ(int row) const;

    QPushButton* cmdSave;
    QPushButton* cmdPrevious;
    QPushButton* cmdNext;

private:
    enum Column { Name, No, ZW, ZC, Szdw, GZ };
    RowGrid* gridOf(int row) const;
    int rowIn(int row) const { return row == 0 ? 0 : row - 1; }
    void loadTitles();

    RowGrid* leader_;
    RowGrid* members_;
};

} // namespace pages
