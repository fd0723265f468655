/*
 * Builds a grid of cells, one row per entry, whose column specs choose line edits, date pickers,
 * lists or labels, and lets a block of cells copied from a spreadsheet be pasted across it.
 * acceptPastedBlocks installs the grid as event filter on its editable cells. On the paste key,
 * eventFilter locates the cell, parses the clipboard and passes the block to pasteBlock.
 * pasteBlock converts each text as the target cell would take it, overflows into chained next
 * grids and pushes all changes as one undoable PasteCommand. Refused texts, extra rows and extra
 * columns are reported in one warning.
 */
#include "RowGrid.h"

#include "Page.h"
#include "store/Clipboard.h"
#include "store/TextUtil.h"
#include "store/ui/Dialogs.h"
#include "store/ui/Widgets.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QUndoStack>
#include <QValidator>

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
    // For a list, the style adds frame and arrow around a content size of the text width and one
    // line's height.
    if (auto* list = qobject_cast<QComboBox*>(control)) {
        QStyleOptionComboBox option;
        option.initFrom(list);
        return list->style()
            ->sizeFromContents(QStyle::CT_ComboBox, &option, QSize(textWidth, metrics.height()),
                               list)
            .width();
    }
    // Any other control, such as a date picker, gets the text width alone.
    return textWidth;
}

} // namespace

RowGrid::RowGrid(std::vector<ColumnSpec> columns, int rows, QWidget* parent)
    : QWidget(parent), columns_(std::move(columns)), rows_(rows) {
    grid_ = new QGridLayout(this);
    grid_->setContentsMargins(0, 0, 0, 0);
    grid_->setHorizontalSpacing(4);
    grid_->setVerticalSpacing(3);
    // A heading row exists only when at least one column has a heading; otherwise cells start at
    // grid row 0.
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
        // Stretch sets each column's share of spare width; fitColumn with Fit::Exactly later sets
        // it to 0.
        grid_->setColumnStretch(c, config.stretch);
    }
    // cells_ is indexed [row][column] and filled in column order, so each row's vector lines up
    // with columns_.
    cells_.assign(static_cast<size_t>(rows), {});
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columnCount(); ++c) {
            const ColumnSpec& config = columns_[static_cast<size_t>(c)];
            QWidget* w = nullptr;
            switch (config.kind) {
            case CellKind::Text: {
                auto* box = new QLineEdit(this);
                // A maxLength of 0 or less leaves the box's default limit.
                if (config.maxLength > 0)
                    box->setMaxLength(config.maxLength);
                if (config.filter)
                    ui::KeyFilter::attach(box, *config.filter);
                // The tooltip always holds the full text, which a narrow cell may cut off.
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
            case CellKind::Date: {
                // Each date column gives its own display format.
                auto* picker = new ui::DatePicker(config.dateFormat, this);
                // An empty row shows no date, so none seems entered.
                picker->allowBlank();
                w = picker;
                break;
            }
            case CellKind::List: {
                auto* combo = new QComboBox(this);
                combo->setEditable(false);
                // The list sizes to four characters plus its icon rather than to its longest item,
                // so long entries do not widen the column.
                combo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
                combo->setMinimumContentsLength(4);
                // Scrolling the page over an unfocused list leaves its choice unchanged.
                ui::ignoreWheelUnlessFocused(combo);
                w = combo;
                break;
            }
            case CellKind::Label:
                w = new QLabel(this);
                break;
            }
            // Names join the column name and the row, e.g. txtName_0 to txtName_9 for ten rows.
            w->setObjectName(QStringLiteral("%1_%2").arg(config.name).arg(r));
            // firstRow moves the cells below the heading row when there is one.
            grid_->addWidget(w, firstRow + r, c);
            cells_[static_cast<size_t>(r)].push_back(w);
        }
    }
}

// Returns -1 when no column has that name; with duplicate names the first one wins.
int RowGrid::columnIndex(const QString& name) const {
    for (int c = 0; c < columnCount(); ++c)
        if (columns_[static_cast<size_t>(c)].name == name)
            return c;
    return -1;
}

