#include "ReportReader.h"

#include <QSet>

#include <cstring>

namespace store {

namespace {

// The schema's names are ASCII, so they compare with pugixml's UTF-8 as they stand.
bool named(const XmlNode& node, const QByteArray& name) {
    return node.type() == pugi::node_element && std::strcmp(node.name(), name.constData()) == 0;
}

bool named(const XmlNode& node, ElementName name) {
    return named(node, name.str().toLatin1());
}

// The fields of an element: its `entry` children with a Name, the first of each name.
void readRecord(const XmlNode& parent, ElementName entry, std::vector<StoredField>& fields) {
    const QByteArray tag = entry.str().toLatin1();
    QSet<QString> seen;
    for (XmlNode child = parent.first_child(); child; child = child.next_sibling()) {
        if (!named(child, tag))
            continue;
        const pugi::xml_attribute name = child.attribute("Name");
        if (!name)
            continue;
        const QString key = QString::fromUtf8(name.value());
        if (seen.contains(key))
            continue;
        seen.insert(key);
        const pugi::xml_attribute type = child.attribute("Type");
        fields.push_back(
            {key, type ? QString::fromUtf8(type.value()) : QString(), XmlDocument::text(child)});
    }
}

} // namespace

Report ReportReader::read(std::unique_ptr<XmlDocument> doc) {
    Report report;
    report.doc_ = std::move(doc);
    const XmlNode root = report.doc_->documentElement();
    if (!named(root, element::Data))
        return report;
    for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute())
        report.rootAttributes_.emplace(QString::fromUtf8(a.name()), QString::fromUtf8(a.value()));

    for (XmlNode node = root.first_child(); node; node = node.next_sibling()) {
        if (!named(node, element::Form))
            continue;
        const QString name = QString::fromUtf8(node.attribute("Name").value());
        const FormSchema* schema = schemaOf(name);
        if (!schema || report.forms_.count(name))
            continue; // another form, or a second of a name: kept in the document as it is
        Report::Form& form = report.forms_[name];
        form.stored = node;
        switch (schema->kind) {
        case FormKind::Fields:
            readRecord(node, element::Field, form.record.fields_);
            break;
        case FormKind::Summary:
            for (XmlNode c = node.first_child(); c; c = c.next_sibling())
                if (named(c, schema->rowElement)) {
                    readRecord(c, element::Field, form.record.fields_);
                    break;
                }
            break;
        case FormKind::List:
        case FormKind::Money: {
            const bool money = schema->kind == FormKind::Money;
            const QByteArray rowTag = schema->rowElement.str().toLatin1();
            for (XmlNode c = node.first_child(); c; c = c.next_sibling()) {
                if (!named(c, rowTag))
                    continue;
                Row row;
                row.stored = c;
                if (money)
                    row.source = QString::fromUtf8(c.attribute("Source").value());
                readRecord(c, money ? element::Money : element::Field, row.record.fields_);
                form.table.rows.push_back(std::move(row));
            }
            break;
        }
        }
    }
    return report;
}

Report ReportReader::readFile(const QString& path) {
    auto doc = std::make_unique<XmlDocument>();
    doc->load(path);
    return read(std::move(doc));
}

} // namespace store
