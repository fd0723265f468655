/*
 * today() returns the date tests fixed, kept in a function static, or else the system date.
 */
#include "Clock.h"

namespace store {
namespace {
QDate& fixed() {
    static QDate value;
    return value;
}
} // namespace

QDate today() {
    return fixed().isValid() ? fixed() : QDate::currentDate();
}
void setTodayForTests(const QDate& date) {
    fixed() = date;
}

} // namespace store
