/*
 * Builds the page of completing units and participant counts: a four-row grid of units whose first
 * column holds fixed row labels, and a block of count boxes where three breakdowns feed one shared
 * total. kBreakdowns drives both the layout and the bindings, so each box's position, object name
 * and stored field come from the same table entry. An edit in any breakdown box overwrites txtZS
 * with the sum of that box's own group, so the total shows the group edited last. The constructor
 * ends by binding the unit columns as one list and each count as a field, then chaining the tab
 * order across both frames and the buttons.
 */
#include "UnitsPage.h"

#include "Money.h"
#include "RowGrid.h"
#include "store/ReportDoc.h"
#include "store/ui/Common.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pages {
namespace {

// A caption and the stored field its box binds to.
struct Count {
    const char16_t* caption;
    store::FieldName field;
};

// One row of counts. control is the object-name prefix, extended with _0, _1, ... per box.
struct Breakdown {
    const char* control;
    const char16_t* heading;
    std::vector<Count> counts;
};

// Three groups in the order the page shows them and breakdowns_ indexes them: 0 by title, 1 by
// degree, 2 by education. The order of counts within each group gives the box order and the field
// each box binds to.
const Breakdown kBreakdowns[] = {
    {"txtZS_1",
     u"按职称分",
     {{u"正高级", field::ZHCH_ZHG},
      {u"副高级", field::CYYF_FG},
      {u"中级", field::CYYF_ZHJ},
      {u"初级", field::CYYF_CHJ},
      {u"无职称", field::CYYF_WU}}},
    {"txtZS_2",
     u"按学位分",
     {{u"博士", field::XW_BSH},
      {u"硕士", field::XW_SSH},
      {u"学士", field::XW_XSH},
      {u"其他", field::XW_QT}}},
    {"txtZS_3",
     u"按学历分",
     {{u"研究生", field::XL_YJSH},
      {u"大学", field::XL_DX},
      {u"大专", field::XL_DZH},
      {u"中专", field::XL_ZHZH},
      {u"其他", field::XL_QT}}},
};

// Fixed texts of the label column, one per unit row. The array is sized by kUnits, so changing the
// row count means changing this list.
const char16_t* const kUnitLabels[UnitsPage::kUnits] = {u"主承担单位", u"第二承担单位",
                                                        u"第三承担单位", u"第四承担单位"};

} // namespace

