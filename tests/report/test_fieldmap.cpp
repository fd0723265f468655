#include "TestSupport.h"
#include "report/FieldMap.h"
#include "store/Clock.h"

#include <QDate>

#include <gtest/gtest.h>

#include <map>
#include <memory>

using report::Assignment;
using report::LivePageValues;

namespace {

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
        out += u'<' + element + u'>';
        for (const auto& [name, value] : row)
            out += field(name, value);
        out += QStringLiteral("</") + element + u'>';
    }
    return out;
}

// The assignments for a report document with the given content below Data.
class Mapped {
public:
    explicit Mapped(const QString& dataContent, const LivePageValues& live = {}) {
        doc_ = std::make_unique<store::XmlDocument>();
        EXPECT_TRUE(doc_->loadBytes(
            (QStringLiteral("<Data>") + dataContent + QStringLiteral("</Data>")).toUtf8()));
        list = report::bookmarkMap(*doc_, live);
    }
    // The text a field ends up with: the last assignment wins.
    std::optional<QString> operator[](const QString& name) const {
        std::optional<QString> text;
        for (const Assignment& a : list)
            if (a.field == name)
                text = a.text;
        return text;
    }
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
    std::vector<Assignment> list;

private:
    std::unique_ptr<store::XmlDocument> doc_;
};

class FieldMapTest : public ::testing::Test {
protected:
    void SetUp() override { store::setTodayForTests(QDate(2010, 7, 5)); }
    void TearDown() override { store::setTodayForTests(QDate()); }
};

} // namespace

TEST_F(FieldMapTest, ProjectDataInTheOrderOfTheReportWithMonthPeriodAndToday) {
    LivePageValues live;
    live.planCategory = QStringLiteral("重大科技专项");
    const Mapped m(
        form(QStringLiteral("jxbg"), field(QStringLiteral("PRJ_NAME"), QStringLiteral("海湾监测")) +
                                         field(QStringLiteral("QSSJ"), QStringLiteral("200903")) +
                                         field(QStringLiteral("HTWCSJ"), QStringLiteral("201012")) +
                                         field(QStringLiteral("SJWCSJ"), QStringLiteral("201106")) +
                                         field(QStringLiteral("HTBH"), QStringLiteral("CW-1")) +
                                         field(QStringLiteral("FZR"), QStringLiteral("张三")) +
                                         field(QStringLiteral("CDDW"), QStringLiteral("研究所"))),
        live);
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
    ASSERT_GE(m.list.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(m.list[i].field, expected[i].field) << i;
        EXPECT_EQ(m.list[i].text, expected[i].text) << i;
    }
}

TEST_F(FieldMapTest, MissingSourcesLeaveTheTemplateAloneButPageValuesAreAlwaysWritten) {
    const Mapped empty(QString{});
    EXPECT_EQ(empty.names(),
              QStringList({QStringLiteral("YSSJ"), QStringLiteral("JHLB1"), QStringLiteral("JHLB2"),
                           QStringLiteral("jfly_HDYSS"), QStringLiteral("jfly_ZQPZS"),
                           QStringLiteral("jfly_SJDWS"), QStringLiteral("jfzc_HDZCYS"),
                           QStringLiteral("jfzc_SJZCZE"), QStringLiteral("jfzc_SCZ_HDYS"),
                           QStringLiteral("jfzc_SCZ_PZTZ"), QStringLiteral("jfzc_SCZ_SJZC"),
                           QStringLiteral("jfzc_ZE"), QStringLiteral("jfzc_JY")}));

    // The period needs both months; an empty month stays empty.
    const Mapped half(
        form(QStringLiteral("jxbg"), field(QStringLiteral("QSSJ"), QStringLiteral("200903")) +
                                         field(QStringLiteral("HTWCSJ"), QString())));
    EXPECT_EQ(half[QStringLiteral("QSSJ")], QStringLiteral("2009年03月"));
    EXPECT_EQ(half[QStringLiteral("HTWCSJ")], QString());
    EXPECT_EQ(half.count(QStringLiteral("JXBGQZSJ")), 0);
    EXPECT_EQ(half.count(QStringLiteral("SJWCSJ")), 0);
}

TEST_F(FieldMapTest, ScalarSourcesOfTheIndicatorAndCountSections) {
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
    EXPECT_EQ(m[QStringLiteral("SQZL2")], QStringLiteral("3"));
    EXPECT_EQ(m[QStringLiteral("YFBLW")], QStringLiteral("10"));
    EXPECT_EQ(m[QStringLiteral("HTXSSR")], QStringLiteral(" 12 ")); // plain: as stored
    EXPECT_EQ(m[QStringLiteral("CGZB_HTGD")], QStringLiteral("甲\n乙"));
    EXPECT_EQ(m[QStringLiteral("XYZB_SJWC")], QStringLiteral("丙"));
    EXPECT_EQ(m[QStringLiteral("SCI")], QStringLiteral("2"));
    EXPECT_EQ(m.count(QStringLiteral("EI")), 0); // not in the document: the field keeps its own
}

