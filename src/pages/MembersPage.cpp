/*
 * Builds the members page from two RowGrids sharing one column layout: a single leader row and
 * kRows - 1 member rows. The accessors map a page-wide row number to a grid, row 0 to the leader
 * and every other row to the members, so callers number the rows as one list. The binding joins
 * each column of both grids, leader first, into one list for the cyry form, with the leader flag
 * produced by its conversion rather than read from a cell. Job titles for the list column come
 * from the ini file once the grids are built.
 */
#include "MembersPage.h"

#include "RowGrid.h"
#include "store/ErrorLog.h"
#include "store/Paths.h"
#include "store/ReportDoc.h"
#include "store/ui/KeyFilters.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUndoStack>
#include <QVBoxLayout>

namespace pages {
namespace {

// The page reads cells by column index through Name, No, ZW, ZC, Szdw and GZ, so this order
// decides which cell each accessor returns.
std::vector<ColumnSpec> memberColumns() {
    const auto enter = ui::KeyFilterKind::EnterMovesOn;
    return {
        {QStringLiteral("姓名"), QStringLiteral("txtName"), CellKind::Text, 20, enter},
        {QStringLiteral("身份证号"), QStringLiteral("txtNo"), CellKind::Text, 18, enter, {}, 2},
        {QStringLiteral("职务"), QStringLiteral("cmbZW"), CellKind::Text, 10, enter},
        {QStringLiteral("职称"), QStringLiteral("cmbZC"), CellKind::List, 0, {}, {}, 2},
        {QStringLiteral("工作单位"), QStringLiteral("txtSzdw"), CellKind::Text, 50, enter, {}, 3},
        {QStringLiteral("完成的具体工作"),
         QStringLiteral("txtGZ"),
         CellKind::Text,
         20,
         enter,
         {},
         2}};
}

// One grid per frame, both repeating the headings. Each grid names its cells from 0, so
// the members' grid is renamed to continue after the leader's row.
RowGrid* memberGrid(QWidget* frame, int rows, int firstIndex) {
    const std::vector<ColumnSpec> columns = memberColumns();
    auto* grid = new RowGrid(columns, rows, frame);
    // Example: the members grid, with firstIndex 1, names row 2 of the first column txtName_3, so
    // object names run on unbroken from the leader's txtName_0.
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < grid->columnCount(); ++c)
            grid->cell(r, c)->setObjectName(QStringLiteral("%1_%2")
                                                .arg(columns[static_cast<size_t>(c)].name)
                                                .arg(firstIndex + r));
        // Column 3 is the title list; its spec carries no key filter, so the Enter rule is
        // attached here, row by row.
        ui::KeyFilter::attach(grid->list(r, 3), ui::KeyFilterKind::EnterMovesOn);
    }
    // Names of six characters, a whole identity number and the longest title show whole.
    const auto exactly = RowGrid::Fit::Exactly;
    grid->fitColumn(0, QStringLiteral("欧阳娜仁其格"), exactly);
    grid->fitColumn(1, QStringLiteral("37020219700101888X"), exactly);
    grid->fitColumn(2, QStringLiteral("课题组长"), exactly);
    grid->fitColumn(3, QStringLiteral("教授级高级工程师"), exactly);
    // Twelve rows and the buttons under them fit the default window: the frames are tight.
    grid->grid()->setVerticalSpacing(1);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(6, 2, 6, 4);
    layout->addWidget(grid);
    return grid;
}

} // namespace

