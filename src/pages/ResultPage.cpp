/*
 * Provides the shared frame of the result pages and the helpers each page assembles itself from.
 * These are count boxes that refuse non-numbers, grey computed totals, captioned count lines and
 * grids, code lists read from the init file, and a tab order ending on the three buttons. The
 * constructor calls buildFrame first, because every add method writes into the parts_ layout it
 * returns, in call order.
 */
#include "ResultPage.h"

#include "store/ErrorLog.h"
#include "store/Number.h"
#include "store/Paths.h"
#include "store/ReportDoc.h"
#include "store/XmlDocument.h"
#include "store/ui/Common.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pages {

double numericValue(const QLineEdit* box) {
    return store::numberValue(box->text()).toDouble();
}

QString plainNumber(double value) {
    // The 'g' format with 15 significant digits prints whole values without a decimal point, e.g.
    // 7.0 as "7". It keeps sums of up to 15 digits in full rather than in exponent form.
    return QString::number(value, 'g', 15);
}

ResultPage::ResultPage(PageHost& host, const QString& formName, const QString& title,
                       int previousIndex, int nextIndex, QWidget* parent)
    : Page(host, formName, parent) {
    // buildFrame supplies the layout the add methods fill, plus the save, previous and next
    // buttons built with the neighbouring page indices.
    const Frame frame = buildFrame(title, previousIndex, nextIndex);
    parts_ = frame.parts;
    cmdSave = frame.save;
    cmdPrevious = frame.previous;
    cmdNext = frame.next;
}

QLineEdit* ResultPage::countBox(const QString& name, int maxLength,
                                std::optional<ui::KeyFilterKind> filter,
                                std::function<void()> afterChange) {
    auto* box = new QLineEdit(this);
    box->setObjectName(name);
    if (maxLength > 0)
        box->setMaxLength(maxLength);
    // Wide enough for five digits and no wider: the longest line of counts must fit the page.
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("88888")) + 14);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    if (filter)
        ui::KeyFilter::attach(box, *filter);
    // This runs even when filter is nullopt, so a total box also holds whole numbers only.
    ui::acceptNumbers(box, store::NumberKind::Whole);
    connect(box, &QLineEdit::textChanged, this, [box, afterChange = std::move(afterChange)] {
        const QString before = box->text();
        // Empties the box when its text is not a number. That emptying emits textChanged again, so
        // the inner call runs afterChange on the emptied text and this outer call stops.
        ui::clearIfNotNumeric(box);
        // Emptying the box ran this handling already, with the emptied text.
        if (box->text() != before)
            return;
        if (afterChange)
            afterChange();
    });
    return box;
}

QLineEdit* ResultPage::totalBox(const QString& name, std::function<void()> afterChange) {
    // No length limit: a computed total may need more digits than each of its parts.
    QLineEdit* box = countBox(name, 0, std::nullopt, std::move(afterChange));
    // Read-only keeps the user from typing. setText from code still emits textChanged, so the
    // number check and afterChange still run.
    box->setReadOnly(true);
    box->setStyleSheet(QStringLiteral("QLineEdit { background-color: #E0E0E0; }"));
    return box;
}

void ResultPage::addCountLine(const std::vector<CountLabel>& line) {
    auto* row = new QHBoxLayout;
    for (const CountLabel& count : line) {
        auto* caption = new QLabel(count.caption, this);
        // The buddy lets a mnemonic in the caption move the focus to the box.
        caption->setBuddy(count.box);
        row->addWidget(caption);
        row->addWidget(count.box);
        row->addWidget(new QLabel(count.unit, this));
        // Eight pixels separate one caption, box and unit group from the next.
        row->addSpacing(8);
    }
    // The stretch keeps the counts packed at the left instead of spread across the line.
    row->addStretch();
    parts_->addLayout(row);
}

void ResultPage::addPart(QWidget* part) {
    parts_->addWidget(part);
}

RowGrid* ResultPage::addList(std::vector<ColumnSpec> columns, const QString& caption) {
    auto* frame = new QGroupBox(caption, this);
    auto* grid = new RowGrid(std::move(columns), kResultRows, frame);
    // Every result grid accepts blocks of cells pasted as a whole.
    grid->acceptPastedBlocks();
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(grid);
    parts_->addWidget(frame);
    return grid;
}

void ResultPage::loadCodeList(RowGrid* grid, int column, const QString& tag,
                              const QString& module) {
    try {
        store::XmlDocument ini;
        ini.load(store::iniFilePath());
        // An empty or missing file leaves the lists as they are, without logging anything.
        if (ini.isEmpty())
            return;
        QStringList items;
        // "//" selects the tag at any depth, so each element of that name adds one item, in
        // document order.
        const store::XmlNodeList nodes = ini.selectNodes(QStringLiteral("//") + tag);
        for (int i = 0; i < nodes.count(); ++i)
            items << store::XmlDocument::text(nodes.item(i));
        // setListItems leaves each list of the column with no selection.
        grid->setListItems(column, items);
    } catch (const store::XmlError& e) {
        ui::writeErrorLog(module, QStringLiteral("form_load"), e.description(),
                          store::kErrInvalidCall);
    }
}

void ResultPage::setTabSequence(QList<QWidget*> order) {
    // Appending the buttons here makes every page's sequence end on save, previous, next.
    order << cmdSave << cmdPrevious << cmdNext;
    // Chains neighbours pairwise: setTabOrder(a, b) followed by setTabOrder(b, c) gives the order
    // a, b, c. Lists of fewer than two widgets link nothing.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

} // namespace pages
