/*
 * Makes the report in memory with report::fillReport, loads it into a ReportPreview, and either
 * shows it in a modal dialog or writes it straight to a PDF file. showPreview and exportPdf both
 * start from makePreview, which shows the reason itself and returns null on any outcome but
 * Generated. The dialog stacks one PreviewPage per report page in a scroll area. Each page holds a
 * reference into the ReportPreview that the dialog keeps alive through its shared_ptr. A zoom
 * change resizes every page and the sheet under them, then refreshes the page label, which
 * scrolling also refreshes.
 */
#include "PreviewDialog.h"

#include "report/Preview.h"
#include "report/ReportGenerator.h"
#include "store/ui/Dialogs.h"
#include "store/ui/Widgets.h"

#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace submit {

namespace {

const QString kError = QStringLiteral("错误");
constexpr int kPageGap = 12;

void refuse(QWidget* parent, const QString& text) {
    ui::message(parent, text, ui::Buttons::Ok, ui::Icon::Information, kError);
}

// The report made in memory, or nothing after the reason was shown.
std::shared_ptr<report::ReportPreview> makePreview(QWidget* parent, const QString& baseName) {
    const ui::WaitCursor wait;
    const report::FilledReport filled = report::fillReport(baseName);
    // Only a Generated report goes on. A Failed outcome is shown as an error box and any other
    // outcome as plain information, both with the generator's own message.
    if (filled.result.outcome != report::ReportResult::Outcome::Generated) {
        if (filled.result.outcome == report::ReportResult::Outcome::Failed)
            refuse(parent, filled.result.message);
        else
            ui::inform(parent, filled.result.message);
        return nullptr;
    }
    // Held by shared_ptr so the dialog can keep it alive as shared_ptr<const> while its pages
    // paint from it.
    auto preview = std::make_shared<report::ReportPreview>();
    // A load failure is shown with the preview's own errorString, and nothing is returned.
    if (!preview->load(filled.bytes)) {
        refuse(parent, preview->errorString());
        return nullptr;
    }
    return preview;
}

// An empty base name falls back to a fixed name, so there is always a suggestion; "abc" gives
// "abc.pdf".
QString pdfName(const QString& baseName) {
    return (baseName.isEmpty() ? QStringLiteral("结项报告") : baseName) + QStringLiteral(".pdf");
}

} // namespace

// One page on white with a thin frame, drawn from the layout at the current zoom.
class PreviewPage : public QWidget {
public:
    PreviewPage(const report::ReportPreview& preview, int index, QWidget* parent)
        : QWidget(parent), preview_(preview), index_(index) {
        setObjectName(QStringLiteral("pagePreview"));
    }
    int index() const { return index_; }
    // Example: a page of 595 by 842 points at zoom 1.0 gives 793.3 by 1122.7, rounded by toSize to
    // 793 by 1123 pixels; at 0.5 it gives 397 by 561.
    void setZoom(qreal zoom) {
        // Points to pixels at 96 dpi, times the zoom.
        setFixedSize((preview_.pageSizePoints() * zoom * 96 / 72).toSize());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), Qt::white);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.save();
        // Scales so that paintPage draws in points whatever the widget's pixel size. The save and
        // restore leave the frame below in plain pixels.
        painter.scale(width() / preview_.pageSizePoints().width(),
                      height() / preview_.pageSizePoints().height());
        preview_.paintPage(painter, index_);
        painter.restore();
        painter.setPen(QColor(160, 160, 160));
        // Shrinking by one keeps the right and bottom edges of the one-pixel frame inside the
        // widget.
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
    }

private:
    // Not owned. It stays valid only while the dialog's preview_ holds the ReportPreview.
    const report::ReportPreview& preview_;
    int index_;
};

