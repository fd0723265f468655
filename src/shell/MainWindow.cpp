/*
 * Builds the main window from a banner, a column of buttons and a stack of page panes. Pages are
 * created on first need from a table of factories keyed by form name, and each is wrapped in a
 * scroll pane and watched for edits. A click saves the page being left, then shows the next page
 * or runs a command. An edit marks its page and flags the recovery copy; a 30-second timer and
 * every page switch then write or remove that copy. layOut places everything from the twips
 * design, giving up gaps and banner height before the buttons scroll.
 */
#include "MainWindow.h"

#include "Banner.h"
#include "HelpViewer.h"
#include "Notices.h"
#include "Recovery.h"
#include "pages/AchievementsPage.h"
#include "pages/AwardsPage.h"
#include "pages/BasicsPage.h"
#include "pages/EquipmentPage.h"
#include "pages/ExpenditurePage.h"
#include "pages/FundingSourcesPage.h"
#include "pages/IndicatorPages.h"
#include "pages/MembersPage.h"
#include "pages/NarrativePage.h"
#include "pages/PatentsPage.h"
#include "pages/PublicationsPage.h"
#include "pages/TalentsPage.h"
#include "pages/UnitsPage.h"
#include "store/Rules.h"
#include "store/ui/Dialogs.h"
#include "store/ui/Widgets.h"
#include "submit/Form17.h"
#include "submit/SaveCommand.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QStyle>
#include <QTextDocument>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>

