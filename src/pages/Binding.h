#pragma once

#include "store/FieldNames.h"
#include "store/Report.h"
#include "store/ReportDoc.h"

#include <QString>
#include <QStringList>

#include <iterator>
#include <optional>
#include <variant>
#include <vector>

class QWidget;

namespace pages {

namespace field = store::field;
namespace form = store::form;

// How a control's content becomes the stored text, and back.
enum class Conv {
    Text,         // as shown; multi-line texts keep their line breaks
    OneLine,      // a narrative: stored without line breaks
    Number,       // an amount or count: "0" when empty, a partial entry completed
    Figure,       // a figure as typed, a partial entry completed; empty stays empty
    Price,        // like Number; a stored zero reopens as an empty box
    YearMonth,    // a month picker as "yyyyMM"
    Date,         // a date picker as "yyyy.MM.dd"
    PatentDate,   // a date picker as "yyyy-M-d"
    Code,         // a list's item code, two digits ("03")
    NumericCode,  // a list's item code as a plain number ("520")
    CategoryCode, // the plan category: its code list is the binding's companion control
    Choice,       // a list's shown text
    Empty,        // a field written empty, never read
    LeaderFlag,   // "1" for the first row of a list, "0" for the others; never read
    UnitCode,     // an organisation code; a credit code is stored as the one it holds
};

// A stored value as loading left it in its box. Saving writes the stored text back, byte
// for byte, as long as the box still shows what loading put there; a value the box cannot
// show at all (a date its picker cannot hold, a code not in its list) is also noted.
struct Kept {
    QString stored;
    QString shown; // the box's stored text right after loading
    bool noted = false;
};

struct FieldBinding {
    store::FormName form; // a form of fields, or the summary form::cgcx
    store::FieldName field;
    store::FieldType type;
    QWidget* control; // nullptr for Conv::Empty
    Conv conv = Conv::Text;
    QWidget* companion = nullptr; // the code list of Conv::CategoryCode

    mutable std::optional<Kept> kept{};
};

struct ListColumn {
    store::FieldName field;
    store::FieldType type;
    Conv conv;
    std::vector<QWidget*> cells; // one per row; empty for Conv::LeaderFlag

    mutable std::vector<std::optional<Kept>> kept{}; // by row of the page
};

// A record list: one row element per filled row of the page, rows read back in stored
// order. Stored rows beyond the page's rows are kept as they are, after the page's.
struct ListBinding {
    store::FormName form;
    std::vector<ListColumn> columns;
    store::save::FirstColumnTest filled = store::save::FirstColumnTest::Trimmed;
    // The row whose SFFZR is "1" is shown first, whatever its place in the list.
    bool leaderFirst = false;

    // For each row of the page, the stored row it shows, or -1. A page that never read the
    // report (at start, with an earlier run's file) writes its rows as the whole list.
    mutable std::vector<int> shown{};
    mutable bool loaded = false;
    mutable int hidden = 0; // stored rows the page has no room for
};

// A money table: row k of the page is the stored row whose Source is k + 1. The captions
// are the page's own: a new row takes the page's caption, a stored row keeps its own, which
// is never read into the page (a caption from a file could rename a row).
struct MoneyBinding {
    store::FormName form;
    std::vector<store::FieldName> amountNames; // one per amount column
    QStringList captions;
    std::vector<std::vector<QWidget*>> amounts; // by column, then by row

    mutable std::vector<std::vector<std::optional<Kept>>> kept{}; // by column, then by row
    // By row of the page: the stored caption where it differs from the page's, else null.
    mutable std::vector<QString> storedCaptions{};
    mutable int hidden = 0;      // stored rows whose Source has no row on the page
    mutable bool loaded = false; // as for a list
};

using Binding = std::variant<FieldBinding, ListBinding, MoneyBinding>;
using Bindings = std::vector<Binding>;

// The cells of a column of controls, for a ListColumn.
template <typename Cells> std::vector<QWidget*> cellsOf(const Cells& cells) {
    return std::vector<QWidget*>(std::begin(cells), std::end(cells));
}

// The stored text of a control.
QString storedText(const QWidget* control, Conv conv, int row = 0);
// Puts a stored text into a control; a value the control cannot show leaves it as it is.
void assign(QWidget* control, Conv conv, const QString& value, QWidget* companion = nullptr);

// Which rows of a list a write keeps: those a save stores, or every row of the page in its
// place, as the checks judge the page the user sees ("the first row" is the page's first).
enum class Rows { Filled, All };
// Writes the bindings into the report, in their order. A stored value whose box still
// shows what loading put there stays as stored.
void write(store::Report& report, const Bindings& bindings, Rows rows = Rows::Filled);
// Fills the controls from the report and remembers what each showed.
void read(const store::Report& report, const Bindings& bindings);

// Forgets what loading remembered, as for a new report.
void forget(const Bindings& bindings);

// Whether saving would write the control's stored value back unchanged: it was loaded and
// the user has not changed it since.
bool keepsStored(const Bindings& bindings, const QWidget* control);

// The box that shows a stored value, by the bindings as they stand after a write: a list's
// row is the page's row that wrote it, a money row is its Source less one. nullptr when the
// page has no box for it.
QWidget* controlAt(const Bindings& bindings, store::FormName form, store::FieldName field, int row);

// A stored value the page keeps without showing it, or rows it does not show.
struct KeptValue {
    QWidget* control; // the box, or nullptr for hidden rows
    QString note;     // what the user reads
};
// Every such value of the bindings, as they stand now.
std::vector<KeptValue> keptValues(const Bindings& bindings);

} // namespace pages
