#include "SubmitCommand.h"

#include "Refuse.h"
#include "ReportActions.h"
#include "SaveCommand.h"
#include "pages/CrossPageRules.h"
#include "report/ReportBinding.h"
#include "store/ErrorLog.h"
#include "store/FileError.h"
#include "store/Manifest.h"
#include "store/Paths.h"
#include "store/ReportReader.h"
#include "store/SafeFile.h"
#include "store/Settings.h"
#include "store/ui/Dialogs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <vector>

namespace submit {
namespace {

const QString kNotYetWritten = QStringLiteral("上报文件尚未生成");
const QString kAskRegenerate = QStringLiteral("数据在生成结项报告后已修改，结项报告与数据不一致。\n"
                                              "是否重新生成结项报告并提交？选“否”则不提交。");
const QString kWrittenTo = QStringLiteral("上报文件所在路径:");
// A staging folder left by an interrupted submit may be removed.
constexpr char kStagingPrefix[] = ".attach-staging-";

struct CopyOutcome {
    QString error;                 // "" when copied
    QString cause;                 // the write's cause, without the staging folder's name
    bool sourceUnreadable = false; // typically a document another program holds open
};

CopyOutcome copyOver(const QString& from, const QString& to) {
    CopyOutcome outcome;
    outcome.error = store::copyFileAtomically(from, to, &outcome.sourceUnreadable, &outcome.cause);
    return outcome;
}

// The staging folder is the program's own business: the user hears of the work folder.
QString stagingFailure(const QString& cause) {
    return QStringLiteral("无法在文件夹 %1 中准备上报文件：%2。")
        .arg(QDir::toNativeSeparators(store::workFolder()), cause);
}

// Puts the freshly staged folder in the place of "attach" in two renames, with the previous
// one moved aside until the new one is in place. Returns an empty text on success.
QString replaceFolder(const QString& staged, const QString& attach) {
    const QString aside = QFileInfo(attach).path() + u'/' + QString::fromLatin1(kStagingPrefix) +
                          QStringLiteral("previous");
    QDir(aside).removeRecursively();
    const bool hadOne = QFileInfo::exists(attach);
    if (hadOne && !QDir().rename(attach, aside))
        return QStringLiteral("无法替换文件夹 %1。").arg(QDir::toNativeSeparators(attach));
    if (!QDir().rename(staged, attach)) {
        if (hadOne)
            QDir().rename(aside, attach);
        return QStringLiteral("无法替换文件夹 %1。").arg(QDir::toNativeSeparators(attach));
    }
    QDir(aside).removeRecursively();
    return {};
}

} // namespace

SubmitCommand::SubmitCommand(pages::PageHost& host, QWidget* page, ReportActions& report)
    : QObject(page), host_(host), page_(page), report_(report) {
    lblEsp = new QLabel(page);
    lblEsp->setObjectName(QStringLiteral("lblEsp"));
    lblEsp->setFont(pages::songFont(12));

    Fposition = new QLineEdit(kNotYetWritten, page);
    Fposition->setObjectName(QStringLiteral("Fposition"));
    Fposition->setAlignment(Qt::AlignCenter);
    Fposition->setReadOnly(true);

    cmdSubmit =
        pages::namedButton(page, QStringLiteral(" 生成上报文件(&C)"), QStringLiteral("cmdSubmit"));
    connect(cmdSubmit, &QPushButton::clicked, this, &SubmitCommand::cmdSubmit_Click);
}

bool SubmitCommand::stageDocuments() {
    struct Staged {
        QString source;
        QString stagedName;
        const char16_t* code; // nullptr: not a document of the manifest
        QString manifestName;
    };
    const QString reportPath = report_.reportPath();
    const Staged documents[] = {
        {reportPath, QStringLiteral("1.doc"), u"1", QFileInfo(reportPath).fileName()},
        // Travels with the report, so whoever opens the package can tell it matches its data.
        {report::bindingFilePath(), report::bindingFileName(), nullptr, QString()},
        {store::workPath(QStringLiteral("2.doc")), QStringLiteral("2.doc"), u"2",
         QStringLiteral("2.doc")},
        {store::workPath(QStringLiteral("gzbg.doc")), QStringLiteral("gzbg.doc"), u"3",
         QStringLiteral("gzbg.doc")},
        {store::workPath(QStringLiteral("jsbg.doc")), QStringLiteral("jsbg.doc"), u"4",
         QStringLiteral("jsbg.doc")},
    };
    const auto fail = [](const QString& why) {
        store::reportError(QStringLiteral("Main_Form"), QStringLiteral("cmdTgAdd_Click"), why,
                           store::kErrFileAccess);
        return false;
    };
    // Staged in a folder of its own that replaces "attach" only once everything is there, so
    // a submit that stops half way leaves the previous staging as it was.
    QTemporaryDir staging(
        store::workPath(QString::fromLatin1(kStagingPrefix) + QStringLiteral("XXXXXX")));
    if (!staging.isValid())
        return fail(stagingFailure(store::fileFailureCause(
            QFileDevice::OpenError, store::workPath(QString::fromLatin1(kStagingPrefix)),
            store::FileAccess::Write)));
    std::vector<const Staged*> copied;
    for (const Staged& d : documents) {
        // The report was checked for before; the attachments are optional here.
        if (!QFileInfo::exists(d.source))
            continue;
        const CopyOutcome outcome = copyOver(d.source, staging.filePath(d.stagedName));
        if (outcome.sourceUnreadable) {
            refuse(page_, reportHeldOpenMessage());
            return false;
        }
        if (!outcome.error.isEmpty())
            return fail(stagingFailure(outcome.cause));
        copied.push_back(&d);
    }
    for (const Staged* d : copied) {
        if (!d->code)
            continue;
        const QString staged = staging.filePath(d->stagedName);
        if (!store::writeManifest(QString::fromUtf16(d->code), QStringLiteral(".doc"),
                                  d->manifestName, QFileInfo(staged).size()))
            return false;
    }
    // A temporary folder is private to its owner; "attach" is an ordinary folder.
    QFile::setPermissions(staging.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                              QFile::ReadGroup | QFile::ExeGroup |
                                              QFile::ReadOther | QFile::ExeOther);
    const QString replaced = replaceFolder(staging.path(), store::attachFolder());
    if (!replaced.isEmpty())
        return fail(replaced);
    staging.setAutoRemove(false);
    return true;
}

void SubmitCommand::cmdSubmit_Click() {
    const auto present = [](const char16_t* name) {
        return QFileInfo::exists(store::workPath(QString::fromUtf16(name)));
    };
    // Everything that can refuse the submit is asked before "attach" is touched.
    if (report_.stopForProblems(report_.submitFindings(), QStringLiteral("提交")))
        return;
    if (!QFileInfo::exists(report_.reportPath())) {
        refuse(page_, QStringLiteral("您还未生成结项报告，请生成完毕后再提交！"));
        return;
    }
    if (!present(u"2.doc") &&
        ui::message(
            page_, QStringLiteral("您还未上传照片文件，点取消，取消操作，点确定继续提交操作！"),
            ui::Buttons::OkCancel, ui::Icon::None, QStringLiteral("提示")) != ui::Answer::Ok)
        return;
    if (!present(u"gzbg.doc")) {
        refuse(page_, QStringLiteral("您还未上传工作报告，请上传完毕后再提交！"));
        return;
    }
    if (!present(u"jsbg.doc")) {
        refuse(page_, QStringLiteral("您还未上传技术报告，请上传完毕后再提交！"));
        return;
    }
    // Asked last, so a "是" is not followed by a refusal it could not have foreseen.
    const report::Binding binding = report_.binding();
    if (binding == report::Binding::ReportUnreadable) {
        refuse(page_, reportHeldOpenMessage());
        return;
    }
    if (report::isStale(binding) &&
        (!ui::askYesNo(page_, kAskRegenerate, QStringLiteral("提示")) || !report_.regenerate()))
        return;
    if (!stageDocuments())
        return;

    const QString written = SaveSQS();
    // Only a file actually written is announced; otherwise the last one written stays shown.
    if (!written.isEmpty()) {
        Fposition->setText(kWrittenTo + QDir::toNativeSeparators(written));
        lblEsp->setText(QDir::toNativeSeparators(written));
    }
    store::writeEspSetting(lblEsp->text());
}

QString SubmitCommand::SaveSQS() {
    // The package carries the saved report, which must be whole whatever the pages hold.
    if (report_.stopForProblems(
            pages::completenessProblems(store::ReportReader::readFile(store::dataFilePath())),
            QStringLiteral("提交")))
        return {};
    // The staged files are what goes in: judged as the package will hold them.
    const auto stagedMatches = [this] {
        if (report::judgePackageFolder(store::attachFolder()) == report::Binding::Matches)
            return true;
        refuse(page_, staleReportMessage());
        return false;
    };
    QString chosen;
    const PackageWrite written =
        writePackage(page_, host_.reportBaseName(), QStringLiteral("Main_Form"),
                     QStringLiteral("mnuFSave_Click"), &chosen, stagedMatches);
    if (written == PackageWrite::Cancelled)
        return {};
    if (written == PackageWrite::Failed) {
        // A failure before the dialog was reported already.
        if (!chosen.isEmpty())
            refuse(page_, QStringLiteral("结项报告书提交失败！"));
        return {};
    }
    ui::message(page_, QStringLiteral("结项报告书提交成功！"), ui::Buttons::Ok,
                ui::Icon::Information, QStringLiteral("提交成功"));
    return chosen;
}

} // namespace submit
