#pragma once

// The code tables of "init.ini", read without widgets: what the report prints for a stored
// code, as the lists of the pages show it.

#include "FieldNames.h"

#include <QString>
#include <QStringView>

#include <optional>

namespace store {

// The label the code table gives a field's code: the text of the first element named as the
// field (wherever it stands) whose attribute "code" is that code. nullopt when the table is
// missing or has no such entry. Reads init.ini afresh.
std::optional<QString> codeLabel(FieldName field, QStringView code);

// The plan category of a stored JHLB code as the project information page shows it; a code
// the table does not know stands for itself.
QString planCategoryLabel(const QString& code);

} // namespace store
