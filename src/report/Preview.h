#pragma once

// The Word report drawn by the program itself: a filled WordprocessingML package laid out in
// pages as it prints, for the preview and the PDF. It reads the same document part, styles and
// section settings a word processor reads, so the preview follows the templates as they change.
// No widgets: it paints on any QPainter.

#include <QByteArray>
#include <QImage>
#include <QSizeF>
#include <QString>

#include <memory>

class QPainter;

namespace report {

class ReportPreview {
public:
    ReportPreview();
    ~ReportPreview();
    ReportPreview(const ReportPreview&) = delete;
    ReportPreview& operator=(const ReportPreview&) = delete;

    // Lays out the package (the bytes of a .doc we write). False, with errorString() set
    // in Chinese, when the bytes hold no readable WordprocessingML document.
    bool load(const QByteArray& package);
    QString errorString() const;

    int pageCount() const;
    // The paper size of the section, in points (A4: 595 x 842).
    QSizeF pageSizePoints() const;
    // The document's text, paragraphs and line breaks as "\n", table cells in reading order.
    QString text() const;
    // The page (from 0) on which the first paragraph containing text starts; -1 when none
    // does.
    int pageOf(const QString& text) const;

    // Paints page index (from 0) with its top-left corner at the painter's origin, one unit
    // of the painter being one point.
    void paintPage(QPainter& painter, int index) const;
    // The page on white at the given resolution.
    QImage pageImage(int index, qreal dotsPerInch) const;

    // The whole report as a PDF document; empty with *error set on failure.
    QByteArray toPdf(QString* error = nullptr) const;
    // Writes the PDF to path through the checked write and reads it back. Returns "" or the
    // reason in Chinese.
    QString writePdf(const QString& path) const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace report