PreviewDialog::PreviewDialog(std::shared_ptr<const report::ReportPreview> preview,
                             const QString& suggestedPdfName, QWidget* parent)
    : QDialog(parent), preview_(std::move(preview)), suggestedPdfName_(suggestedPdfName) {
    setObjectName(QStringLiteral("PreviewDialog"));
    setWindowTitle(QStringLiteral("结项报告预览"));

    scrollPages = new QScrollArea(this);
    scrollPages->setObjectName(QStringLiteral("scrollPages"));
    scrollPages->setAlignment(Qt::AlignHCenter);
    scrollPages->setBackgroundRole(QPalette::Dark);
    auto* sheet = new QWidget;
    auto* column = new QVBoxLayout(sheet);
    column->setSpacing(kPageGap);
    column->setContentsMargins(kPageGap, kPageGap, kPageGap, kPageGap);
    // Pages are added and pushed in index order, and currentPage relies on pages_ running top to
    // bottom.
    for (int i = 0; i < preview_->pageCount(); ++i) {
        auto* page = new PreviewPage(*preview_, i, sheet);
        column->addWidget(page, 0, Qt::AlignHCenter);
        pages_.push_back(page);
    }
    scrollPages->setWidget(sheet);

    lblPage = new QLabel(this);
    lblPage->setObjectName(QStringLiteral("lblPage"));
    cmbZoom = new QComboBox(this);
    cmbZoom->setObjectName(QStringLiteral("cmbZoom"));
    // The item data holds the factor, so 125 stores 1.25.
    for (int percent : {50, 75, 100, 125, 150, 200})
        cmbZoom->addItem(QStringLiteral("%1%").arg(percent), percent / 100.0);
    // Index 2 is 100%. It is set before the connection below, so it does not zoom here; the
    // explicit setZoom(1.0) further down does that.
    cmbZoom->setCurrentIndex(2);
    cmdExportPdf = new QPushButton(QStringLiteral("导出PDF"), this);
    cmdExportPdf->setObjectName(QStringLiteral("cmdExportPdf"));
    cmdClose = new QPushButton(QStringLiteral("关闭"), this);
    cmdClose->setObjectName(QStringLiteral("cmdClose"));

    auto* bar = new QHBoxLayout;
    bar->addWidget(lblPage);
    bar->addStretch();
    bar->addWidget(new QLabel(QStringLiteral("缩放："), this));
    bar->addWidget(cmbZoom);
    bar->addWidget(cmdExportPdf);
    bar->addWidget(cmdClose);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(bar);
    layout->addWidget(scrollPages, 1);

    connect(cmbZoom, &QComboBox::currentIndexChanged, this,
            [this] { setZoom(cmbZoom->currentData().toReal()); });
    connect(scrollPages->verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this] { updatePageLabel(); });
    connect(cmdExportPdf, &QPushButton::clicked, this,
            [this] { savePreviewAsPdf(this, *preview_, suggestedPdfName_); });
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);

    setZoom(1.0);
    resize(ui::fittedSize(this, QSize(900, 760)));
}

void PreviewDialog::setZoom(qreal factor) {
    for (PreviewPage* page : pages_)
        page->setZoom(factor);
    // Without adjustSize the sheet keeps its old size, and the scroll range would not follow the
    // new page sizes.
    if (QWidget* sheet = scrollPages->widget())
        sheet->adjustSize();
    updatePageLabel();
}

int PreviewDialog::currentPage() const {
    // The last page whose top has reached the upper half of the view.
    const int line =
        scrollPages->verticalScrollBar()->value() + scrollPages->viewport()->height() / 2;
    int current = 0;
    for (const PreviewPage* page : pages_)
        if (page->y() <= line)
            current = page->index();
    return current;
}

void PreviewDialog::updatePageLabel() {
    // With no pages the label reads page 0 of 0, and currentPage is not called.
    lblPage->setText(QStringLiteral("第 %1 页 / 共 %2 页")
                         .arg(pages_.empty() ? 0 : currentPage() + 1)
                         .arg(pages_.size()));
}

bool savePreviewAsPdf(QWidget* parent, const report::ReportPreview& preview,
                      const QString& suggestedName) {
    ui::FileDialogOptions options;
    options.title = QStringLiteral("导出PDF");
    options.filter = QStringLiteral("PDF文件|*.pdf");
    options.fileName = suggestedName;
    options.mustExist = false;
    QString path = ui::saveFileName(parent, options);
    // An empty path means the dialog was cancelled; false is returned with no message.
    if (path.isEmpty())
        return false;
    // The check ignores case, so "a.PDF" is kept as it is and "a" becomes "a.pdf".
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    QString why;
    {
        const ui::WaitCursor wait;
        why = preview.writePdf(path);
    }
    if (!why.isEmpty()) {
        refuse(parent, QStringLiteral("PDF文件没有导出。\n") + why);
        return false;
    }
    ui::inform(parent, QStringLiteral("PDF文件已导出：%1").arg(QDir::toNativeSeparators(path)));
    return true;
}

void showPreview(QWidget* parent, const QString& reportBaseName) {
    const auto preview = makePreview(parent, reportBaseName);
    if (!preview)
        return;
    PreviewDialog dialog(preview, pdfName(reportBaseName), parent);
    dialog.exec();
}

bool exportPdf(QWidget* parent, const QString& reportBaseName) {
    const auto preview = makePreview(parent, reportBaseName);
    // When makePreview fails, it has already shown why, and the file dialog never opens.
    return preview && savePreviewAsPdf(parent, *preview, pdfName(reportBaseName));
}

} // namespace submit