MembersPage::MembersPage(PageHost& host, QWidget* parent)
    : Page(host, QStringLiteral("Form16"), parent) {

    auto* leaderFrame = new QGroupBox(QStringLiteral("负责人"), this);
    // The leader grid holds one row with names ending in _0; the members grid carries on from _1.
    leader_ = memberGrid(leaderFrame, 1, 0);
    auto* membersFrame = new QGroupBox(QStringLiteral("其他主要成员(按贡献大小排序):"), this);
    members_ = memberGrid(membersFrame, kRows - 1, 1);

    const Frame frame =
        buildFrame(QStringLiteral("项目（课题）组主要成员情况"), button::Units, button::Submit);
    cmdSave = frame.save;
    cmdPrevious = frame.previous;
    cmdNext = frame.next;
    frame.parts->addWidget(leaderFrame);
    frame.parts->addWidget(membersFrame);

    // Leader cells come first and member cells after them, so index 0 of each bound column is
    // always the leader's row.
    const auto cells = [this](int column) {
        std::vector<QWidget*> all = leader_->column(column);
        const std::vector<QWidget*> others = members_->column(column);
        all.insert(all.end(), others.begin(), others.end());
        return all;
    };
    // SFFZR has no cells of its own; its conversion supplies the flag for each row. Rows are
    // tested on their trimmed first column, the name.
    setBindings({ListBinding{form::cyry,
                             {{field::XM, store::FieldType::String, Conv::Text, cells(Name)},
                              {field::SFFZR, store::FieldType::String, Conv::LeaderFlag, {}},
                              {field::SFZH, store::FieldType::String, Conv::Text, cells(No)},
                              {field::ZC, store::FieldType::String, Conv::Choice, cells(ZC)},
                              {field::ZW, store::FieldType::String, Conv::Text, cells(ZW)},
                              {field::ZZDW, store::FieldType::String, Conv::Text, cells(Szdw)},
                              {field::WCGZ, store::FieldType::String, Conv::Text, cells(GZ)}},
                             store::save::FirstColumnTest::Trimmed,
                             true}});

    // A block pasted at the leader goes on into the members, as the page numbers its rows.
    auto* undo = new QUndoStack(this);
    // Both grids push onto one undo stack, so a single undo can reach a paste that ran on from the
    // leader into the members.
    leader_->acceptPastedBlocks(undo, members_, 1);
    members_->acceptPastedBlocks(undo, nullptr, 2);

    // Tab order: the leader's row, the members' rows, then the buttons.
    QList<QWidget*> order = leader_->tabSequence() + members_->tabSequence();
    order << cmdSave << cmdPrevious << cmdNext;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);

    loadTitles();
}

// Fills both title lists from the ZHICHENG nodes of the ini file; an empty document leaves the
// lists as built, and an XmlError is logged under Form16 and form_load instead of leaving the
// constructor.
void MembersPage::loadTitles() {
    try {
        store::XmlDocument ini;
        ini.load(store::iniFilePath());
        if (ini.isEmpty())
            return;
        QStringList titles;
        const auto nodes = ini.selectNodes(QStringLiteral("//ZHICHENG"));
        for (int i = 0; i < nodes.count(); ++i)
            titles << store::XmlDocument::text(nodes.item(i));
        leader_->setListItems(ZC, titles);
        members_->setListItems(ZC, titles);
    } catch (const store::XmlError& e) {
        store::reportError(QStringLiteral("Form16"), QStringLiteral("form_load"), e.description(),
                           store::kErrInvalidCall);
    }
}

// Row 0 belongs to the leader; every other page row is looked up in members_.
RowGrid* MembersPage::gridOf(int row) const {
    return row == 0 ? leader_ : members_;
}

// Writes into row 0, the leader's name box.
void MembersPage::setLeader(const QString& name) {
    txtName(0)->setText(name);
}

QLineEdit* MembersPage::txtName(int row) const {
    return gridOf(row)->text(rowIn(row), Name);
}
QLineEdit* MembersPage::txtNo(int row) const {
    return gridOf(row)->text(rowIn(row), No);
}
QLineEdit* MembersPage::cmbZW(int row) const {
    return gridOf(row)->text(rowIn(row), ZW);
}
QComboBox* MembersPage::cmbZC(int row) const {
    return gridOf(row)->list(rowIn(row), ZC);
}
QLineEdit* MembersPage::txtSzdw(int row) const {
    return gridOf(row)->text(rowIn(row), Szdw);
}
QLineEdit* MembersPage::txtGZ(int row) const {
    return gridOf(row)->text(rowIn(row), GZ);
}

// One problem for all incomplete rows; its box is the last empty one, where the focus has
// always ended.

} // namespace pages
