/*
 * Adds up the boxes' values one at a time, starting from a default-constructed Decimal.
 */
#include "Money.h"

#include <QLineEdit>

namespace pages {

Decimal sumOf(const QList<QLineEdit*>& boxes) {
    Decimal sum;
    for (const QLineEdit* box : boxes)
        sum = sum + store::numberValue(box->text());
    return sum;
}

} // namespace pages
