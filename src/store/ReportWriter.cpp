#include "ReportWriter.h"

#include "ReportDoc.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <unordered_set>

namespace store {

namespace {

std::string utf8(const QString& s) {
    return s.toUtf8().toStdString();
}

const std::string kName = attribute::Name.utf8();
const std::string kType = attribute::Type.utf8();

bool isElement(const XmlNode& node, const std::string& name) {
    return node.type() == pugi::node_element && name == node.name();
}

// Keeps the model's order among the nodes it knows while everything else stays where it
// is: a node is moved only when it stands before the one the model puts before it.
class Order {
public:
    explicit Order(const XmlNode& parent) {
        double i = 0;
        for (XmlNode c = parent.first_child(); c; c = c.next_sibling())
            place_[c.internal_object()] = i++;
        end_ = i;
    }
    void appended(const XmlNode& node) { place_[node.internal_object()] = end_++; }
    void follow(XmlNode parent, XmlNode node, XmlNode prev) {
        if (!prev)
            return;
        double& at = place_[node.internal_object()];
        const double after = place_[prev.internal_object()];
        if (at > after)
            return;
        parent.insert_move_after(node, prev);
        // Between prev and whatever followed it; exactness does not matter past a few
        // moves, as a node is only ever compared with the one the model puts before it.
        at = after + 1e-9;
    }

private:
    std::unordered_map<pugi::xml_node_struct*, double> place_;
    double end_ = 0;
};

// Writes a record's fields into parent's `entry` elements, each in its own element and
// place; an element whose text and type already match is not touched.
void writeRecord(XmlNode parent, const std::string& entry, const Record& record) {
    std::unordered_map<std::string, XmlNode> byName;
    for (XmlNode c = parent.first_child(); c; c = c.next_sibling())
        if (isElement(c, entry))
            byName.emplace(c.attribute(kName.c_str()).value(), c); // keeps the first, as read
    Order order(parent);
    XmlNode prev;
    for (const StoredField& field : record.fields()) {
        const std::string name = utf8(field.name);
        auto it = byName.find(name);
        XmlNode node;
        if (it == byName.end()) {
            node = parent.append_child(entry.c_str());
            node.append_attribute(kName.c_str()).set_value(name.c_str());
            if (!field.type.isNull())
                node.append_attribute(kType.c_str()).set_value(utf8(field.type).c_str());
            XmlDocument::setText(node, field.text);
            byName.emplace(name, node);
            order.appended(node);
        } else {
            node = it->second;
            if (!field.type.isNull() &&
                XmlDocument::attribute(node, attribute::Type.str()) != field.type)
                XmlDocument::setAttribute(node, attribute::Type.str(), field.type);
            if (XmlDocument::text(node) != field.text)
                XmlDocument::setText(node, field.text);
        }
        order.follow(parent, node, prev);
        prev = node;
    }
}

// Rows keep their elements: a row read from the file is updated where it stands, a row
// the model no longer has is removed, a new row is appended.
void writeRows(XmlNode form, const std::string& rowElement, bool money, Table& table) {
    std::unordered_set<pugi::xml_node_struct*> kept;
    for (const Row& row : table.rows)
        if (row.stored && row.stored.parent() == form)
            kept.insert(row.stored.internal_object());
    for (XmlNode c = form.first_child(); c;) {
        const XmlNode next = c.next_sibling();
        if (isElement(c, rowElement) && !kept.count(c.internal_object()))
            form.remove_child(c);
        c = next;
    }
    const std::string entry = (money ? element::Money : element::Field).utf8();
    Order order(form);
    XmlNode prev;
    for (Row& row : table.rows) {
        if (!row.stored || row.stored.parent() != form) {
            row.stored = form.append_child(rowElement.c_str());
            order.appended(row.stored);
        }
        if (money && XmlDocument::attribute(row.stored, attribute::Source.str()) != row.source)
            XmlDocument::setAttribute(row.stored, attribute::Source.str(), row.source);
        writeRecord(row.stored, entry, row.record);
        order.follow(form, row.stored, prev);
        prev = row.stored;
    }
}

} // namespace

void ReportWriter::update(Report& report) {
    XmlDocument& doc = *report.doc_;
    XmlNode data = save::dataElement(doc);
    for (const QString& name : report.setAttributes_) {
        const QString value = report.rootAttributes_[name];
        if (!XmlDocument::hasAttribute(data, name) || XmlDocument::attribute(data, name) != value)
            XmlDocument::setAttribute(data, name, value);
    }

    // Forms new to the document are appended in the order they were first written.
    std::vector<std::pair<const QString*, Report::Form*>> forms;
    for (auto& [name, form] : report.forms_)
        forms.emplace_back(&name, &form);
    std::stable_sort(forms.begin(), forms.end(), [](const auto& a, const auto& b) {
        return a.second->created < b.second->created;
    });
    for (auto& [name, form] : forms) {
        const FormSchema* schema = schemaOf(*name);
        if (!schema)
            continue;
        if (!form->stored || form->stored.parent() != data) {
            form->stored = data.append_child(element::Form.utf8().c_str());
            form->stored.append_attribute(kName.c_str()).set_value(utf8(*name).c_str());
        }
        const std::string rowElement = utf8(schema->rowElement.str());
        switch (schema->kind) {
        case FormKind::Fields:
            writeRecord(form->stored, element::Field.utf8(), form->record);
            break;
        case FormKind::Summary: {
            XmlNode summary = form->stored.child(rowElement.c_str());
            if (!summary)
                summary = form->stored.append_child(rowElement.c_str());
            writeRecord(summary, element::Field.utf8(), form->record);
            break;
        }
        case FormKind::List:
            writeRows(form->stored, rowElement, false, form->table);
            break;
        case FormKind::Money:
            writeRows(form->stored, rowElement, true, form->table);
            break;
        }
    }
}

void ReportWriter::save(Report& report, const QString& path) {
    update(report);
    // Whatever an opened file declared, the agency reads GB2312.
    save::ensureDeclaration(*report.doc_);
    report.doc_->save(path);
}

} // namespace store
