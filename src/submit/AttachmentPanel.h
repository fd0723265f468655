#pragma once

#include "pages/Page.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <vector>

class QLabel;
class QPushButton;
class QWidget;

namespace submit {

// The three documents handed in with the report: the work report, the technical report and
// the photos. Each is judged by its content when chosen, copied into the work folder under
// its fixed name, and listed with its original name and size, to be replaced or removed.
// The widgets live on the page, which lays them out.
class AttachmentPanel : public QObject {
    Q_OBJECT
public:
    explicit AttachmentPanel(QWidget* page);

    // The two required documents not chosen yet.
    QList<pages::Problem> check() const;
    // Their captions ("工作报告", "技术报告"), in that order.
    static QStringList missingRequired();
    // Shows each attachment as it is on disk now.
    void refresh();

    // Largest attachment accepted, in bytes.
    static constexpr qint64 kMaxAttachmentBytes = 10485760;
    // The side file in the work folder that remembers each attachment's original name.
    static QString attachmentNamesFile();

    QPushButton* cmb_gzbg;
    QPushButton* cmb_jsbg;
    QPushButton* cmb_zpwj;
    // One line per attachment: what was chosen and its size, or "未上传".
    QLabel* lblGzbg;
    QLabel* lblJsbg;
    QLabel* lblZpwj;
    QPushButton* cmdRemoveGzbg;
    QPushButton* cmdRemoveJsbg;
    QPushButton* cmdRemoveZpwj;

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

    void pickAttachment(const Attachment& a);
    void removeAttachment(const Attachment& a);

    QWidget* page_;
    std::vector<Attachment> attachments_;
};

} // namespace submit
