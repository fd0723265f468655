#pragma once

#include "Page.h"

class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;

namespace pages {

// Project basic information: who carries the project, under which plan, and when.
class BasicsPage : public Page {
    Q_OBJECT
public:
    explicit BasicsPage(PageHost& host, QWidget* parent = nullptr);

    void save(store::Report& report) const override;
    void load(const store::Report& report) override;

    // "" when code is a valid organisation code (GB 11714 check character) or a valid
    // unified social credit code holding one, else the message.
    static QString isValidEntpCode(const QString& code);
    // The two-digit code of a list item: its item data, zero-padded to two digits.
    static QString twoDigitCode(const QComboBox* list);

    void loadJHLB(const QString& code);
    void loadXMLB(const QString& code);
    void loadLYMC(const QString& code);

    // What other pages, the report name and the expenditure version take from this page, as
    // the page shows it.
    QString planCategory() const;
    QString leader() const;
    QString unitName() const;
    QString unitCode() const;
    // The leader followed by the contract number: the name of the report and the package.
    QString reportBaseName() const;

    // Values for a new report: dates from today, empty boxes, lists without a choice.
    void setNewReportDefaults();
    // The plan category was set by a new report or a load, not chosen by the user.
    void categorySettled();

    QLineEdit* txtXmmc;
    QComboBox* cmbJTFS;
    QComboBox* cmbJHTX;
    QComboBox* cmbJhlb;
    QComboBox* cmbXMLB;
    QComboBox* cmbLymc;
    QComboBox* cmbJsly;
    QLineEdit* txtHtbh;
    QDateEdit* txtDate1;
    QDateEdit* txtDate2;
    QDateEdit* txtDate3;
    QLineEdit* txtDW;
    QLineEdit* txtFzr;
    QLineEdit* txtUnitCode;
    QLabel* lblUnitCodeNote; // the organisation code a credit code gives
    QComboBox* cmbJhlb_code;
    QPushButton* cmdSave;
    QPushButton* cmdNext;

protected:
    bool confirmSave() override;
    void afterSave() override;

private:
    void Form_Load();
    void showUnitCodeNote();
    void planCategoryChosen();
    void cmbJHTX_Click(int index);
    void cmbJhlb_Click(int index);
    void cmbXMLB_Click(int index);

    struct Choice {
        int jhlb = -1;
        int xmlb = -1;
        int lymc = -1;
    };
    Choice beforeChoice_;
    int lastJhlb_ = -1;
    bool categoryChanged_ = false;
    bool restoring_ = false;
    // The user agreed that amounts under the other category's subjects go.
    bool dropOtherExpenditure_ = false;
};

} // namespace pages
