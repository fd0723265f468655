#pragma once

#include <QWidget>

namespace shell {

// The banner across the top of the main window, drawn rather than shipped as a picture so
// it stays sharp at every screen density.
class Banner : public QWidget {
    Q_OBJECT
public:
    explicit Banner(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace shell
