/*
 * Builds the large-instruments page: two total boxes above a ten-row grid of name, model, country,
 * maker, purchase date, unit price, count and location. The totals and the grid columns are bound
 * to report fields, so loading and saving go through the base Page's bindings. Every price box has
 * the page as its event filter, and leaving one checks its price against the store's lower limit.
 * A price the check rejects brings up a message, after which the box gets the focus back with its
 * text selected. The totals and every price and count box pass each text change through
 * ui::clearIfNotNumeric.
 */
#include "EquipmentPage.h"

#include "Money.h"
#include "RowGrid.h"
#include "store/Clock.h"
#include "store/ReportDoc.h"
#include "store/ui/Common.h"
#include "store/ui/Dialogs.h"
#include "store/ui/KeyFilters.h"

#include "store/Rules.h"
#include <QDateEdit>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QLabel>

#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pages {

EquipmentPage::EquipmentPage(PageHost& host, QWidget* parent)
    : Page(host, QStringLiteral("Form14"), parent) {

    txt1 = new QLineEdit(this);
    txt1->setObjectName(QStringLiteral("txt1"));
    // Ten characters of decimal input for the amount in 万元; the unit total below takes at most
    // four digits.
    txt1->setMaxLength(10);
    ui::acceptNumbers(txt1, store::NumberKind::Decimal);
    txt1->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    txt2 = new QLineEdit(this);
    txt2->setObjectName(QStringLiteral("txt2"));
    txt2->setMaxLength(4);
    ui::KeyFilter::attach(txt2, ui::KeyFilterKind::Digit);

    const QString dotted = QStringLiteral("yyyy.MM.dd");
    // Each spec gives caption, object name, cell kind and maximum length, then an optional key
    // filter and date format; only the date column uses the dotted format, and its length is 0.
    grid_ = new RowGrid(
        {{QStringLiteral("仪器设备名称"), QStringLiteral("txtName"), CellKind::Text, 50, {}, {}, 3},
         {QStringLiteral("规格型号"), QStringLiteral("txtSize"), CellKind::Text, 50, {}, {}, 2},
         {QStringLiteral("生产国别"), QStringLiteral("txtGB"), CellKind::Text, 20, std::nullopt},
         {QStringLiteral("制造厂家"), QStringLiteral("txtCJ"), CellKind::Text, 50, {}, {}, 2},
         {QStringLiteral("购买日期"), QStringLiteral("txtDate"), CellKind::Date, 0, {}, dotted},
         {QStringLiteral("单价"), QStringLiteral("txtDJ"), CellKind::Text, 8,
          ui::KeyFilterKind::Decimal},
         {QStringLiteral("购置台数"), QStringLiteral("txtNum"), CellKind::Text, 8,
          ui::KeyFilterKind::Digit},
         {QStringLiteral("存放地点"), QStringLiteral("txtAddr"), CellKind::Text, 50, {}, {}, 2}},
        kRows, this);
    grid_->fitColumn(Name, QStringLiteral("多参数水质分析"));
    grid_->fitColumn(Size, QStringLiteral("WQ-2000A"));
    grid_->fitColumn(CJ, QStringLiteral("澄湾海洋仪器"));
    grid_->fitColumn(GB, QStringLiteral("俄罗斯"), RowGrid::Fit::Exactly);
    // The price sample 99999.99 is eight characters long, the same as the length limit of the
    // price cells.
    grid_->fitColumn(DJ, QStringLiteral("99999.99"), RowGrid::Fit::Exactly);
    grid_->fitColumn(Num, QStringLiteral("9999"), RowGrid::Fit::Exactly);
    grid_->alignColumn(DJ, Qt::AlignRight);
    // Only the price boxes get this filter, which is why eventFilter may treat the watched object
    // as a QLineEdit.
    for (int r = 0; r < kRows; ++r)
        txtDJ(r)->installEventFilter(this);
    grid_->acceptPastedBlocks();

    auto* note = new QLabel(
        QStringLiteral("    说明：凡使用市财政拨款购置的、单台价格5万元以上（创新专项资金"
                       "20万以上）的大型仪器和成套设备必须逐台填写，自制的不填。 "),
        this);
    note->setStyleSheet(QStringLiteral("color: red;"));
    note->setWordWrap(true);

    auto* totals = new QHBoxLayout;
    totals->addWidget(new QLabel(QStringLiteral("购置大型仪器总计"), this));
    totals->addWidget(txt1);
    totals->addWidget(new QLabel(QStringLiteral("万元"), this));
    totals->addSpacing(24);
    totals->addWidget(new QLabel(QStringLiteral("购置大型仪器总计"), this));
    totals->addWidget(txt2);
    totals->addWidget(new QLabel(QStringLiteral("台"), this));
    totals->addStretch();
    auto* priceUnit = new QLabel(QStringLiteral("单价单位：万元"), this);
    priceUnit->setAlignment(Qt::AlignRight);
    const Frame frame =
        buildFrame(QStringLiteral("购置大型仪器设备清单"), button::ExpenditureNotes, button::Units);
    cmdSave = frame.save;
    cmdPrevious = frame.previous;
    cmdNext = frame.next;
    frame.parts->addLayout(totals);
    frame.parts->addWidget(priceUnit);
    frame.parts->addWidget(grid_);
    frame.parts->addWidget(note);

    // Re-checked on every text change, so typing, pasting and loading are all covered.
    QList<QLineEdit*> numeric = {txt1, txt2};
    for (int r = 0; r < kRows; ++r)
        numeric << txtDJ(r) << txtNum(r);
    for (QLineEdit* box : numeric)
        connect(box, &QLineEdit::textChanged, this, [box] { ui::clearIfNotNumeric(box); });

    // The totals are stored as Int through the number conversion; in the list the price is stored
    // as Float through Price, while the count is stored as a String through Figure.
    setBindings({
        FieldBinding{form::cgcx, field::GZHYQ_WY, store::FieldType::Int, txt1, Conv::Number},
        FieldBinding{form::cgcx, field::GZHYQ_T, store::FieldType::Int, txt2, Conv::Number},
        ListBinding{form::gzsb,
                    {{field::SBMC, store::FieldType::String, Conv::Text, grid_->column(Name)},
                     {field::GGXH, store::FieldType::String, Conv::Text, grid_->column(Size)},
                     {field::SCGB, store::FieldType::String, Conv::Text, grid_->column(GB)},
                     {field::ZZCJ, store::FieldType::String, Conv::Text, grid_->column(CJ)},
                     {field::GMSJ, store::FieldType::String, Conv::Date, grid_->column(Date)},
                     {field::DJ, store::FieldType::Float, Conv::Price, grid_->column(DJ)},
                     {field::GZTS, store::FieldType::String, Conv::Figure, grid_->column(Num)},
                     {field::CFDD, store::FieldType::String, Conv::Text, grid_->column(Addr)}}},
    });

    // The two totals stand outside the numbered sequence, after the buttons.
    QList<QWidget*> order = grid_->tabSequence();
    // Grid cells first, then the three buttons, then the two totals; each widget is chained to the
    // one after it.
    order << cmdSave << cmdPrevious << cmdNext << txt1 << txt2;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

QLineEdit* EquipmentPage::txtName(int row) const {
    return grid_->text(row, Name);
}
QDateEdit* EquipmentPage::txtDate(int row) const {
    return grid_->date(row, Date);
}
QLineEdit* EquipmentPage::txtDJ(int row) const {
    return grid_->text(row, DJ);
}
QLineEdit* EquipmentPage::txtNum(int row) const {
    return grid_->text(row, Num);
}

bool EquipmentPage::eventFilter(QObject* watched, QEvent* event) {
    // Every event is still passed on to Page::eventFilter below, so this check never consumes one.
    if (event->type() == QEvent::FocusOut) {
        // Another window or a popup taking the focus is no leaving of the box.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Losing the focus to another window or to a popup is skipped, so the message box raised
        // by checkPriceOnLeaving does not set off a second check on the same box.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            checkPriceOnLeaving(static_cast<QLineEdit*>(watched));
    }
    return Page::eventFilter(watched, event);
}

void EquipmentPage::checkPriceOnLeaving(QLineEdit* price) {
    // store::rules::priceTooLow decides; when it accepts the price, the box and the focus are left
    // as they are.
    if (!store::rules::priceTooLow(price->text()))
        return;
    // The price stays as typed, selected, so the next key replaces it; the message box taking
    // the focus is no leaving of the box (see eventFilter).
    ui::message(this, store::rules::equipmentPriceMessage());
    // The box takes the focus again, so the next real departure from it runs the check once more.
    price->setFocus(Qt::OtherFocusReason);
    price->selectAll();
}

} // namespace pages
