/*
 * Tests report::bookmarkMap and the report::rules helpers. Small helpers compose XML, and Mapped
 * wraps it in a Data root, parses it with store::XmlDocument and store::ReportReader, and keeps
 * the ordered Assignment list and the sources reported unread. A field may be assigned more than
 * once, and the last assignment decides its text. FieldMapTest pins today's date and writes the
 * code table into a temporary program folder before each test, then clears the date afterwards.
 * The tests cover assignment order, month and amount formatting, category lookup, narrative
 * pieces, totals and balances, row limits, and which Forms count as the report's own.
 */
#include "ReportFixture.h"
#include "TestSupport.h"
#include "report/FieldMap.h"
#include "store/Clock.h"
#include "store/ReportReader.h"

#include <QDate>
#include <QFile>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using report::Assignment;
namespace fx = report_fixture;

namespace {

// The value is escaped the same way as in the shared fixture, so text with "<" or "&" still
// parses.
QString field(const QString& name, const QString& value) {
    return QStringLiteral("<Field Name=\"%1\" Type=\"String\">%2</Field>")
        .arg(name, value.toHtmlEscaped());
}

QString form(const QString& name, const QString& inner) {
    return QStringLiteral("<Form Name=\"%1\">%2</Form>").arg(name, inner);
}

// One row element per entry, each holding the given fields.
QString rows(const QString& element, const std::vector<std::map<QString, QString>>& values) {
    QString out;
    for (const auto& row : values) {
        // std::map orders fields by name, so inside a row they are written alphabetically, not in
        // the order the test lists them.
        out += u'<' + element + u'>';
        for (const auto& [name, value] : row)
            out += field(name, value);
        out += QStringLiteral("</") + element + u'>';
    }
    return out;
}

// A money row of the given Source with its amounts.
QString money(const QString& element, const QString& source,
              const std::vector<std::pair<const char*, QString>>& amounts) {
    // The source is inserted as given, which lets tests write sources such as "03", " 4" or ""
    // verbatim.
    QString out =
        QStringLiteral("<%1 Source=\"%2\"><Money Name=\"KM\">科目</Money>").arg(element, source);
    for (const auto& [name, value] : amounts)
        out +=
            QStringLiteral("<Money Name=\"%1\">%2</Money>").arg(QString::fromLatin1(name), value);
    return out + QStringLiteral("</%1>").arg(element);
}

// The document holds only the JHLB field of the jxbg form, so category cases vary the code alone.
QString planCategory(const QString& code) {
    return form(QStringLiteral("jxbg"), field(QStringLiteral("JHLB"), code));
}

// The assignments for a report with the given content below Data.
class Mapped {
public:
    // The content goes in as UTF-8 without a declaration. A load failure shows up as a test
    // failure, not as a silently empty report. The parsed document is moved into the reader, and
    // bookmarkMap fills unread with the sources it looked for and did not find.
    explicit Mapped(const QString& dataContent) {
        auto doc = std::make_unique<store::XmlDocument>();
        EXPECT_TRUE(doc->loadBytes(
            (QStringLiteral("<Data>") + dataContent + QStringLiteral("</Data>")).toUtf8()));
        const store::Report report = store::ReportReader::read(std::move(doc));
        list = report::bookmarkMap(report, &unread);
    }
    // The text a field ends up with: the last assignment wins.
    std::optional<QString> operator[](const QString& name) const {
        // Returns nullopt when the field was never assigned, which separates "left alone" from
        // "written empty".
        std::optional<QString> text;
        for (const Assignment& a : list)
            if (a.field == name)
                text = a.text;
        return text;
    }
    std::optional<QString> operator[](const char* name) const {
        return (*this)[QString::fromLatin1(name)];
    }
    // Counts every assignment to the name, which shows whether a field is written twice or not at
    // all.
    int count(const QString& name) const {
        return static_cast<int>(std::count_if(
            list.begin(), list.end(), [&](const Assignment& a) { return a.field == name; }));
    }
    QStringList names() const {
        QStringList out;
        for (const Assignment& a : list)
            out.append(a.field);
        return out;
    }
    // Public, so tests can check assignment order directly.
    std::vector<Assignment> list;
    QStringList unread;
};

// The map reads the plan categories from the program folder's code table.
class FieldMapTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed today makes the YSSJ date predictable: "2010-7-5", without leading zeros.
        store::setTodayForTests(QDate(2010, 7, 5));
        folder.write(QStringLiteral("init.ini"), fx::codeTableFile());
    }
    // An invalid date clears the override for the following tests.
    void TearDown() override { store::setTodayForTests(QDate()); }

    testing_support::TempProgramFolder folder{false};
};

} // namespace

