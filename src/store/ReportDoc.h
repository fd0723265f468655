#pragma once

#include "XmlDocument.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <vector>

namespace store {

// The shared in-memory report document of the page saves. Loaded from "Data.xml" on first
// use; a missing or broken file gives an empty document.
XmlDocument& getReportDoc();
// Forgets the shared document so the next getReportDoc() reads "Data.xml" afresh.
void discardReportDoc();

// The label of the first part of the report that was never saved, or "" when complete.
QString VerifyXML();

// The forms of a document by name, the first of each name in document order, found in one
// pass, so that loading stays linear in the size of the document.
class FormIndex {
public:
    explicit FormIndex(const XmlDocument& doc);
    // The form, or a null node.
    XmlNode form(const QString& name) const;
    // The shared summary element `cgqk` of Form "cgcx", or a null node.
    XmlNode summary() const;

private:
    std::map<QString, XmlNode> forms_;
};

// A Field's text below parent, or a null string when parent or the field is missing.
QString fieldText(const XmlNode& parent, const QString& name);

// The save convention every page follows. All of these throw XmlError on failure.
namespace save {

// The root `Data`, created when the document has no root element yet.
XmlNode dataElement(XmlDocument& doc);
// The `Form` with that Name below `Data`, created and appended when missing.
XmlNode form(XmlDocument& doc, const QString& formName);
// Makes the document declare GB2312: adds the declaration when it lacks one and replaces
// another encoding's name.
void ensureDeclaration(XmlDocument& doc);

// Upserts a scalar Field below parent: reused when present (so saving twice never
// duplicates it), appended when new; Name and Type are set on every save.
XmlNode setField(XmlNode parent, const QString& name, const QString& type, const QString& value);
// Same for a form of fields in one call.
XmlNode setField(XmlDocument& doc, const QString& formName, const QString& name,
                 const QString& type, const QString& value);

// The single summary element `cgqk` of Form "cgcx", created when missing.
XmlNode summaryElement(XmlDocument& doc);
// Writes a count into the summary: an existing field is moved to the end of `cgqk`, so
// after a save a page's counts stand last, in the order written. Type is "int".
XmlNode setSummaryField(XmlDocument& doc, const QString& name, const QString& value);

struct Column {
    QString name;
    QString type; // "String", "int" or "Float"
};

enum class FirstColumnTest { Trimmed, Raw };

// Rebuilds a record list: every child of the Form is removed, then one row element is
// written per row whose first column is not empty, so blank rows leave no gap.
XmlNode recordList(XmlDocument& doc, const QString& formName, const QString& rowElement,
                   const std::vector<Column>& columns, const std::vector<QStringList>& rows,
                   FirstColumnTest test = FirstColumnTest::Trimmed);

// Rebuilds a money table: one row element per row with Source = row number from 1, holding
// Money elements named by moneyNames (the first is "KM", the caption). Amounts are written
// as store::storedNumber makes them: "0" for an empty one.
XmlNode moneyTable(XmlDocument& doc, const QString& formName, const QString& rowElement,
                   const QStringList& moneyNames, const std::vector<QStringList>& rows);

// Writes the shared document to "Data.xml", always in GB2312.
void writeReportDoc();

// Runs a page's writes on the shared document and saves it. Returns "" or the failure's
// description, which the page returns as its message.
QString withReportDoc(const std::function<void(XmlDocument&)>& write);

} // namespace save
} // namespace store
