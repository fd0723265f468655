#pragma once

#include "pages/CrossPageRules.h"
#include "pages/Page.h"
#include "report/FieldMap.h"

#include <QString>

#include <functional>
#include <vector>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QShowEvent;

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
    // One line per attachment: what was chosen and its size, or "未上传".
    QLabel* lblGzbg;
    QLabel* lblJsbg;
    QLabel* lblZpwj;
    QPushButton* cmdRemoveGzbg;
    QPushButton* cmdRemoveJsbg;
    QPushButton* cmdRemoveZpwj;

    // The side file in the work folder that remembers each attachment's original name.
    static QString attachmentNamesFile();

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct Attachment {
        QString target;  // the working copy, "gzbg.doc"
        QString caption; // "工作报告"
        QString tooLarge;
        QString procedure;
        QPushButton* pick;
        QLabel* label;
        QPushButton* remove;
    };

    void cmdMakeReport_Click();
    void cmdOpenSQS_Click();
    void pickAttachment(const Attachment& a);
    void removeAttachment(const Attachment& a);
    // Shows each attachment as it is on disk now.
    void refreshAttachments();
    void cmdSubmit_Click();
    // Copies the documents into "attach" and records each in the manifest; false when the
    // submit must stop (the user has been told).
    bool stageDocuments();
    QString reportPath() const;
    void showFindings(const QList<pages::Finding>& findings);
    // Every problem of the pages (and of this page when withOwn), when the pages hold this
    // run's report; otherwise none.
    QList<pages::Finding> pageFindings(bool withOwn);
    // Lists the problems and says so, naming the action they stop; false when there are none.
    bool stopForProblems(const QList<pages::Finding>& findings, const QString& action);

    QList<pages::Finding> findings_;
    std::vector<Attachment> attachments_;
};

} // namespace submit
