#include "Binding.h"

#include "UnitCode.h"
#include "store/Number.h"
#include "store/TextUtil.h"
#include "store/ui/Common.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace pages {

using store::XmlDocument;
using store::XmlNode;

namespace {

QString s(const char16_t* text) {
    return QString::fromUtf16(text);
}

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

QString dateText(const QWidget* control, const QString& format) {
    auto* picker = qobject_cast<const QDateEdit*>(control);
    return picker ? picker->date().toString(format) : QString();
}

void setText(QWidget* control, const QString& value) {
    if (auto* box = qobject_cast<QLineEdit*>(control)) {
        box->setText(value);
        box->setCursorPosition(0); // a loaded text shows its beginning, which names it
    } else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        plain->setPlainText(value);
    else if (auto* rich = qobject_cast<QTextEdit*>(control))
        rich->setPlainText(value);
}

void setYearMonth(QDateEdit* picker, const QString& value) {
    if (value.size() < 6)
        return;
    bool yearOk = false;
    bool monthOk = false;
    const int year = value.left(4).toInt(&yearOk);
    const int month = value.right(2).toInt(&monthOk);
    if (!yearOk || !monthOk || month < 1 || month > 12)
        return;
    const int day = qMin(picker->date().day(), QDate(year, month, 1).daysInMonth());
    picker->setDate(QDate(year, month, day));
}

// Stored dates come as "2023.5.1", "2023-05-01" and the like.
void setDate(QDateEdit* picker, const QString& value) {
    if (value.isEmpty())
        return;
    const QString dashed = store::replaceText(value, QStringLiteral("."), QStringLiteral("-"));
    for (const QString& format : {QStringLiteral("yyyy-M-d"), QStringLiteral("yyyy-MM-dd")}) {
        const QDate d = QDate::fromString(dashed.trimmed(), format);
        if (d.isValid()) {
            picker->setDate(d);
            return;
        }
    }
}

void setCode(QComboBox* list, const QString& value) {
    if (value.isEmpty()) {
        list->setCurrentIndex(-1);
        return;
    }
    list->setCurrentIndex(ui::indexOfItemData(list, value));
}

// A code no item has selects the first item.
void setCategoryCode(QComboBox* list, QComboBox* codes, const QString& value) {
    if (value.isEmpty()) {
        list->setCurrentIndex(-1);
        return;
    }
    const int index = qMax(0, codes->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive));
    codes->setCurrentIndex(index);
    list->setCurrentIndex(index);
}

void setChoice(QComboBox* list, const QString& value) {
    if (value.isEmpty())
        return;
    const int index = list->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        list->setCurrentIndex(index);
}

QStringList rowValues(const ListBinding& list, int row) {
    QStringList values;
    for (const ListColumn& column : list.columns)
        values << storedText(column.cells.empty() ? nullptr : column.cells[size_t(row)],
                             column.conv, row);
    return values;
}

int rowCount(const ListBinding& list) {
    for (const ListColumn& column : list.columns)
        if (!column.cells.empty())
            return static_cast<int>(column.cells.size());
    return 0;
}

void writeList(XmlDocument& doc, const ListBinding& list) {
    std::vector<store::save::Column> columns;
    for (const ListColumn& column : list.columns)
        columns.push_back({s(column.field), s(column.type)});
    std::vector<QStringList> rows;
    for (int r = 0; r < rowCount(list); ++r)
        rows.push_back(rowValues(list, r));
    store::save::recordList(doc, s(list.form), s(list.rowElement), columns, rows, list.filled);
}

void writeMoney(XmlDocument& doc, const MoneyBinding& money) {
    std::vector<QStringList> rows;
    for (qsizetype r = 0; r < money.captions.size(); ++r) {
        QStringList row{money.captions[r]};
        for (const auto& column : money.amounts)
            row << shownText(column[size_t(r)]);
        rows.push_back(row);
    }
    store::save::moneyTable(doc, s(money.form), s(money.rowElement), money.names, rows);
}

void writeField(XmlDocument& doc, const FieldBinding& b) {
    const QString value = storedText(b.control, b.conv);
    if (QStringView(b.form) == QStringView(kSummaryForm)) {
        store::save::setSummaryField(doc, s(b.field), value);
        return;
    }
    store::save::setField(store::save::form(doc, s(b.form)), s(b.field), s(b.type), value);
}

