#include "Form17.h"

#include "PreviewDialog.h"
#include "SaveCommand.h"
#include "pages/BasicsPage.h"
#include "pages/ExpenditurePage.h"
#include "pages/FundingSourcesPage.h"
#include "report/ReportGenerator.h"
#include "store/DocumentKind.h"
#include "store/ErrorLog.h"
#include "store/FileError.h"
#include "store/FileName.h"
#include "store/Manifest.h"
#include "store/Paths.h"
#include "store/ReportDoc.h"
#include "store/ReportReader.h"
#include "store/SafeFile.h"
#include "store/Settings.h"
#include "store/ui/Dialogs.h"
#include "store/ui/Widgets.h"

#include <QComboBox>
#include <QCryptographicHash>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <tuple>
#include <vector>

namespace submit {
namespace {

const QString kMakeReportCaption = QStringLiteral("生成结项报告(&R)");
const QString kNotYetWritten = QStringLiteral("上报文件尚未生成");
const QString kWrittenTo = QStringLiteral("上报文件所在路径:");
const QString kError = QStringLiteral("错误");
// A staging folder left by an interrupted submit may be removed.
constexpr char kStagingPrefix[] = ".attach-staging-";

QString instructionHtml() {
    return QStringLiteral(
        "您已完成结项报告中基本数据的填写，请点击“生成结项报告”按钮，系统将自动生成结项报告书"
        "Word文档，<span style=\"color:#ff0000\">审核该文档无误后请关闭该文档</span>，然后点击"
        "“上传工作报告”，“上传技术报告”和“上传照片文件”按钮，上传工作报告、技术报告Word文档和"
        "粘贴有照片（大于 1M）及照片说明的word文档。上传结束后点击“生成上报文件”，系统将自动生成"
        "“项目负责人＋合同编号.esp”文件，该文件包含项目信息数据文件、结项报告、工作报告、技术报告"
        "和照片文件，如需打印结项报告书，可点击“打开结项报告”在Word方式下进行打印。");
}

void refuse(QWidget* parent, const QString& text) {
    ui::message(parent, text, ui::Buttons::Ok, ui::Icon::Information, kError);
}

struct CopyOutcome {
    QString error;                 // "" when copied
    bool sourceUnreadable = false; // typically a document another program holds open
};

CopyOutcome copyOver(const QString& from, const QString& to) {
    CopyOutcome outcome;
    outcome.error = store::copyFileAtomically(from, to, &outcome.sourceUnreadable);
    return outcome;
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
    QFile file(Form17::attachmentNamesFile());
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.read(1024 * 1024)).object();
}

void writeAttachmentNames(const QJsonObject& names) {
    // Only the name shown suffers when this fails; the attachment itself is in place.
    store::writeFileAtomically(Form17::attachmentNamesFile(),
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

} // namespace

QString Form17::attachmentNamesFile() {
    return store::workPath(QStringLiteral("attachments.json"));
}

Form17::DocumentOpener& Form17::documentOpener() {
    static DocumentOpener opener = [](const QString& path) {
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    };
    return opener;
}

Form17::Form17(pages::PageHost& host, QWidget* parent)
    : Page(host, QStringLiteral("Form17"), parent) {
    Picture1 = new QLabel(instructionHtml(), this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setTextFormat(Qt::RichText);
    Picture1->setWordWrap(true);
    Picture1->setFont(pages::songFont(11));
    Picture1->setMargin(12);

    lblEsp = new QLabel(this);
    lblEsp->setObjectName(QStringLiteral("lblEsp"));
    lblEsp->setFont(pages::songFont(12));

    Fposition = new QLineEdit(kNotYetWritten, this);
    Fposition->setObjectName(QStringLiteral("Fposition"));
    Fposition->setAlignment(Qt::AlignCenter);
    Fposition->setReadOnly(true);

    cmdMakeReport = pages::namedButton(this, kMakeReportCaption, QStringLiteral("cmdMakeReport"));
    cmdOpenSQS =
        pages::namedButton(this, QStringLiteral("打开结项报告(&E)"), QStringLiteral("cmdOpenSQS"));
    cmb_gzbg =
        pages::namedButton(this, QStringLiteral("上传工作报告(&G)"), QStringLiteral("cmb_gzbg"));
    cmb_jsbg =
        pages::namedButton(this, QStringLiteral("上传技术报告(&J)"), QStringLiteral("cmb_jsbg"));
    cmb_zpwj =
        pages::namedButton(this, QStringLiteral("上传照片文件(&Z)"), QStringLiteral("cmb_zpwj"));
    cmdSave = pages::namedButton(this, QStringLiteral(" 保存(&S)"), QStringLiteral("cmdSave"));
    cmdPrevious =
        pages::namedButton(this, QStringLiteral("上一步(&P)"), QStringLiteral("cmdPrevious"));
    cmdSubmit =
        pages::namedButton(this, QStringLiteral(" 生成上报文件(&C)"), QStringLiteral("cmdSubmit"));
    Close = pages::namedButton(this, QStringLiteral("关闭(&X)"), QStringLiteral("Close"));

    const auto row = [](std::initializer_list<QPushButton*> buttons) {
        auto* layout = new QHBoxLayout;
        layout->addStretch();
        for (QPushButton* b : buttons)
            layout->addWidget(b);
        layout->addStretch();
        return layout;
    };
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Picture1);
    layout->addWidget(lblEsp);
    layout->addWidget(Fposition);
    layout->addLayout(row({cmdMakeReport, cmdOpenSQS, cmb_gzbg, cmb_jsbg, cmb_zpwj}));
    layout->addLayout(row({cmdSave, cmdPrevious, cmdSubmit, Close}));

    // One row for the three, so the page still fits the default window with the problem
    // list below.
    auto* documentRow = new QHBoxLayout;
    const auto line = [&](const char* labelName, const char* removeName, const QString& what) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(labelName));
        label->setTextFormat(Qt::PlainText); // a file name is never markup
        // The name is shortened rather than wrapped, so the row keeps its two lines.
        label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        auto* remove =
            pages::namedButton(this, QStringLiteral("删除"), QString::fromLatin1(removeName));
        remove->setToolTip(QStringLiteral("删除已上传的") + what);
        documentRow->addWidget(label, 1);
        documentRow->addWidget(remove);
        documentRow->addSpacing(12);
        return std::pair{label, remove};
    };
    std::tie(lblGzbg, cmdRemoveGzbg) = line("lblGzbg", "cmdRemoveGzbg", QStringLiteral("工作报告"));
    std::tie(lblJsbg, cmdRemoveJsbg) = line("lblJsbg", "cmdRemoveJsbg", QStringLiteral("技术报告"));
    std::tie(lblZpwj, cmdRemoveZpwj) = line("lblZpwj", "cmdRemoveZpwj", QStringLiteral("照片文件"));
    layout->addLayout(documentRow);

