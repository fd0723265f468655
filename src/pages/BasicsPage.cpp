/*
 * Builds the project basics page and keeps its chained lists in step: the plan system fills the
 * plan categories, the category fills the project kinds, and the kind fills the fields, each
 * loaded afresh from the code table using the chosen item's code. A hidden list, cmbJhlb_code,
 * holds the code of each category at the same index as cmbJhlb. The user picking a category whose
 * expenditure subjects differ from those holding amounts raises a question: yes marks those
 * amounts to go at save, no puts back the earlier choices. Loading reads the three chooser lists
 * first, so the lists they fill hold their items before the rest is bound.
 */
#include "BasicsPage.h"

#include "ExpenditurePage.h"
#include "store/Clock.h"
#include "store/Paths.h"
#include "store/ReportDoc.h"
#include "store/UnitCode.h"
#include "store/ui/Dialogs.h"
#include "store/ui/KeyFilters.h"
#include "store/ui/Widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopedValueRollback>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <utility>

namespace pages {
namespace {

// Longest text any plain text box on this page accepts.
constexpr int kTextLimit = 50;

QLineEdit* textBox(QWidget* parent, const char* name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QString::fromLatin1(name));
    box->setMaxLength(kTextLimit);
    return box;
}

QComboBox* list(QWidget* parent, const char* name) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(false);
    combo->setMinimumContentsLength(20);
    combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ui::ignoreWheelUnlessFocused(combo);
    return combo;
}

QDateEdit* monthPicker(QWidget* parent, const char* name) {
    auto* picker = new ui::DatePicker(QStringLiteral("yyyy年MM月"), parent);
    picker->setObjectName(QString::fromLatin1(name));
    return picker;
}

// Fills a list from the code-table entries of a path; item data from an integer attribute.
// The list ends without a choice: filling is not choosing.
void fillList(QComboBox* target, const store::XmlDocument& ini, const QString& path,
              const QString& dataAttribute, QComboBox* codes = nullptr) {
    // Adding to an empty list makes item 0 current and emits currentIndexChanged, which would run
    // the Click handlers and start loading the lists further down; the blocker lives to the end,
    // so the final reset to -1 is silent too.
    const QSignalBlocker block(target);
    const auto nodes = ini.selectNodes(path);
    for (int i = 0; i < nodes.count(); ++i) {
        const auto node = nodes.item(i);
        // An attribute that is missing or not a number gives 0 here.
        const int data = store::XmlDocument::attribute(node, dataAttribute).trimmed().toInt();
        target->addItem(store::XmlDocument::text(node), data);
        if (codes) {
            const QSignalBlocker blockCodes(codes);
            // The code list gets the code attribute of the same node at the same index as target,
            // so index i names the same entry in both; cmbJhlb_Click relies on this when it copies
            // the category index into cmbJhlb_code.
            codes->addItem(store::XmlDocument::attribute(node, QStringLiteral("code")), data);
            codes->setCurrentIndex(-1);
        }
    }
    target->setCurrentIndex(-1);
}

// Loads the code tables afresh: they are small and never change while the program runs.
bool loadIni(store::XmlDocument& ini) {
    // False when the code table is missing or empty; callers then return and leave their lists as
    // they were.
    ini.load(store::iniFilePath());
    return !ini.isEmpty();
}

} // namespace

