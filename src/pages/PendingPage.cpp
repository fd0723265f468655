/*
 * Builds a placeholder page that shows the trimmed caption centred in a 12-point Song font above a
 * centred note, with a stretch below that keeps both at the top.
 */
#include "PendingPage.h"

#include <QLabel>
#include <QVBoxLayout>

namespace pages {

PendingPage::PendingPage(PageHost& host, const QString& formName, const QString& caption,
                         QWidget* parent)
    : Page(host, formName, parent) {
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(caption.trimmed(), this);
    title->setFont(songFont(12));
    title->setAlignment(Qt::AlignCenter);
    layout->addWidget(title);
    auto* note = new QLabel(QStringLiteral("本页的填写功能将在后续版本中提供。"), this);
    note->setAlignment(Qt::AlignCenter);
    layout->addWidget(note);
    layout->addStretch();
}

} // namespace pages
