/*
 * Builds the expenditure page for either version. Each subject has one label row with five amount
 * columns: budget, actual spent and three city-finance columns. A grey totals row and two
 * read-only balances sit below. Every amount box change goes through boxChanged, which recomputes
 * that column's total and, for the two spent columns, the balances. refreshBalances also runs when
 * the host's funding totals change and when a balance box itself changes. Focus entering an amount
 * box colours its subject red and shows a red marker line under the row. The item amounts are
 * saved through one money binding keyed by the subject captions.
 */
#include "ExpenditurePage.h"

#include "CrossPageRules.h"

#include <cstring>
#include <map>
#include <string>

#include "FundingSourcesPage.h"
#include "FundingTotals.h"
#include "Money.h"
#include "RowGrid.h"
#include "store/PlanCategory.h"
#include "store/ReportDoc.h"
#include "store/ui/Common.h"
#include "store/ui/Dialogs.h"
#include "store/ui/KeyFilters.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pages {
namespace {

// Object-name stems of the amount columns in Column order; the totals reuse them with the totals
// row appended, e.g. txtYuS_13.
const char* const kColumnNames[] = {"txtYuS", "txtShiJZ", "txtHD", "txtPiZH", "txtShiJ"};
// Dynamic property holding each amount box's row, read back in eventFilter; a box without it does
// not move the highlight.
const char* const kRowProperty = "expenditureRow";

// Following the 0.0# pattern in the comment, 3 shows as 3.0 and 1.25 as 1.25.
QString balanceText(const Decimal& value) {
    return value.toText(1, 2);
} // "0.0#"

// The grey base marks boxes that are not for typing; only the totals ask for the amount key
// filter, while the two balances are made read-only instead.
QLineEdit* greyAmountBox(QWidget* parent, const QString& name, bool keyFilter) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QPalette grey = box->palette();
    grey.setColor(QPalette::Base, QColor(0xE0, 0xE0, 0xE0));
    box->setPalette(grey);
    if (keyFilter)
        ui::KeyFilter::attach(box, ui::KeyFilterKind::Amount, 8, 2);
    return box;
}

} // namespace

// Innovation funds have nine subjects and ordinary plans thirteen; itemRows follows this list, so
// the grid height differs between versions and stays below kTotalsRow 13.
QStringList ExpenditurePage::subjects(Version version) {
    if (version == Version::InnovationFund)
        return {QStringLiteral("技术购买费"),
                QStringLiteral("工程咨询设计费"),
                QStringLiteral("人员费"),
                QStringLiteral("试验运行费"),
                QStringLiteral("大型仪器设备费"),
                QStringLiteral("科技基建费"),
                QStringLiteral("国际科技合作与交流费"),
                QStringLiteral("贷款贴息"),
                QStringLiteral("其他费用")};
    return {QStringLiteral("人员费"),     QStringLiteral("设备费"),
            QStringLiteral("能源材料费"), QStringLiteral("试验外协费"),
            QStringLiteral("租赁费"),     QStringLiteral("差旅费"),
            QStringLiteral("会议费"),     QStringLiteral("国际合作与交流费"),
            QStringLiteral("期初运行费"), QStringLiteral("贷款贴息费"),
            QStringLiteral("管理费"),     QStringLiteral("信息费"),
            QStringLiteral("其它费用")};
}

ExpenditurePage::Version ExpenditurePage::versionFor(const QString& planCategory) {
    return store::isInnovationFund(planCategory) ? Version::InnovationFund : Version::Ordinary;
}

ExpenditurePage::Version ExpenditurePage::otherVersion(Version version) {
    return version == Version::Ordinary ? Version::InnovationFund : Version::Ordinary;
}

QString ExpenditurePage::formNameOf(Version version) {
    return version == Version::Ordinary ? QStringLiteral("Form12") : QStringLiteral("Form12_1");
}

QString ExpenditurePage::subjectsName(Version version) {
    return version == Version::Ordinary ? QStringLiteral("一般科技计划项目的支出科目")
                                        : QStringLiteral("科技创新专项资金的支出科目");
}

