#pragma once

#include "store/ui/KeyFilters.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

class QComboBox;
class QDateEdit;
class QGridLayout;
class QLabel;
class QLineEdit;
class QUndoStack;

namespace pages {

enum class CellKind { Text, Date, List, Label };

// One column of a grid of repeated rows.
struct ColumnSpec {
    QString heading; // shown above the column; may be empty
    QString name;    // control array name: cells are name_0, name_1, ...
    CellKind kind = CellKind::Text;
    int maxLength = 0;                                 // text boxes; 0 for no limit
    std::optional<ui::KeyFilterKind> filter;           // text boxes
    QString dateFormat = QStringLiteral("yyyy-MM-dd"); // date pickers
    int stretch = 1;                                   // share of the width
};

// N rows of named controls under column headings, laid out in a grid. Every list page
// builds its rows through this, so the cells are named and ordered the same way everywhere.
// A text cell shows its whole text as a tooltip, and text put in by code shows from its
// beginning, since the beginning names the thing.
class RowGrid : public QWidget {
    Q_OBJECT
public:
    RowGrid(std::vector<ColumnSpec> columns, int rows, QWidget* parent = nullptr);

    int rowCount() const { return rows_; }
    int columnCount() const { return static_cast<int>(columns_.size()); }
    int columnIndex(const QString& name) const;

    QWidget* cell(int row, int column) const;
    // The cells of one column, by row.
    std::vector<QWidget*> column(int column) const;
    QLineEdit* text(int row, int column) const;
    QDateEdit* date(int row, int column) const;
    QComboBox* list(int row, int column) const;
    QLabel* label(int row, int column) const;

    // The controls row by row, cell by cell: the page's tab sequence for the grid.
    QList<QWidget*> tabSequence() const;

    // The column is at least as wide as it takes to show sample whole; with Fit::Exactly no
    // wider, so the width left goes to the columns of long texts.
    enum class Fit { AtLeast, Exactly };
    void fitColumn(int column, const QString& sample, Fit fit = Fit::AtLeast);
    // The text boxes of a column show their text so; money is right-aligned.
    void alignColumn(int column, Qt::Alignment alignment);

    // Every list cell of a column gets these items (replacing what it had), none chosen.
    void setListItems(int column, const QStringList& items);

    QGridLayout* grid() const { return grid_; }

    // Ctrl+V of a block copied from a spreadsheet (several cells: tabs or line breaks) fills
    // the rows and columns from the current cell, each cell taken as typing or choosing would
    // take it; what a cell cannot take and what lies beyond the page are left out and named
    // in one message. The paste is one step of undo, which Ctrl+Z takes back once the box
    // has no typing of its own to undo. Rows beyond this grid's go on into next, whose rows
    // are numbered on. undo is shared with next; the grid makes its own when none is given.
    // firstRowNumber: the page's number of the grid's first row, for the message.
    void acceptPastedBlocks(QUndoStack* undo = nullptr, RowGrid* next = nullptr,
                            int firstRowNumber = 1);
    QUndoStack* undoStack() const { return undo_; }
    // Pastes a block at a cell as Ctrl+V there does, without the message: what was left out,
    // in the message's words, or nothing.
    QStringList pasteBlock(int row, int column, const QList<QStringList>& block);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The cell that watched is or lies in, as {row, column}; {-1, -1} when none.
    std::pair<int, int> locate(const QObject* watched) const;
    std::vector<ColumnSpec> columns_;
    int rows_;
    std::vector<std::vector<QWidget*>> cells_;
    QGridLayout* grid_;
    QUndoStack* undo_ = nullptr;
    RowGrid* next_ = nullptr;
    int firstRowNumber_ = 1;
};

} // namespace pages
