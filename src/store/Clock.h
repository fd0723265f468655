#pragma once

#include <QDate>

namespace store {

// Today's date as the program sees it; tests can fix it so date defaults are predictable.
QDate today();
void setTodayForTests(const QDate& date); // an invalid date returns to the real clock

} // namespace store