ExpenditurePage::Totals ExpenditurePage::totals() const {
    return {totals_[YuS]->text(), totals_[ShiJZ]->text(), totals_[HD]->text(),
            totals_[PiZH]->text(), totals_[ShiJ]->text()};
}

// Only item rows are looked at, and a box counts only when its parsed value is nonzero, so 0 and
// 0.00 do not count.
bool ExpenditurePage::holdsAmounts() const {
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < itemRows(); ++r)
            if (!Decimal::valueOf(box(c, r)->text()).isZero())
                return true;
    return false;
}

// Each clear raises textChanged, so boxChanged brings the column totals back down with the items.
void ExpenditurePage::clearAmounts() {
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < itemRows(); ++r)
            box(c, r)->clear();
}

ExpenditurePage::ExpenditurePage(PageHost& host, Version version, QWidget* parent)
    : Page(host,
           version == Version::Ordinary ? QStringLiteral("Form12") : QStringLiteral("Form12_1"),
           parent),
      version_(version), subjects_(subjects(version)) {
    auto* unit = new QLabel(QStringLiteral("单位:万元"), this);
    unit->setAlignment(Qt::AlignRight);

    // The city-finance headings start on the second line, under their group heading.
    const QString headings[] = {QStringLiteral("核定支出\n预算总额"),
                                QStringLiteral("实际支出总额"), QStringLiteral("\n核定预算数"),
                                QStringLiteral("\n批准调整数"), QStringLiteral("\n实际支出数")};
    std::vector<ColumnSpec> columns = {
        {QStringLiteral("科目"), QStringLiteral("lblKM"), CellKind::Label, 0, std::nullopt}};
    for (int c = 0; c < kColumns; ++c)
        columns.push_back({headings[c], QString::fromLatin1(kColumnNames[c]), CellKind::Text, 8,
                           ui::KeyFilterKind::Amount});
    const int n = itemRows();
    grid_ = new RowGrid(columns, n, this);
    QGridLayout* g = grid_->grid();
    // RowGrid puts heading lines above the item rows, so the first item line is the grid's row
    // count minus the item rows; the markers are placed from it.
    const int firstRow = g->rowCount() - n;
    auto* group = new QLabel(QStringLiteral("其 中：市 财 政 拨 款 部 分"), grid_);
    g->addWidget(group, 0, 1 + HD, 1, 3, Qt::AlignTop | Qt::AlignHCenter);

    for (int r = 0; r < n; ++r) {
        lblKM(r)->setText(subjects_[r]);
        // A 2-pixel red line along the bottom of the whole row, hidden until highlightRow shows
        // it.
        auto* marker = new QFrame(grid_);
        marker->setObjectName(QStringLiteral("BSX_%1").arg(r));
        marker->setFixedHeight(2);
        marker->setAutoFillBackground(true);
        QPalette red = marker->palette();
        red.setColor(QPalette::Window, Qt::red);
        marker->setPalette(red);
        marker->hide();
        g->addWidget(marker, firstRow + r, 0, 1, 1 + kColumns, Qt::AlignBottom);
        markers_.push_back(marker);
    }

    // Totals and balances go on new grid lines below the items, outside RowGrid's own rows.
    const int totalsLine = g->rowCount();
    g->addWidget(new QLabel(QStringLiteral("支出合计"), grid_), totalsLine, 0);
    for (int c = 0; c < kColumns; ++c) {
        QLineEdit* total = greyAmountBox(
            grid_,
            QStringLiteral("%1_%2").arg(QString::fromLatin1(kColumnNames[c])).arg(kTotalsRow),
            true);
        // Starts at 0, so a fresh page shows a zero total before any change.
        total->setText(QStringLiteral("0"));
        g->addWidget(total, totalsLine, 1 + c);
        totals_[static_cast<size_t>(c)] = total;
    }
    balance_ = greyAmountBox(grid_, QStringLiteral("txtYuS_14"), false);
    txtJieYU = greyAmountBox(grid_, QStringLiteral("txtJieYU"), false);
    // Computed, never typed: what they show goes into the report as it is. Emptied with the
    // rest of the page for a new report, they come back computed at once.
    for (QLineEdit* computed : {balance_, txtJieYU}) {
        computed->setReadOnly(true);
        // Tying refreshBalances to their own change puts the computed value back whenever anything
        // else writes them, such as a load or emptying the page.
        connect(computed, &QLineEdit::textChanged, this, &ExpenditurePage::refreshBalances);
    }
    g->addWidget(new QLabel(QStringLiteral("经费结余总额"), grid_), totalsLine + 1, 0);
    g->addWidget(balance_, totalsLine + 1, 1 + YuS);
    g->addWidget(new QLabel(QStringLiteral("市财政拨款结余"), grid_), totalsLine + 1, 1 + HD, 1, 2,
                 Qt::AlignRight);
    g->addWidget(txtJieYU, totalsLine + 1, 1 + ShiJ);

    auto* note = new QLabel(FundingSourcesPage::accountsNote(), this);
    note->setStyleSheet(QStringLiteral("color: red;"));
    note->setWordWrap(true);

    const Frame frame =
        buildFrame(QStringLiteral("经费决算--经费支出"), button::FundingSources,
                   button::ExpenditureNotes, [this] { FundingSourcesPage::confirmUnit(this); });
    cmdSave = frame.save;
    cmdPrevious = frame.previous;
    cmdNext = frame.next;
    // Both versions share the title; the line under it says which subjects these are.
    auto* versionCaption =
        new QLabel(version_ == Version::Ordinary ? QStringLiteral("（一般项目）")
                                                 : QStringLiteral("（科技创新专项资金）"),
                   this);
    versionCaption->setObjectName(QStringLiteral("lblVersion"));
    auto* captionLine = new QGridLayout;
    captionLine->addWidget(versionCaption, 0, 0, Qt::AlignCenter);
    captionLine->addWidget(unit, 0, 0, Qt::AlignRight);
    // Closer than the default spacing: the page then fits the designed window whole.
    frame.parts->setSpacing(3);
    frame.parts->addLayout(captionLine);
    frame.parts->addWidget(grid_);
    frame.parts->addWidget(note);

    // Connected to every change, not only typing: loading and clearing must recompute too.
    for (int c = 0; c < kColumns; ++c) {
        // Each column reacts on its item rows and its totals row; only YuS has the balance row,
        // which gets the event filter for highlighting but no change handler.
        std::vector<int> rows;
        for (int r = 0; r < n; ++r)
            rows.push_back(r);
        rows.push_back(kTotalsRow);
        if (c == YuS)
            rows.push_back(kBalanceRow);
        for (int r : rows) {
            QLineEdit* b = box(c, r);
            b->setProperty(kRowProperty, r);
            b->installEventFilter(this);
            // box(YuS, kBalanceRow) is the computed balance, already kept by refreshBalances; a
            // typed total, by contrast, is replaced at once by its column's sum through
            // boxChanged.
            if (r != kBalanceRow)
                connect(b, &QLineEdit::textChanged, this, [this, c, r] { boxChanged(c, r); });
        }
    }

    // Field names in Column order, so they line up with the five amount lists built next.
    const std::vector<store::FieldName> names = {field::HDZCYS, field::SJZCZE, field::SCZ_HDYS,
                                                 field::SCZ_PZTZ, field::SCZ_SJZC};
    std::vector<std::vector<QWidget*>> amounts(kColumns);
    for (int c = 0; c < kColumns; ++c)
        for (int r = 0; r < itemRows(); ++r)
            amounts[size_t(c)].push_back(box(c, r));
    // Only the item boxes are in this binding; the subjects key the rows one to one.
    setBindings({MoneyBinding{form::jfzc, names, subjects_, amounts}});

    QList<QWidget*> order = grid_->tabSequence();
    for (QLineEdit* total : totals_)
        order << total;
    order << balance_ << txtJieYU << cmdSave << cmdPrevious << cmdNext;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    // Both versions follow the totals, so the one not shown is current when a change of the
    // plan category puts it in force.
    connect(&host.fundingTotals(), &FundingTotals::changed, this,
            &ExpenditurePage::refreshBalances);
    // Computed once here, so a fresh page shows its balances before any change.
    refreshBalances();
}