TEST_F(FieldMapTest, ProjectDataInTheOrderOfTheReportWithMonthPeriodAndToday) {
    const Mapped m(
        form(QStringLiteral("jxbg"), field(QStringLiteral("PRJ_NAME"), QStringLiteral("海湾监测")) +
                                         field(QStringLiteral("QSSJ"), QStringLiteral("200903")) +
                                         field(QStringLiteral("HTWCSJ"), QStringLiteral("201012")) +
                                         field(QStringLiteral("SJWCSJ"), QStringLiteral("201106")) +
                                         field(QStringLiteral("HTBH"), QStringLiteral("CW-1")) +
                                         field(QStringLiteral("JHLB"), QStringLiteral("0101")) +
                                         field(QStringLiteral("FZR"), QStringLiteral("张三")) +
                                         field(QStringLiteral("CDDW"), QStringLiteral("研究所"))));
    // PRJ_NAME is copied into three fields. Months become year/month text, and JXBGQZSJ joins QSSJ
    // with SJWCSJ, not with HTWCSJ. HTBH, FZR and CDDW each gain numbered copies, and JHLB's code
    // "0101" is printed as its label in two fields.
    const std::vector<Assignment> expected = {
        {QStringLiteral("PRJ_NAME1"), QStringLiteral("海湾监测")},
        {QStringLiteral("PRJ_NAME2"), QStringLiteral("海湾监测")},
        {QStringLiteral("PRJ_NAME3"), QStringLiteral("海湾监测")},
        {QStringLiteral("QSSJ"), QStringLiteral("2009年03月")},
        {QStringLiteral("HTWCSJ"), QStringLiteral("2010年12月")},
        {QStringLiteral("SJWCSJ"), QStringLiteral("2011年06月")},
        {QStringLiteral("JXBGQZSJ"), QStringLiteral("2009年03月至2011年06月")},
        {QStringLiteral("YSSJ"), QStringLiteral("2010-7-5")},
        {QStringLiteral("HTBH"), QStringLiteral("CW-1")},
        {QStringLiteral("HTBH1"), QStringLiteral("CW-1")},
        {QStringLiteral("HTBHHEAD"), QStringLiteral("CW-1")},
        {QStringLiteral("JHLB1"), QStringLiteral("重大科技专项")},
        {QStringLiteral("JHLB2"), QStringLiteral("重大科技专项")},
        {QStringLiteral("FZR"), QStringLiteral("张三")},
        {QStringLiteral("FZR1"), QStringLiteral("张三")},
        {QStringLiteral("CDDW"), QStringLiteral("研究所")},
        {QStringLiteral("CDDW1"), QStringLiteral("研究所")},
    };
    // Only the prefix is compared, because the money totals are always appended after these
    // assignments.
    ASSERT_GE(m.list.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(m.list[i].field, expected[i].field) << i;
        EXPECT_EQ(m.list[i].text, expected[i].text) << i;
    }
}

TEST_F(FieldMapTest, MissingSourcesLeaveTheTemplateAloneButMoneyTotalsAreAlwaysWritten) {
    // With an empty Data, only today's date and the money totals and balances are written.
    const Mapped empty(QString{});
    EXPECT_EQ(empty.names(),
              QStringList({QStringLiteral("YSSJ"), QStringLiteral("jfly_HDYSS"),
                           QStringLiteral("jfly_ZQPZS"), QStringLiteral("jfly_SJDWS"),
                           QStringLiteral("jfzc_HDZCYS"), QStringLiteral("jfzc_SJZCZE"),
                           QStringLiteral("jfzc_SCZ_HDYS"), QStringLiteral("jfzc_SCZ_PZTZ"),
                           QStringLiteral("jfzc_SCZ_SJZC"), QStringLiteral("jfzc_ZE"),
                           QStringLiteral("jfzc_JY")}));
    // Nothing to total: empty totals, balances of 0, as the pages show them.
    EXPECT_EQ(empty["jfly_SJDWS"], QString());
    // Totals of nothing are empty, while the two balances print "0".
    EXPECT_EQ(empty["jfzc_ZE"], QStringLiteral("0"));
    EXPECT_EQ(empty["jfzc_JY"], QStringLiteral("0"));
    for (const char* what : {"jxbg/PRJ_NAME", "jxbg/JHLB", "jxbgdoc/QDCGZS", "cgcx/XL_QT"})
        EXPECT_TRUE(empty.unread.contains(QString::fromLatin1(what))) << what;
    // SQZL is read by both the indicator and the patent section but is reported unread only once.
    EXPECT_EQ(empty.unread.count(QStringLiteral("jxbg/SQZL")), 1); // looked for twice, named once

    // The period needs both months; an empty month stays empty.
    const Mapped half(
        form(QStringLiteral("jxbg"), field(QStringLiteral("QSSJ"), QStringLiteral("200903")) +
                                         field(QStringLiteral("HTWCSJ"), QString())));
    // The empty HTWCSJ is still written, as empty text. SJWCSJ is absent, so neither it nor the
    // period (which needs both QSSJ and SJWCSJ) is written.
    EXPECT_EQ(half["QSSJ"], QStringLiteral("2009年03月"));
    EXPECT_EQ(half["HTWCSJ"], QString());
    EXPECT_EQ(half.count(QStringLiteral("JXBGQZSJ")), 0);
    EXPECT_EQ(half.count(QStringLiteral("SJWCSJ")), 0);
}

