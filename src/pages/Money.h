#pragma once

#include "store/Number.h"

#include <QList>

class QLineEdit;

namespace pages {

using store::Decimal;

// The sum of the boxes' values, each read as store::numberValue reads it.
Decimal sumOf(const QList<QLineEdit*>& boxes);

} // namespace pages
