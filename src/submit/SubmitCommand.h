#pragma once

#include "pages/Page.h"

#include <QObject>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

namespace submit {

class ReportActions;

// "生成上报文件": checks the report and the documents, asks to generate the report again when it
// was not printed from the saved report, stages the documents, the report's record and the
// manifest in "attach", writes the submission file and shows where it went. The widgets live on the
// page, which lays them out.
class SubmitCommand : public QObject {
    Q_OBJECT
public:
    // The report's checks and its problem list are those of `report`.
    SubmitCommand(pages::PageHost& host, QWidget* page, ReportActions& report);

    // Verifies the report, stages "Data.xml" and writes the package to the file the user
    // chooses. Returns the path written, "" when nothing was written.
    QString SaveSQS();

    QLabel* lblEsp;
    QLineEdit* Fposition;
    QPushButton* cmdSubmit;

private:
    void cmdSubmit_Click();
    // Copies the documents into "attach" and records each in the manifest; false when the
    // submit must stop (the user has been told).
    bool stageDocuments();

    pages::PageHost& host_;
    QWidget* page_;
    ReportActions& report_;
};

} // namespace submit