// The project information page stores the category's code and shows the code table's label;
// the report prints the label.
TEST_F(FieldMapTest, PlanCategoryIsTheCodeTablesLabelOfTheStoredCode) {
    struct Case {
        const char* what;
        QString code;
        QString printed;
    };
    // "01" exists only as a JHTX code, so it is not treated as a plan category and prints as
    // itself. An empty code prints empty.
    const std::vector<Case> cases = {
        {"ordinary", QStringLiteral("0101"), fx::kOrdinary},
        {"the fund", QStringLiteral("0201"), fx::kFund},
        {"an entry nested deeper", QStringLiteral("0202"),
         QStringLiteral("市级科技创新专项资金项目")},
        {"a code the table lacks", QStringLiteral("0999"), QStringLiteral("0999")},
        {"a code of another list only", QStringLiteral("01"), QStringLiteral("01")},
        {"no code", QString(), QString()},
    };
    for (const Case& c : cases) {
        const Mapped m(planCategory(c.code));
        EXPECT_EQ(m["JHLB1"], c.printed) << c.what;
        EXPECT_EQ(m["JHLB2"], c.printed) << c.what;
    }

    // Without the code table every code stands for itself.
    ASSERT_TRUE(QFile::remove(folder.file(QStringLiteral("init.ini"))));
    EXPECT_EQ(Mapped(planCategory(QStringLiteral("0201")))["JHLB1"], QStringLiteral("0201"));
}

TEST_F(FieldMapTest, ScalarSourcesOfTheIndicatorAndCountSections) {
    // HTXSSR carries spaces. cgzb_HT has a CRLF line break and is printed as CGZB_HTGD, and
    // xyzb_WC is printed as XYZB_SJWC.
    const Mapped m(
        form(QStringLiteral("jxbg"), field(QStringLiteral("SQZL"), QStringLiteral("3")) +
                                         field(QStringLiteral("YFBLW"), QStringLiteral("10")) +
                                         field(QStringLiteral("SCI"), QStringLiteral("2")) +
                                         field(QStringLiteral("HTXSSR"), QStringLiteral(" 12 "))) +
        form(QStringLiteral("jxbgdoc"),
             field(QStringLiteral("cgzb_HT"), QStringLiteral("甲\r\n乙")) +
                 field(QStringLiteral("xyzb_WC"), QStringLiteral("丙"))));
    // Both the indicator and the patent section write the applied patents.
    EXPECT_EQ(m.count(QStringLiteral("SQZL1")), 2);
    EXPECT_EQ(m.count(QStringLiteral("SQZL2")), 2);
    EXPECT_EQ(m["SQZL2"], QStringLiteral("3"));
    EXPECT_EQ(m["YFBLW"], QStringLiteral("10"));
    // The spaces survive because HTXSSR is printed as text, not parsed as a number.
    EXPECT_EQ(m["HTXSSR"], QStringLiteral(" 12 ")); // plain: as stored
    // The CRLF line break becomes a single "\n".
    EXPECT_EQ(m["CGZB_HTGD"], QStringLiteral("甲\n乙"));
    EXPECT_EQ(m["XYZB_SJWC"], QStringLiteral("丙"));
    EXPECT_EQ(m["SCI"], QStringLiteral("2"));
    EXPECT_EQ(m.count(QStringLiteral("EI")), 0); // not in the report: the field keeps its own
}

// The publications page shows SCI + EI + ISTP in its total box, whatever copy of it was
// stored; the report prints that sum of the printed counts.
TEST_F(FieldMapTest, TheIndexedPapersTotalIsTheSumOfThePrintedCounts) {
    struct Case {
        const char* what;
        std::vector<std::pair<const char*, const char*>> stored;
        const char* total; // nullptr: none printed
    };
    // Cases: "stale copy" gives 2+3+4 = 9 and ignores the stored QTSL of 5. In "on the way", "2."
    // counts 2 while "" and "." add nothing. "x" is not a number and is skipped. When no part is
    // stored, QTSL is not written at all.
    const std::vector<Case> cases = {
        {"stale copy", {{"SCI", "2"}, {"EI", "3"}, {"ISTP", "4"}, {"QTSL", "5"}}, "9"},
        {"entries on the way", {{"SCI", "2."}, {"EI", ""}, {"ISTP", "."}, {"QTSL", "2"}}, "2"},
        {"one part only", {{"EI", "7"}, {"QTSL", "70"}}, "7"},
        {"no number", {{"SCI", "x"}, {"EI", "1"}}, "1"},
        {"no part stored", {{"QTSL", "5"}}, nullptr},
    };
    for (const Case& c : cases) {
        QString fields;
        for (const auto& [name, value] : c.stored)
            fields += field(QString::fromLatin1(name), QString::fromLatin1(value));
        const Mapped m(form(QStringLiteral("jxbg"), fields));
        EXPECT_EQ(m["QTSL"], c.total ? std::optional(QString::fromLatin1(c.total)) : std::nullopt)
            << c.what;
        // QTSL is never written twice, even when it is also stored.
        EXPECT_LE(m.count(QStringLiteral("QTSL")), 1) << c.what;
    }
}

