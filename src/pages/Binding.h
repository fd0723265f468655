#pragma once

#include "store/FieldNames.h"
#include "store/ReportDoc.h"

#include <QString>
#include <QStringList>

#include <iterator>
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

// The record a page writes: a field of a form ("jxbg"), or a count of the shared summary.
inline constexpr char16_t kSummaryForm[] = u"cgcx/cgqk";

struct FieldBinding {
    const char16_t* form; // a form name, or kSummaryForm
    const char16_t* field;
    const char16_t* type; // "String", "int" or "Float"
    QWidget* control;     // nullptr for Conv::Empty
    Conv conv = Conv::Text;
    QWidget* companion = nullptr; // the code list of Conv::CategoryCode
};

struct ListColumn {
    const char16_t* field;
    const char16_t* type;
    Conv conv;
    std::vector<QWidget*> cells; // one per row; empty for Conv::LeaderFlag
};

// A record list: one row element per filled row, rows read back in stored order.
struct ListBinding {
    const char16_t* form;
    const char16_t* rowElement;
    std::vector<ListColumn> columns;
    store::save::FirstColumnTest filled = store::save::FirstColumnTest::Trimmed;
    // The row whose SFFZR is "1" is shown first, whatever its place in the list.
    bool leaderFirst = false;
};

// A money table: row k is the stored row whose Source is k + 1. The captions are the page's
// own and are written, never read: a caption from a file could rename a row.
struct MoneyBinding {
    const char16_t* form;
    const char16_t* rowElement;
    QStringList names; // "KM", then one per amount column
    QStringList captions;
    std::vector<std::vector<QWidget*>> amounts; // by column, then by row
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

// Writes the bindings into the document, in their order.
void write(store::XmlDocument& doc, const Bindings& bindings);
// Fills the controls from the document's forms.
void read(const store::FormIndex& forms, const Bindings& bindings);

} // namespace pages