UnitsPage::UnitsPage(PageHost& host, QWidget* parent)
    : Page(host, QStringLiteral("Form15"), parent) {

    auto* unitFrame = new QGroupBox(QStringLiteral("完成单位"), this);
    // Four columns: labels with no heading, then name, code and work text boxes, each capped at
    // 100 characters. The name box uses EnterMovesOn, and shares of 1:3:2:3 split the width.
    units_ = new RowGrid(
        {{QString(), QStringLiteral("lblDW"), CellKind::Label, 0, {}, {}, 1},
         {QStringLiteral("单位名称"),
          QStringLiteral("txtDW"),
          CellKind::Text,
          100,
          ui::KeyFilterKind::EnterMovesOn,
          {},
          3},
         {QStringLiteral("组织机构代码"), QStringLiteral("txtDM"), CellKind::Text, 100, {}, {}, 2},
         {QStringLiteral("主要完成工作"),
          QStringLiteral("txtWORK"),
          CellKind::Text,
          100,
          {},
          {},
          3}},
        kUnits, unitFrame);
    // Fills the label column row by row through the QLabel cell of column 0.
    for (int r = 0; r < kUnits; ++r)
        units_->label(r, 0)->setText(QString::fromUtf16(kUnitLabels[r]));
    // Keeps the code column at least wide enough to show a text of this sample's length whole.
    units_->fitColumn(2, QStringLiteral("913702021234567883"));
    (new QVBoxLayout(unitFrame))->addWidget(units_);
    // No stack and no next grid are given, so the grid makes its own undo stack and a paste stops
    // at its last row.
    units_->acceptPastedBlocks();

    auto* countFrame = new QGroupBox(this);
    auto* counts = new QGridLayout(countFrame);
    txtZS = new QLineEdit(countFrame);
    txtZS->setObjectName(QStringLiteral("txtZS"));
    txtZS->setReadOnly(true);
    // A grey base sets the read-only total apart from the boxes that take typing.
    QPalette grey = txtZS->palette();
    grey.setColor(QPalette::Base, QColor(0xE0, 0xE0, 0xE0));
    txtZS->setPalette(grey);
    // No length limit: the total is never typed, and a sum longer than four characters
    // must not be cut.
    // Every count has its caption, box and "人" in columns of their own, so the boxes of
    // the three breakdowns and the total stand in straight columns.
    const int boxWidth = txtZS->fontMetrics().horizontalAdvance(QStringLiteral("8888")) + 14;
    counts->setHorizontalSpacing(4);
    // The total gets the same fixed width as every breakdown box: four 8s plus 14 pixels. This
    // matches their four-character limit.
    txtZS->setFixedWidth(boxWidth);
    txtZS->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Row 0 places the caption across columns 0-1, the total at column 2 and the trailing text
    // across 3-5. Column 2 is also the first breakdown box's column, so the total stands above
    // them.
    counts->addWidget(new QLabel(QStringLiteral("参与项目研发人员总数"), countFrame), 0, 0, 1, 2);
    counts->addWidget(txtZS, 0, 2);
    counts->addWidget(new QLabel(QStringLiteral("人,其中："), countFrame), 0, 3, 1, 3);
    int columns = 0;
    for (int g = 0; g < 3; ++g) {
        const Breakdown& kind = kBreakdowns[g];
        counts->addWidget(new QLabel(QString::fromUtf16(kind.heading), countFrame), g + 1, 0);
        for (size_t i = 0; i < kind.counts.size(); ++i) {
            // Each count takes three grid columns after the heading in column 0: caption, box,
            // unit. Count i starts at 1+3i, so i=0 uses columns 1-3 and i=4 uses columns 13-15.
            const int column = 1 + 3 * static_cast<int>(i);
            auto* box = new QLineEdit(countFrame);
            box->setObjectName(
                QStringLiteral("%1_%2").arg(QString::fromLatin1(kind.control)).arg(i));
            box->setMaxLength(4);
            box->setFixedWidth(boxWidth);
            box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            ui::acceptNumbers(box, store::NumberKind::Whole);
            counts->addWidget(new QLabel(QString::fromUtf16(kind.counts[i].caption), countFrame),
                              g + 1, column, Qt::AlignRight);
            counts->addWidget(box, g + 1, column + 1);
            counts->addWidget(new QLabel(QStringLiteral("人"), countFrame), g + 1, column + 2);
            // Ends as one past the last used column, which is 16 for the five-count groups.
            columns = std::max(columns, column + 3);
            // The bindings loop below relies on breakdowns_[g][i] matching
            // kBreakdowns[g].counts[i], which holds because boxes are pushed in table order.
            breakdowns_[static_cast<size_t>(g)].push_back(box);
            // Captures g and the box, so the handler checks that box and sums only its own group.
            connect(box, &QLineEdit::textChanged, this,
                    [this, g, box] { breakdownChanged(g, box); });
        }
    }
    // The stretch goes to the empty column after the last one, so the count columns keep their
    // natural widths at the left.
    counts->setColumnStretch(columns, 1);
    // txtZS takes no typing, so this checks only text set by code.
    connect(txtZS, &QLineEdit::textChanged, this, [this] { ui::clearIfNotNumeric(txtZS); });

    // buildFrame supplies the title, the navigation targets and the buttons. The parts layout
    // receives the two frames in display order.
    const Frame frame = buildFrame(QStringLiteral("项目（课题）完成单位及参加人数情况"),
                                   button::Equipment, button::Members);
    cmdSave = frame.save;
    cmdPrevious = frame.previous;
    cmdNext = frame.next;
    frame.parts->addWidget(unitFrame);
    frame.parts->addWidget(countFrame);

    // The three text columns map to form cddw as one list. The label column is not stored.
    Bindings bindings{
        ListBinding{form::cddw,
                    {{field::DWMC, store::FieldType::String, Conv::Text, units_->column(1)},
                     {field::DWDM, store::FieldType::String, Conv::UnitCode, units_->column(2)},
                     {field::WCGZ, store::FieldType::String, Conv::Text, units_->column(3)}},
                    // A unit name of blanks is a filled row.
                    store::save::FirstColumnTest::Raw},
        FieldBinding{form::cgcx, field::CYYF_ZSH, store::FieldType::Int, txtZS, Conv::Number}};
    // Adds one binding per breakdown box, with its field taken from the same kBreakdowns entry
    // that made the box.
    for (size_t g = 0; g < breakdowns_.size(); ++g)
        for (size_t i = 0; i < breakdowns_[g].size(); ++i)
            bindings.push_back(FieldBinding{form::cgcx, kBreakdowns[g].counts[i].field,
                                            store::FieldType::Int, breakdowns_[g][i],
                                            Conv::Number});
    setBindings(std::move(bindings));

    // An explicit chain: grid cells row by row, the total, the breakdown boxes group by group,
    // then the three buttons. Each setTabOrder call links one neighbouring pair.
    QList<QWidget*> order = units_->tabSequence();
    order << txtZS;
    for (const auto& group : breakdowns_)
        for (QLineEdit* box : group)
            order << box;
    order << cmdSave << cmdPrevious << cmdNext;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

void UnitsPage::setMainUnit(const QString& name, const QString& code) {
    // Row 0 is the main unit. This overwrites its name and code, whatever they held.
    txtDW(0)->setText(name);
    txtDM(0)->setText(code);
}

// Column 0 holds the labels, so name, code and work are grid columns 1, 2 and 3, following the
// ColumnSpec order.
QLineEdit* UnitsPage::txtDW(int row) const {
    return units_->text(row, 1);
}
QLineEdit* UnitsPage::txtDM(int row) const {
    return units_->text(row, 2);
}
QLineEdit* UnitsPage::txtWORK(int row) const {
    return units_->text(row, 3);
}

void UnitsPage::breakdownChanged(int group, QLineEdit* box) {
    // The box is checked before the sum is taken, so the sum sees the box as clearIfNotNumeric
    // leaves it.
    ui::clearIfNotNumeric(box);
    const auto& boxes = breakdowns_[static_cast<size_t>(group)];
    // The total becomes this group's sum alone. The other two groups are not compared with it
    // here.
    txtZS->setText(sumOf(QList<QLineEdit*>(boxes.begin(), boxes.end())).toPlainText());
}

} // namespace pages
