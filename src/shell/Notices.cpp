/*
 * Builds the modal start-up notices: a red title, a rich-text body read from a resource, and one
 * centred OK button. The NoticeDialog constructor turns the designed size from twips into pixels
 * and fits it to the screen. It wraps the body in a scroll area when asked to, or when the fitted
 * size came out smaller. It then filters every child's events so a key press or a click on the
 * text accepts the dialog. frmSplash and frmDesp only fix the title, resource, size and scrolling.
 */
#include "Notices.h"

#include "pages/Page.h"
#include "store/ui/Widgets.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

namespace shell {
namespace {
// An unreadable resource yields an empty string, so the dialog still opens with just its title and
// button.
QString resourceText(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
} // namespace

NoticeDialog::NoticeDialog(const QString& formName, const QString& caption, const QString& title,
                           const QString& bodyResource, QSize sizeInTwips, bool scrolling,
                           QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
    setObjectName(formName);
    setWindowTitle(caption);
    // Closing leaves the object alive, so whoever created it must delete it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    // Fifteen twips per pixel with integer division: frmSplash's 8955 x 8760 becomes 597 x 584.
    const QSize designed(sizeInTwips.width() / 15, sizeInTwips.height() / 15);
    setFixedSize(ui::fittedSize(this, designed));
    // A screen too small for the designed size scrolls the text rather than cut it.
    const bool cut = size() != designed;

    lblTitle = new QLabel(title, this);
    lblTitle->setObjectName(QStringLiteral("lblTitle"));
    lblTitle->setFont(pages::songFont(15, true));
    lblTitle->setStyleSheet(QStringLiteral("color: red;"));
    lblTitle->setAlignment(Qt::AlignCenter);

    lblText = new QLabel(this);
    lblText->setObjectName(QStringLiteral("lblText"));
    lblText->setTextFormat(Qt::RichText);
    lblText->setWordWrap(true);
    lblText->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    lblText->setText(resourceText(bodyResource));
    lblText->setContentsMargins(8, 4, 8, 4);

    auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("cmdOK"));
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lblTitle);
    if (scrolling || cut) {
        viewport = new QScrollArea(this);
        viewport->setObjectName(QStringLiteral("picViewport"));
        viewport->setWidgetResizable(true);
        // The bar is always shown when scrolling was requested, and only as needed when it is
        // there just because the screen cut the size.
        viewport->setVerticalScrollBarPolicy(scrolling ? Qt::ScrollBarAlwaysOn
                                                       : Qt::ScrollBarAsNeeded);
        viewport->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        viewport->setWidget(lblText);
        viewport->verticalScrollBar()->setObjectName(QStringLiteral("ScrollV1"));
        // Integer division gives 6 pixels per arrow step.
        viewport->verticalScrollBar()->setSingleStep(100 / 15);
        layout->addWidget(viewport, 1);
    } else {
        layout->addWidget(lblText, 1);
    }
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addStretch();
    layout->addLayout(buttons);

    // The dialog sees every key before its controls do.
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

bool NoticeDialog::eventFilter(QObject* watched, QEvent* event) {
    // Key presses reaching any filtered child end up here, so no control ever receives typing.
    if (event->type() == QEvent::KeyPress) {
        accept();
        return true;
    }
    // Clicks elsewhere pass on, so the OK button and the scroll bar still work normally.
    if (event->type() == QEvent::MouseButtonPress && (watched == lblTitle || watched == lblText)) {
        accept();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Reached only for clicks on the dialog's own free area, since the labels' clicks are taken by the
// filter.
void NoticeDialog::mousePressEvent(QMouseEvent*) {
    accept();
}
void NoticeDialog::keyPressEvent(QKeyEvent*) {
    accept();
}

frmSplash::frmSplash(const QString& caption, QWidget* parent)
    : NoticeDialog(QStringLiteral("frmSplash"), caption, QStringLiteral("重  要  提  示"),
                   QStringLiteral(":/notices/splash.html"), QSize(8955, 8760), false, parent) {}

frmDesp::frmDesp(const QString& caption, QWidget* parent)
    : NoticeDialog(QStringLiteral("frmDesp"), caption, QStringLiteral("填  表  说  明"),
                   QStringLiteral(":/notices/desp.html"), QSize(9345, 8235), true, parent) {}

// frmDesp always passes scrolling as true, so viewport is always set here.
QScrollBar* frmDesp::ScrollV1() const {
    return viewport->verticalScrollBar();
}

} // namespace shell
