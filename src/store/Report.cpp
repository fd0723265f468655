/*
 * Holds the fixed list of form schemas and the in-memory report: named forms, each with a field
 * record and a table, plus attributes of the root element. Forms are created on first edit and
 * numbered in creation order by created_. Root attributes keep the order in which they were first
 * set. Looking up an absent form returns a shared empty record or table instead of creating the
 * form.
 */
#include "Report.h"

#include <algorithm>

namespace store {

const std::vector<FormSchema>& reportForms() {
    // jdcg and cgcx share the element cgqk, one as a list and one as a summary; all names are
    // distinct, so schemaOf finds at most one match.
    static const std::vector<FormSchema> forms = {
        {form::jxbg, FormKind::Fields, element::Form},
        {form::jxbgdoc, FormKind::Fields, element::Form},
        {form::sqzl, FormKind::List, element::zlqk},
        {form::fblz, FormKind::List, element::lzqk},
        {form::rcpy, FormKind::List, element::rcqk},
        {form::jdcg, FormKind::List, element::cgqk},
        {form::hjcg, FormKind::List, element::hjqk},
        {form::gzsb, FormKind::List, element::sbqk},
        {form::cddw, FormKind::List, element::dwqk},
        {form::cyry, FormKind::List, element::ryqk},
        {form::cgcx, FormKind::Summary, element::cgqk},
        {form::jfly, FormKind::Money, element::Income},
        {form::jfzc, FormKind::Money, element::zcqk},
    };
    return forms;
}

const FormSchema* schemaOf(QStringView formName) {
    for (const FormSchema& schema : reportForms())
        if (schema.name.view() == formName)
            return &schema;
    return nullptr;
}

QString Record::text(QStringView name) const {
    const StoredField* field = find(name);
    return field ? field->text : QString();
}

// Linear: a record holds a few dozen fields at most.
const StoredField* Record::find(QStringView name) const {
    for (const StoredField& field : fields_)
        if (field.name == name)
            return &field;
    return nullptr;
}

// Returns the existing field, or appends an empty one with that name, so a new field lands at the
// end and keeps its place on later sets.
StoredField& Record::slot(QStringView name) {
    for (StoredField& field : fields_)
        if (field.name == name)
            return field;
    fields_.push_back({name.toString(), QString(), QString()});
    return fields_.back();
}

void Record::set(FieldName name, FieldType type, const QString& text) {
    StoredField& field = slot(name.view());
    field.type = typeName(type);
    field.text = text;
}

// Sets the field, then moves it to the end of the list, whether it was new or already present.
void Record::setLast(FieldName name, FieldType type, const QString& text) {
    set(name, type, text);
    for (auto it = fields_.begin(); it != fields_.end(); ++it)
        if (it->name == name.view()) {
            StoredField moved = std::move(*it);
            fields_.erase(it);
            fields_.push_back(std::move(moved));
            return;
        }
}

void Record::setMoney(FieldName name, const QString& text) {
    // Changes only the text, leaving an existing field's type as it was, or empty for a new field.
    slot(name.view()).text = text;
}

std::vector<int> Table::sourceIndex(int count) const {
    // Maps each source number 1..count to the first row whose source text is exactly that number,
    // -1 where none: rows "2", "x", "2" with count 2 give {-1, 0}.
    std::vector<int> index(size_t(std::max(count, 0)), -1);
    for (size_t i = 0; i < rows.size(); ++i) {
        bool ok = false;
        const int source = rows[i].source.toInt(&ok);
        // Only the plain form the program writes: " 3" or "03" is another row's text.
        if (ok && source >= 1 && source <= count && rows[i].source == QString::number(source) &&
            index[size_t(source - 1)] < 0)
            index[size_t(source - 1)] = int(i);
    }
    return index;
}

Report::Report() : doc_(std::make_unique<XmlDocument>()) {}
Report::Report(Report&&) noexcept = default;
Report& Report::operator=(Report&&) noexcept = default;
Report::~Report() = default;

Report::Form* Report::find(QStringView name) {
    const auto it = forms_.find(name.toString());
    return it == forms_.end() ? nullptr : &it->second;
}

const Report::Form* Report::find(QStringView name) const {
    const auto it = forms_.find(name.toString());
    return it == forms_.end() ? nullptr : &it->second;
}

Report::Form& Report::edit(FormName form) {
    // try_emplace adds an empty form only for a new name, so created_ counts each form once.
    auto [it, added] = forms_.try_emplace(form.str());
    if (added)
        it->second.created = created_++;
    return it->second;
}

bool Report::has(FormName form) const {
    return find(form.view()) != nullptr;
}

const Record& Report::fields(FormName form) const {
    static const Record none;
    const Form* f = find(form.view());
    return f ? f->record : none;
}

const Table& Report::table(FormName form) const {
    static const Table none;
    const Form* f = find(form.view());
    return f ? f->table : none;
}

Record& Report::editFields(FormName form) {
    return edit(form).record;
}

Table& Report::editTable(FormName form) {
    return edit(form).table;
}

QString Report::rootAttribute(AttributeName name) const {
    const auto it = rootAttributes_.find(name.str());
    return it == rootAttributes_.end() ? QString() : it->second;
}

void Report::setRootAttribute(AttributeName name, const QString& value) {
    rootAttributes_[name.str()] = value;
    // The order of first set is kept; setting a name again changes its value but not its place.
    if (std::find(setAttributes_.begin(), setAttributes_.end(), name.str()) == setAttributes_.end())
        setAttributes_.push_back(name.str());
}

} // namespace store