void fillRow(const XmlNode& row, int index, const ListBinding& list) {
    for (const ListColumn& column : list.columns) {
        if (column.cells.empty())
            continue;
        const QString value = store::fieldText(row, s(column.field));
        if (!value.isNull())
            assign(column.cells[size_t(index)], column.conv, value);
    }
}

void readList(const store::FormIndex& forms, const ListBinding& list) {
    const XmlNode stored = forms.form(s(list.form));
    const int rows = rowCount(list);
    if (!list.leaderFirst) {
        int k = 0;
        for (XmlNode row = stored.first_child(); row && k < rows; row = row.next_sibling())
            if (row.type() == pugi::node_element)
                fillRow(row, k++, list);
        return;
    }
    int next = 1;
    bool leaderSeen = false;
    for (XmlNode row = stored.first_child(); row; row = row.next_sibling()) {
        if (row.type() != pugi::node_element)
            continue;
        if (next >= rows && leaderSeen)
            break;
        const bool leader = store::fieldText(row, QStringLiteral("SFFZR")) == u"1";
        leaderSeen = leaderSeen || leader;
        if (leader)
            fillRow(row, 0, list);
        else if (next < rows)
            fillRow(row, next++, list);
    }
}

void readMoney(const store::FormIndex& forms, const MoneyBinding& money) {
    const XmlNode table = forms.form(s(money.form));
    const int rows = static_cast<int>(money.captions.size());
    std::vector<XmlNode> bySource(static_cast<size_t>(rows));
    int elements = 0;
    for (XmlNode row = table.first_child(); row; row = row.next_sibling()) {
        if (row.type() != pugi::node_element)
            continue;
        ++elements;
        bool ok = false;
        const int source = QString::fromUtf8(row.attribute("Source").value()).toInt(&ok);
        if (ok && source >= 1 && source <= rows && !bySource[size_t(source - 1)])
            bySource[size_t(source - 1)] = row;
    }
    for (int k = 0; k < qMin(rows, elements); ++k) {
        const XmlNode row = bySource[size_t(k)];
        if (!row)
            continue;
        for (size_t c = 0; c < money.amounts.size(); ++c) {
            const XmlNode value = XmlDocument::selectSingleNode(
                row, QStringLiteral("Money[@Name='%1']").arg(money.names[qsizetype(c) + 1]));
            if (value)
                setText(money.amounts[c][size_t(k)], XmlDocument::text(value));
        }
    }
}

} // namespace

QString storedText(const QWidget* control, Conv conv, int row) {
    switch (conv) {
    case Conv::Text:
    case Conv::Choice:
        return shownText(control);
    case Conv::UnitCode:
        return storedUnitCode(shownText(control));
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
        return row == 0 ? QStringLiteral("1") : QStringLiteral("0");
    }
    return {};
}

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

void write(XmlDocument& doc, const Bindings& bindings) {
    for (const Binding& binding : bindings) {
        if (const auto* field = std::get_if<FieldBinding>(&binding)) {
            if (field->conv == Conv::CategoryCode) {
                FieldBinding code = *field;
                code.control = field->companion;
                code.conv = Conv::Text;
                writeField(doc, code);
            } else {
                writeField(doc, *field);
            }
        } else if (const auto* list = std::get_if<ListBinding>(&binding)) {
            writeList(doc, *list);
        } else if (const auto* money = std::get_if<MoneyBinding>(&binding)) {
            writeMoney(doc, *money);
        }
    }
}

void read(const store::FormIndex& forms, const Bindings& bindings) {
    for (const Binding& binding : bindings) {
        // A value that cannot be read is skipped; the rest still loads.
        try {
            if (const auto* field = std::get_if<FieldBinding>(&binding)) {
                if (!field->control)
                    continue;
                const XmlNode parent = QStringView(field->form) == QStringView(kSummaryForm)
                                           ? forms.summary()
                                           : forms.form(s(field->form));
                const QString value = store::fieldText(parent, s(field->field));
                if (!value.isNull())
                    assign(field->control, field->conv, value, field->companion);
            } else if (const auto* list = std::get_if<ListBinding>(&binding)) {
                readList(forms, *list);
            } else if (const auto* money = std::get_if<MoneyBinding>(&binding)) {
                readMoney(forms, *money);
            }
        } catch (const store::XmlError&) {
        }
    }
}

} // namespace pages