// The participant numbers are summary counts of their own Form, printed as numbers.
TEST_F(FieldMapTest, ParticipantNumbersComeFromTheSummaryCounts) {
    // The counts sit in the cgqk element of the cgcx form. "12." prints as "12", and "0" is still
    // printed.
    const Mapped m(
        QStringLiteral("<Form Name=\"cgcx\"><cgqk>") +
        field(QStringLiteral("CYYF_ZSH"), QStringLiteral("12.")) +
        field(QStringLiteral("XL_QT"), QStringLiteral("0")) + QStringLiteral("</cgqk></Form>") +
        form(QStringLiteral("jxbg"), field(QStringLiteral("XW_BSH"), QStringLiteral("9"))));
    EXPECT_EQ(m[QStringLiteral("CYYF_ZSH")], QStringLiteral("12"));
    EXPECT_EQ(m[QStringLiteral("XL_QT")], QStringLiteral("0"));
    EXPECT_EQ(m.count(QStringLiteral("XW_BSH")), 0); // another Form's field of that name
}

// A figure left on the way to a number (as an earlier version stored "12." and a pasted
// ".5") is printed as the number it is; any other text as stored.
TEST_F(FieldMapTest, FiguresAndCountsPrintAnEntryOnTheWayAsItsNumber) {
    const Mapped m(
        form(QStringLiteral("jxbg"), field(QStringLiteral("HTXSSR"), QStringLiteral(".5")) +
                                         field(QStringLiteral("XSSR"), QStringLiteral("12.")) +
                                         field(QStringLiteral("FBLW"), QStringLiteral("3")) +
                                         field(QStringLiteral("YSQZL"), QStringLiteral("2.")) +
                                         field(QStringLiteral("GWKW"), QStringLiteral("."))) +
        form(QStringLiteral("gzsb"),
             rows(QStringLiteral("sbqk"), {{{QStringLiteral("DJ"), QStringLiteral("12.")},
                                            {QStringLiteral("GZTS"), QString()},
                                            {QStringLiteral("SBMC"), QStringLiteral("1.")}}})) +
        form(QStringLiteral("rcpy"),
             rows(QStringLiteral("rcqk"), {{{QStringLiteral("LN"), QStringLiteral("35.")}}})));
    // Numeric fields drop a trailing point or gain a leading zero: ".5" gives "0.5" and "." gives
    // "0". Row fields are named form_FIELD plus the 1-based row, an empty count stays empty, and
    // SBMC keeps "1." because it is a name column.
    const std::pair<const char*, const char*> printed[] = {
        {"HTXSSR", "0.5"},  {"XSSR", "12"},     {"FBLW", "3"},        {"YSQZL", "2"}, {"GWKW", "0"},
        {"gzsb_DJ1", "12"}, {"gzsb_GZTS1", ""}, {"gzsb_SBMC1", "1."}, // a name stays a name
        {"rcpy_LN1", "35"},
    };
    for (const auto& [name, text] : printed)
        EXPECT_EQ(m[QString::fromLatin1(name)], QString::fromLatin1(text)) << name;
}

// Text is cut into 200-character pieces, one per field, and the last field takes whatever remains.
// Empty text is one empty piece and 200 characters are one piece. 1000 characters over four fields
// give 200, 200, 200 and 400, and identical pieces are not merged.
TEST(FieldMapPieces, ConsecutivePiecesAndTheLastFieldTakesTheRest) {
    const QString a200 = QString(200, u'甲');
    const QString b200 = QString(200, u'乙');
    struct Case {
        const char* what;
        QString text;
        int fields;
        std::vector<QString> pieces;
    };
    const std::vector<Case> cases = {
        {"empty", QString(), 2, {QString()}},
        {"exactly 200", a200, 2, {a200}},
        {"201", a200 + u'乙', 2, {a200, QStringLiteral("乙")}},
        {"repeated passage is kept", a200 + a200 + u'丙', 4, {a200, a200, QStringLiteral("丙")}},
        {"310 into two fields", a200 + QString(110, u'乙'), 2, {a200, QString(110, u'乙')}},
        {"1000 into four fields",
         a200 + b200 + a200 + b200 + a200,
         4,
         {a200, b200, a200, b200 + a200}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(report::rules::pieces(c.text, c.fields), c.pieces) << c.what;

    // A character outside the BMP is never cut in two.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    // The text is 199 + 2 + 1 = 202 code units. A plain 200-unit cut would split the surrogate
    // pair, so the first piece stops at 199 and the pair moves to the second piece.
    const QString split = QString(199, u'甲') + emoji + QStringLiteral("乙");
    const auto parts = report::rules::pieces(split, 2);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], QString(199, u'甲'));
    EXPECT_EQ(parts[1], emoji + QStringLiteral("乙"));
}