BasicsPage::BasicsPage(PageHost& host, QWidget* parent)
    : Page(host, QStringLiteral("Form1"), parent) {
    auto* title = new QLabel(QStringLiteral("项目基本情况"), this);
    title->setFont(songFont(12));
    title->setAlignment(Qt::AlignCenter);

    txtXmmc = textBox(this, "txtXmmc");
    cmbJTFS = list(this, "cmbJTFS");
    cmbJHTX = list(this, "cmbJHTX");
    cmbJhlb = list(this, "cmbJhlb");
    cmbXMLB = list(this, "cmbXMLB");
    cmbLymc = list(this, "cmbLymc");
    cmbJsly = list(this, "cmbJsly");
    txtHtbh = textBox(this, "txtHtbh");
    txtDate1 = monthPicker(this, "txtDate1");
    txtDate2 = monthPicker(this, "txtDate2");
    txtDate3 = monthPicker(this, "txtDate3");
    txtDW = textBox(this, "txtDW");
    txtFzr = textBox(this, "txtFzr");
    txtUnitCode = textBox(this, "txtUnitCode");
    lblUnitCodeNote = new QLabel(this);
    lblUnitCodeNote->setObjectName(QStringLiteral("lblUnitCodeNote"));
    lblUnitCodeNote->setWordWrap(true);
    connect(txtUnitCode, &QLineEdit::textChanged, this, &BasicsPage::showUnitCodeNote);
    cmbJhlb_code = new QComboBox(this);
    cmbJhlb_code->setObjectName(QStringLiteral("cmbJhlb_code"));
    cmbJhlb_code->setProperty("keepOnClear", true);
    cmbJhlb_code->hide();

    auto* note =
        new QLabel(QStringLiteral("  说明：计划体系选项中，十五计划体系指2006年及以前的项目，"
                                  "十一五计划体系指2007年及以后的项目。"),
                   this);
    note->setObjectName(QStringLiteral("lblNote"));
    note->setStyleSheet(QStringLiteral("color: red;"));
    note->setWordWrap(true);
    auto* hint = saveHint(this);

    cmdSave = namedButton(this, QStringLiteral("保存(&S)"), QStringLiteral("cmdSave"));
    cmdNext = namedButton(this, QStringLiteral("下一步(&N)"), QStringLiteral("cmdNext"));

    auto* grid = new QGridLayout;
    int row = 0;
    auto addRow = [&](const QString& caption, QWidget* field) {
        auto* label = new QLabel(caption, this);
        label->setBuddy(field);
        grid->addWidget(label, row, 0, Qt::AlignRight);
        grid->addWidget(field, row, 1, 1, 3);
        ++row;
    };
    addRow(QStringLiteral("项目（课题）名称"), txtXmmc);
    addRow(QStringLiteral("结题方式"), cmbJTFS);
    addRow(QStringLiteral("计划体系"), cmbJHTX);
    addRow(QStringLiteral("计划类别"), cmbJhlb);
    addRow(QStringLiteral("项目类别"), cmbXMLB);
    addRow(QStringLiteral("所属专项、领域"), cmbLymc);
    addRow(QStringLiteral("技术领域"), cmbJsly);
    addRow(QStringLiteral("合同编号"), txtHtbh);
    addRow(QStringLiteral("起始时间"), txtDate1);
    // The two completion dates share one row, so this row is laid out by hand and row advanced
    // without addRow.
    grid->addWidget(new QLabel(QStringLiteral("合同规定完成时间"), this), row, 0, Qt::AlignRight);
    grid->addWidget(txtDate2, row, 1);
    grid->addWidget(new QLabel(QStringLiteral("实际完成时间"), this), row, 2, Qt::AlignRight);
    grid->addWidget(txtDate3, row, 3);
    ++row;
    addRow(QStringLiteral("主承担单位"), txtDW);
    addRow(QStringLiteral("项目负责人"), txtFzr);
    addRow(QStringLiteral("组织机构代码"), txtUnitCode);
    // addRow spans the code box over three columns; taking it out and putting it back in column 1
    // of the same row (row - 1, since addRow already advanced) leaves columns 2 and 3 for the
    // note.
    grid->removeWidget(txtUnitCode);
    grid->addWidget(txtUnitCode, row - 1, 1);
    grid->addWidget(lblUnitCodeNote, row - 1, 2, 1, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    auto* buttons = buttonRow({cmdSave, cmdNext});

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addLayout(grid);
    layout->addWidget(note);
    layout->addWidget(hint);
    layout->addLayout(buttons);
    layout->addStretch();

    // Enter moves on only in these widgets; the remaining lists and the code box keep their usual
    // Enter handling.
    for (QWidget* w : std::initializer_list<QWidget*>{txtXmmc, cmbJhlb, txtHtbh, txtDate1, txtDate2,
                                                      txtDate3, txtDW, txtFzr})
        ui::KeyFilter::attach(w, ui::KeyFilterKind::EnterMovesOn);

    // currentIndexChanged also fires when code sets the index, so the lists further down reload on
    // loads and restores as well as on user choices.
    connect(cmbJHTX, &QComboBox::currentIndexChanged, this, &BasicsPage::cmbJHTX_Click);
    connect(cmbJhlb, &QComboBox::currentIndexChanged, this, &BasicsPage::cmbJhlb_Click);
    // Only the user's own choice; the loader and a new report set the list by code.
    connect(cmbJhlb, &QComboBox::activated, this, &BasicsPage::planCategoryChosen);
    connect(cmbXMLB, &QComboBox::currentIndexChanged, this, &BasicsPage::cmbXMLB_Click);
    connect(cmdSave, &QPushButton::clicked, this, [this] { saveAndPackage(); });
    connect(cmdNext, &QPushButton::clicked, this,
            [this] { this->host().cmdButton_Click(button::Content); });

    // The defaults run before the bindings and Form_Load, and settle the category so no later
    // change counts as a user choice.
    setNewReportDefaults();
    // The contract number is bound twice, to PRJ_ID and HTBH, both from txtHtbh.
    setBindings({
        FieldBinding{form::jxbg, field::PRJ_ID, store::FieldType::String, txtHtbh},
        FieldBinding{form::jxbg, field::PRJ_NAME, store::FieldType::String, txtXmmc},
        FieldBinding{form::jxbg, field::QSSJ, store::FieldType::String, txtDate1, Conv::YearMonth},
        FieldBinding{form::jxbg, field::HTWCSJ, store::FieldType::String, txtDate2,
                     Conv::YearMonth},
        FieldBinding{form::jxbg, field::SJWCSJ, store::FieldType::String, txtDate3,
                     Conv::YearMonth},
        FieldBinding{form::jxbg, field::HTBH, store::FieldType::String, txtHtbh},
        FieldBinding{form::jxbg, field::JTFS, store::FieldType::String, cmbJTFS, Conv::Code},
        FieldBinding{form::jxbg, field::JHTX, store::FieldType::String, cmbJHTX, Conv::Code},
        FieldBinding{form::jxbg, field::JHLB, store::FieldType::String, cmbJhlb, Conv::CategoryCode,
                     cmbJhlb_code},
        FieldBinding{form::jxbg, field::PRJ_PRIOR, store::FieldType::String, cmbLymc, Conv::Code},
        FieldBinding{form::jxbg, field::FZR, store::FieldType::String, txtFzr},
        FieldBinding{form::jxbg, field::UNITCODE, store::FieldType::String, txtUnitCode,
                     Conv::UnitCode},
        FieldBinding{form::jxbg, field::PRJ_XMLB, store::FieldType::String, cmbXMLB, Conv::Code},
        FieldBinding{form::jxbg, field::CDDW, store::FieldType::String, txtDW},
        // Filled in by the agency.
        FieldBinding{form::jxbg, field::YSSJ, store::FieldType::String, nullptr, Conv::Empty},
        FieldBinding{form::jxbg, field::XMRQ, store::FieldType::String, nullptr, Conv::Empty},
        FieldBinding{form::jxbg, field::CWFZR, store::FieldType::String, nullptr, Conv::Empty},
        FieldBinding{form::jxbg, field::CWRQ, store::FieldType::String, nullptr, Conv::Empty},
        FieldBinding{form::jxbg, field::DWFZR, store::FieldType::String, nullptr, Conv::Empty},
        FieldBinding{form::jxbg, field::DWRQ, store::FieldType::String, nullptr, Conv::Empty},
        FieldBinding{form::jxbg, field::JSHLY, store::FieldType::String, cmbJsly,
                     Conv::NumericCode},
    });
    Form_Load();
}

void BasicsPage::Form_Load() {
    // The fixed part of the tab sequence first; the remaining lists and the code box follow.
    const QList<QWidget*> order = {txtXmmc,  cmbJhlb, cmbXMLB, txtHtbh,    txtDate1, txtDate2,
                                   txtDate3, txtDW,   txtFzr,  cmdSave,    cmdNext,  cmbJTFS,
                                   cmbJHTX,  cmbLymc, cmbJsly, txtUnitCode};
    // Each widget is chained to the next, so the sequence runs in list order from txtXmmc to
    // txtUnitCode.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    store::XmlDocument ini;
    if (!loadIni(ini))
        return;
    // fillList only appends, so each list is cleared before it is filled.
    cmbJTFS->clear();
    fillList(cmbJTFS, ini, QStringLiteral("//JTFS"), QStringLiteral("pos"));
    cmbJHTX->clear();
    fillList(cmbJHTX, ini, QStringLiteral("//JHTX"), QStringLiteral("pos"));
    cmbJsly->clear();
    // Technical field items take their item data from the code attribute; the other two lists use
    // pos.
    fillList(cmbJsly, ini, QStringLiteral("//JSLY"), QStringLiteral("code"));
}

void BasicsPage::setNewReportDefaults() {
    // Settled first, so a default category never counts as the user's choice.
    categorySettled();
    const QDate today = store::today();
    // For today in year Y, the start is April 1 of Y-3, the contracted finish April 1 of Y, and
    // the actual finish today.
    txtDate1->setDate(QDate(today.year() - 3, 4, 1));
    txtDate2->setDate(QDate(today.year(), 4, 1));
    txtDate3->setDate(today);
}

QString BasicsPage::twoDigitCode(const QComboBox* list) {
    return storedText(list, Conv::Code);
}

void BasicsPage::loadJHLB(const QString& code) {
    store::XmlDocument ini;
    if (!loadIni(ini))
        return;
    cmbJhlb->clear();
    // Categories are selected by the plan system's two-digit code; cmbJhlb_code is filled in step
    // with the same entries.
    fillList(cmbJhlb, ini, QStringLiteral("//JHLB[@parent='%1']").arg(code), QStringLiteral("pos"),
             cmbJhlb_code);
}

void BasicsPage::loadXMLB(const QString& code) {
    store::XmlDocument ini;
    if (!loadIni(ini))
        return;
    cmbXMLB->clear();
    // Kinds are selected by the category's code from cmbJhlb_code, as cmbJhlb_Click passes it.
    fillList(cmbXMLB, ini, QStringLiteral("//XMLB[@parent='%1']").arg(code), QStringLiteral("pos"));
}

void BasicsPage::loadLYMC(const QString& code) {
    store::XmlDocument ini;
    if (!loadIni(ini))
        return;
    cmbLymc->clear();
    fillList(cmbLymc, ini, QStringLiteral("//LYMC[@parent='%1']").arg(code), QStringLiteral("pos"));
}

// Clearing a list is not a choice in it, so the lists further down keep their items.
// With no item chosen the list below stays empty.
void BasicsPage::cmbJHTX_Click(int index) {
    // Reset so a later restore never returns to a category index from the previous plan system.
    lastJhlb_ = -1;
    {
        // Blocked so the clearing does not run cmbJhlb_Click; the kind and field lists keep their
        // items until a category is chosen.
        const QSignalBlocker block(cmbJhlb);
        cmbJhlb->clear();
        cmbJhlb_code->clear();
    }
    // Index -1 means the plan system was cleared; nothing is loaded and the category list stays
    // empty.
    if (index >= 0)
        loadJHLB(twoDigitCode(cmbJHTX));
}

void BasicsPage::cmbJhlb_Click(int index) {
    // The lists below still hold what was chosen before, in case the user takes it back.
    if (!restoring_) {
        // Taken before the kind list is cleared below: the old category comes from lastJhlb_,
        // since the current index is already the new one, while the kind and field lists still
        // show the old choices.
        beforeChoice_ = {lastJhlb_, cmbXMLB->currentIndex(), cmbLymc->currentIndex()};
        categoryChanged_ = true;
    }
    lastJhlb_ = index;
    // Keeps the hidden code list on the same entry, so its current text is the code of the chosen
    // category.
    cmbJhlb_code->setCurrentIndex(index);
    {
        const QSignalBlocker block(cmbXMLB);
        cmbXMLB->clear();
    }
    if (index >= 0)
        loadXMLB(cmbJhlb_code->currentText());
}

void BasicsPage::cmbXMLB_Click(int index) {
    {
        const QSignalBlocker block(cmbLymc);
        cmbLymc->clear();
    }
    if (index >= 0)
        loadLYMC(twoDigitCode(cmbXMLB));
}

// Each plan category has its own expenditure subjects. Amounts entered under the other
// subjects are not carried over: the user either lets them go or keeps the old category.
void BasicsPage::planCategoryChosen() {
    // Reading and resetting in one step means each recorded change is handled once; a load or a
    // restore leaves the flag false and ends here.
    if (!std::exchange(categoryChanged_, false))
        return;
    const ExpenditurePage::Version inForce = ExpenditurePage::versionFor(cmbJhlb->currentText());
    const ExpenditurePage::Version other = ExpenditurePage::otherVersion(inForce);
    auto* otherPage = host().expenditurePage(other);
    // With no other expenditure page, or no amounts on it, nothing would be lost, so the new
    // category stands without a question.
    if (!otherPage || !otherPage->holdsAmounts())
        return;
    const QString question =
        QStringLiteral("经费支出已按%1填写了金额。计划类别改为“%2”后，经费支出须按%3填写，"
                       "原来填写的金额将被清除。\n\n是否改为“%2”？（选“否”保留原计划类别）")
            .arg(ExpenditurePage::subjectsName(other), cmbJhlb->currentText(),
                 ExpenditurePage::subjectsName(inForce));
    // On yes, the other page's amounts are cleared now, and the flag makes save rewrite the
    // expenditure table and afterSave clear that page again.
    if (ui::askYesNo(this, question, QStringLiteral("提示"))) {
        if (otherPage)
            otherPage->clearAmounts();
        dropOtherExpenditure_ = true;
        return;
    }
    // While restoring_ is true, cmbJhlb_Click does not overwrite beforeChoice_ or set
    // categoryChanged_; the rollback sets it back when the function returns.
    const QScopedValueRollback guard(restoring_, true);
    // The order matters: setting the category reloads the kinds, and setting the kind reloads the
    // fields, so each index is set only once its list holds the old items again.
    cmbJhlb->setCurrentIndex(beforeChoice_.jhlb);
    cmbXMLB->setCurrentIndex(beforeChoice_.xmlb);
    cmbLymc->setCurrentIndex(beforeChoice_.lymc);
}

void BasicsPage::categorySettled() {
    categoryChanged_ = false;
    dropOtherExpenditure_ = false;
}

// Most units hold only the credit code today: the note says which organisation code is kept.
void BasicsPage::showUnitCodeNote() {
    // Three cases: not a credit code clears the note; a credit code without problem shows the
    // organisation code taken from it; any problem is shown in red.
    const store::CreditCode credit = store::readCreditCode(txtUnitCode->text());
    if (!credit.isCreditCode) {
        lblUnitCodeNote->clear();
    } else if (credit.problem.isEmpty()) {
        lblUnitCodeNote->setStyleSheet(QString());
        lblUnitCodeNote->setText(
            QStringLiteral("由统一社会信用代码得出组织机构代码 %1，保存为此代码")
                .arg(credit.organisationCode));
    } else {
        lblUnitCodeNote->setStyleSheet(QStringLiteral("color: red;"));
        lblUnitCodeNote->setText(credit.problem);
    }
}

QString BasicsPage::isValidEntpCode(const QString& code) {
    return store::unitCodeProblem(code);
}

QString BasicsPage::planCategory() const {
    return cmbJhlb->currentText();
}
QString BasicsPage::leader() const {
    return txtFzr->text();
}
QString BasicsPage::unitName() const {
    return txtDW->text();
}
QString BasicsPage::unitCode() const {
    return txtUnitCode->text();
}
// No separator: leader "A" and contract number "B" give "AB".
QString BasicsPage::reportBaseName() const {
    return txtFzr->text() + txtHtbh->text();
}

bool BasicsPage::confirmSave() {
    // Passes the base name to the host before every save; the answer is always yes.
    host().setReportBaseName(reportBaseName());
    return true;
}

void BasicsPage::save(store::Report& report) const {
    // The root repeats the contract number and the start date; a copy the user did not
    // change stays as stored.
    using store::attribute::HTBH;
    using store::attribute::QSSJ;
    // Written when the root lacks the attribute, or when the user changed the box; otherwise the
    // stored copy stays.
    if (report.rootAttribute(HTBH).isNull() || !keepsStored(txtHtbh))
        report.setRootAttribute(HTBH, txtHtbh->text());
    if (report.rootAttribute(QSSJ).isNull() || !keepsStored(txtDate1))
        report.setRootAttribute(QSSJ, txtDate1->date().toString(QStringLiteral("yyyy.MM.dd")));
    Page::save(report);
    // The amounts under the other category's subjects go, as the user agreed: the table is
    // written anew with the subjects of the category saved here.
    if (dropOtherExpenditure_) {
        // The rows under the old subjects are dropped, then the expenditure page for the category
        // in force writes the table again, from the copy rows when copying() gives them.
        report.editTable(store::form::jfzc).rows.clear();
        const ExpenditurePage::Version inForce =
            ExpenditurePage::versionFor(cmbJhlb->currentText());
        if (auto* expenditure = host().expenditurePage(inForce)) {
            if (const auto rows = copying())
                expenditure->saveCopy(report, *rows);
            else
                expenditure->save(report);
        }
    }
}

// A list offers what the list before it chose: the plan system the categories, the project
// kind the fields. Those choices are read first.
void BasicsPage::load(const store::Report& report) {
    // The choosers are read in binding order, plan system before category before kind, so each
    // list below is filled before its own value is read; Page::load then reads every binding,
    // these three included.
    Bindings choosers;
    for (const Binding& binding : bindings())
        if (const auto* field = std::get_if<FieldBinding>(&binding))
            if (field->control == cmbJHTX || field->control == cmbJhlb || field->control == cmbXMLB)
                choosers.push_back(binding);
    read(report, choosers);
    Page::load(report);
}

void BasicsPage::afterSave() {
    const ExpenditurePage::Version inForce = ExpenditurePage::versionFor(cmbJhlb->currentText());
    // The flag is consumed after a save, so the other page is cleared once per agreed change.
    if (std::exchange(dropOtherExpenditure_, false))
        if (auto* other = host().expenditurePage(ExpenditurePage::otherVersion(inForce)))
            other->clearAmounts();
}

} // namespace pages
