#pragma once

#include "Readiness.h"
#include "pages/CrossPageRules.h"
#include "pages/Page.h"
#include "report/ReportBinding.h"
#include "report/ReportGenerator.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class QListWidget;
class QPushButton;

namespace submit {

// What the submit page does with the report itself: generates the Word report and opens it,
// previews it and exports its PDF, and runs the report-wide check, listing every problem in
// lstProblems, each leading to its box. The widgets live on the page, which lays them out.
class ReportActions : public QObject {
    Q_OBJECT
public:
    ReportActions(pages::PageHost& host, pages::Page& page);

    // The report not generated yet, or not printed from the saved report.
    QList<pages::Problem> check() const;
    // How the report stands against the saved report.
    report::Binding binding() const;

    // Checks every page and what lies between them, and lists every problem in lstProblems;
    // returns how many there are.
    int checkAll();
    // Every problem of the pages (and of the page itself when withOwn), when the pages hold
    // this run's report; otherwise what the saved report lacks.
    QList<pages::Finding> pageFindings(bool withOwn);
    // What refuses the submit outright: pageFindings(true) without the standing of a report
    // that exists, which the submit asks about or refuses for on its own.
    QList<pages::Finding> submitFindings();
    // Lists the problems and says so, naming the action they stop; false when there are none.
    bool stopForProblems(const QList<pages::Finding>& findings, const QString& action);
    // Generates the report again without opening it, for the submit; true once the report on
    // disk matches the saved report. A failure has been shown.
    bool regenerate();
    // Where "生成结项报告" writes the report.
    QString reportPath() const;

    // Opens a file in the program the desktop associates with it. Tests replace it so no
    // word processor starts.
    using DocumentOpener = std::function<void(const QString& path)>;
    static DocumentOpener& documentOpener();

    QPushButton* cmdMakeReport;
    QPushButton* cmdOpenSQS;
    QPushButton* cmdCheckAll;
    QPushButton* cmdPreview;
    QPushButton* cmdExportPdf;
    QListWidget* lstProblems;

private:
    void cmdMakeReport_Click();
    void cmdOpenSQS_Click();
    // Report2Word with the button showing the work; opens the report when asked to.
    report::ReportResult generate(bool open);
    void showFindings(const QList<pages::Finding>& findings);

    pages::PageHost& host_;
    pages::Page& page_;
    QList<pages::Finding> findings_;
};

} // namespace submit
