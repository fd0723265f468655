#include "RowGrid.h"

#include "Page.h"
#include "store/ui/Widgets.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace pages {
namespace {

// The width at which the control shows text whole: the text plus the control's frame and
// margins, and for a list its arrow.
int fittingWidth(QWidget* control, const QString& text) {
    const QFontMetrics metrics = control->fontMetrics();
    const int textWidth = metrics.horizontalAdvance(text) + 4; // room for the caret
    if (auto* box = qobject_cast<QLineEdit*>(control))
        // A box's size hint is 17 "x" wide plus its frame and margins.
        return textWidth + box->sizeHint().width() - 17 * metrics.horizontalAdvance(u'x');
    if (auto* list = qobject_cast<QComboBox*>(control)) {
        QStyleOptionComboBox option;
        option.initFrom(list);
        return list->style()
            ->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(textWidth, metrics.height()),
                               list)
            .width();
    }
    return textWidth;
}

} // namespace

RowGrid::RowGrid(std::vector<ColumnSpec> columns, int rows, QWidget* parent)
    : QWidget(parent), columns_(std::move(columns)), rows_(rows) {
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(4);
    grid_->setVerticalSpacing(3);
    bool headings = false;
    for (const ColumnSpec& c : columns_)
        headings |= !c.heading.isEmpty();
    const int firstRow = headings ? 1 : 0;
    for (int c = 0; c < columnCount(); ++c) {
        const ColumnSpec& config = columns_[static_cast<size_t>(c)];
        if (headings) {
            auto* heading = new QLabel(config.heading, this);
            heading->setAlignment(Qt::AlignCenter);
            grid_->addWidget(heading, 0, c);
        }
        grid_->setColumnStretch(c, config.stretch);
    }
    cells_.assign(static_cast<size_t>(rows), {});
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            const ColumnSpec& config = columns_[static_cast<size_t>(c)];
            QWidget* w = nullptr;
            switch (config.kind) {
            case CellKind::Text: {
                auto* box = new QLineEdit(this);
                if (config.maxLength > 0)
                    box->setMaxLength(config.maxLength);
                if (config.filter)
                    ui::KeyFilter::attach(box, *config.filter);
                connect(box, &QLineEdit::textChanged, box, [box](const QString& text) {
                    box->setToolTip(text);
                    // Text set from code leaves the box unmodified; the user's own typing
                    // keeps its caret.
                    if (!box->isModified())
                        box->setCursorPosition(0);
                });
                w = box;
                break;
            }
            case CellKind::Date:
                w = new ui::DatePicker(config.dateFormat, this);
                break;
            case CellKind::List: {
                auto* combo = new QComboBox(this);
                combo->setEditable(false);
                combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
                combo->setMinimumContentsLength(4);
                ui::ignoreWheelUnlessFocused(combo);
                w = combo;
                break;
            }
            case CellKind::Label:
                w = new QLabel(this);
                break;
            }
            w->setObjectName(QStringLiteral("%1_%2").arg(config.name).arg(r));
            grid_->addWidget(w, firstRow + r, c);
            cells_[static_cast<size_t>(r)].push_back(w);
        }
    }
}

int RowGrid::columnIndex(const QString& name) const {
    for (int c = 0; c < columnCount(); ++c)
        if (columns_[static_cast<size_t>(c)].name == name)
            return c;
    return -1;
}

QWidget* RowGrid::cell(int row, int column) const {
    if (row < 0 || row >= rows_ || column < 0 || column >= columnCount())
        return nullptr;
    return cells_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

QLineEdit* RowGrid::text(int row, int column) const {
    return qobject_cast<QLineEdit*>(cell(row, column));
}
QDateEdit* RowGrid::date(int row, int column) const {
    return qobject_cast<QDateEdit*>(cell(row, column));
}
QComboBox* RowGrid::list(int row, int column) const {
    return qobject_cast<QComboBox*>(cell(row, column));
}
QLabel* RowGrid::label(int row, int column) const {
    return qobject_cast<QLabel*>(cell(row, column));
}

QList<QWidget*> RowGrid::tabSequence() const {
    QList<QWidget*> order;
    for (const auto& row : cells_)
        for (QWidget* w : row)
            if (!qobject_cast<QLabel*>(w))
                order << w;
    return order;
}

std::vector<QWidget*> RowGrid::column(int column) const {
    std::vector<QWidget*> cells;
    for (int r = 0; r < rows_; ++r)
        cells.push_back(cell(r, column));
    return cells;
}

void RowGrid::fitColumn(int column, const QString& sample, Fit fit) {
    for (QWidget* w : this->column(column)) {
        w->setMinimumWidth(fittingWidth(w, sample));
        if (fit == Fit::Exactly)
            w->setMaximumWidth(w->minimumWidth());
    }
    if (fit == Fit::Exactly)
        grid_->setColumnStretch(column, 0);
}

void RowGrid::alignColumn(int column, Qt::Alignment alignment) {
    for (int r = 0; r < rows_; ++r)
        if (QLineEdit* box = text(r, column))
            box->setAlignment(alignment | Qt::AlignVCenter);
}

void RowGrid::setListItems(int column, const QStringList& items) {
    for (int r = 0; r < rows_; ++r) {
        if (QComboBox* combo = list(r, column)) {
            const QSignalBlocker block(combo);
            combo->clear();
            combo->addItems(items);
            combo->setCurrentIndex(-1);
        }
    }
}

} // namespace pages