    cmdCheckAll =
        pages::namedButton(this, QStringLiteral("全面检查(&K)"), QStringLiteral("cmdCheckAll"));
    cmdCheckAll->setToolTip(QStringLiteral("检查所有页面，列出全部问题，不保存"));
    lstProblems = new QListWidget(this);
    lstProblems->setObjectName(QStringLiteral("lstProblems"));
    lstProblems->setToolTip(QStringLiteral("双击或按回车转到问题所在的位置"));
    cmdPreview = pages::namedButton(this, QStringLiteral("预览(&V)"), QStringLiteral("cmdPreview"));
    cmdPreview->setToolTip(QStringLiteral("按打印的样子逐页查看结项报告，不需要文字处理软件"));
    cmdExportPdf =
        pages::namedButton(this, QStringLiteral("导出PDF"), QStringLiteral("cmdExportPdf"));
    auto* tools = new QVBoxLayout;
    tools->addWidget(cmdCheckAll);
    tools->addWidget(cmdPreview);
    tools->addWidget(cmdExportPdf);
    tools->addStretch();
    auto* checkRow = new QHBoxLayout;
    checkRow->addLayout(tools);
    checkRow->addWidget(lstProblems, 1);
    layout->addLayout(checkRow, 1);

    connect(cmdMakeReport, &QPushButton::clicked, this, &Form17::cmdMakeReport_Click);
    connect(cmdOpenSQS, &QPushButton::clicked, this, &Form17::cmdOpenSQS_Click);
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
    refreshAttachments();
    connect(cmdSave, &QPushButton::clicked, this, [this] { this->host().savePackage(); });
    connect(cmdPrevious, &QPushButton::clicked, this,
            [this] { this->host().cmdButton_Click(pages::button::Members); });
    connect(cmdSubmit, &QPushButton::clicked, this, &Form17::cmdSubmit_Click);
    connect(cmdCheckAll, &QPushButton::clicked, this, [this] { checkAll(); });
    // The report as the saved pages make it, the same way "生成结项报告" does.
    connect(cmdPreview, &QPushButton::clicked, this,
            [this] { showPreview(this, this->host().reportBaseName()); });
    connect(cmdExportPdf, &QPushButton::clicked, this,
            [this] { exportPdf(this, this->host().reportBaseName()); });
    connect(lstProblems, &QListWidget::itemActivated, this, [this](QListWidgetItem* item) {
        const int row = lstProblems->row(item);
        if (row < 0 || row >= findings_.size())
            return;
        const pages::Finding finding = findings_[row];
        this->host().showProblem(finding.formName, finding.problem.control);
    });
    // The host owns its pages, so the page is not destroyed here; the main window's close
    // confirmation decides.
    connect(Close, &QPushButton::clicked, this,
            [this] { this->host().cmdButton_Click(pages::button::Close); });
}