namespace shell {
namespace button = pages::button;
namespace {

// The window is laid out in twips at 96 dots per inch: 15 twips to a pixel.
constexpr int px(int twips) {
    // Adding 7 before dividing rounds to the nearest pixel: 315 twips gives 322 / 15 = 21 pixels,
    // and 12555 gives 837.
    return (twips + 7) / 15;
}

} // namespace

const std::array<ButtonSpec, pages::button::Count>& buttonColumn() {
    // Built once, on the first call. This order is the on-screen order and the order of
    // pagesInOrder and of filling pages, while each entry's index picks its slot in cmdButton.
    // Entries without a form name are commands.
    static const std::array<ButtonSpec, pages::button::Count> column = {{
        {button::Open, u"打开 ", nullptr},
        {button::NewReport, u"新建结项报告 ", nullptr},
        {button::Basics, u"项目基本情况", u"Form1"},
        {button::Content, u"主要研发与建设内容", u"Form2"},
        {button::Goals, u"研究目标和技术指标 ", u"Form3"},
        {button::Benefits, u"效益指标 ", u"Form4"},
        {button::WorkIndicators, u"工作指标 ", u"Form4_1"},
        {button::ResultIndicators, u"成果指标 ", u"Form4_2"},
        {button::Patents, u"成果及成效—专利", u"Form5"},
        {button::Publications, u"成果及成效—论著", u"Form6"},
        {button::Talents, u"成果及成效—人才", u"Form7"},
        {button::Achievements, u"成果及成效—成果", u"Form8"},
        {button::Awards, u"成果及成效—获奖", u"Form9"},
        {button::Summary, u"取得的成果与成效综述", u"Form10"},
        {button::FundingSources, u"经费决算—来源", u"Form11"},
        {button::Expenditure, u"经费决算—支出", u"Form12"},
        {button::ExpenditureNotes, u"经费决算—说明", u"Form13"},
        {button::Equipment, u"购置大型仪器设备清单", u"Form14"},
        {button::Units, u"完成单位及参加人数情况", u"Form15"},
        {button::Members, u"项目组主要成员情况", u"Form16"},
        {button::Submit, u"生成结项报告与提交", u"Form17"},
        {button::Help, u"帮助 ", nullptr},
        {button::Close, u"关闭 ", nullptr},
    }};
    return column;
}

QString formNameOf(int index) {
    // Returns an empty string for a command button or an unknown index.
    for (const ButtonSpec& b : buttonColumn())
        if (b.index == index && b.formName)
            return QString::fromUtf16(b.formName);
    return {};
}

PageTable defaultPageTable() {
    PageTable table;
    const auto add = [&table](const char16_t* name, auto make) {
        table[QString::fromUtf16(name)] = make;
    };
    using Host = pages::PageHost;
    add(u"Form1", [](Host& h) -> pages::Page* { return new pages::BasicsPage(h); });
    // The narrative pages share one factory body, with the form name captured by value so that
    // each entry builds its own page.
    for (const QString& name : pages::NarrativePage::formNames())
        table[name] = [name](Host& h) -> pages::Page* {
            return pages::NarrativePage::create(h, name);
        };
    add(u"Form4", [](Host& h) -> pages::Page* { return new pages::BenefitIndicatorsPage(h); });
    add(u"Form4_1", [](Host& h) -> pages::Page* { return new pages::WorkIndicatorsPage(h); });
    add(u"Form4_2", [](Host& h) -> pages::Page* { return new pages::ResultIndicatorsPage(h); });
    add(u"Form5", [](Host& h) -> pages::Page* { return new pages::PatentsPage(h); });
    add(u"Form6", [](Host& h) -> pages::Page* { return new pages::PublicationsPage(h); });
    add(u"Form7", [](Host& h) -> pages::Page* { return new pages::TalentsPage(h); });
    add(u"Form8", [](Host& h) -> pages::Page* { return new pages::AchievementsPage(h); });
    add(u"Form9", [](Host& h) -> pages::Page* { return new pages::AwardsPage(h); });
    add(u"Form11", [](Host& h) -> pages::Page* { return new pages::FundingSourcesPage(h); });
    // Form12 and Form12_1 are the two versions of the expenditure page; which one is in force
    // follows the plan category, through expenditurePageName.
    add(u"Form12", [](Host& h) -> pages::Page* {
        return new pages::ExpenditurePage(h, pages::ExpenditurePage::Version::Ordinary);
    });
    add(u"Form12_1", [](Host& h) -> pages::Page* {
        return new pages::ExpenditurePage(h, pages::ExpenditurePage::Version::InnovationFund);
    });
    add(u"Form14", [](Host& h) -> pages::Page* { return new pages::EquipmentPage(h); });
    add(u"Form15", [](Host& h) -> pages::Page* { return new pages::UnitsPage(h); });
    add(u"Form16", [](Host& h) -> pages::Page* { return new pages::MembersPage(h); });
    add(u"Form17", [](Host& h) -> pages::Page* { return new submit::Form17(h); });
    return table;
}

frmMain::frmMain(PageTable table, QWidget* parent) : QWidget(parent), table_(std::move(table)) {
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("澄湾市科技计划项目结项报告填写软件"));
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowCloseButtonHint);

    // Half a minute of typing is the most a crash can take.
    auto* recoveryTimer = new QTimer(this);
    recoveryTimer->setInterval(30 * 1000);
    // The timer writes only when an edit came after the last copy, so an idle window writes
    // nothing.
    connect(recoveryTimer, &QTimer::timeout, this, [this] {
        if (recoveryBehind_)
            keepRecoveryCopy();
    });
    recoveryTimer->start();

    banner_ = new Banner(this);

    column_ = new QWidget(this);
    column_->setObjectName(QStringLiteral("picButtons"));
    column_->setAutoFillBackground(true);
    column_->setStyleSheet(QStringLiteral(
        "#picButtons { background: qlineargradient(x1:0, y1:0, x2:1, y2:1, stop:0 #E8E8E8, "
        "stop:1 #D4D8DE); }"));
    // The page buttons scroll when a small screen leaves no room for all of them; Help and
    // Close stay at the bottom.
    buttonList_ = new QScrollArea(column_);
    buttonList_->setObjectName(QStringLiteral("scrollButtons"));
    buttonList_->setFrameShape(QFrame::NoFrame);
    buttonList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    buttonList_->viewport()->setAutoFillBackground(false);
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("picButtonList"));
    list->setAutoFillBackground(false);
    buttonList_->setWidget(list);

    for (const ButtonSpec& b : buttonColumn()) {
        // Help and Close sit on column_ itself, outside the scrolling list, so they stay in view
        // while the list scrolls.
        const bool pinned = b.index == button::Help || b.index == button::Close;
        auto* button = new QPushButton(QString::fromUtf16(b.caption), pinned ? column_ : list);
        button->setObjectName(QStringLiteral("cmdButton_%1").arg(b.index));
        const int index = b.index;
        connect(button, &QPushButton::clicked, this, [this, index] { cmdButton_Click(index); });
        // cmdButton is indexed by the button's index, not by its position in the column.
        cmdButton[static_cast<size_t>(b.index)] = button;
    }

    DockingPane1 = new QStackedWidget(this);
    DockingPane1->setObjectName(QStringLiteral("DockingPane1"));

    // Covered by the pages and never seen; its caption is the report base name.
    lbl_File = new QLabel(DockingPane1);
    lbl_File->setObjectName(QStringLiteral("lbl_File"));
    lbl_File->hide();

    lblEsp = new QLabel(QStringLiteral("尚未填写结项报告"));
    lblEsp->setObjectName(QStringLiteral("lblEsp"));
    lblEsp->setFont(pages::songFont(12));
    lblEsp->setAlignment(Qt::AlignCenter);
    DockingPane1->addWidget(lblEsp);

    fundingTotals_ = new pages::FundingTotals(this);
    connect(fundingTotals_, &pages::FundingTotals::changed, this, &frmMain::fundingTotalsChanged);

    // Designed in twips for a screen of 800×600; a smaller one gets a smaller window.
    ui::fitToScreen(this, QSize(px(12555), px(9225)), true);
    // The placement depends on the size fitToScreen chose, so it runs afterwards; the design size
    // comes to 837 by 615 pixels.
    layOut();
}

