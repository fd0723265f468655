#pragma once

#include <QDialog>

class QLabel;
class QScrollArea;
class QScrollBar;

namespace shell {

// A start-up notice: a red title, the text and one button. Any key, the button, a click on
// the free area or on the title closes it.
class NoticeDialog : public QDialog {
    Q_OBJECT
protected:
    NoticeDialog(const QString& formName, const QString& caption, const QString& title,
                 const QString& bodyResource, QSize sizeInTwips, bool scrolling, QWidget* parent);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    QLabel* lblTitle;
    QLabel* lblText;
    QScrollArea* viewport = nullptr;
};

// "重  要  提  示"
class frmSplash : public NoticeDialog {
    Q_OBJECT
public:
    explicit frmSplash(const QString& caption, QWidget* parent = nullptr);
};

// "填  表  说  明", long enough to scroll.
class frmDesp : public NoticeDialog {
    Q_OBJECT
public:
    explicit frmDesp(const QString& caption, QWidget* parent = nullptr);
    QScrollBar* ScrollV1() const;
};

} // namespace shell