QList<pages::Problem> Form17::check() const {
    QList<pages::Problem> problems;
    if (!QFileInfo::exists(reportPath()))
        problems.push_back(
            {QStringLiteral("您还未生成结项报告，请生成完毕后再提交！"), cmdMakeReport});
    if (!QFileInfo::exists(store::workPath(QStringLiteral("gzbg.doc"))))
        problems.push_back({QStringLiteral("您还未上传工作报告，请上传完毕后再提交！"), cmb_gzbg});
    if (!QFileInfo::exists(store::workPath(QStringLiteral("jsbg.doc"))))
        problems.push_back({QStringLiteral("您还未上传技术报告，请上传完毕后再提交！"), cmb_jsbg});
    return problems;
}

void Form17::showFindings(const QList<pages::Finding>& findings) {
    findings_ = findings;
    lstProblems->clear();
    for (const pages::Finding& f : findings)
        lstProblems->addItem(
            QStringLiteral("【%1】%2").arg(host().pageCaption(f.formName), f.problem.message));
    if (findings.isEmpty())
        lstProblems->addItem(QStringLiteral("未发现问题"));
}

int Form17::checkAll() {
    showFindings(pages::checkReport(host()));
    return static_cast<int>(findings_.size());
}

QString Form17::reportPath() const {
    return store::workPath(store::safeFileName(host().reportBaseName()) + QStringLiteral(".doc"));
}

bool Form17::stopForProblems(const QList<pages::Finding>& findings, const QString& action) {
    const auto errors = std::count_if(findings.begin(), findings.end(),
                                      [](const pages::Finding& f) { return !f.notice; });
    if (errors == 0)
        return false;
    showFindings(findings);
    refuse(this, QStringLiteral("发现 %1 个问题，已列在本页下方的列表中，请逐项修改后再%2。")
                     .arg(errors)
                     .arg(action));
    lstProblems->setCurrentRow(0);
    lstProblems->setFocus(Qt::OtherFocusReason);
    return true;
}