TEST_F(FieldMapTest, NarrativeFamiliesGoIntoTheirFieldsInOrder) {
    // 900 characters give QDCGZS, QDCGZS1, QDCGZS2 and QDCGZS3. The first piece has no suffix, and
    // the last piece holds the remaining 300. A 201-character YFNR_HT puts its 201st character in
    // YFNR_HT1, and a short JFZCSM fills only the base field.
    const QString summary =
        QString(200, u'甲') + QString(200, u'乙') + QString(200, u'丙') + QString(300, u'丁');
    const Mapped m(
        form(QStringLiteral("jxbgdoc"), field(QStringLiteral("QDCGZS"), summary) +
                                            field(QStringLiteral("YFNR_HT"), QString(201, u'戊')) +
                                            field(QStringLiteral("JFZCSM"), QStringLiteral("短"))));
    EXPECT_EQ(m[QStringLiteral("QDCGZS")], QString(200, u'甲'));
    EXPECT_EQ(m[QStringLiteral("QDCGZS1")], QString(200, u'乙'));
    EXPECT_EQ(m[QStringLiteral("QDCGZS2")], QString(200, u'丙'));
    EXPECT_EQ(m[QStringLiteral("QDCGZS3")], QString(300, u'丁')); // nothing the page took is lost
    EXPECT_EQ(m[QStringLiteral("YFNR_HT1")], QStringLiteral("戊"));
    EXPECT_EQ(m[QStringLiteral("JFZCSM")], QStringLiteral("短"));
    EXPECT_EQ(m.count(QStringLiteral("JFZCSM1")), 0);
    const QStringList order = m.names();
    EXPECT_LT(order.indexOf(QStringLiteral("QDCGZS")), order.indexOf(QStringLiteral("QDCGZS3")));
}