void frmMain::layOut() {
    // The design's gaps above the page buttons and before Help, and its banner, give way
    // first when the window is shorter than designed; the page buttons scroll last.
    constexpr int kButtonHeight = px(315);
    // Every button except Help and Close is a page button in the scrolling list.
    constexpr int kPageButtons = button::Count - 2;
    // Slot offsets are taken from twips before rounding, so rounding does not add up down the
    // column: slot 20 sits at px(6710) - px(330) = 447 - 22 = 425 pixels.
    const auto slotTop = [](int slot) { return px(330 + 319 * slot) - px(330); };
    // With 21 page buttons the list is 425 + 21 = 446 pixels high and the pinned pair takes 44.
    // The full design therefore needs 543 pixels of column, and the compact one needs 502.
    const int listHeight = slotTop(kPageButtons - 1) + kButtonHeight;
    const int pinnedHeight = 2 * kButtonHeight + 2;
    const int roomy = px(330) + listHeight + px(465) + pinnedHeight;
    const int compact = 4 + listHeight + 8 + pinnedHeight;
    constexpr int kBanner = px(1125);
    // The banner gets whatever the compact column leaves, kept between 44 and 75 pixels: a
    // 700-pixel window gets 75, and a 500-pixel one gets 44.
    const int bannerHeight = std::clamp(height() - compact, 44, kBanner);
    const int columnHeight = height() - bannerHeight;
    // At 700 pixels high the column is 625, which is at least 543, so the design gaps of 22 and 31
    // stay. At 500 pixels high the column is 456, and the gaps drop to 4 and 8.
    const bool spacious = columnHeight >= roomy;
    const int top = spacious ? px(330) : 4;
    const int gap = spacious ? px(465) : 8;

    const int helpTop = columnHeight - pinnedHeight;
    const int listArea = std::max(0, helpTop - gap);
    // At 500 pixels high Help starts at 412, the list area is 404, and 4 + 446 exceeds it, so the
    // list scrolls. At 700 pixels high, 468 fits within 550 and it does not.
    const bool scrolls = top + listHeight > listArea;
    const int scrollBar = scrolls ? style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
    // The column widens by the scroll bar's width so the buttons beside it keep their full 147
    // pixels.
    const int columnWidth = px(2205) + scrollBar;

    banner_->setGeometry(0, 0, width(), bannerHeight);
    column_->setGeometry(0, bannerHeight, columnWidth, columnHeight);
    buttonList_->setGeometry(0, 0, columnWidth, listArea);
    buttonList_->setVerticalScrollBarPolicy(scrolls ? Qt::ScrollBarAlwaysOn
                                                    : Qt::ScrollBarAlwaysOff);
    // When the list scrolls, the extra 4 pixels leave a margin below the last button.
    buttonList_->widget()->setFixedSize(px(2205), top + listHeight + (scrolls ? 4 : 0));
    int slot = 0;
    for (const ButtonSpec& b : buttonColumn()) {
        QPushButton* button = cmdButton[static_cast<size_t>(b.index)];
        // Help and Close stack from helpTop at the foot of the column; the other buttons take
        // consecutive slots in the list, in column order.
        if (b.index == button::Help)
            button->setGeometry(px(25), helpTop, px(2155), kButtonHeight);
        else if (b.index == button::Close)
            button->setGeometry(px(25), helpTop + kButtonHeight, px(2155), kButtonHeight);
        else
            button->setGeometry(px(25), top + slotTop(slot++), px(2155), kButtonHeight);
    }
    DockingPane1->setGeometry(columnWidth, bannerHeight, width() - columnWidth, columnHeight);
}

