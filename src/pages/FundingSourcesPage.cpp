/*
 * Builds the final-accounts funding sources page: seven source rows by three amount columns in a
 * RowGrid, with a read-only totals row added to the same grid layout under a divider. Each amount
 * box, the totals included, re-sums its column on every change. Changes in the received column
 * also push the grand received total and the city finance row's received amount into the host's
 * FundingTotals, where other pages read them. Only the seven source rows are bound to the jfly
 * form; the totals are recomputed on the page.
 */
#include "FundingSourcesPage.h"

#include "FundingTotals.h"
#include "Money.h"
#include "RowGrid.h"
#include "store/ReportDoc.h"
#include "store/ui/Common.h"
#include "store/ui/Dialogs.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pages {
namespace {

// Captions in row order; index 1 is the city finance allocation that kCityFinance names.
const char16_t* const kCaptions[FundingSourcesPage::kSources] = {
    u"国家部委拨款", u"市财政拨款", u"区县财政配套", u"主管部门配套",
    u"单位自筹",     u"银行贷款",   u"其它来源",
};

} // namespace

QString FundingSourcesPage::accountsNote() {
    return QStringLiteral("    注：经费来源中的\"核定预算数、中期批准调整数\"、经费支出中的"
                          "\"核定支出预算总额、市财政核定预算数、批准调整数\""
                          "等五项内容请严格按照合同书及批准调整文件填写。");
}

void FundingSourcesPage::confirmUnit(QWidget* parent) {
    ui::message(parent, QStringLiteral("请确认金额单位为：万元!"), ui::Buttons::Ok,
                ui::Icon::Information);
}