// The participant numbers are summary counts of their own Form, printed as numbers.
TEST_F(FieldMapTest, ParticipantNumbersComeFromTheSummaryCounts) {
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
    const std::pair<const char*, const char*> printed[] = {
        {"HTXSSR", "0.5"},  {"XSSR", "12"},     {"FBLW", "3"},        {"YSQZL", "2"}, {"GWKW", "0"},
        {"gzsb_DJ1", "12"}, {"gzsb_GZTS1", ""}, {"gzsb_SBMC1", "1."}, // a name stays a name
        {"rcpy_LN1", "35"},
    };
    for (const auto& [name, text] : printed)
        EXPECT_EQ(m[QString::fromLatin1(name)], QString::fromLatin1(text)) << name;
}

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
    const QString split = QString(199, u'甲') + emoji + QStringLiteral("乙");
    const auto parts = report::rules::pieces(split, 2);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0], QString(199, u'甲'));
    EXPECT_EQ(parts[1], emoji + QStringLiteral("乙"));
}

TEST_F(FieldMapTest, NarrativeFamiliesGoIntoTheirFieldsInOrder) {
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
    EXPECT_EQ(report::rules::month(QStringLiteral("200903")), QStringLiteral("2009年03月"));
    EXPECT_EQ(report::rules::month(QString()), QString());
}

TEST_F(FieldMapTest, FundingRowsAreFoundBySourceAndTotalsComeFromThePage) {
    QString income;
    for (int source : {3, 7, 1, 5, 2, 6, 4})
        income += QStringLiteral("<Income Source=\"%1\"><Money Name=\"KM\">k</Money>"
                                 "<Money Name=\"HDYSS\">%1</Money><Money Name=\"ZQPZS\">0</Money>"
                                 "<Money Name=\"SJDWS\">%1.5</Money></Income>")
                      .arg(source);
    LivePageValues live;
    live.fundingBudgetTotal = QStringLiteral("28");
    live.fundingAdjustmentTotal = QStringLiteral("0");
    live.fundingReceivedTotal = QStringLiteral("31.5");
    const Mapped m(form(QStringLiteral("jfly"), income), live);
    for (int i = 1; i <= 7; ++i) {
        EXPECT_EQ(m[QStringLiteral("jfly_HDYSS%1").arg(i)], QStringLiteral("%1.00").arg(i));
        EXPECT_EQ(m[QStringLiteral("jfly_ZQPZS%1").arg(i)], QString());
        EXPECT_EQ(m[QStringLiteral("jfly_SJDWS%1").arg(i)], QStringLiteral("%1.50").arg(i));
    }
    EXPECT_EQ(m[QStringLiteral("jfly_HDYSS")], QStringLiteral("28.00"));
    EXPECT_EQ(m[QStringLiteral("jfly_ZQPZS")], QString());
    EXPECT_EQ(m[QStringLiteral("jfly_SJDWS")], QStringLiteral("31.50"));
    EXPECT_EQ(m.names().indexOf(QStringLiteral("jfly_HDYSS")), 7 * 3 + 3); // after the rows
}