frmMain::~frmMain() = default;

void frmMain::showStartupNotices() {
    frmSplash splash(windowTitle(), this);
    splash.exec();
    frmDesp desp(windowTitle(), this);
    desp.exec();
}

void frmMain::showHelp() {
    HelpViewer::open();
}

pages::Page* frmMain::existingPage(const QString& formName) const {
    const auto it = pages_.find(formName);
    return it == pages_.end() ? nullptr : it->second;
}

pages::Page* frmMain::page(const QString& formName) {
    if (pages::Page* existing = existingPage(formName))
        return existing;
    const auto factory = table_.find(formName);
    if (factory == table_.end())
        return nullptr;
    // The page is built with this window as its host; pages_ keeps it, so later calls return the
    // same page.
    pages::Page* created = factory->second(*this);
    // Each page sits in a scroll area so it is never cut off at large fonts or densities.
    auto* pane = new QScrollArea;
    pane->setObjectName(QStringLiteral("pane_") + formName);
    pane->setWidgetResizable(true);
    pane->setFrameShape(QFrame::NoFrame);
    // The pane takes the page and the stack takes the pane, so Qt's widget tree owns both.
    pane->setWidget(created);
    DockingPane1->addWidget(pane);
    pages_[formName] = created;
    panes_[formName] = pane;
    // Controls are collected once, when the page is made, so a control the page adds later is not
    // watched.
    watchEdits(created);
    return created;
}

void frmMain::watchEdits(pages::Page* p) {
    const QString name = p->formName();
    // Marks the page as edited, tells the timer a new recovery copy is due, and records that the
    // pages now hold the report.
    const auto edited = [this, name] {
        edited_.insert(name);
        recoveryBehind_ = true;
        pagesHoldReport_ = true;
    };
    // The recovery copy is removed only when the last edited page is saved; earlier saves leave it
    // in place for the rest.
    connect(p, &pages::Page::saved, this, [this, name] {
        edited_.erase(name);
        if (edited_.empty())
            discardRecovery();
    });
    for (QLineEdit* box : p->findChildren<QLineEdit*>())
        connect(box, &QLineEdit::textEdited, this, edited);
    for (QComboBox* list : p->findChildren<QComboBox*>())
        connect(list, &QComboBox::activated, this, edited);
    for (QAbstractButton* box : p->findChildren<QCheckBox*>())
        connect(box, &QAbstractButton::clicked, this, edited);
    // Loading and clearing set texts with the document's modified flag cleared again.
    for (QPlainTextEdit* box : p->findChildren<QPlainTextEdit*>())
        connect(box->document(), &QTextDocument::modificationChanged, this,
                [edited](bool modified) {
                    if (modified)
                        edited();
                });
    for (QTextEdit* box : p->findChildren<QTextEdit*>())
        connect(box->document(), &QTextDocument::modificationChanged, this,
                [edited](bool modified) {
                    if (modified)
                        edited();
                });
    // A picker has no signal of its own for the user's changes; code sets dates while the
    // focus is on a button.
    for (QDateEdit* picker : p->findChildren<QDateEdit*>())
        connect(picker, &QDateEdit::dateChanged, this, [picker, edited] {
            if (picker->hasFocus() ||
                (picker->calendarWidget() && picker->calendarWidget()->isVisible()))
                edited();
        });
}