QLabel* ExpenditurePage::lblKM(int row) const {
    return grid_->label(row, 0);
}

// Null outside the item rows, unlike lblKM, which leaves any range check to the grid.
QFrame* ExpenditurePage::BSX(int row) const {
    return row >= 0 && row < itemRows() ? markers_[static_cast<size_t>(row)] : nullptr;
}

// Row 13 gives the totals, row 14 the balance (for YuS only), and any other row past the items
// null; for example box(HD, 14) is null, and so is box(ShiJ, 12) on the nine-row version.
QLineEdit* ExpenditurePage::box(int column, int row) const {
    if (row == kTotalsRow)
        return totals_[static_cast<size_t>(column)];
    if (row == kBalanceRow)
        return column == YuS ? balance_ : nullptr;
    return row < itemRows() ? grid_->text(row, 1 + column) : nullptr;
}

void ExpenditurePage::boxChanged(int column, int row) {
    // A value that is not a number is cleared first, so the sum below never includes it.
    ui::clearIfNotNumeric(box(column, row));
    QList<QLineEdit*> items;
    for (int r = 0; r < itemRows(); ++r)
        items << box(column, r);
    totals_[static_cast<size_t>(column)]->setText(sumOf(items).toPlainText());
    // Only the two spent columns feed the balances; items of 1.5 and 2 in ShiJZ give a total of
    // 3.5 and a total balance of received minus 3.5.
    if (column == ShiJ || column == ShiJZ)
        refreshBalances();
}

