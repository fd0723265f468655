#include "ReportReader.h"

#include <QSet>

#include <cstring>
#include <string_view>
#include <unordered_map>

namespace store {

namespace {

const std::string kName = attribute::Name.utf8();
const std::string kType = attribute::Type.utf8();
const std::string kSource = attribute::Source.utf8();

// The schema's names are ASCII, so they compare with pugixml's UTF-8 as they stand.
bool named(const XmlNode& node, const QByteArray& name) {
    return node.type() == pugi::node_element && std::strcmp(node.name(), name.constData()) == 0;
}

bool named(const XmlNode& node, ElementName name) {
    return named(node, name.str().toLatin1());
}

// Equal names, types and short texts become one shared string: the rows of a long list
// repeat the same names and many of the same values, and a string of its own for each costs
// more than the file. Keyed by pugixml's text, which lives as long as the document.
class SharedStrings {
public:
    QString operator()(const char* utf8) {
        const std::string_view key(utf8);
        if (key.size() > kMaxShared)
            return squeezed(key);
        if (const auto it = strings_.find(key); it != strings_.end())
            return it->second;
        // Full of texts that never came again: starting afresh bounds it, and what does repeat
        // is back at its next use.
        if (strings_.size() >= kMaxStrings)
            strings_.clear();
        return strings_.emplace(key, squeezed(key)).first->second;
    }

    // The text of a field; an element holding just its text is the common case.
    QString text(const XmlNode& field) {
        const XmlNode only = field.first_child();
        if (only && only == field.last_child() && only.type() == pugi::node_pcdata)
            return (*this)(only.value());
        return XmlDocument::text(field);
    }

private:
    // fromUtf8 makes room for the UTF-8 length, three times a Chinese text's.
    static QString squeezed(std::string_view utf8) {
        QString s = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
        s.squeeze();
        return s;
    }

    static constexpr size_t kMaxShared = 32; // longer texts rarely repeat
    static constexpr size_t kMaxStrings = 16384;
    std::unordered_map<std::string_view, QString> strings_;
};

size_t countNamed(const XmlNode& parent, const QByteArray& tag) {
    size_t n = 0;
    for (XmlNode child = parent.first_child(); child; child = child.next_sibling())
        n += named(child, tag) ? 1 : 0;
    return n;
}

// The fields of an element: its `entry` children with a Name, the first of each name.
void readRecord(const XmlNode& parent, ElementName entry, SharedStrings& strings,
                std::vector<StoredField>& fields) {
    const QByteArray tag = entry.str().toLatin1();
    fields.reserve(fields.size() + countNamed(parent, tag));
    QSet<QString> seen;
    for (XmlNode child = parent.first_child(); child; child = child.next_sibling()) {
        if (!named(child, tag))
            continue;
        const pugi::xml_attribute name = child.attribute(kName.c_str());
        if (!name)
            continue;
        const QString key = strings(name.value());
        if (seen.contains(key))
            continue;
        seen.insert(key);
        const pugi::xml_attribute type = child.attribute(kType.c_str());
        fields.push_back({key, type ? strings(type.value()) : QString(), strings.text(child)});
    }
}

} // namespace

Report ReportReader::read(std::unique_ptr<XmlDocument> doc) {
    Report report;
    report.doc_ = std::move(doc);
    const XmlNode root = report.doc_->documentElement();
    if (!named(root, element::Data))
        return report;
    SharedStrings strings;
    for (pugi::xml_attribute a = root.first_attribute(); a; a = a.next_attribute())
        report.rootAttributes_.emplace(QString::fromUtf8(a.name()), QString::fromUtf8(a.value()));

    for (XmlNode node = root.first_child(); node; node = node.next_sibling()) {
        if (!named(node, element::Form))
            continue;
        const QString name = QString::fromUtf8(node.attribute(kName.c_str()).value());
        const FormSchema* schema = schemaOf(name);
        if (!schema || report.forms_.count(name))
            continue; // another form, or a second of a name: kept in the document as it is
        Report::Form& form = report.forms_[name];
        form.stored = node;
        switch (schema->kind) {
        case FormKind::Fields:
            readRecord(node, element::Field, strings, form.record.fields_);
            break;
        case FormKind::Summary:
            for (XmlNode c = node.first_child(); c; c = c.next_sibling())
                if (named(c, schema->rowElement)) {
                    readRecord(c, element::Field, strings, form.record.fields_);
                    break;
                }
            break;
        case FormKind::List:
        case FormKind::Money: {
            const bool money = schema->kind == FormKind::Money;
            const QByteArray rowTag = schema->rowElement.str().toLatin1();
            form.table.rows.reserve(countNamed(node, rowTag));
            for (XmlNode c = node.first_child(); c; c = c.next_sibling()) {
                if (!named(c, rowTag))
                    continue;
                Row row;
                row.stored = c;
                if (money)
                    row.source = QString::fromUtf8(c.attribute(kSource.c_str()).value());
                readRecord(c, money ? element::Money : element::Field, strings, row.record.fields_);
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
