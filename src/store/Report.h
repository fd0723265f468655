#pragma once

// The report as the program understands it: the project information, the narrative and
// indicator texts, the record lists, the money tables and the summary counts. The pages
// show it, the checks judge it, the report map prints it, and "Data.xml" stores it.
//
// The model keeps the document it was read from. What the model does not understand there
// (other forms, unknown attributes, comments, a second form of a name) stays in that
// document untouched, and ReportWriter changes only what the model changed.

#include "FieldNames.h"
#include "XmlDocument.h"

#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace store {

// One stored Field (or Money) element.
struct StoredField {
    QString name;
    QString type; // as stored; null for an element without Type (Money)
    QString text;
};

// The fields of one element, in stored order. Names are unique: a second element of a name
// is not part of the model and stays in the document as it stands.
class Record {
public:
    // The field's text; a null string when there is no such field.
    QString text(FieldName name) const { return text(name.view()); }
    QString text(QStringView name) const;
    bool contains(FieldName name) const { return find(name.view()) != nullptr; }
    const StoredField* find(QStringView name) const;

    // Sets an existing field in its place, or appends a new one.
    void set(FieldName name, FieldType type, const QString& text);
    // Sets a field and puts it last; the summary counts stand in the order they were written.
    void setLast(FieldName name, FieldType type, const QString& text);
    // A Money element: no Type.
    void setMoney(FieldName name, const QString& text);

    const std::vector<StoredField>& fields() const { return fields_; }
    bool empty() const { return fields_.empty(); }

private:
    friend class ReportReader;
    StoredField& slot(QStringView name);
    std::vector<StoredField> fields_;
};

// A row of a record list or a money table.
struct Row {
    Record record;
    // A money row's Source, as stored ("3"); empty for a list row.
    QString source;
    // The element the row was read from, so the writer keeps what the model does not know
    // about it; null for a row the user added.
    XmlNode stored;
};

// A record list or a money table.
struct Table {
    std::vector<Row> rows;
    // For each Source from 1 to count, the index of the first row with that Source as
    // stored ("3"), or -1; in one pass, however long the table.
    std::vector<int> sourceIndex(int count) const;
};

// The kind of a form the model knows.
enum class FormKind { Fields, Summary, List, Money };
struct FormSchema {
    FormName name;
    FormKind kind;
    ElementName rowElement; // the row element of a list or money table, `cgqk` of the summary
};
// The forms of the report document; nullptr for a form the model does not know.
const FormSchema* schemaOf(QStringView formName);
const std::vector<FormSchema>& reportForms();

class Report {
public:
    // An empty report, as before anything was saved: no document, no forms.
    Report();
    Report(Report&&) noexcept;
    Report& operator=(Report&&) noexcept;
    ~Report();

    // Whether the form exists: stored, or written since.
    bool has(FormName form) const;

    // The fields of a form of fields ("jxbg", "jxbgdoc"), of the summary ("cgcx"), or an
    // empty record for a form that does not exist.
    const Record& fields(FormName form) const;
    const Table& table(FormName form) const;

    // The same for writing; the form exists from then on.
    Record& editFields(FormName form);
    Table& editTable(FormName form);

    // The root's attributes (HTBH, QSSJ); a null string when absent.
    QString rootAttribute(AttributeName name) const;
    void setRootAttribute(AttributeName name, const QString& value);

    // Convenience readers of what several places need.
    const Record& project() const { return fields(form::jxbg); }
    const Record& narrative() const { return fields(form::jxbgdoc); }
    const Record& summary() const { return fields(form::cgcx); }

    // The document the report was read from and is written into.
    XmlDocument& document() { return *doc_; }
    const XmlDocument& document() const { return *doc_; }

private:
    friend class ReportReader;
    friend class ReportWriter;
    struct Form {
        Record record; // Fields and Summary
        Table table;   // List and Money
        XmlNode stored;
        int created = -1; // order of first write, for forms new to the document
    };
    Form* find(QStringView name);
    const Form* find(QStringView name) const;
    Form& edit(FormName form);

    std::unique_ptr<XmlDocument> doc_;
    std::map<QString, Form> forms_;
    std::map<QString, QString> rootAttributes_;
    std::vector<QString> setAttributes_; // in the order first set
    int created_ = 0;
};

} // namespace store
