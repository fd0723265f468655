#pragma once

#include <QWidget>

class QLabel;

namespace shell {

class frmMain : public QWidget {
    Q_OBJECT
public:
    explicit frmMain(QWidget* parent = nullptr);

    // The report base name: project leader followed by contract number.
    QString reportBaseName() const;
    void setReportBaseName(const QString& name);
    QString currentPage() const { return currentPage_; }

private:
    QLabel* lbl_File;
    QLabel* lblEsp;
    QString currentPage_;
};

} // namespace shell