// An out-of-range row or column gives nullptr, so the typed accessors below give nullptr too.
QWidget* RowGrid::cell(int row, int column) const {
    if (row < 0 || row >= rows_ || column < 0 || column >= columnCount())
        return nullptr;
    return cells_[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

// Each typed accessor gives nullptr when the cell is of another kind, so callers can test a
// column's kind this way.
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

// Row by row, left to right, skipping labels because they take no input.
QList<QWidget*> RowGrid::tabSequence() const {
    QList<QWidget*> order;
    for (const auto& row : cells_)
        for (QWidget* w : row)
            if (!qobject_cast<QLabel*>(w))
                order << w;
    return order;
}

// One entry per row; an invalid column yields rows_ nullptrs.
std::vector<QWidget*> RowGrid::column(int column) const {
    std::vector<QWidget*> cells;
    for (int r = 0; r < rows_; ++r)
        cells.push_back(cell(r, column));
    return cells;
}

// With Fit::Exactly each cell's maximum is also capped at its minimum and the column loses its
// stretch, so it stays at the sample's width. Otherwise cells may still grow.
void RowGrid::fitColumn(int column, const QString& sample, Fit fit) {
    for (QWidget* w : this->column(column)) {
        w->setMinimumWidth(fittingWidth(w, sample));
        if (fit == Fit::Exactly)
            w->setMaximumWidth(w->minimumWidth());
    }
    if (fit == Fit::Exactly)
        grid_->setColumnStretch(column, 0);
}

// Only text cells are aligned, and vertical centring is always kept.
void RowGrid::alignColumn(int column, Qt::Alignment alignment) {
    for (int r = 0; r < rows_; ++r)
        if (QLineEdit* box = text(r, column))
            box->setAlignment(alignment | Qt::AlignVCenter);
}

// Signals are blocked, so clearing and refilling emit no index changes. Each list ends with no
// selection (index -1).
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

namespace pages {
namespace {

// What a cell holds, as far as a paste changes it.
struct CellValue {
    // Only the member that matches the cell's kind is set and the others keep their defaults, so
    // two values compare equal only when the relevant member matches.
    QString text;
    QDate date;
    // -1 means no selection, as in QComboBox.
    int index = -1;
    bool operator==(const CellValue& o) const {
        return text == o.text && date == o.date && index == o.index;
    }
};

// Labels and other kinds give a default CellValue.
CellValue valueOf(const QWidget* cell) {
    if (auto* box = qobject_cast<const QLineEdit*>(cell))
        return {box->text(), {}, -1};
    if (auto* picker = qobject_cast<const QDateEdit*>(cell))
        return {{}, picker->date(), -1};
    if (auto* list = qobject_cast<const QComboBox*>(cell))
        return {{}, {}, list->currentIndex()};
    return {};
}

// Cells of other kinds are left unchanged.
void setValue(QWidget* cell, const CellValue& value) {
    if (auto* box = qobject_cast<QLineEdit*>(cell))
        box->setText(value.text);
    else if (auto* picker = qobject_cast<QDateEdit*>(cell))
        picker->setDate(value.date);
    else if (auto* list = qobject_cast<QComboBox*>(cell))
        list->setCurrentIndex(value.index);
}

// What a pasted text becomes in a cell, as typing or choosing there would have it; nullopt
// when the cell cannot take it.
std::optional<CellValue> converted(const QWidget* cell, const QString& pasted) {
    // A disabled cell refuses every paste.
    if (!cell->isEnabled())
        return std::nullopt;
    if (auto* box = qobject_cast<const QLineEdit*>(cell)) {
        if (box->isReadOnly())
            return std::nullopt;
        // A box holds one line: the lines of a cell join, as a narrative's do.
        QString text = store::removeLineBreaks(pasted);
        if (box->validator()) {
            // Spreadsheets pad figures with blanks; a number box takes the figure.
            text = text.trimmed();
            // validate may move pos. Only Invalid refuses the text, so Intermediate input is still
            // taken.
            int pos = 0;
            if (box->validator()->validate(text, pos) == QValidator::Invalid)
                return std::nullopt;
        }
        // Text longer than the box's limit is refused rather than cut, e.g. 201 characters into a
        // 200-character title.
        if (text.size() > box->maxLength())
            return std::nullopt;
        return CellValue{text, {}, -1};
    }
    if (auto* picker = qobject_cast<const QDateEdit*>(cell)) {
        // Blank text clears the date only when the picker has special text, which it shows at its
        // minimum date. Without special text, blank text is refused.
        if (pasted.trimmed().isEmpty()) {
            if (picker->specialValueText().isEmpty())
                return std::nullopt;
            return CellValue{{}, picker->minimumDate(), -1};
        }
        const QDate date = store::parseCellDate(pasted);
        // The earliest date stands for none.
        if (!date.isValid() || date <= picker->minimumDate() || date > picker->maximumDate())
            return std::nullopt;
        return CellValue{{}, date, -1};
    }
    if (auto* list = qobject_cast<const QComboBox*>(cell)) {
        const QString text = pasted.trimmed();
        // Blank text clears the list's selection.
        if (text.isEmpty())
            return CellValue{{}, {}, -1};
        // Only an exact, case-sensitive match with an item's text is taken; any other text is
        // refused.
        const int index = list->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (index < 0)
            return std::nullopt;
        return CellValue{{}, {}, index};
    }
    // Labels and any other cell kind take nothing.
    return std::nullopt;
}

// One paste, undone as a whole.
class PasteCommand : public QUndoCommand {
public:
    struct Change {
        // QPointer becomes null if the cell is destroyed, and redo and undo then skip it.
        QPointer<QWidget> cell;
        CellValue before;
        CellValue after;
    };
    explicit PasteCommand(std::vector<Change> changes)
        : QUndoCommand(QStringLiteral("粘贴")), changes_(std::move(changes)) {}
    // QUndoStack::push calls redo at once, and that call is what applies the paste.
    void redo() override {
        for (const Change& c : changes_)
            if (c.cell)
                setValue(c.cell, c.after);
    }
    void undo() override {
        // A cell changed again since keeps the later change.
        for (const Change& c : changes_)
            if (c.cell && valueOf(c.cell) == c.after)
                setValue(c.cell, c.before);
    }

private:
    std::vector<Change> changes_;
};

// Uses the platform's standard binding, e.g. Ctrl+V, rather than a fixed key.
bool isPasteKey(const QKeyEvent* key) {
    return key->matches(QKeySequence::Paste);
}
bool isUndoKey(const QKeyEvent* key) {
    return key->matches(QKeySequence::Undo);
}

QString shortened(const QString& text) {
    const QString line = store::removeLineBreaks(text);
    // Texts quoted in the message are cut to 12 characters plus an ellipsis, on one line.
    return line.size() > 12 ? line.left(12) + QStringLiteral("…") : line;
}

} // namespace

void RowGrid::acceptPastedBlocks(QUndoStack* undo, RowGrid* next, int firstRowNumber) {
    // Without a given stack the grid creates its own as a child. Passing one stack and a next grid
    // chains grids, so a paste continues into the next grid and is undone from either.
    undo_ = undo ? undo : new QUndoStack(this);
    next_ = next;
    // Offsets the row numbers that messages show, for grids that continue another grid's
    // numbering.
    firstRowNumber_ = firstRowNumber;
    for (const auto& row : cells_)
        for (QWidget* cell : row) {
            // Labels take no keys, so they get no filter.
            if (qobject_cast<QLabel*>(cell))
                continue;
            cell->installEventFilter(this);
            // Keys reach the editor inside a date picker.
            for (QLineEdit* inner : cell->findChildren<QLineEdit*>())
                inner->installEventFilter(this);
        }
}

// Walks up from the watched object, so a key in the editor inside a date picker is traced to its
// cell. Returns {-1, -1} outside the grid.
std::pair<int, int> RowGrid::locate(const QObject* watched) const {
    for (const QObject* o = watched; o; o = o->parent())
        for (int r = 0; r < rows_; ++r)
            for (int c = 0; c < columnCount(); ++c)
                if (cells_[size_t(r)][size_t(c)] == o)
                    return {r, c};
    return {-1, -1};
}

QStringList RowGrid::pasteBlock(int row, int column, const QList<QStringList>& block) {
    // The rows the block may fill: this grid's from the row on, then the next grids'.
    struct Place {
        RowGrid* grid;
        int row;
        int number;
    };
    std::vector<Place> places;
    // Lists the rows from the pasted row to this grid's end, then every row of each chained grid.
    // For example, pasting at row 8 of a 10-row grid followed by another 10-row grid gives 2 + 10
    // = 12 rows.
    for (int r = row; r < rows_; ++r)
        places.push_back({this, r, firstRowNumber_ + r});
    for (RowGrid* g = next_; g; g = g->next_)
        for (int r = 0; r < g->rows_; ++r)
            places.push_back({g, r, g->firstRowNumber_ + r});

    QStringList leftOut;
    std::vector<PasteCommand::Change> changes;
    int extraColumns = 0;
    // Block rows beyond the available places are not pasted; they are counted after the loop.
    for (int i = 0; i < block.size() && size_t(i) < places.size(); ++i) {
        const Place& place = places[size_t(i)];
        // The block's columns go to the cells one can type or choose in, from the column on.
        std::vector<int> targets;
        // Targets skip label columns, so the block's next column goes to the next cell that takes
        // input.
        for (int c = column; c < place.grid->columnCount(); ++c)
            if (place.grid->columns_[size_t(c)].kind != CellKind::Label)
                targets.push_back(c);
        const QStringList& cells = block[i];
        for (int j = 0; j < cells.size(); ++j) {
            if (size_t(j) >= targets.size()) {
                // Blank cells past the page's columns are no loss.
                for (int k = j; k < cells.size(); ++k)
                    if (!cells[k].trimmed().isEmpty()) {
                        // When any cell past the last target holds text, the count runs from the
                        // first column without a target. The widest such row is reported.
                        extraColumns = std::max(extraColumns, int(cells.size()) - j);
                        break;
                    }
                break;
            }
            const int c = targets[size_t(j)];
            QWidget* cell = place.grid->cell(place.row, c);
            const std::optional<CellValue> value = converted(cell, cells[j]);
            // A refused text is reported with its row number, column heading (or name) and a
            // shortened copy, and the rest of the row is still pasted.
            if (!value) {
                const ColumnSpec& column = place.grid->columns_[size_t(c)];
                leftOut << QStringLiteral("第%1行“%2”（%3）")
                               .arg(place.number)
                               .arg(column.heading.isEmpty() ? column.name : column.heading,
                                    shortened(cells[j]));
                continue;
            }
            const CellValue before = valueOf(cell);
            // Unchanged cells are left out, so undo restores only real changes.
            if (!(before == *value))
                changes.push_back({cell, before, *value});
        }
    }
    // All accepted changes of one paste form one command, so a single undo reverts the whole
    // block.
    if (!changes.empty())
        undo_->push(new PasteCommand(std::move(changes))); // applies it
    // For example, a 15-row block into 12 places leaves 3 rows out.
    const qsizetype extraRows = block.size() - qsizetype(places.size());
    if (extraRows > 0)
        leftOut << QStringLiteral("超出本页的 %1 行").arg(extraRows);
    if (extraColumns > 0)
        leftOut << QStringLiteral("超出本页的 %1 列").arg(extraColumns);
    return leftOut;
}

bool RowGrid::eventFilter(QObject* watched, QEvent* event) {
    // Both ShortcutOverride and KeyPress are handled: the first claims the key from window
    // shortcuts, the second does the work.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    const auto [row, column] = locate(watched);
    // Events from outside the cells, or before acceptPastedBlocks has set the stack, pass on
    // untouched.
    if (row < 0 || !undo_)
        return false;
    QWidget* cell = cells_[size_t(row)][size_t(column)];
    auto* box = qobject_cast<QLineEdit*>(cell);
    bool handles = false;
    if (isPasteKey(key))
        handles = store::isCellBlock(QGuiApplication::clipboard()->text());
    else if (isUndoKey(key))
        // The box's own typing is undone first, as the box always did.
        handles = undo_->canUndo() && !(box && box->isUndoAvailable());
    if (!handles)
        return false;
    if (event->type() == QEvent::ShortcutOverride) {
        // The key is the cell's, not a shortcut of the window's.
        event->accept();
        return true;
    }
    if (isUndoKey(key)) {
        // Undoes the latest command on the stack, even when it changed other cells or another grid
        // sharing the stack.
        undo_->undo();
        return true;
    }
    const QStringList leftOut =
        pasteBlock(row, column, store::parseCellBlock(QGuiApplication::clipboard()->text()));
    if (!leftOut.isEmpty()) {
        // At most ten items are listed, followed by a count of the rest; e.g. 13 items show 10
        // plus a count of 3.
        constexpr int kShown = 10;
        QStringList shown = leftOut.mid(0, kShown);
        if (leftOut.size() > kShown)
            shown << QStringLiteral("另有 %1 处").arg(leftOut.size() - kShown);
        ui::message(window(), QStringLiteral("以下内容未能粘贴：%1。").arg(shown.join(u'；')),
                    ui::Buttons::Ok, ui::Icon::Warning, QStringLiteral("提示"));
    }
    // The paste key is consumed even when nothing could be pasted, so the cell never receives the
    // raw block.
    return true;
}

} // namespace pages