FundingSourcesPage::FundingSourcesPage(PageHost& host, QWidget* parent)
    : Page(host, QStringLiteral("Form11"), parent) {
    auto* unit = new QLabel(QStringLiteral("单位:万元"), this);
    unit->setAlignment(Qt::AlignRight);

    // The three amount columns share width 8 and the Amount key filter; their headings are filled
    // in afterwards, so the lambda needs only the object name.
    const auto amount = [](const char* name) {
        return ColumnSpec{QString(), QString::fromLatin1(name), CellKind::Text, 8,
                          ui::KeyFilterKind::Amount};
    };
    std::vector<ColumnSpec> columns = {
        {QStringLiteral("科目"), QStringLiteral("lblKM"), CellKind::Label, 0, std::nullopt},
        amount("txtYuS"),
        amount("txtPiZH"),
        amount("txtShiJ")};
    columns[1].heading = QStringLiteral("核定预算数");
    columns[2].heading = QStringLiteral("中期批准调整数");
    columns[3].heading = QStringLiteral("实际到位数");
    // Grid column 0 holds the caption label, so amount column c sits at grid column c + 1, which
    // box() relies on.
    grid_ = new RowGrid(columns, kSources, this);
    for (int r = 0; r < kSources; ++r)
        lblKM(r)->setText(QString::fromUtf16(kCaptions[r]));

    // The totals row sits in the same grid so its boxes line up with the columns.
    QGridLayout* g = grid_->grid();
    // rowCount is read after the grid has laid out its own rows, so the divider takes the next
    // free row across all four columns and the totals go one row below it.
    const int line = g->rowCount();
    auto* divider = new QFrame(grid_);
    divider->setFrameShape(QFrame::HLine);
    g->addWidget(divider, line, 0, 1, 4);
    g->addWidget(new QLabel(QStringLiteral("来源合计"), grid_), line + 1, 0);
    // Each name ends in _7, the row index box() maps to totals_; the array is indexed by the
    // Column value c.
    const char* totalNames[] = {"txtYuS_7", "txtPiZH_7", "txtShiJ_7"};
    for (int c = YuS; c <= ShiJ; ++c) {
        auto* total = new QLineEdit(QStringLiteral("0"), grid_);
        total->setObjectName(QString::fromLatin1(totalNames[c]));
        total->setReadOnly(true);
        total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QPalette grey = total->palette();
        grey.setColor(QPalette::Base, QColor(0xE0, 0xE0, 0xE0));
        total->setPalette(grey);
        g->addWidget(total, line + 1, c + 1);
        totals_[static_cast<size_t>(c)] = total;
    }

    auto* note = new QLabel(accountsNote(), this);
    note->setStyleSheet(QStringLiteral("color: red;"));
    note->setWordWrap(true);

    // The action handed to the frame shows the unit reminder first and then hands the totals over
    // once more.
    const Frame frame = buildFrame(QStringLiteral("经费决算--经费来源"), button::Summary,
                                   button::Expenditure, [this] {
                                       confirmUnit(this);
                                       handOverTotals();
                                   });
    cmdSave = frame.save;
    cmdPrevious = frame.previous;
    cmdNext = frame.next;
    frame.parts->addWidget(unit);
    frame.parts->addWidget(grid_);
    frame.parts->addWidget(note);

    // The totals row runs the rule as well, so a cleared total comes back as "0".
    for (int c = YuS; c <= ShiJ; ++c)
        for (int r = 0; r <= kSources; ++r)
            connect(box(c, r), &QLineEdit::textChanged, this, [this, c, r] { boxChanged(c, r); });

    // The seven sources stop short of the totals row.
    QStringList captions;
    // Three parallel lists, one per stored field in the order HDYSS, ZQPZS, SJDWS, each holding
    // the seven source boxes of its column; the captions go along with them.
    std::vector<std::vector<QWidget*>> amounts(3);
    for (int r = 0; r < kSources; ++r) {
        captions << lblKM(r)->text();
        amounts[0].push_back(txtYuS(r));
        amounts[1].push_back(txtPiZH(r));
        amounts[2].push_back(txtShiJ(r));
    }
    setBindings(
        {MoneyBinding{form::jfly, {field::HDYSS, field::ZQPZS, field::SJDWS}, captions, amounts}});

    // The totals join the tab chain after the grid's cells and before the three buttons.
    QList<QWidget*> order = grid_->tabSequence();
    for (QLineEdit* total : totals_)
        order << total;
    order << cmdSave << cmdPrevious << cmdNext;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

QLabel* FundingSourcesPage::lblKM(int row) const {
    return grid_->label(row, 0);
}
QLineEdit* FundingSourcesPage::txtYuS(int row) const {
    return box(YuS, row);
}
QLineEdit* FundingSourcesPage::txtPiZH(int row) const {
    return box(PiZH, row);
}
QLineEdit* FundingSourcesPage::txtShiJ(int row) const {
    return box(ShiJ, row);
}

// Row kSources (7) maps to the totals row outside the grid; any other row reads grid column column
// + 1, past the caption. For example box(ShiJ, 2) is grid_->text(2, 3).
QLineEdit* FundingSourcesPage::box(int column, int row) const {
    if (row == kSources)
        return totals_[static_cast<size_t>(column)];
    return grid_->text(row, column + 1);
}

void FundingSourcesPage::boxChanged(int column, int row) {
    // Non-numeric text is cleared first; the sum then runs over the seven source rows only, so the
    // totals row never counts itself, even when this handler runs for row 7.
    ui::clearIfNotNumeric(box(column, row));
    QList<QLineEdit*> items;
    for (int r = 0; r < kSources; ++r)
        items << box(column, r);
    totals_[static_cast<size_t>(column)]->setText(sumOf(items).toPlainText());
    // Only the received column is handed over; the budget and adjustment totals stay on this page.
    if (column != ShiJ)
        return;
    handOverTotals();
}

// Both figures on every change, so neither can keep a value the page no longer shows.
void FundingSourcesPage::handOverTotals() {
    // Row kSources gives the grand received total and row kCityFinance the city finance amount,
    // both passed as the text the boxes show.
    host().fundingTotals().set(txtShiJ(kSources)->text(), txtShiJ(kCityFinance)->text());
}

// Asks yes or no with the three grand totals in 万元; returns true only for Yes.
bool FundingSourcesPage::confirmSave() {
    const QString question =
        QStringLiteral("核定预算数") + txtYuS(kSources)->text() + QStringLiteral("万元") +
        QStringLiteral("  中期批准调整数") + txtPiZH(kSources)->text() + QStringLiteral("万元") +
        QStringLiteral("  实际到位数") + txtShiJ(kSources)->text() + QStringLiteral("万元，确认？");
    return ui::message(this, question, ui::Buttons::YesNo, ui::Icon::Question,
                       QStringLiteral("提示")) == ui::Answer::Yes;
}

} // namespace pages