// Only pages that hold this run's report say anything about it; after a restart the pages are
// empty while the saved report may be complete. What the saved report lacks counts always.
QList<pages::Finding> Form17::pageFindings(bool withOwn) {
    QList<pages::Finding> findings =
        host().pagesHoldReport()
            ? pages::checkReport(host())
            : pages::completenessProblems(store::ReportReader::readFile(store::dataFilePath()));
    if (!withOwn)
        findings.erase(
            std::remove_if(findings.begin(), findings.end(),
                           [this](const pages::Finding& f) { return f.formName == formName(); }),
            findings.end());
    return findings;
}

void Form17::cmdMakeReport_Click() {
    // The report itself is what this makes; the documents come after it.
    if (stopForProblems(pageFindings(false), QStringLiteral("生成结项报告")))
        return;
    ui::inform(this, QStringLiteral("如果有word文档打开，请先关闭所有打开的word文档!"));
    report::ReportResult result;
    {
        const ui::WaitCursor wait;
        cmdMakeReport->setEnabled(false);
        cmdMakeReport->setText(QStringLiteral("正在生成..."));
        cmdMakeReport->repaint();
        result = report::Report2Word(host().reportBaseName());
        if (result.outcome == report::ReportResult::Outcome::Generated)
            documentOpener()(result.reportPath);
        cmdMakeReport->setText(kMakeReportCaption);
        cmdMakeReport->setEnabled(true);
    }
    // Shown after the normal cursor is back, so the box never sits under the wait cursor.
    if (result.outcome == report::ReportResult::Outcome::Failed)
        refuse(this, result.message);
    else
        ui::inform(this, result.message);
}

void Form17::cmdOpenSQS_Click() {
    documentOpener()(reportPath());
}

void Form17::pickAttachment(const Attachment& a) {
    ui::FileDialogOptions options;
    options.filter = QStringLiteral("Word或PDF文档|*.doc;*.docx;*.wps;*.pdf|所有文件|*");
    options.mustExist = true;
    options.askOverwrite = false;
    const QString chosen = ui::openFileName(this, options);
    if (chosen.isEmpty())
        return;
    if (QFileInfo(chosen).size() > kMaxAttachmentBytes) {
        ui::inform(this, a.tooLarge);
        return;
    }
    // The bytes judged are the bytes written, so a file changed in between cannot slip by.
    QByteArray bytes;
    QString error = store::readWholeFile(chosen, &bytes);
    if (error.isEmpty() && bytes.size() > kMaxAttachmentBytes) {
        ui::inform(this, a.tooLarge);
        return;
    }
    if (error.isEmpty()) {
        const store::DocumentVerdict verdict = store::judgeDocument(bytes);
        if (!verdict.accepted()) {
            ui::inform(this, verdict.message());
            return;
        }
        error = store::writeFileAtomically(store::workPath(a.target), bytes);
    }
    if (!error.isEmpty()) {
        store::reportError(QStringLiteral("Main_Form"), a.procedure, error, store::kErrFileAccess);
        return;
    }
    QJsonObject names = readAttachmentNames();
    names.insert(a.target, QJsonObject{{QStringLiteral("name"), QFileInfo(chosen).fileName()},
                                       {QStringLiteral("size"), qint64(bytes.size())},
                                       {QStringLiteral("sha256"), digestOf(bytes)}});
    writeAttachmentNames(names);
    refreshAttachments();
}

void Form17::removeAttachment(const Attachment& a) {
    const QString path = store::workPath(a.target);
    if (!QFileInfo::exists(path)) {
        refreshAttachments();
        return;
    }
    QString name = rememberedName(readAttachmentNames(), a.target, path);
    if (name.isEmpty())
        name = a.target;
    if (!ui::askYesNo(this, QStringLiteral("确定要删除已上传的%1“%2”吗？").arg(a.caption, name),
                      QStringLiteral("提示")))
        return;
    QFile file(path);
    if (!file.remove()) {
        refuse(this, QStringLiteral("无法删除文件 %1：%2。")
                         .arg(QDir::toNativeSeparators(path),
                              store::fileFailureCause(file.errorString())));
        refreshAttachments();
        return;
    }
    QJsonObject names = readAttachmentNames();
    if (names.contains(a.target)) {
        names.remove(a.target);
        writeAttachmentNames(names);
    }
    refreshAttachments();
}

