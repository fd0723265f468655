#include "AttachmentPanel.h"

#include "Readiness.h"
#include "Refuse.h"
#include "store/DocumentKind.h"
#include "store/ErrorLog.h"
#include "store/FileError.h"
#include "store/Paths.h"
#include "store/SafeFile.h"
#include "store/Settings.h"
#include "store/ui/Dialogs.h"
#include "store/ui/Widgets.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QThread>

#include <atomic>
#include <memory>
#include <thread>
#include <tuple>
#include <utility>

namespace submit {
namespace {

QString sizeText(qint64 bytes) {
    if (bytes < 1024)
        return QStringLiteral("%1 字节").arg(bytes);
    if (bytes < 1024 * 1024)
        return QStringLiteral("%1 KB").arg(double(bytes) / 1024, 0, 'f', 1);
    return QStringLiteral("%1 MB").arg(double(bytes) / (1024 * 1024), 0, 'f', 1);
}

// A long name is cut in the middle, keeping its end and extension; the whole name is in the
// tooltip.
QString shortName(const QString& name) {
    constexpr qsizetype kHead = 6, kTail = 7;
    if (name.size() <= kHead + kTail + 2)
        return name;
    // Never half of a character outside the basic plane.
    const qsizetype head = name[kHead - 1].isHighSurrogate() ? kHead + 1 : kHead;
    const qsizetype tail = name[name.size() - kTail].isLowSurrogate() ? kTail + 1 : kTail;
    return name.left(head) + u'…' + name.right(tail);
}

// The original names live beside the working copies, each with the size and digest of the
// copy it belongs to, so a copy replaced or removed behind the page's back (New, Open, an
// older version of the program) is never shown under a name that is not its own.
QJsonObject readAttachmentNames() {
    QFile file(AttachmentPanel::attachmentNamesFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.read(1024 * 1024)).object();
}

void writeAttachmentNames(const QJsonObject& names) {
    // Only the name shown suffers when this fails; the attachment itself is in place.
    store::writeFileAtomically(AttachmentPanel::attachmentNamesFile(),
                               QJsonDocument(names).toJson(QJsonDocument::Indented));
}

QString digestOf(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QString digestOfFile(const QString& path) {
    QFile file(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file))
        return {};
    return QString::fromLatin1(hash.result().toHex());
}

// The remembered name of the working copy at path, "" when none belongs to it.
QString rememberedName(const QJsonObject& names, const QString& target, const QString& path) {
    const QJsonObject entry = names.value(target).toObject();
    const QString name = entry.value(QStringLiteral("name")).toString();
    if (name.isEmpty() ||
        entry.value(QStringLiteral("size")).toInteger(-1) != QFileInfo(path).size() ||
        entry.value(QStringLiteral("sha256")).toString() != digestOfFile(path))
        return {};
    return name;
}

// A file on a stalled network disk must not freeze the window, so the chosen file is read on
// a thread of its own while the window stays painted, and given up after a while. What the
// thread still reads then is dropped with it.
constexpr int kReadSeconds = 60;

QString readChosen(const QString& path, qint64 cap, QByteArray* bytes) {
    struct Shared {
        QByteArray bytes;
        QString why;
        std::atomic<bool> done{false};
    };
    auto shared = std::make_shared<Shared>();
    std::thread([shared, path, cap] {
        shared->why = store::readUserFile(path, cap, &shared->bytes);
        shared->done = true;
    }).detach();
    const ui::WaitCursor wait;
    const QDeadlineTimer deadline(kReadSeconds * 1000);
    while (!shared->done && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(10);
    }
    if (!shared->done)
        return QStringLiteral("读取超时");
    *bytes = std::move(shared->bytes);
    return shared->why;
}

} // namespace

QString AttachmentPanel::attachmentNamesFile() {
    return store::workPath(QStringLiteral("attachments.json"));
}

AttachmentPanel::AttachmentPanel(QWidget* page) : QObject(page), page_(page) {
    cmb_gzbg =
        pages::namedButton(page, QStringLiteral("上传工作报告(&G)"), QStringLiteral("cmb_gzbg"));
    cmb_jsbg =
        pages::namedButton(page, QStringLiteral("上传技术报告(&J)"), QStringLiteral("cmb_jsbg"));
    cmb_zpwj =
        pages::namedButton(page, QStringLiteral("上传照片文件(&Z)"), QStringLiteral("cmb_zpwj"));

    const auto line = [page](const char* labelName, const char* removeName, const QString& what) {
        auto* label = new QLabel(page);
        label->setObjectName(QString::fromLatin1(labelName));
        label->setTextFormat(Qt::PlainText); // a file name is never markup
        // The name is shortened rather than wrapped, so the row keeps its two lines.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* remove =
            pages::namedButton(page, QStringLiteral("删除"), QString::fromLatin1(removeName));
        remove->setToolTip(QStringLiteral("删除已上传的") + what);
        return std::pair{label, remove};
    };
    std::tie(lblGzbg, cmdRemoveGzbg) = line("lblGzbg", "cmdRemoveGzbg", QStringLiteral("工作报告"));
    std::tie(lblJsbg, cmdRemoveJsbg) = line("lblJsbg", "cmdRemoveJsbg", QStringLiteral("技术报告"));
    std::tie(lblZpwj, cmdRemoveZpwj) = line("lblZpwj", "cmdRemoveZpwj", QStringLiteral("照片文件"));

    attachments_ = {
        {QStringLiteral("gzbg.doc"), QStringLiteral("工作报告"),
         QStringLiteral("对不起，您上传的工作报告已经超限（10M），请整理后重新上传"),
         QStringLiteral("cmb_gzbg_Click"), cmb_gzbg, lblGzbg, cmdRemoveGzbg},
        {QStringLiteral("jsbg.doc"), QStringLiteral("技术报告"),
         QStringLiteral("对不起，您上传的技术报告已经超限（10M），请整理后重新上传"),
         QStringLiteral("cmb_jsbg_Click"), cmb_jsbg, lblJsbg, cmdRemoveJsbg},
        {QStringLiteral("2.doc"), QStringLiteral("照片文件"),
         QStringLiteral("对不起，您上传的照片文件已经超限（10M），请整理后重新上传"),
         QStringLiteral("cmb_zpwj_Click"), cmb_zpwj, lblZpwj, cmdRemoveZpwj},
    };
    for (size_t i = 0; i < attachments_.size(); ++i) {
        connect(attachments_[i].pick, &QPushButton::clicked, this,
                [this, i] { pickAttachment(attachments_[i]); });
        connect(attachments_[i].remove, &QPushButton::clicked, this,
                [this, i] { removeAttachment(attachments_[i]); });
    }
    refresh();
}

QList<pages::Problem> AttachmentPanel::check() const {
    QList<pages::Problem> problems;
    if (!QFileInfo::exists(store::workPath(QStringLiteral("gzbg.doc"))))
        problems.push_back({missingWorkReportMessage(), cmb_gzbg});
    if (!QFileInfo::exists(store::workPath(QStringLiteral("jsbg.doc"))))
        problems.push_back({missingTechReportMessage(), cmb_jsbg});
    return problems;
}

QStringList AttachmentPanel::missingRequired() {
    QStringList missing;
    for (const auto& [target, caption] :
         {std::pair{u"gzbg.doc", u"工作报告"}, std::pair{u"jsbg.doc", u"技术报告"}})
        if (!QFileInfo::exists(store::workPath(QString::fromUtf16(target))))
            missing << QString::fromUtf16(caption);
    return missing;
}

void AttachmentPanel::pickAttachment(const Attachment& a) {
    ui::FileDialogOptions options;
    options.filter = QStringLiteral("Word或PDF文档|*.doc;*.docx;*.wps;*.pdf|所有文件|*");
    options.mustExist = true;
    options.askOverwrite = false;
    // The user's documents, not the program's folder with its internal files.
    options.folder = store::attachmentFolder();
    const QString chosen = ui::openFileName(page_, options);
    if (chosen.isEmpty())
        return;
    store::rememberAttachmentFolder(chosen);
    // The bytes judged are the bytes written, so a file changed in between cannot slip by.
    QByteArray bytes;
    const QString unreadable = readChosen(chosen, kMaxAttachmentBytes, &bytes);
    if (unreadable == store::tooLargeCause()) {
        ui::inform(page_, a.tooLarge);
        return;
    }
    if (!unreadable.isEmpty()) {
        ui::inform(page_, QStringLiteral("无法读取所选文件 %1（%2）。")
                              .arg(QDir::toNativeSeparators(chosen), unreadable));
        return;
    }
    const store::DocumentVerdict verdict = store::judgeDocument(bytes);
    if (!verdict.accepted()) {
        ui::inform(page_, verdict.message());
        return;
    }
    const QString error = store::writeFileAtomically(store::workPath(a.target), bytes);
    if (!error.isEmpty()) {
        store::reportError(QStringLiteral("Main_Form"), a.procedure, error, store::kErrFileAccess);
        return;
    }
    QJsonObject names = readAttachmentNames();
    names.insert(a.target, QJsonObject{{QStringLiteral("name"), QFileInfo(chosen).fileName()},
                                       {QStringLiteral("size"), qint64(bytes.size())},
                                       {QStringLiteral("sha256"), digestOf(bytes)}});
    writeAttachmentNames(names);
    refresh();
}

void AttachmentPanel::removeAttachment(const Attachment& a) {
    const QString path = store::workPath(a.target);
    if (!QFileInfo::exists(path)) {
        refresh();
        return;
    }
    QString name = rememberedName(readAttachmentNames(), a.target, path);
    if (name.isEmpty())
        name = a.target;
    if (!ui::askYesNo(page_, QStringLiteral("确定要删除已上传的%1“%2”吗？").arg(a.caption, name),
                      QStringLiteral("提示")))
        return;
    QFile file(path);
    if (!file.remove()) {
        refuse(page_, QStringLiteral("无法删除文件 %1：%2。")
                          .arg(QDir::toNativeSeparators(path),
                               store::fileFailureCause(file, store::FileAccess::Write)));
        refresh();
        return;
    }
    QJsonObject names = readAttachmentNames();
    if (names.contains(a.target)) {
        names.remove(a.target);
        writeAttachmentNames(names);
    }
    refresh();
}

void AttachmentPanel::refresh() {
    const QJsonObject names = readAttachmentNames();
    for (const Attachment& a : attachments_) {
        const QString path = store::workPath(a.target);
        const QFileInfo info(path);
        const bool present = info.isFile();
        if (present) {
            QString name = rememberedName(names, a.target, path);
            if (name.isEmpty())
                name = a.target;
            a.label->setText(QStringLiteral("%1（%2）\n%3")
                                 .arg(a.caption, sizeText(info.size()), shortName(name)));
            a.label->setToolTip(name);
        } else {
            a.label->setText(a.caption + QStringLiteral("：未上传"));
            a.label->setToolTip({});
        }
        a.remove->setEnabled(present);
    }
}

} // namespace submit
