#pragma once

#include <QString>

class QComboBox;
class QDateEdit;
class QLabel;
class QWidget;

namespace store {
class XmlDocument;
}

namespace shell {

class frmMain;

// How a stored value reaches its control when a report is loaded. Setting a control runs
// its change handling, exactly as when the user edits it.
namespace load {

// The control's text becomes the value (text boxes, multi-line boxes).
void text(QWidget* control, const QString& value);
// "yyyyMM": year and month set, day kept (moved back when the month is shorter).
void yearMonth(QDateEdit* picker, const QString& value);
// The item whose item data equals the number; the first item when none does; an empty
// value or one that is no number leaves the list without a choice.
void code(QComboBox* list, const QString& value);
// The hidden list selects the item whose text is the value, the list the same index.
void categoryCode(QComboBox* list, QComboBox* codes, const QString& value);
// The item with this text; a text that is no item leaves the list as it was.
void choice(QComboBox* list, const QString& value);
// A date written with points ("2008.05.01"); an empty or invalid value changes nothing.
void date(QDateEdit* picker, const QString& value);
// A date as the patents page writes it ("2009-1-5"); no date changes nothing.
void patentDate(QDateEdit* picker, const QString& value);
void caption(QLabel* label, const QString& value);
// An equipment price: a price of zero is how a row without a price is stored, so it
// shows as the empty box it was saved from; any other value as it stands.
void price(QWidget* control, const QString& value);

} // namespace load

// Fills every page from "Data.xml" by the load table. A document without its root or
// without the project information is reported and replaced by a new report.
void loadAllPages(frmMain& window);

// Fills the pages from a loaded report document, without the checks above.
void fillPages(frmMain& window, const store::XmlDocument& doc);

} // namespace shell
