#pragma once

// A report document filled to the brim, shared by the template and generator tests.

#include <QByteArray>
#include <QString>

namespace report_fixture {

const QString kLeader = QStringLiteral("张三");
const QString kContract = QStringLiteral("CW2009-001");

// Plan categories of the code table below: an ordinary plan and the innovation fund.
const QString kOrdinary = QStringLiteral("重大科技专项");
const QString kFund = QStringLiteral("科技创新专项资金");

// "init.ini" as the program folder holds it (GB2312): the plan categories kOrdinary (code
// "0101"), "其他计划" ("0102"), kFund ("0201") and "市级科技创新专项资金项目" ("0202", nested
// deeper), among entries of other kinds that share those codes.
QByteArray codeTableFile();
// A category's code in that table; a label the table lacks is its own code.
QString categoryCode(const QString& label);

// A narrative of n characters whose 200-character pieces are told apart by their digits.
QString narrative(int n);

// Every list one row beyond what the report prints (the members page holds the leader and
// eleven others, which it prints all), the expenditure table with the given number of rows,
// the participant numbers 101 to 115 in the order of the units page; the plan category
// stored as its code. Row i of a money table holds "i.k" in its k-th amount.
QString fullReportXml(int expenditureRows, const QString& planCategory = kOrdinary);

// The same as "Data.xml" is written: GB2312 with its declaration.
QByteArray fullReportFile(int expenditureRows, const QString& planCategory = kOrdinary);

} // namespace report_fixture
