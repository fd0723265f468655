#include "Form17.h"

#include "AttachmentPanel.h"
#include "SubmitCommand.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace submit {
namespace {

QString instructionHtml() {
    return QStringLiteral(
        "您已完成结项报告中基本数据的填写，请点击“生成结项报告”按钮，系统将自动生成结项报告书"
        "Word文档，<span style=\"color:#ff0000\">审核该文档无误后请关闭该文档</span>，然后点击"
        "“上传工作报告”，“上传技术报告”和“上传照片文件”按钮，上传工作报告、技术报告Word文档和"
        "粘贴有照片（大于 1M）及照片说明的word文档。上传结束后点击“生成上报文件”，系统将自动生成"
        "“项目负责人＋合同编号.esp”文件，该文件包含项目信息数据文件、结项报告、工作报告、技术报告"
        "和照片文件，如需打印结项报告书，可点击“打开结项报告”在Word方式下进行打印。");
}

} // namespace

Form17::Form17(pages::PageHost& host, QWidget* parent)
    : Page(host, QStringLiteral("Form17"), parent) {
    Picture1 = new QLabel(instructionHtml(), this);
    Picture1->setObjectName(QStringLiteral("Picture1"));
    Picture1->setTextFormat(Qt::RichText);
    Picture1->setWordWrap(true);
    Picture1->setFont(pages::songFont(11));
    Picture1->setMargin(12);

    report_ = new ReportActions(host, *this);
    attachments_ = new AttachmentPanel(this);
    submit_ = new SubmitCommand(host, this, *report_);
    cmdSave = pages::namedButton(this, QStringLiteral(" 保存(&S)"), QStringLiteral("cmdSave"));
    cmdPrevious =
        pages::namedButton(this, QStringLiteral("上一步(&P)"), QStringLiteral("cmdPrevious"));
    Close = pages::namedButton(this, QStringLiteral("关闭(&X)"), QStringLiteral("Close"));

    cmdMakeReport = report_->cmdMakeReport;
    cmdOpenSQS = report_->cmdOpenSQS;
    cmdCheckAll = report_->cmdCheckAll;
    cmdPreview = report_->cmdPreview;
    cmdExportPdf = report_->cmdExportPdf;
    lstProblems = report_->lstProblems;
    cmb_gzbg = attachments_->cmb_gzbg;
    cmb_jsbg = attachments_->cmb_jsbg;
    cmb_zpwj = attachments_->cmb_zpwj;
    lblGzbg = attachments_->lblGzbg;
    lblJsbg = attachments_->lblJsbg;
    lblZpwj = attachments_->lblZpwj;
    cmdRemoveGzbg = attachments_->cmdRemoveGzbg;
    cmdRemoveJsbg = attachments_->cmdRemoveJsbg;
    cmdRemoveZpwj = attachments_->cmdRemoveZpwj;
    lblEsp = submit_->lblEsp;
    Fposition = submit_->Fposition;
    cmdSubmit = submit_->cmdSubmit;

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
    for (auto [label, remove] :
         {std::pair{lblGzbg, cmdRemoveGzbg}, std::pair{lblJsbg, cmdRemoveJsbg},
          std::pair{lblZpwj, cmdRemoveZpwj}}) {
        documentRow->addWidget(label, 1);
        documentRow->addWidget(remove);
        documentRow->addSpacing(12);
    }
    layout->addLayout(documentRow);

    auto* tools = new QVBoxLayout;
    tools->addWidget(cmdCheckAll);
    tools->addWidget(cmdPreview);
    tools->addWidget(cmdExportPdf);
    tools->addStretch();
    auto* checkRow = new QHBoxLayout;
    checkRow->addLayout(tools);
    checkRow->addWidget(lstProblems, 1);
    layout->addLayout(checkRow, 1);

    // The parts make their controls in their own order; the user goes through them row by row.
    const QList<QWidget*> order = {
        Fposition,     cmdMakeReport, cmdOpenSQS,  cmb_gzbg,   cmb_jsbg,      cmb_zpwj,
        cmdSave,       cmdPrevious,   cmdSubmit,   Close,      cmdRemoveGzbg, cmdRemoveJsbg,
        cmdRemoveZpwj, cmdCheckAll,   lstProblems, cmdPreview, cmdExportPdf};
    // Qt leaves a control where it is when the one before it, looking back round the chain past
    // the page, is already the one it should follow; the page taking focus for the while ends
    // that look at the page.
    const Qt::FocusPolicy policy = focusPolicy();
    setFocusPolicy(Qt::TabFocus);
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    setFocusPolicy(policy);

    connect(cmdSave, &QPushButton::clicked, this, [this] { this->host().savePackage(); });
    connect(cmdPrevious, &QPushButton::clicked, this,
            [this] { this->host().cmdButton_Click(pages::button::Members); });
    // The host owns its pages, so the page is not destroyed here; the main window's close
    // confirmation decides.
    connect(Close, &QPushButton::clicked, this,
            [this] { this->host().cmdButton_Click(pages::button::Close); });
}

QList<pages::Problem> Form17::check() const {
    return report_->check() + attachments_->check();
}

int Form17::checkAll() {
    return report_->checkAll();
}

void Form17::showEvent(QShowEvent* event) {
    // New and Open remove the working copies while this page is hidden.
    attachments_->refresh();
    Page::showEvent(event);
}

} // namespace submit