TEST(FieldMapRules, AmountsBalancesAndMonths) {
    struct Case {
        QString in, amount, balance;
    };
    // amount leaves "0" empty but formats "0.0" as "0.00", while balance keeps zero as "0". Values
    // are rounded to two places, so 2.675 gives 2.68 and 99.995 gives 100.00. Leading zeros and
    // exponents are parsed, empty stays empty, and text that is not a number passes through
    // unchanged.
    const std::vector<Case> cases = {
        {QStringLiteral("0"), QString(), QStringLiteral("0")},
        {QStringLiteral("0.0"), QStringLiteral("0.00"), QStringLiteral("0.00")},
        {QStringLiteral("12.5"), QStringLiteral("12.50"), QStringLiteral("12.50")},
        {QStringLiteral("12."), QStringLiteral("12.00"), QStringLiteral("12.00")},
        {QStringLiteral(".5"), QStringLiteral("0.50"), QStringLiteral("0.50")},
        {QStringLiteral("2.675"), QStringLiteral("2.68"), QStringLiteral("2.68")},
        {QStringLiteral("99.995"), QStringLiteral("100.00"), QStringLiteral("100.00")},
        {QStringLiteral("-5.0"), QStringLiteral("-5.00"), QStringLiteral("-5.00")},
        {QStringLiteral("007"), QStringLiteral("7.00"), QStringLiteral("7.00")},
        {QStringLiteral("1e3"), QStringLiteral("1000.00"), QStringLiteral("1000.00")},
        {QString(), QString(), QString()},
        {QStringLiteral("abc"), QStringLiteral("abc"), QStringLiteral("abc")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(report::rules::amount(c.in), c.amount) << c.in.toStdString();
        EXPECT_EQ(report::rules::balance(c.in), c.balance) << c.in.toStdString();
    }
    // "200903" becomes the year, 年, the two-digit month and 月.
    EXPECT_EQ(report::rules::month(QStringLiteral("200903")), QStringLiteral("2009年03月"));
    EXPECT_EQ(report::rules::month(QString()), QString());
}

TEST_F(FieldMapTest, FundingRowsAreFoundBySourceAndTotalledAsPrinted) {
    QString income;
    // The rows are shuffled, and each is printed at the position of its Source number, not its
    // place in the document.
    for (int source : {3, 7, 1, 5, 2, 6, 4})
        income += money(QStringLiteral("Income"), QString::number(source),
                        {{"HDYSS", QString::number(source)},
                         {"ZQPZS", QStringLiteral("0")},
                         {"SJDWS", QStringLiteral("%1.5").arg(source)}});
    // Rows no source of the page stands for: a second row of a source, a totals row some
    // program stored, a source written otherwise.
    for (const char* source : {"2", "8", "03", " 4", ""})
        income += money(QStringLiteral("Income"), QString::fromLatin1(source),
                        {{"HDYSS", QStringLiteral("1000")}, {"SJDWS", QStringLiteral("1000")}});
    const Mapped m(form(QStringLiteral("jfly"), income));
    for (int i = 1; i <= 7; ++i) {
        EXPECT_EQ(m[QStringLiteral("jfly_HDYSS%1").arg(i)], QStringLiteral("%1.00").arg(i));
        EXPECT_EQ(m[QStringLiteral("jfly_ZQPZS%1").arg(i)], QString());
        EXPECT_EQ(m[QStringLiteral("jfly_SJDWS%1").arg(i)], QStringLiteral("%1.50").arg(i));
    }
    EXPECT_EQ(m.count(QStringLiteral("jfly_HDYSS8")), 0);
    // The HDYSS total is 1+…+7 = 28.00 and the SJDWS total is 28 + 7×0.5 = 31.50. Every ZQPZS is
    // "0", whose amount is empty, so that total is empty too.
    EXPECT_EQ(m["jfly_HDYSS"], QStringLiteral("28.00"));
    EXPECT_EQ(m["jfly_ZQPZS"], QString());
    EXPECT_EQ(m["jfly_SJDWS"], QStringLiteral("31.50"));
    // YSSJ is at index 0, followed by 7 rows × 3 columns = 21 row assignments, so the first total
    // sits at index 22.
    EXPECT_EQ(m.names().indexOf(QStringLiteral("jfly_HDYSS")), 1 + 7 * 3); // after the rows
}

// The totals and the two balances are what the pages show, computed from the amounts the
// report prints: the balance of all funds is the received total less the actual spending,
// the city's the city finance allocation received (second source) less its spending.
TEST_F(FieldMapTest, TotalsAndBalancesAreComputedFromThePrintedAmounts) {
    using Amounts = std::vector<std::pair<const char*, const char*>>;
    struct Case {
        const char* what;
        std::vector<std::pair<int, Amounts>> sources, items;
        std::vector<std::pair<const char*, const char*>> printed;
    };
    const auto rowsOf = [](const char* element, const std::vector<std::pair<int, Amounts>>& rows) {
        QString out;
        for (const auto& [source, amounts] : rows) {
            std::vector<std::pair<const char*, QString>> values;
            for (const auto& [name, value] : amounts)
                values.emplace_back(name, QString::fromLatin1(value));
            out += money(QString::fromLatin1(element), QString::number(source), values);
        }
        return out;
    };
    // Traces: in "balanced", 15 received less 15 spent gives ZE "0", and source 2's 5 less 5 gives
    // JY "0". In "overspent", 0.50 − 3.25 = −2.75 and 0.50 − 1.00 = −0.50. In "left over", 167.50
    // − 80.50 = 87.00 and 60.50 − 50 = 10.50. In "rounded", each 1.005 prints 1.01 and the total
    // is 2.02, not 2.01. "abc" is left out of its total, so JY is 1.01 − 0.
    const std::vector<Case> cases = {
        {"balanced",
         {{1, {{"SJDWS", "10"}}}, {2, {{"SJDWS", "5"}}}},
         {{1, {{"SJZCZE", "10"}, {"SCZ_SJZC", "5"}}}, {4, {{"SJZCZE", "5"}}}},
         {{"jfly_SJDWS", "15.00"},
          {"jfzc_SJZCZE", "15.00"},
          {"jfzc_SCZ_SJZC", "5.00"},
          {"jfzc_ZE", "0"},
          {"jfzc_JY", "0"}}},
        {"overspent, entries on the way",
         {{2, {{"HDYSS", ".5"}, {"SJDWS", ".5"}}}},
         {{1, {{"SJZCZE", "3.25"}, {"SCZ_SJZC", "1."}, {"HDZCYS", "12."}}}},
         {{"jfly_HDYSS", "0.50"},
          {"jfzc_HDZCYS", "12.00"},
          {"jfzc_SJZCZE", "3.25"},
          {"jfzc_ZE", "-2.75"},
          {"jfzc_JY", "-0.50"}}},
        {"left over, city received from the second source only",
         {{1, {{"SJDWS", "100"}}}, {2, {{"SJDWS", "60.5"}}}, {3, {{"SJDWS", "7"}}}},
         {{1, {{"SJZCZE", "80.05"}, {"SCZ_SJZC", "50"}}}, {13, {{"SJZCZE", "0.45"}}}},
         {{"jfly_SJDWS", "167.50"},
          {"jfzc_SJZCZE", "80.50"},
          {"jfzc_ZE", "87.00"},
          {"jfzc_JY", "10.50"}}},
        {"city columns",
         {},
         {{1, {{"SCZ_HDYS", "1.1"}, {"SCZ_PZTZ", "0"}}},
          {2, {{"SCZ_HDYS", "2.2"}, {"SCZ_PZTZ", "-1"}}}},
         {{"jfzc_SCZ_HDYS", "3.30"}, {"jfzc_SCZ_PZTZ", "-1.00"}, {"jfzc_ZE", "0"}}},
        // Each column adds up on paper: rounded amounts are summed as printed.
        {"rounded amounts",
         {{1, {{"SJDWS", "1.005"}}}, {2, {{"SJDWS", "1.005"}}}},
         {{1, {{"SCZ_SJZC", "abc"}}}},
         {{"jfly_SJDWS1", "1.01"},
          {"jfly_SJDWS", "2.02"},
          {"jfzc_SCZ_SJZC1", "abc"},
          {"jfzc_SCZ_SJZC", ""},
          {"jfzc_ZE", "2.02"},
          {"jfzc_JY", "1.01"}}},
    };
    for (const Case& c : cases) {
        // Category "0101" puts the 13-row expenditure page in force, so row 13 in "left over" is
        // counted.
        const Mapped m(planCategory(QStringLiteral("0101")) +
                       form(QStringLiteral("jfly"), rowsOf("Income", c.sources)) +
                       form(QStringLiteral("jfzc"), rowsOf("zcqk", c.items)));
        for (const auto& [name, text] : c.printed)
            EXPECT_EQ(m[name], QString::fromLatin1(text)) << c.what << ": " << name;
    }
}

// The expenditure page of the innovation fund has nine subjects, the other thirteen; rows
// beyond the page in force are neither printed nor counted.
TEST_F(FieldMapTest, ExpenditureRowsAreThoseOfThePageTheCategoryPutsInForce) {
    QString table;
    // HDZCYS holds the row number, so 13 rows total 91 and 9 rows total 45. Each SCZ_SJZC of 3
    // totals 3 × rows. With no income, JY is minus that total.
    for (int w = 1; w <= 13; ++w)
        table += money(QStringLiteral("zcqk"), QString::number(w),
                       {{"HDZCYS", QString::number(w)},
                        {"SJZCZE", QStringLiteral("0")},
                        {"SCZ_HDYS", QStringLiteral("1")},
                        {"SCZ_PZTZ", QStringLiteral("2")},
                        {"SCZ_SJZC", QStringLiteral("3")}});
    struct Case {
        QString code;
        int rows;
        const char* budget;
    };
    // "0202" has parent "02" like the fund, yet it still gets the 13-row page.
    for (const Case& c :
         {Case{QStringLiteral("0101"), 13, "91.00"}, Case{QStringLiteral("0201"), 9, "45.00"},
          // Only the fund itself has the fund's page.
          Case{QStringLiteral("0202"), 13, "91.00"}}) {
        SCOPED_TRACE(c.code.toStdString());
        const Mapped m(planCategory(c.code) + form(QStringLiteral("jfzc"), table));
        const QString last = QString::number(c.rows);
        EXPECT_EQ(m[QStringLiteral("jfzc_HDZCYS") + last], last + QStringLiteral(".00"));
        // Each SJZCZE of "0" prints empty, so its total is empty as well.
        EXPECT_EQ(m[QStringLiteral("jfzc_SJZCZE") + last], QString());
        EXPECT_EQ(m[QStringLiteral("jfzc_SCZ_SJZC") + last], QStringLiteral("3.00"));
        EXPECT_EQ(m.count(QStringLiteral("jfzc_HDZCYS%1").arg(c.rows + 1)), 0);
        EXPECT_EQ(m["jfzc_HDZCYS"], QString::fromLatin1(c.budget));
        EXPECT_EQ(m["jfzc_SJZCZE"], QString());
        EXPECT_EQ(m["jfzc_SCZ_SJZC"], QStringLiteral("%1.00").arg(3 * c.rows));
        EXPECT_EQ(m["jfzc_JY"], QStringLiteral("-%1.00").arg(3 * c.rows));
    }
}

TEST_F(FieldMapTest, RowSectionsStopAtTheirLimits) {
    struct Section {
        const char* form;
        const char* row;
        const char* rowField;
        const char* prefix;
        int limit;
    };
    const std::vector<Section> sections = {
        // Every row the result pages hold.
        {"sqzl", "zlqk", "SHQSHQSJ", "sqzl_SHQSHQSJ", 10},
        {"fblz", "lzqk", "CBSH", "fblz_CBSH", 10},
        {"rcpy", "rcqk", "BYYX", "rcpy_BYYX", 10},
        {"jdcg", "cgqk", "JDDW", "jdcg_JDDW", 10},
        {"hjcg", "hjqk", "DJ", "hjcg_DJ", 10},
        {"gzsb", "sbqk", "GZTS", "gzsb_GZTS", 12},
    };
    for (const Section& s : sections) {
        std::vector<std::map<QString, QString>> values;
        // One row beyond each limit is written so the test can check that the extra row is
        // dropped.
        for (int i = 1; i <= s.limit + 1; ++i)
            values.push_back({{QString::fromLatin1(s.rowField), QStringLiteral("值%1").arg(i)}});
        const Mapped m(form(QString::fromLatin1(s.form), rows(QString::fromLatin1(s.row), values)));
        const QString prefix = QString::fromLatin1(s.prefix);
        EXPECT_EQ(m[prefix + u'1'], QStringLiteral("值1")) << s.form;
        EXPECT_EQ(m[prefix + QString::number(s.limit)], QStringLiteral("值%1").arg(s.limit))
            << s.form;
        EXPECT_EQ(m.count(prefix + QString::number(s.limit + 1)), 0) << s.form;
    }
}

// A Form counts only directly below Data, the first of its name: a list nested inside
// another form, or a second form of a name, is not the report's, wherever it stands.
TEST_F(FieldMapTest, OnlyTheReportsOwnFormsArePrinted) {
    // Builds a top-level-style sqzl form with one patent row; where it is placed decides whether
    // it counts.
    const auto patents = [](const char* name) {
        return form(
            QStringLiteral("sqzl"),
            rows(QStringLiteral("zlqk"), {{{QStringLiteral("ZLMC"), QString::fromUtf8(name)}}}));
    };
    const QString project = field(QStringLiteral("PRJ_NAME"), QStringLiteral("真项目"));
    struct Case {
        const char* what;
        QString content;
        const char* patent;  // UTF-8; nullptr: none printed
        const char* project; // the same
    };
    const auto printed = [](const char* text) {
        return text ? std::optional(QString::fromUtf8(text)) : std::nullopt;
    };
    // Traces: sqzl nested in jxbg is ignored while that jxbg still counts. Of two sqzl forms only
    // the first is used. A form under Other is ignored. A jxbg nested in cddw is skipped even
    // though it comes first, and the later top-level jxbg is used.
    const std::vector<Case> cases = {
        {"nested in jxbg before the list",
         form(QStringLiteral("jxbg"), project + patents("嵌套")) + patents("专利"), "专利",
         "真项目"},
        {"nested in jxbg only", form(QStringLiteral("jxbg"), project + patents("嵌套")), nullptr,
         "真项目"},
        {"a second list", patents("专利") + patents("第二份"), "专利", nullptr},
        {"below another element",
         QStringLiteral("<Other>") + patents("嵌套") + QStringLiteral("</Other>"), nullptr,
         nullptr},
        {"a project form nested in a list first",
         form(QStringLiteral("cddw"), form(QStringLiteral("jxbg"), field(QStringLiteral("PRJ_NAME"),
                                                                         QStringLiteral("假")))) +
             form(QStringLiteral("jxbg"), project),
         nullptr, "真项目"},
    };
    for (const Case& c : cases) {
        const Mapped m(c.content);
        EXPECT_EQ(m["sqzl_ZLMC1"], printed(c.patent)) << c.what;
        EXPECT_EQ(m.count(QStringLiteral("sqzl_ZLMC2")), 0) << c.what;
        EXPECT_EQ(m["PRJ_NAME1"], printed(c.project)) << c.what;
    }
}

// Five units print from WCDW_0 up to WCDW_3 only. The member flagged with SFFZR "1" goes to the
// unsuffixed cyry fields, and the others are numbered from 1 in document order, skipping the
// leader.
TEST_F(FieldMapTest, UnitsFromZeroAndMembersAsTheMembersPageShowsThem) {
    std::vector<std::map<QString, QString>> units;
    for (int i = 1; i <= 5; ++i)
        units.push_back({{QStringLiteral("DWMC"), QStringLiteral("单位%1").arg(i)}});
    const auto member = [](const QString& name, const char* leader) {
        return std::map<QString, QString>{{QStringLiteral("XM"), name},
                                          {QStringLiteral("SFFZR"), QString::fromLatin1(leader)},
                                          {QStringLiteral("ZC"), name + QStringLiteral("职称")}};
    };
    const QString unitForm = form(QStringLiteral("cddw"), rows(QStringLiteral("dwqk"), units));
    const auto members = [&](const std::vector<std::map<QString, QString>>& list) {
        return Mapped(unitForm + form(QStringLiteral("cyry"), rows(QStringLiteral("ryqk"), list)));
    };

    // The leader stands third in the rows but is printed first, without a suffix, so 丙 becomes
    // XM3.
    const Mapped m =
        members({member(QStringLiteral("甲"), "0"), member(QStringLiteral("乙"), "0"),
                 member(QStringLiteral("负责人"), "1"), member(QStringLiteral("丙"), "0")});
    EXPECT_EQ(m["WCDW_0"], QStringLiteral("单位1"));
    EXPECT_EQ(m["WCDW_3"], QStringLiteral("单位4"));
    EXPECT_EQ(m.count(QStringLiteral("WCDW_4")), 0);
    EXPECT_EQ(m["cyry_XM1"], QStringLiteral("甲"));
    EXPECT_EQ(m["cyry_XM2"], QStringLiteral("乙"));
    EXPECT_EQ(m["cyry_XM"], QStringLiteral("负责人"));
    EXPECT_EQ(m["cyry_ZC"], QStringLiteral("负责人职称"));
    EXPECT_EQ(m["cyry_XM3"], QStringLiteral("丙"));
    EXPECT_EQ(m.count(QStringLiteral("cyry_XM4")), 0);

    // The page puts the first leader on top and lists a second one with the others.
    const Mapped twoLeaders =
        members({member(QStringLiteral("甲"), "1"), member(QStringLiteral("乙"), "1")});
    EXPECT_EQ(twoLeaders.count(QStringLiteral("cyry_XM")), 1);
    EXPECT_EQ(twoLeaders["cyry_XM"], QStringLiteral("甲"));
    EXPECT_EQ(twoLeaders["cyry_XM1"], QStringLiteral("乙"));

    // Without a flag the first row stands on top, as the page shows it; eleven rows follow.
    std::vector<std::map<QString, QString>> many;
    // Of 40 unflagged rows, row 0 takes the top and rows 1–11 follow. Only the top member writes
    // the unsuffixed ZC, so cyry_ZC is written once.
    for (int i = 0; i < 40; ++i)
        many.push_back(member(QStringLiteral("成员%1").arg(i), "0"));
    const Mapped unflagged = members(many);
    EXPECT_EQ(unflagged["cyry_XM"], QStringLiteral("成员0"));
    EXPECT_EQ(unflagged["cyry_XM11"], QStringLiteral("成员11"));
    EXPECT_EQ(unflagged.count(QStringLiteral("cyry_XM12")), 0);
    EXPECT_EQ(unflagged.count(QStringLiteral("cyry_ZC")), 1);

    // With no cddw form present, the leader's top-row field is not written, even though a flagged
    // member exists.
    const Mapped noUnits(form(QStringLiteral("cyry"),
                              rows(QStringLiteral("ryqk"), {member(QStringLiteral("甲"), "1")})));
    EXPECT_FALSE(noUnits.names().contains(QStringLiteral("cyry_XM")));
}