TEST_F(FieldMapTest, ExpenditureRowsAsStoredForEitherPageAndTheChosenPagesTotals) {
    LivePageValues live;
    live.expenditureBudgetTotal = QStringLiteral("120");
    live.expenditureActualTotal = QStringLiteral("0");
    live.cityBudgetTotal = QStringLiteral("60.5");
    live.cityAdjustmentTotal = QStringLiteral("0.0");
    live.cityActualTotal = QStringLiteral("50");
    live.overallBalance = QStringLiteral("0");
    live.cityBalance = QStringLiteral("-5.0");
    for (int n : {13, 9}) {
        QString table;
        for (int w = 1; w <= n; ++w)
            table += QStringLiteral(
                         "<zcqk Source=\"%1\"><Money Name=\"KM\">k</Money>"
                         "<Money Name=\"HDZCYS\">%1</Money><Money Name=\"SJZCZE\">0</Money>"
                         "<Money Name=\"SCZ_HDYS\">1</Money><Money Name=\"SCZ_PZTZ\">2</Money>"
                         "<Money Name=\"SCZ_SJZC\">3</Money></zcqk>")
                         .arg(w);
        const Mapped m(form(QStringLiteral("jfzc"), table), live);
        EXPECT_EQ(m[QStringLiteral("jfzc_HDZCYS%1").arg(n)], QStringLiteral("%1.00").arg(n));
        EXPECT_EQ(m[QStringLiteral("jfzc_SJZCZE%1").arg(n)], QString());
        EXPECT_EQ(m[QStringLiteral("jfzc_SCZ_SJZC%1").arg(n)], QStringLiteral("3.00"));
        EXPECT_EQ(m.count(QStringLiteral("jfzc_HDZCYS%1").arg(n + 1)), 0);
        EXPECT_EQ(m[QStringLiteral("jfzc_HDZCYS")], QStringLiteral("120.00"));
        EXPECT_EQ(m[QStringLiteral("jfzc_SJZCZE")], QString());
        EXPECT_EQ(m[QStringLiteral("jfzc_SCZ_HDYS")], QStringLiteral("60.50"));
        EXPECT_EQ(m[QStringLiteral("jfzc_SCZ_PZTZ")], QStringLiteral("0.00"));
        EXPECT_EQ(m[QStringLiteral("jfzc_ZE")], QStringLiteral("0"));
        EXPECT_EQ(m[QStringLiteral("jfzc_JY")], QStringLiteral("-5.00"));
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

TEST_F(FieldMapTest, RowSectionsNeedTheirFormDirectlyBelowData) {
    const QString patent =
        rows(QStringLiteral("zlqk"), {{{QStringLiteral("ZLMC"), QStringLiteral("专利")}}});
    EXPECT_EQ(Mapped(form(QStringLiteral("sqzl"), patent))[QStringLiteral("sqzl_ZLMC1")],
              QStringLiteral("专利"));
    EXPECT_EQ(Mapped(QStringLiteral("<Other>") + form(QStringLiteral("sqzl"), patent) +
                     QStringLiteral("</Other>"))
                  .count(QStringLiteral("sqzl_ZLMC1")),
              0);
}

TEST_F(FieldMapTest, UnitsFromZeroAndMembersNumberedPastTheLeader) {
    std::vector<std::map<QString, QString>> units;
    for (int i = 1; i <= 5; ++i)
        units.push_back({{QStringLiteral("DWMC"), QStringLiteral("单位%1").arg(i)}});
    const auto member = [](const QString& name, const char* leader) {
        return std::map<QString, QString>{{QStringLiteral("XM"), name},
                                          {QStringLiteral("SFFZR"), QString::fromLatin1(leader)},
                                          {QStringLiteral("ZC"), name + QStringLiteral("职称")}};
    };
    const QString unitForm = form(QStringLiteral("cddw"), rows(QStringLiteral("dwqk"), units));

    const Mapped m(
        unitForm +
        form(QStringLiteral("cyry"),
             rows(QStringLiteral("ryqk"),
                  {member(QStringLiteral("甲"), "0"), member(QStringLiteral("乙"), "0"),
                   member(QStringLiteral("负责人"), "1"), member(QStringLiteral("丙"), "0")})));
    EXPECT_EQ(m[QStringLiteral("WCDW_0")], QStringLiteral("单位1"));
    EXPECT_EQ(m[QStringLiteral("WCDW_3")], QStringLiteral("单位4"));
    EXPECT_EQ(m.count(QStringLiteral("WCDW_4")), 0);
    EXPECT_EQ(m[QStringLiteral("cyry_XM1")], QStringLiteral("甲"));
    EXPECT_EQ(m[QStringLiteral("cyry_XM2")], QStringLiteral("乙"));
    EXPECT_EQ(m[QStringLiteral("cyry_XM")], QStringLiteral("负责人"));
    EXPECT_EQ(m[QStringLiteral("cyry_ZC")], QStringLiteral("负责人职称"));
    EXPECT_EQ(m[QStringLiteral("cyry_XM3")], QStringLiteral("丙"));
    EXPECT_EQ(m.count(QStringLiteral("cyry_XM4")), 0);

    const Mapped twoLeaders(
        unitForm + form(QStringLiteral("cyry"),
                        rows(QStringLiteral("ryqk"), {member(QStringLiteral("甲"), "1"),
                                                      member(QStringLiteral("乙"), "1")})));
    EXPECT_EQ(twoLeaders.count(QStringLiteral("cyry_XM")), 2);
    EXPECT_EQ(twoLeaders[QStringLiteral("cyry_XM")], QStringLiteral("乙"));
    EXPECT_EQ(twoLeaders.count(QStringLiteral("cyry_XM1")), 0);

    const Mapped noUnits(form(QStringLiteral("cyry"),
                              rows(QStringLiteral("ryqk"), {member(QStringLiteral("甲"), "1")})));
    EXPECT_FALSE(noUnits.names().contains(QStringLiteral("cyry_XM")));
}
