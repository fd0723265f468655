/*
 * Answers code-table questions by parsing init.ini afresh on each call and scanning every element
 * in document order for the first whose name is the field's and whose "code" attribute equals the
 * code; planCategoryLabel builds on codeLabel, returning an empty code as is.
 */
#include "CodeTables.h"

#include "Paths.h"
#include "XmlDocument.h"

#include <cstring>

namespace store {

std::optional<QString> codeLabel(FieldName field, QStringView code) {
    XmlDocument ini;
    ini.load(iniFilePath());
    const QByteArray element = field.str().toLatin1();
    const XmlNode root = ini.root();
    for (XmlNode n = nextInDocumentOrder(root, root); n; n = nextInDocumentOrder(n, root)) {
        // Names compare byte for byte against the field name's Latin-1 form, so case and spelling
        // must match exactly.
        if (n.type() != pugi::node_element || std::strcmp(n.name(), element.constData()) != 0)
            continue;
        const pugi::xml_attribute entry = n.attribute("code");
        if (entry && QString::fromUtf8(entry.value()) == code)
            return XmlDocument::text(n);
    }
    return std::nullopt;
}

QString planCategoryLabel(const QString& code) {
    if (code.isEmpty())
        return code;
    // An unknown code such as "X9" comes back as "X9" itself rather than as an empty label.
    return codeLabel(field::JHLB, code).value_or(code);
}

} // namespace store
