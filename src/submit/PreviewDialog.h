#pragma once

// The report as it will print, shown page by page inside the program, and its PDF. Both are
// drawn from the very document "生成结项报告" would write, made in memory.

#include <QDialog>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;

namespace report {
class ReportPreview;
}

namespace submit {

class PreviewPage;

// objectName "PreviewDialog". The pages stacked in a scroll area, "第 N 页 / 共 M 页" for
// the page at the top of the view, a zoom and "导出PDF".
class PreviewDialog : public QDialog {
    Q_OBJECT
public:
    PreviewDialog(std::shared_ptr<const report::ReportPreview> preview,
                  const QString& suggestedPdfName, QWidget* parent = nullptr);

    QScrollArea* scrollPages;
    QLabel* lblPage;
    QComboBox* cmbZoom;
    QPushButton* cmdExportPdf;
    QPushButton* cmdClose;

    int currentPage() const;

private:
    void setZoom(qreal factor);
    void updatePageLabel();

    std::shared_ptr<const report::ReportPreview> preview_;
    std::vector<PreviewPage*> pages_;
    QString suggestedPdfName_;
};

// Asks for a PDF file name and writes the preview there; the outcome is shown in a message.
// True when the file is on disk and read back.
bool savePreviewAsPdf(QWidget* parent, const report::ReportPreview& preview,
                      const QString& suggestedName);

// The entry points of the submit page. They make the report exactly as Report2Word would from
// "Data.xml", without writing it, and show a failure as Report2Word's message. showPreview
// opens the dialog modally; exportPdf goes straight to the file dialog and returns true when
// the PDF was written.
void showPreview(QWidget* parent, const QString& reportBaseName);
bool exportPdf(QWidget* parent, const QString& reportBaseName);

} // namespace submit