// Both balances are functions of the current figures only: nothing typed earlier, and no
// earlier value of a carrier, may survive in them.
void ExpenditurePage::refreshBalances() {
    const auto show = [](QLineEdit* box, const Decimal& value) {
        // Zero shows as plain 0 rather than 0.0; any other value uses balanceText, so 7 shows as
        // 7.0.
        box->setText(value.isZero() ? QStringLiteral("0") : balanceText(value));
    };
    const store::rules::Balances left =
        balances(host().fundingTotals(), txtShiJZ(kTotalsRow)->text(), txtShiJ(kTotalsRow)->text());
    show(balance_, left.total);
    show(txtJieYU, left.city);
}

bool ExpenditurePage::eventFilter(QObject* watched, QEvent* event) {
    // Any box carrying the row property moves the highlight; a totals or balance row maps to -1,
    // which clears every caption and marker.
    if (event->type() == QEvent::FocusIn) {
        const QVariant row = watched->property(kRowProperty);
        if (row.isValid())
            highlightRow(row.toInt() < itemRows() ? row.toInt() : -1);
    }
    return Page::eventFilter(watched, event);
}

void ExpenditurePage::highlightRow(int row) {
    for (int r = 0; r < itemRows(); ++r) {
        QLabel* caption = lblKM(r);
        QPalette p = caption->palette();
        // Captions that are not highlighted take the page's ButtonText colour, which undoes an
        // earlier highlight.
        p.setColor(QPalette::WindowText,
                   r == row ? QColor(Qt::red) : palette().color(QPalette::ButtonText));
        caption->setPalette(p);
        markers_[static_cast<size_t>(r)]->setVisible(r == row);
    }
}

// Spending above the budget is worth a word, but the page is saved all the same.
bool ExpenditurePage::confirmSave() {
    const FundingSourcesPage* sources = host().fundingSourcesPage();
    // The budget is the funding sources page's row kSources; without that page the comparison is
    // skipped.
    const QLineEdit* budget = sources ? sources->txtYuS(FundingSourcesPage::kSources) : nullptr;
    // Values are compared after parsing, so a budget total of 10 against 9.5 warns; true is
    // returned either way, so the save goes ahead.
    if (budget && Decimal::valueOf(txtYuS(kTotalsRow)->text()) > Decimal::valueOf(budget->text()))
        ui::message(this, QStringLiteral("经费合计来源总计应大于等于核定指出预算总额总计（") +
                              budget->text() + QStringLiteral("万元），请调整！"));
    return true;
}

} // namespace pages
