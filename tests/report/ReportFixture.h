#pragma once

// A report document filled to the brim, shared by the template and generator tests.

#include "report/FieldMap.h"

#include <QByteArray>
#include <QString>

namespace report_fixture {

const QString kLeader = QStringLiteral("张三");
const QString kContract = QStringLiteral("CW2009-001");

// A narrative of n characters whose 200-character pieces are told apart by their digits.
QString narrative(int n);

// Every list one row beyond what the report prints (the members page holds the leader and
// eleven others, which it prints all), the expenditure table with the given number of rows,
// the participant numbers 101 to 115 in the order of the units page.
QString fullReportXml(int expenditureRows);

// The same as "Data.xml" is written: GB2312 with its declaration.
QByteArray fullReportFile(int expenditureRows);

report::LivePageValues liveValues(const QString& planCategory);

} // namespace report_fixture
