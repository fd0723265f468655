#pragma once

#include "ReportActions.h"
#include "pages/Page.h"

#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QShowEvent;

namespace submit {

class AttachmentPanel;
class SubmitCommand;

// The last page: generates the Word report, takes the three attachments and writes the
// submission file. It lays out and wires its three parts; each control stays reachable here
// under its own name.
class Form17 : public pages::Page {
    Q_OBJECT
public:
    explicit Form17(pages::PageHost& host, QWidget* parent = nullptr);

    // The page owns no part of the report document.
    QString saveFun() override { return {}; }
    // The report not generated yet or not printed from the saved report, and the two required
    // documents not chosen yet.
    QList<pages::Problem> check() const override;

    // Checks every page and what lies between them, and lists every problem in lstProblems;
    // returns how many there are.
    int checkAll();

    using DocumentOpener = ReportActions::DocumentOpener;
    static DocumentOpener& documentOpener() { return ReportActions::documentOpener(); }

    QLabel* Picture1;
    QLabel* lblEsp;
    QLineEdit* Fposition;
    QPushButton* cmdMakeReport;
    QPushButton* cmdOpenSQS;
    QPushButton* cmb_gzbg;
    QPushButton* cmb_jsbg;
    QPushButton* cmb_zpwj;
    QPushButton* cmdSave;
    QPushButton* cmdPrevious;
    QPushButton* cmdSubmit;
    QPushButton* Close;
    QPushButton* cmdCheckAll;
    QPushButton* cmdPreview;
    QPushButton* cmdExportPdf;
    QListWidget* lstProblems;
    QLabel* lblGzbg;
    QLabel* lblJsbg;
    QLabel* lblZpwj;
    QPushButton* cmdRemoveGzbg;
    QPushButton* cmdRemoveJsbg;
    QPushButton* cmdRemoveZpwj;

protected:
    void showEvent(QShowEvent* event) override;

private:
    ReportActions* report_;
    AttachmentPanel* attachments_;
    SubmitCommand* submit_;
};

} // namespace submit
