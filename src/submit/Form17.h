#pragma once

#include "pages/CrossPageRules.h"
#include "pages/Page.h"
#include "report/FieldMap.h"

#include <functional>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace submit {

// The last page: generates the Word report, takes the three attachments and writes the
// submission file.
class Form17 : public pages::Page {
    Q_OBJECT
public:
    explicit Form17(pages::PageHost& host, QWidget* parent = nullptr);

    // The page owns no part of the report document.
    QString saveFun() override { return {}; }
    // The report not generated yet, and the two required documents not chosen yet.
    QList<pages::Problem> check() const override;

    // Checks every page and what lies between them, and lists every problem in lstProblems;
    // returns how many there are.
    int checkAll();

    // Verifies the report, stages "Data.xml" and writes the package to the file the user
    // chooses. Returns the path written, "" when nothing was written.
    QString SaveSQS();

    // Opens a file in the program the desktop associates with it. Tests replace it so no
    // word processor starts.
    using DocumentOpener = std::function<void(const QString& path)>;
    static DocumentOpener& documentOpener();

    // Largest attachment accepted, in bytes.
    static constexpr qint64 kMaxAttachmentBytes = 10485760;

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

private:
    void cmdMakeReport_Click();
    void cmdOpenSQS_Click();
    void pickAttachment(const QString& target, const QString& tooLarge, const QString& procedure);
    void cmdSubmit_Click();
    // Copies the documents into "attach" and records each in the manifest; false when the
    // submit must stop (the user has been told).
    bool stageDocuments();
    report::LivePageValues livePageValues();
    QString reportPath() const;
    void showFindings(const QList<pages::Finding>& findings);

    QList<pages::Finding> findings_;
};

} // namespace submit