void Form17::refreshAttachments() {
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

void Form17::showEvent(QShowEvent* event) {
    // New and Open remove the working copies while this page is hidden.
    refreshAttachments();
    Page::showEvent(event);
}

bool Form17::stageDocuments() {
    struct Staged {
        QString source;
        const char16_t* stagedName;
        const char16_t* code;
        QString manifestName;
    };
    const Staged documents[] = {
        {reportPath(), u"1.doc", u"1", QFileInfo(reportPath()).fileName()},
        {store::workPath(QStringLiteral("2.doc")), u"2.doc", u"2", QStringLiteral("2.doc")},
        {store::workPath(QStringLiteral("gzbg.doc")), u"gzbg.doc", u"3",
         QStringLiteral("gzbg.doc")},
        {store::workPath(QStringLiteral("jsbg.doc")), u"jsbg.doc", u"4",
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
        return fail(QStringLiteral("无法创建文件夹 %1：%2。")
                        .arg(QDir::toNativeSeparators(store::workFolder()),
                             store::fileFailureCause(staging.errorString())));
    std::vector<const Staged*> copied;
    for (const Staged& d : documents) {
        // The report was checked for before; the attachments are optional here.
        if (!QFileInfo::exists(d.source))
            continue;
        const CopyOutcome outcome =
            copyOver(d.source, staging.filePath(QString::fromUtf16(d.stagedName)));
        if (outcome.sourceUnreadable) {
            refuse(this, QStringLiteral("请先关闭您打开的结项报告Word文档，再进行提交。"));
            return false;
        }
        if (!outcome.error.isEmpty())
            return fail(outcome.error);
        copied.push_back(&d);
    }
    for (const Staged* d : copied) {
        const QString staged = staging.filePath(QString::fromUtf16(d->stagedName));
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

void Form17::cmdSubmit_Click() {
    const auto present = [](const char16_t* name) {
        return QFileInfo::exists(store::workPath(QString::fromUtf16(name)));
    };
    // Everything that can refuse the submit is asked before "attach" is touched.
    if (stopForProblems(pageFindings(true), QStringLiteral("提交")))
        return;
    if (!QFileInfo::exists(reportPath())) {
        refuse(this, QStringLiteral("您还未生成结项报告，请生成完毕后再提交！"));
        return;
    }
    if (!present(u"2.doc") &&
        ui::message(
            this, QStringLiteral("您还未上传照片文件，点取消，取消操作，点确定继续提交操作！"),
            ui::Buttons::OkCancel, ui::Icon::None, QStringLiteral("提示")) != ui::Answer::Ok)
        return;
    if (!present(u"gzbg.doc")) {
        refuse(this, QStringLiteral("您还未上传工作报告，请上传完毕后再提交！"));
        return;
    }
    if (!present(u"jsbg.doc")) {
        refuse(this, QStringLiteral("您还未上传技术报告，请上传完毕后再提交！"));
        return;
    }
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

QString Form17::SaveSQS() {
    // The package carries the saved report, which must be whole whatever the pages hold.
    if (stopForProblems(
            pages::completenessProblems(store::ReportReader::readFile(store::dataFilePath())),
            QStringLiteral("提交")))
        return {};
    QString chosen;
    const PackageWrite written =
        writePackage(this, host().reportBaseName(), QStringLiteral("Main_Form"),
                     QStringLiteral("mnuFSave_Click"), &chosen);
    if (written == PackageWrite::Cancelled)
        return {};
    if (written == PackageWrite::Failed) {
        // A failure before the dialog was reported already.
        if (!chosen.isEmpty())
            refuse(this, QStringLiteral("结项报告书提交失败！"));
        return {};
    }
    ui::message(this, QStringLiteral("结项报告书提交成功！"), ui::Buttons::Ok,
                ui::Icon::Information, QStringLiteral("提交成功"));
    return chosen;
}

} // namespace submit