void frmMain::markAllEdited() {
    // Only pages already created are marked, since a page never opened holds no edits.
    for (const auto& entry : pages_)
        edited_.insert(entry.first);
    pagesHoldReport_ = true;
}

void frmMain::notePagesFilled(bool filled) {
    pagesHoldReport_ = filled;
}

void frmMain::forgetEdits() {
    edited_.clear();
    recoveryBehind_ = false;
    discardRecovery();
}

void frmMain::keepRecoveryCopy() {
    recoveryBehind_ = false;
    // With nothing unsaved, an old copy is removed instead of being rewritten.
    if (hasUnsavedEdits())
        writeRecovery(*this);
    else
        discardRecovery();
}

QString frmMain::reportBaseName() const {
    return lbl_File->text();
}
void frmMain::setReportBaseName(const QString& name) {
    lbl_File->setText(name);
}

QString frmMain::savePage(const QString& formName) {
    // When no page is shown, or the shown page is the submit page, there is nothing to save, and
    // the result is success.
    if (formName.isEmpty() || formName == u"Form17")
        return {};
    pages::Page* p = existingPage(formName);
    if (!p)
        return {};
    const QString message = p->saveFun();
    // A failed save keeps the page marked as edited, so its recovery copy stays.
    if (message.isEmpty())
        edited_.erase(formName);
    return message;
}

void frmMain::unloadFrm(const QString&) {
    // The placeholder label is brought to the front; the page object itself stays alive.
    DockingPane1->setCurrentWidget(lblEsp);
}

QString frmMain::expenditurePageName() {
    const pages::BasicsPage* form1 = basicsPage();
    return pages::ExpenditurePage::formNameOf(
        pages::ExpenditurePage::versionFor(form1 ? form1->planCategory() : QString()));
}

std::vector<pages::Page*> frmMain::reportPages() {
    return pagesInOrder(true);
}

// With create false, only pages already made are returned, so the list can be shorter. With create
// true, every page is made in column order.
std::vector<pages::Page*> frmMain::pagesInOrder(bool create) {
    std::vector<pages::Page*> order;
    for (const ButtonSpec& b : buttonColumn()) {
        if (!b.formName)
            continue;
        QString name = QString::fromUtf16(b.formName);
        // Without the first page no category was chosen: the ordinary version is in force.
        if (b.index == button::Expenditure && (create || existingPage(QStringLiteral("Form1"))))
            name = expenditurePageName();
        if (pages::Page* p = create ? page(name) : existingPage(name))
            order.push_back(p);
    }
    return order;
}

namespace {
int buttonOf(const QString& formName) {
    // The innovation-fund version has no button of its own and is reached through the expenditure
    // button.
    if (formName == u"Form12_1")
        return button::Expenditure;
    for (const ButtonSpec& b : buttonColumn())
        if (b.formName && formName == QStringView(b.formName))
            return b.index;
    // Returns -1 for a name that no button shows, and showProblem then does nothing.
    return -1;
}
} // namespace

QString frmMain::pageCaption(const QString& formName) const {
    return store::rules::pageCaption(formName);
}

