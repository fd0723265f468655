/*
 * Moves values between a report's stored fields and tables and the page's Qt controls, in both
 * directions, and remembers what each control showed right after loading. read fills the controls
 * through assign and keeps a Kept per box: the stored text, the box's storedText at that moment,
 * and whether showsValue judged the value unshowable. write then asks toStore for each box, which
 * gives nothing while the box still matches that snapshot, so the stored text stays as it was.
 * List and money bindings also track which stored row each page row shows, so stored rows the page
 * has no room for go back unchanged. forget clears this state for a new report, and keepsStored,
 * keptValues and controlAt answer questions from it between a read and a write.
 */
#include "Binding.h"

#include "store/Clock.h"
#include "store/Number.h"
#include "store/TextUtil.h"
#include "store/UnitCode.h"
#include "store/ui/Common.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <cmath>

namespace pages {

namespace {

// Any other widget type, or a null control (qobject_cast of null gives null), yields an empty
// string.
QString shownText(const QWidget* control) {
    if (auto* box = qobject_cast<const QLineEdit*>(control))
        return box->text();
    if (auto* plain = qobject_cast<const QPlainTextEdit*>(control))
        return plain->toPlainText();
    if (auto* rich = qobject_cast<const QTextEdit*>(control))
        return rich->toPlainText();
    if (auto* list = qobject_cast<const QComboBox*>(control))
        return list->currentText();
    if (auto* caption = qobject_cast<const QLabel*>(control))
        return caption->text();
    return {};
}

// A picker that may show no date stands for "none" with its earliest date, shown blank.
bool showsNoDate(const QDateEdit* picker) {
    // Both conditions are needed: a picker without special value text shows its minimum date as a
    // real date.
    return !picker->specialValueText().isEmpty() && picker->date() == picker->minimumDate();
}

// A control that is not a date picker gives an empty string, so it stores nothing.
QString dateText(const QWidget* control, const QString& format) {
    auto* picker = qobject_cast<const QDateEdit*>(control);
    if (!picker)
        return {};
    // A row filled without setting its date is stored with today's, as it always was.
    return (showsNoDate(picker) ? store::today() : picker->date()).toString(format);
}

// Combo boxes and labels are left unchanged; only the three text widgets take the value.
void setText(QWidget* control, const QString& value) {
    if (auto* box = qobject_cast<QLineEdit*>(control)) {
        box->setText(value);
        box->setCursorPosition(0); // a loaded text shows its beginning, which names it
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        plain->setPlainText(value);
    else if (auto* rich = qobject_cast<QTextEdit*>(control))
        rich->setPlainText(value);
}

// The year is the first four characters and the month the last two, so "202305" gives May 2023. A
// shorter value, a non-numeric part or a month outside 1..12 leaves the picker as it was.
void setYearMonth(QDateEdit* picker, const QString& value) {
    if (value.size() < 6)
        return;
    bool yearOk = false;
    bool monthOk = false;
    const int year = value.left(4).toInt(&yearOk);
    const int month = value.right(2).toInt(&monthOk);
    if (!yearOk || !monthOk || month < 1 || month > 12)
        return;
    // Keeps the picker's current day, clamped to the new month: a picker on the 31st given
    // "202302" lands on 28 February 2023. Only "yyyyMM" is stored, so the day only has to be
    // valid.
    const int day = qMin(picker->date().day(), QDate(year, month, 1).daysInMonth());
    picker->setDate(QDate(year, month, day));
}

// Stored dates come as "2023.5.1", "2023-05-01" and the like.
void setDate(QDateEdit* picker, const QString& value) {
    if (value.isEmpty())
        return;
    // Dots become dashes so that "2023.5.1" parses with the same formats as "2023-05-01". A value
    // neither format accepts leaves the picker's date as it was.
    const QString dashed = store::replaceText(value, QStringLiteral("."), QStringLiteral("-"));
    for (const QString& format : {QStringLiteral("yyyy-M-d"), QStringLiteral("yyyy-MM-dd")}) {
        const QDate d = QDate::fromString(dashed.trimmed(), format);
        if (d.isValid()) {
            picker->setDate(d);
            return;
        }
    }
}

// An empty value clears the selection with index -1.
void setCode(QComboBox* list, const QString& value) {
    if (value.isEmpty()) {
        list->setCurrentIndex(-1);
        return;
    }
    int index = ui::indexOfItemData(list, value);
    // A code no item carries selects nothing, rather than an item the file never named.
    const std::optional<store::Decimal> code = store::Decimal::parse(value);
    // The index found is kept only when the value parses as a number and the item's data equals it
    // after rounding. So "3" against an item with data 3 stays selected, while "abc", or an item
    // whose data is 4, gives -1.
    if (index >= 0 && index < list->count() &&
        (!code || list->itemData(index).toLongLong() != std::llround(code->toDouble())))
        index = -1;
    list->setCurrentIndex(index);
}

// A code no item has selects nothing; the stored code is kept.
void setCategoryCode(QComboBox* list, QComboBox* codes, const QString& value) {
    if (value.isEmpty()) {
        list->setCurrentIndex(-1);
        return;
    }
    // Looks the value up as exact, case-sensitive text in the companion code list and moves both
    // lists to the same index. The two combo boxes must therefore hold their items in matching
    // order. A missing code gives -1 and clears both.
    const int index = codes->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
    codes->setCurrentIndex(index);
    list->setCurrentIndex(index);
}

// Unlike setCode, an empty value or a text that no item shows leaves the current selection as it
// was.
void setChoice(QComboBox* list, const QString& value) {
    if (value.isEmpty())
        return;
    const int index = list->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        list->setCurrentIndex(index);
}

// The count comes from the first column that has cells; LeaderFlag columns have none and are
// skipped. Every column is indexed with the same page row, so columns with cells must all have
// this many.
int rowCount(const ListBinding& list) {
    for (const ListColumn& column : list.columns)
        if (!column.cells.empty())
            return static_cast<int>(column.cells.size());
    return 0;
}

// Whether the box shows the stored value at all, as opposed to showing it in its own way
// ("" as "0", "12." as 12, a narrative without its line breaks).
QDate storedDate(const QString& text) {
    // Used only to compare dates. A text that does not parse gives an invalid QDate.
    const QString dashed =
        store::replaceText(text.trimmed(), QStringLiteral("."), QStringLiteral("-"));
    return QDate::fromString(dashed, QStringLiteral("yyyy-M-d"));
}

// An empty stored text, or a shown text identical to it, always counts as shown. The negation of
// the result becomes Kept::noted.
bool showsValue(Conv conv, const QString& stored, const QString& shown) {
    if (stored.trimmed().isEmpty() || stored == shown)
        return true;
    switch (conv) {
    case Conv::Date:
    case Conv::PatentDate: {
        // "2023.5.1" is shown as 2023.05.01: the same date, written back as stored.
        const QDate date = storedDate(stored);
        // Both sides must parse and name the same day; a stored date that does not parse counts as
        // not shown.
        return date.isValid() && date == storedDate(shown);
    }
    case Conv::Code:
    case Conv::NumericCode:
    case Conv::CategoryCode: {
        bool a = false;
        bool b = false;
        const qlonglong x = stored.trimmed().toLongLong(&a);
        const qlonglong y = shown.toLongLong(&b);
        // Equal integers count as shown: stored " 3" and shown "03" both give 3. CategoryCode is
        // never shown here once the texts differ, because its shown text is the companion's.
        return a && b && x == y && conv != Conv::CategoryCode;
    }
    case Conv::YearMonth:
    case Conv::Choice:
        // A YearMonth or Choice whose shown text differs in any way from the stored one counts as
        // not shown.
        return false;
    case Conv::Number:
    case Conv::Price:
    case Conv::Figure: {
        // Both sides go through storedNumber and are compared as decimals. Where either side does
        // not parse, only identical texts count as shown.
        const auto a = store::Decimal::parse(store::storedNumber(stored));
        const auto b = store::Decimal::parse(store::storedNumber(shown));
        return a && b ? *a == *b : stored == shown;
    }
    case Conv::OneLine:
        // A narrative counts as shown when the only loss is its line breaks.
        return store::removeLineBreaks(stored) == shown;
    case Conv::Text:
    case Conv::UnitCode:
        return stored == shown;
    case Conv::Empty:
    // Empty and LeaderFlag are never loaded, so they count as shown.
    case Conv::LeaderFlag:
        return true;
    }
    return true;
}

// Puts a stored value into its box and says what the box then shows.
std::optional<Kept> load(QWidget* control, Conv conv, const QString& stored, int row,
                         QWidget* companion = nullptr) {
    // A null stored text (the field is absent) leaves the box untouched and keeps nothing, so a
    // later save writes whatever the box then holds.
    if (stored.isNull() || !control)
        return std::nullopt;
    assign(control, conv, stored, companion);
    // CategoryCode is compared through its companion's text, because storedText gives nothing for
    // it.
    const QString shown =
        conv == Conv::CategoryCode ? shownText(companion) : storedText(control, conv, row);
    // noted marks a value the box could not show; keptValues reports it later.
    return Kept{stored, shown, !showsValue(conv, stored, shown)};
}

// What saving writes for a box: nothing while it still shows what loading put there, so
// the stored text stays; otherwise its content.
std::optional<QString> toStore(const QWidget* control, Conv conv, const std::optional<Kept>& kept,
                               int row, const QWidget* companion = nullptr) {
    // The box's text is computed exactly as load computed it. An untouched box therefore matches
    // kept->shown and nothing is written, even when converting would reformat the value. Any edit,
    // or no Kept, returns the current text.
    const QString now =
        conv == Conv::CategoryCode ? shownText(companion) : storedText(control, conv, row);
    if (kept && kept->shown == now)
        return std::nullopt;
    return now;
}

// Bounds-checked element pointer: a negative or too-large index gives nullptr.
template <class T> const T* at(const std::vector<T>& v, int i) {
    return i >= 0 && size_t(i) < v.size() ? &v[size_t(i)] : nullptr;
}

// What is written now is what the box shows: nothing is kept for it any more.
void forgetAt(std::vector<std::optional<Kept>>& kept, size_t row) {
    if (row < kept.size())
        kept[row].reset();
}

// Returns a copy of the page row's Kept, or none when the row lies beyond the vector, as after
// forget.
std::optional<Kept> keptAt(const std::vector<std::optional<Kept>>& kept, int row) {
    const std::optional<Kept>* k = at(kept, row);
    return k ? *k : std::nullopt;
}

void writeField(store::Report& report, const FieldBinding& b) {
    // A field missing from the record is written from its box even if a Kept remains, because the
    // snapshot only counts for an existing field.
    const bool exists = report.fields(b.form).contains(b.field);
    if (b.conv == Conv::Empty) {
        // Filled in by the agency: what it wrote stays.
        if (!exists)
            report.editFields(b.form).set(b.field, b.type, QString());
        return;
    }
    const std::optional<QString> value =
        toStore(b.control, b.conv, exists ? b.kept : std::nullopt, 0, b.companion);
    if (!value) {
        report.editFields(b.form); // the form exists once its page was saved
        return;
    }
    store::Record& record = report.editFields(b.form);
    // The summary form cgcx is written with setLast; every other form with set.
    if (b.form == store::form::cgcx)
        record.setLast(b.field, b.type, *value);
    else
        record.set(b.field, b.type, *value);
    // After a write the stored text is the box's text, so the snapshot goes. An unchanged box
    // keeps its Kept, so repeated saves keep writing nothing for it.
    b.kept.reset();
}

// The Trimmed test treats a first column of spaces as empty; the other test treats only a truly
// empty text as empty.
bool isFilled(const QString& first, store::save::FirstColumnTest test) {
    return !(test == store::save::FirstColumnTest::Trimmed ? first.trimmed() : first).isEmpty();
}

// Page row k starts from the stored row list.shown[k], moved out of the table, or from a new empty
// row, and each column is written over it. Afterwards, if the page has read the report, stored
// rows no page row shows are appended in stored order.
void writeList(store::Report& report, const ListBinding& list, Rows rowsKept) {
    store::Table& table = report.editTable(list.form);
    const int places = rowCount(list);
    // onPage marks the stored rows some page row shows. Only those are moved out below, and the
    // tail loop skips them, so none is written twice.
    std::vector<bool> onPage(table.rows.size());
    for (int j : list.shown)
        if (j >= 0 && size_t(j) < onPage.size())
            onPage[size_t(j)] = true;

    std::vector<store::Row> rows;
    std::vector<int> shown(size_t(places), -1);
    for (int k = 0; k < places; ++k) {
        const int* origin = at(list.shown, k);
        store::Row* stored = origin && *origin >= 0 && size_t(*origin) < table.rows.size()
                                 ? &table.rows[size_t(*origin)]
                                 : nullptr;
        store::Row row = stored ? std::move(*stored) : store::Row{};
        // A new row counts as touched from the start, so under Rows::Filled it is dropped when its
        // first column stays empty.
        bool touched = !stored;
        for (const ListColumn& column : list.columns) {
            const QWidget* cell = column.cells.empty() ? nullptr : column.cells[size_t(k)];
            // The flag depends only on the row's place: page row 0 stores "1" and every other row
            // "0". It is set only when it differs, and setting it does not mark the row touched.
            if (column.conv == Conv::LeaderFlag) {
                const QString flag = storedText(nullptr, column.conv, k);
                if (row.record.text(column.field) != flag)
                    row.record.set(column.field, column.type, flag);
                continue;
            }
            const bool exists = row.record.contains(column.field);
            const std::optional<QString> value =
                toStore(cell, column.conv, exists ? keptAt(column.kept, k) : std::nullopt, k);
            if (value) {
                // Once a value is written, the page row's snapshot goes, even when the stored text
                // already equals the value.
                forgetAt(column.kept, size_t(k));
                // Only a differing value changes the record and marks the row touched.
                if (!exists || row.record.text(column.field) != *value) {
                    row.record.set(column.field, column.type, *value);
                    touched = true;
                }
            }
        }
        // A stored row the user did not touch stays, even one without a first column.
        const QString first = row.record.text(list.columns.front().field);
        // Only a touched row left unfilled is dropped, and only under Rows::Filled. With Rows::All
        // every page row keeps its place. A dropped row forgets its snapshots and keeps shown -1.
        if (touched && !isFilled(first, list.filled) && rowsKept == Rows::Filled) {
            for (const ListColumn& column : list.columns)
                forgetAt(column.kept, size_t(k));
            continue;
        }
        // shown[k] becomes the row's new index, which controlAt uses to find the box of a stored
        // row after this write.
        shown[size_t(k)] = static_cast<int>(rows.size());
        rows.push_back(std::move(row));
    }
    // Rows the page has no room for stay, after the page's own.
    for (size_t j = 0; list.loaded && j < table.rows.size(); ++j)
        if (!onPage[j])
            rows.push_back(std::move(table.rows[j]));
    table.rows = std::move(rows);
    // Updating shown and loaded lets a second write without a read map the page rows onto the new
    // row order.
    list.shown = std::move(shown);
    list.loaded = true;
}

void writeMoney(store::Report& report, const MoneyBinding& money) {
    store::Table& table = report.editTable(money.form);
    // Without a read, the stored rows are discarded and the table is rebuilt from the page alone.
    if (!money.loaded)
        table.rows.clear();
    money.loaded = true;
    // Gives one entry per page row: the index of its stored row, or a negative value when there is
    // none.
    const std::vector<int> index = table.sourceIndex(int(money.captions.size()));
    for (qsizetype r = 0; r < money.captions.size(); ++r) {
        store::Row* row = index[size_t(r)] >= 0 ? &table.rows[size_t(index[size_t(r)])] : nullptr;
        // A missing row is appended with Source r + 1 and the page's caption, so later lookups
        // find it.
        if (!row) {
            table.rows.push_back({});
            row = &table.rows.back();
            row->source = QString::number(r + 1);
            row->record.setMoney(store::field::KM, money.captions[r]);
        } else if (!row->record.contains(store::field::KM)) {
            row->record.setMoney(store::field::KM, money.captions[r]);
        }
        for (size_t c = 0; c < money.amounts.size(); ++c) {
            const bool exists = row->record.contains(money.amountNames[c]);
            const std::optional<Kept> kept =
                exists && c < money.kept.size() ? keptAt(money.kept[c], int(r)) : std::nullopt;
            if (const auto value =
                    toStore(money.amounts[c][size_t(r)], Conv::Number, kept, int(r))) {
                row->record.setMoney(money.amountNames[c], *value);
                // kept may have fewer columns than amounts, for instance after forget; the guard
                // skips forgetting then.
                if (c < money.kept.size())
                    forgetAt(money.kept[c], size_t(r));
            }
        }
    }
}

void readField(const store::Report& report, const FieldBinding& field) {
    // Resetting first means a field with no control, or an Empty or LeaderFlag field, has no
    // snapshot afterwards.
    field.kept.reset();
    if (!field.control || field.conv == Conv::Empty || field.conv == Conv::LeaderFlag)
        return;
    field.kept = load(field.control, field.conv, report.fields(field.form).text(field.field), 0,
                      field.companion);
}

// Columns without cells (LeaderFlag) are skipped. The caller must already have sized each column's
// kept to the page's rows.
void fillRow(const store::Row& row, int k, const ListBinding& list) {
    for (const ListColumn& column : list.columns) {
        if (column.cells.empty())
            continue;
        column.kept[size_t(k)] =
            load(column.cells[size_t(k)], column.conv, row.record.text(column.field), k);
    }
}

void readList(const store::Report& report, const ListBinding& list) {
    const store::Table& table = report.table(list.form);
    const int places = rowCount(list);
    list.loaded = true;
    list.shown.assign(size_t(places), -1);
    for (const ListColumn& column : list.columns)
        column.kept.assign(size_t(places), std::nullopt);
    int next = 0;
    // Only the first row whose SFFZR is "1" goes to page row 0. Stored rows A, B (the leader) and
    // C on three page rows show B, A, C. With no leader, or no page rows, rows keep stored order.
    if (list.leaderFirst) {
        for (size_t j = 0; j < table.rows.size(); ++j)
            if (table.rows[j].record.text(store::field::SFFZR) == u"1") {
                if (places > 0) {
                    list.shown[0] = int(j);
                    fillRow(table.rows[j], 0, list);
                    next = 1;
                }
                break;
            }
    }
    for (size_t j = 0; j < table.rows.size() && next < places; ++j) {
        // Skips the leader so it is not shown twice. With no leader, shown[0] is still -1 at j =
        // 0, so that row is taken.
        if (places > 0 && list.shown[0] == int(j))
            continue;
        list.shown[size_t(next)] = int(j);
        fillRow(table.rows[j], next++, list);
    }
    // Stored rows beyond the page's rows: 7 stored rows on 5 page rows give 2.
    list.hidden = int(table.rows.size()) - next;
}

void readMoney(const store::Report& report, const MoneyBinding& money) {
    const store::Table& table = report.table(money.form);
    const int rows = static_cast<int>(money.captions.size());
    money.loaded = true;
    // Every column and row gets an empty slot, so a stored row without a value has no snapshot.
    money.kept.assign(money.amounts.size(), std::vector<std::optional<Kept>>(size_t(rows)));
    money.storedCaptions.assign(size_t(rows), QString());
    int shown = 0;
    const std::vector<int> index = table.sourceIndex(rows);
    for (int k = 0; k < rows; ++k) {
        // A page row whose Source has no stored row keeps whatever its boxes hold.
        if (index[size_t(k)] < 0)
            continue;
        const store::Row* row = &table.rows[size_t(index[size_t(k)])];
        ++shown;
        const QString caption = row->record.text(store::field::KM);
        // A caption is kept only when the stored row has one and it differs; the page's caption
        // stays on screen.
        if (!caption.isNull() && caption != money.captions[k])
            money.storedCaptions[size_t(k)] = caption;
        for (size_t c = 0; c < money.amounts.size(); ++c) {
            QWidget* box = money.amounts[c][size_t(k)];
            const QString value = row->record.text(money.amountNames[c]);
            if (value.isNull())
                continue;
            // Amounts go straight through setText, not assign, so a stored zero is shown as it is.
            setText(box, value);
            const QString now = storedText(box, Conv::Number);
            money.kept[c][size_t(k)] = Kept{value, now, !showsValue(Conv::Number, value, now)};
        }
    }
    // Stored rows not matched to a page row: 12 stored rows with 10 matched give 2.
    money.hidden = int(table.rows.size()) - shown;
}

// The note shows the user the stored text.
QString noteFor(const Kept& kept) {
    return QStringLiteral("原值“%1”无法显示，未修改将按原值保存").arg(kept.stored);
}

bool stillKept(const QWidget* control, Conv conv, const std::optional<Kept>& kept, int row,
               const QWidget* companion = nullptr) {
    // A value is reported only while it was unshowable and the box still matches its snapshot.
    // Once the box is edited, the value is written normally and the note goes.
    return kept && kept->noted && !toStore(control, conv, kept, row, companion);
}

} // namespace

// The text a save stores for a control; row matters only for LeaderFlag.
QString storedText(const QWidget* control, Conv conv, int row) {
    switch (conv) {
    case Conv::Text:
    case Conv::Choice:
        return shownText(control);
    case Conv::UnitCode:
        return store::storedUnitCode(shownText(control));
    case Conv::OneLine:
        return store::removeLineBreaks(shownText(control));
    case Conv::Number:
    case Conv::Price:
        return store::storedNumber(shownText(control));
    case Conv::Figure:
        return store::completeNumber(shownText(control));
    case Conv::YearMonth:
        return dateText(control, QStringLiteral("yyyyMM"));
    case Conv::Date:
        return dateText(control, QStringLiteral("yyyy.MM.dd"));
    case Conv::PatentDate:
        return dateText(control, QStringLiteral("yyyy-M-d"));
    case Conv::Code:
        if (auto* list = qobject_cast<const QComboBox*>(control))
            return QStringLiteral("%1").arg(list->currentData().toInt(), 2, 10, QLatin1Char('0'));
        return {};
    case Conv::NumericCode:
        if (auto* list = qobject_cast<const QComboBox*>(control))
            return QString::number(list->currentData().toLongLong());
        return {};
    case Conv::CategoryCode:
        return {}; // written from the companion list, see write()
    case Conv::Empty:
        return {};
    case Conv::LeaderFlag:
        // The control is not used: page row 0 is the leader.
        return row == 0 ? QStringLiteral("1") : QStringLiteral("0");
    }
    return {};
}

// A control of the wrong widget type for its conversion is left untouched.
void assign(QWidget* control, Conv conv, const QString& value, QWidget* companion) {
    switch (conv) {
    case Conv::Text:
    case Conv::OneLine:
    case Conv::Number:
    case Conv::Figure:
    case Conv::UnitCode:
        setText(control, value);
        break;
    case Conv::Price: {
        const std::optional<store::Decimal> number = store::Decimal::parse(value);
        // A stored zero opens as an empty box; a value that does not parse is shown as it is.
        setText(control, number && number->isZero() ? QString() : value);
        break;
    }
    case Conv::YearMonth:
        if (auto* picker = qobject_cast<QDateEdit*>(control))
            setYearMonth(picker, value);
        break;
    case Conv::Date:
        if (auto* picker = qobject_cast<QDateEdit*>(control))
            setDate(picker, value);
        break;
    case Conv::PatentDate:
        if (auto* picker = qobject_cast<QDateEdit*>(control)) {
            // Unlike Date, only "yyyy-M-d" is accepted and dots are not converted; an invalid date
            // leaves the picker as it was.
            const QDate d = QDate::fromString(value.trimmed(), QStringLiteral("yyyy-M-d"));
            if (d.isValid())
                picker->setDate(d);
        }
        break;
    case Conv::Code:
    case Conv::NumericCode:
        if (auto* list = qobject_cast<QComboBox*>(control))
            setCode(list, value);
        break;
    case Conv::CategoryCode: {
        auto* list = qobject_cast<QComboBox*>(control);
        auto* codes = qobject_cast<QComboBox*>(companion);
        if (list && codes)
            setCategoryCode(list, codes, value);
        break;
    }
    case Conv::Choice:
        if (auto* list = qobject_cast<QComboBox*>(control))
            setChoice(list, value);
        break;
    case Conv::Empty:
    case Conv::LeaderFlag:
        break;
    }
}

// Each kind of binding also updates its own mutable state, which keepsStored, keptValues and
// controlAt read afterwards.
void write(store::Report& report, const Bindings& bindings, Rows rows) {
    for (const Binding& binding : bindings) {
        if (const auto* field = std::get_if<FieldBinding>(&binding))
            writeField(report, *field);
        else if (const auto* list = std::get_if<ListBinding>(&binding))
            writeList(report, *list, rows);
        else if (const auto* money = std::get_if<MoneyBinding>(&binding))
            writeMoney(report, *money);
    }
}

// Each read replaces the snapshot and row-mapping state of its bindings.
void read(const store::Report& report, const Bindings& bindings) {
    for (const Binding& binding : bindings) {
        if (const auto* field = std::get_if<FieldBinding>(&binding))
            readField(report, *field);
        else if (const auto* list = std::get_if<ListBinding>(&binding))
            readList(report, *list);
        else if (const auto* money = std::get_if<MoneyBinding>(&binding))
            readMoney(report, *money);
    }
}

void forget(const Bindings& bindings) {
    for (const Binding& binding : bindings) {
        if (const auto* field = std::get_if<FieldBinding>(&binding)) {
            field->kept.reset();
        } else if (const auto* list = std::get_if<ListBinding>(&binding)) {
            // With loaded false, the next write replaces the whole list with the page's rows.
            list->shown.clear();
            list->hidden = 0;
            list->loaded = false;
            for (const ListColumn& column : list->columns) {
                column.kept.clear();
                // A new report's empty rows show no date.
                for (QWidget* cell : column.cells)
                    if (auto* picker = qobject_cast<QDateEdit*>(cell);
                        picker && !picker->specialValueText().isEmpty())
                        picker->setDate(picker->minimumDate());
            }
        } else if (const auto* money = std::get_if<MoneyBinding>(&binding)) {
            money->kept.clear();
            money->storedCaptions.clear();
            money->hidden = 0;
            money->loaded = false;
        }
    }
}

// The first binding holding the control decides. Fields and list cells are searched; money boxes
// are not, so they give false.
bool keepsStored(const Bindings& bindings, const QWidget* control) {
    for (const Binding& binding : bindings) {
        if (const auto* field = std::get_if<FieldBinding>(&binding)) {
            if (field->control == control)
                return field->kept &&
                       !toStore(field->control, field->conv, field->kept, 0, field->companion);
        } else if (const auto* list = std::get_if<ListBinding>(&binding)) {
            for (const ListColumn& column : list->columns)
                for (size_t k = 0; k < column.cells.size(); ++k)
                    if (column.cells[k] == control)
                        return k < column.kept.size() && column.kept[k] &&
                               !toStore(control, column.conv, column.kept[k], int(k));
        }
    }
    return false;
}

// Gathers notes on unshowable values still kept, on captions that differ from the page's, and on
// hidden rows, in binding order.
std::vector<KeptValue> keptValues(const Bindings& bindings) {
    std::vector<KeptValue> out;
    for (const Binding& binding : bindings) {
        if (const auto* field = std::get_if<FieldBinding>(&binding)) {
            if (stillKept(field->control, field->conv, field->kept, 0, field->companion))
                out.push_back({field->control, noteFor(*field->kept)});
        } else if (const auto* list = std::get_if<ListBinding>(&binding)) {
            for (const ListColumn& column : list->columns)
                for (size_t k = 0; k < column.kept.size() && k < column.cells.size(); ++k)
                    if (stillKept(column.cells[k], column.conv, column.kept[k], int(k)))
                        out.push_back({column.cells[k], noteFor(*column.kept[k])});
            if (list->hidden > 0)
                out.push_back(
                    {nullptr, QStringLiteral("另有 %1 行未显示，将按原样保存").arg(list->hidden)});
        } else if (const auto* money = std::get_if<MoneyBinding>(&binding)) {
            // A caption note goes on the row's box in the first amount column and numbers the row
            // from 1.
            for (size_t k = 0; k < money->storedCaptions.size(); ++k)
                if (!money->storedCaptions[k].isNull() && !money->amounts.empty())
                    out.push_back(
                        {money->amounts.front()[k],
                         QStringLiteral("第%1行科目原为“%2”，与本页“%3”不同，将按原值保存")
                             .arg(k + 1)
                             .arg(money->storedCaptions[k], money->captions[qsizetype(k)])});
            for (size_t c = 0; c < money->kept.size(); ++c)
                for (size_t k = 0; k < money->kept[c].size(); ++k)
                    if (stillKept(money->amounts[c][k], Conv::Number, money->kept[c][k], int(k)))
                        out.push_back({money->amounts[c][k], noteFor(*money->kept[c][k])});
            if (money->hidden > 0)
                out.push_back(
                    {nullptr, QStringLiteral("另有 %1 行未显示，将按原样保存").arg(money->hidden)});
        }
    }
    return out;
}

// Fields match only when row is negative; list and money bindings only when row is zero or more.
QWidget* controlAt(const Bindings& bindings, store::FormName form, store::FieldName field,
                   int row) {
    for (const Binding& binding : bindings) {
        if (const auto* f = std::get_if<FieldBinding>(&binding)) {
            if (row < 0 && f->form == form && f->field == field && f->control)
                return f->control;
        } else if (const auto* list = std::get_if<ListBinding>(&binding)) {
            if (row < 0 || list->form != form)
                continue;
            for (const ListColumn& column : list->columns) {
                if (column.field != field || column.cells.empty())
                    continue;
                // First looks for the page row that wrote stored row row. Only the first matching
                // column of the list is tried.
                for (size_t k = 0; k < list->shown.size() && k < column.cells.size(); ++k)
                    if (list->shown[k] == row)
                        return column.cells[k];
                // A row not written, as the first of an empty list: the page's row of that
                // place.
                return size_t(row) < column.cells.size() ? column.cells[size_t(row)] : nullptr;
            }
        } else if (const auto* money = std::get_if<MoneyBinding>(&binding)) {
            if (row < 0 || money->form != form)
                continue;
            // A money row is found directly by its place on the page; the stored row's Source is
            // not consulted.
            for (size_t c = 0; c < money->amountNames.size() && c < money->amounts.size(); ++c)
                if (money->amountNames[c] == field && size_t(row) < money->amounts[c].size())
                    return money->amounts[c][size_t(row)];
        }
    }
    return nullptr;
}

} // namespace pages
