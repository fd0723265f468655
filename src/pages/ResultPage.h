#pragma once

#include "Page.h"
#include "RowGrid.h"

#include <QList>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace pages {

// Every result page lists ten rows.
constexpr int kResultRows = 10;

// The value a count box has in the pages' rules (store::numberValue).
double numericValue(const QLineEdit* box);
// A computed total as the pages show it: whole sums without decimals ("0", "7").
QString plainNumber(double value);

// The controls of one column of a grid, by row.
template <typename W> std::array<W*, kResultRows> columnCells(const RowGrid* grid, int column) {
    std::array<W*, kResultRows> cells{};
    for (int r = 0; r < kResultRows; ++r)
        cells[static_cast<size_t>(r)] = qobject_cast<W*>(grid->cell(r, column));
    return cells;
}

// A line of counts as the pages word them: caption, box, unit, caption, box, unit, ...
struct CountLabel {
    QString caption;
    QLineEdit* box;
    QString unit;
};

// What the patents, publications, talent, appraised-results and awards pages share: the
// title, the hint, the three buttons with the neighbouring page indices, count boxes,
// the code lists of init.ini and the tab sequence.
class ResultPage : public Page {
    Q_OBJECT
public:
    QPushButton* cmdSave;
    QPushButton* cmdPrevious;
    QPushButton* cmdNext;

protected:
    ResultPage(PageHost& host, const QString& formName, const QString& title, int previousIndex,
               int nextIndex, QWidget* parent);

    // A count box: it takes whole numbers only, refusing anything else the user types or
    // pastes; text set from code that is no number is emptied before afterChange runs.
    // Change handling follows textChanged, so text set by the loader, by clearing or by
    // another page runs it as typing does.
    QLineEdit* countBox(const QString& name, int maxLength,
                        std::optional<ui::KeyFilterKind> filter = ui::KeyFilterKind::Digit,
                        std::function<void()> afterChange = {});
    // A total the page computes or receives; shown grey, the user cannot type in it.
    QLineEdit* totalBox(const QString& name, std::function<void()> afterChange = {});

    // Adds a line of counts or a part of the page, in order between title and hint.
    void addCountLine(const std::vector<CountLabel>& line);
    void addPart(QWidget* part);

    RowGrid* addList(std::vector<ColumnSpec> columns, const QString& caption = QString());

    // The code-table entries of a tag become the items of every list of a column. A missing
    // init.ini leaves the lists as they are; a failure is logged under module/"form_load".
    void loadCodeList(RowGrid* grid, int column, const QString& tag, const QString& module);

    // Tab order: the controls given, then 保存, 上一步, 下一步.
    void setTabSequence(QList<QWidget*> order);

private:
    QVBoxLayout* parts_;
};

} // namespace pages