void frmMain::showProblem(const QString& formName, QWidget* control) {
    const int index = buttonOf(formName);
    if (index < 0)
        return;
    cmdButton_Click(index);
    // The focus moves only if the click really reached that page. A refused save on the page being
    // left returns early and keeps the old currentPage_.
    if (currentPage_ == formName && control)
        control->setFocus(Qt::OtherFocusReason);
}

void frmMain::showPage(const QString& formName) {
    // An unknown form name, such as the empty name formNameOf gives for a command, leaves the
    // display as it was.
    if (!page(formName))
        return;
    DockingPane1->setCurrentWidget(panes_[formName]);
    currentPage_ = formName;
    // Each page switch writes or removes the recovery copy at once instead of waiting for the
    // timer.
    keepRecoveryCopy();
}

void frmMain::fundingTotalsChanged() {
    // The version in force is created so it is ready when shown; every expenditure page
    // follows the totals by itself.
    page(expenditurePageName());
}

void frmMain::cmdButton_Click(int index) {
    if (index < 0 || index >= button::Count)
        return;
    // Taking the focus first lets the control being edited finish its own handling.
    cmdButton[static_cast<size_t>(index)]->setFocus(Qt::OtherFocusReason);

    // The commands and the first page go without saving the page being left.
    if ((index > button::Basics && index < button::NewReport) || index > button::Help) {
        const QString message = savePage(currentPage_);
        // The message 用户取消 lets the click go on; any other message is shown and the window stays
        // on the page being left.
        if (!message.isEmpty() && message != u"用户取消") {
            ui::inform(this, message);
            return;
        }
    }
    // NewReport unloads only after its question is answered yes, and Help and Close leave the
    // current page in view.
    if (index != button::NewReport && index != button::Close && index != button::Help)
        unloadFrm(currentPage_);

    switch (index) {
    case button::Expenditure:
        showPage(expenditurePageName());
        if (pages::ExpenditurePage* expenditure = expenditurePage())
            expenditure->refreshBalances();
        break;
    case button::Units:
        // The first unit and the project leader are the first page's, on every visit.
        if (pages::UnitsPage* units = unitsPage())
            units->setMainUnit(basicsPage()->unitName(), basicsPage()->unitCode());
        showPage(formNameOf(index));
        break;
    case button::Members:
        if (pages::MembersPage* members = membersPage())
            members->setLeader(basicsPage()->leader());
        showPage(formNameOf(index));
        break;
    case button::NewReport:
        if (!ui::askYesNo(
                this, QStringLiteral("确定要新建结项报告？这样会丢失所有已填写信息，是否继续？"),
                QStringLiteral("警告")))
            return;
        unloadFrm(currentPage_);
        mnuFileNew_Click();
        showPage(QStringLiteral("Form1"));
        break;
    case button::Open:
        // Cancelling the dialog shows the first page too.
        mnuFileOpen_Click();
        showPage(QStringLiteral("Form1"));
        break;
    case button::Close:
        close();
        break;
    case button::Help:
        showHelp();
        break;
    default:
        showPage(formNameOf(index));
        break;
    }
}

void frmMain::openAndShow(const QString& path) {
    // The shown page is taken down before the file replaces the data, and the first page is shown
    // afterwards.
    unloadFrm(currentPage_);
    openSubmissionFile(path);
    showPage(QStringLiteral("Form1"));
}

void frmMain::savePackage() {
    pages::BasicsPage* form1 = basicsPage();
    // The base name is taken from the first page on every save, so a changed project gives the
    // package a new name.
    setReportBaseName(form1->reportBaseName());
    submit::savePackage(this, reportBaseName());
}

void frmMain::closeEvent(QCloseEvent* event) {
    if (ui::message(this, QStringLiteral("确认退出？"), ui::Buttons::YesNo, ui::Icon::Question,
                    QStringLiteral("提示")) == ui::Answer::Yes) {
        event->accept();
        // A normal end: what was not saved was meant to go.
        discardRecovery();
        // exitRequested is emitted only on Yes; on No the event is ignored and the window stays
        // open.
        emit exitRequested();
    } else {
        event->ignore();
    }
}

} // namespace shell
