// The rules of the report judge the model alone: what a saved report says, not what a
// page happens to show, with each problem on its page and stored value.
#include "TestSupport.h"
#include "store/ReportReader.h"
#include "store/Rules.h"
#include "store/UnitCode.h"

#include <algorithm>

#include <gtest/gtest.h>

#include <vector>

using store::Report;
using store::rules::Finding;
using testing_support::TempProgramFolder;

namespace {

// Parses the forms inside a Data root from memory, so no file is involved, and passes ownership of
// the tree to ReportReader::read. A parse failure is recorded as a test failure, but the reader
// still runs.
Report reportOf(const QString& forms) {
    auto doc = std::make_unique<store::XmlDocument>();
    const QString xml = QStringLiteral("<Data>%1</Data>").arg(forms);
    EXPECT_TRUE(doc->loadBytes(xml.toUtf8())) << xml.toStdString();
    return store::ReportReader::read(std::move(doc));
}

// A form of fields; the summary counts ("cgcx") stand in its one `cgqk` element.
QString fields(const char* form,
               std::initializer_list<std::pair<const char*, const char*>> values) {
    // Names and values are inserted without escaping, so test values must not contain XML markup
    // characters.
    const bool summary = qstrcmp(form, "cgcx") == 0;
    QString xml = QStringLiteral("<Form Name=\"%1\">").arg(QString::fromLatin1(form));
    if (summary)
        xml += QStringLiteral("<cgqk>");
    for (const auto& [name, value] : values)
        xml += QStringLiteral("<Field Name=\"%1\" Type=\"String\">%2</Field>")
                   .arg(QString::fromLatin1(name), QString::fromUtf8(value));
    return xml + (summary ? QStringLiteral("</cgqk></Form>") : QStringLiteral("</Form>"));
}

// A list: one row element per row, each a list of name=value pairs.
QString
list(const char* form, const char* row,
     std::initializer_list<std::initializer_list<std::pair<const char*, const char*>>> rows) {
    // An empty row list yields an empty Form element, as used by the nothing-received and
    // completeness cases.
    QString xml = QStringLiteral("<Form Name=\"%1\">").arg(QString::fromLatin1(form));
    for (const auto& values : rows) {
        xml += QStringLiteral("<%1>").arg(QString::fromLatin1(row));
        for (const auto& [name, value] : values)
            xml += QStringLiteral("<Field Name=\"%1\" Type=\"String\">%2</Field>")
                       .arg(QString::fromLatin1(name), QString::fromUtf8(value));
        xml += QStringLiteral("</%1>").arg(QString::fromLatin1(row));
    }
    return xml + QStringLiteral("</Form>");
}

// "page|message|form.field[row]", so a table of expectations reads as the user would.
std::vector<std::string> described(const QList<Finding>& findings) {
    std::vector<std::string> out;
    for (const Finding& f : findings) {
        QString place;
        // A finding without a place leaves the third part empty, as the missing-page entries
        // expect. A negative row adds no [n] suffix.
        if (f.place) {
            place = f.place->form.str() + u'.' + f.place->field.str();
            if (f.place->row >= 0)
                place += QStringLiteral("[%1]").arg(f.place->row);
        }
        out.push_back((f.page + u'|' + f.message + u'|' + place).toStdString());
    }
    return out;
}

// Builds the same page|message|place string that described produces, so the expectations compare
// as plain strings.
std::string d(const char* page, const char* message, const char* place) {
    return std::string(page) + '|' + message + '|' + place;
}

} // namespace

TEST(Rules, EachPageJudgesItsStoredValues) {
    struct Case {
        const char* name;
        QString forms;
        const char* page;
        std::vector<std::string> expected;
    };
    const std::string priceMessage = "请填写单价5万元及以上的大型仪器和成套设备！";
    // The expected bad-code message comes from unitCodeProblem itself, so the test follows its
    // wording. The assertion ensures the sample code really is rejected.
    const std::string badCode = store::unitCodeProblem(QStringLiteral("12345678-9")).toStdString();
    ASSERT_FALSE(badCode.empty());
    // In the equipment case the message counts rows from one (第2行) while the place counts from
    // zero ([1]). The members case expects only ZZDW[2], though row 0 also lacks WCGZ, so only the
    // last problem among named rows is reported. The nested sqzl inside form x is not read as the
    // patent list.
    const std::vector<Case> cases = {
        {"a page whose forms were never written has nothing to judge", QString(), "Form5", {}},
        {"patents: the counts, then the list, which a nested form does not fill",
         fields("jxbg", {{"SQZL", "3"}, {"FMZL", "2"}, {"SYXX", "2"}}) +
             QStringLiteral("<Form Name=\"x\">") + list("sqzl", "zlqk", {{{"ZLMC", "nested"}}}) +
             QStringLiteral("</Form>"),
         "Form5",
         {d("Form5", "已申请专利数不得小于发明专利数与实用新型专利数的和", "jxbg.FMZL"),
          d("Form5", "必须填写专利情况,请在列表中填写专利情况!", "sqzl.ZLMC[0]")}},
        {"patents: a filled first row",
         fields("jxbg", {{"SQZL", "1"}}) + list("sqzl", "zlqk", {{{"ZLMC", "专利甲"}}}),
         "Form5",
         {}},
        {"publications: the indexed total is the sum of the three, not a stale stored copy",
         fields("jxbg", {{"YFBLW", "4"}, {"GWKW", "4"}, {"SCI", "3"}, {"EI", "2"}, {"QTSL", "0"}}) +
             list("fblz", "lzqk", {{{"LWTM", "论文"}}}),
         "Form6",
         {d("Form6", "已发表论文数应大于 SCI、EI、ISTP收录数总计 ", "jxbg.SCI")}},
        {"equipment: a price below five is named by row; an empty price stores 0 and is none",
         fields("cgcx", {{"GZHYQ_WY", "30"}, {"GZHYQ_T", "0"}}) +
             list("gzsb", "sbqk",
                  {{{"SBMC", "质谱仪"}, {"DJ", "0"}}, {{"SBMC", "离心机"}, {"DJ", "3.5"}}}),
         "Form14",
         {d("Form14", "必须填写购置台数,请在购置大型仪器总计文本框中填写!", "cgcx.GZHYQ_T"),
          d("Form14", ("第2行（离心机）：" + priceMessage).c_str(), "gzsb.DJ[1]")}},
        {"members: the last missing unit or work among named rows",
         list("cyry", "ryqk",
              {{{"XM", "张三"}, {"ZZDW", "甲"}, {"WCGZ", ""}},
               {{"XM", ""}},
               {{"XM", "李四"}, {"ZZDW", ""}, {"WCGZ", "乙"}}}),
         "Form16",
         {d("Form16", "人员的工作单位或完成的具体工作信息不能为空，请检查！", "cyry.ZZDW[2]")}},
        {"basics: a list's stored no-choice code is no code; the unit code is judged",
         fields("jxbg", {{"PRJ_ID", "HT-1"},
                         {"PRJ_NAME", "项目"},
                         {"QSSJ", "200901"},
                         {"HTWCSJ", "201012"},
                         {"SJWCSJ", "201012"},
                         {"CDDW", "单位"},
                         {"JHLB", "0201"},
                         {"FZR", "张三"},
                         {"PRJ_XMLB", "01"},
                         {"JTFS", "00"},
                         {"JHTX", "02"},
                         {"PRJ_PRIOR", "03"},
                         {"JSHLY", "520"},
                         {"UNITCODE", "12345678-9"}}),
         "Form1",
         {d("Form1", "结题方式没有填写,请仔细填写必填项", "jxbg.JTFS"),
          d("Form1", badCode.c_str(), "jxbg.UNITCODE")}},
        {"units: no people, then the breakdowns, the last first",
         fields("cgcx", {{"CYYF_ZSH", "3"}, {"ZHCH_ZHG", "3"}, {"XW_BSH", "1"}, {"XL_DX", "2"}}),
         "Form15",
         {d("Form15", "按学历各项之和与参与项目研发人员总数不相符", "cgcx.XL_YJSH"),
          d("Form15", "按学位各项之和与参与项目研发人员总数不相符", "cgcx.XW_BSH")}},
        {"funding sources: nothing received",
         list("jfly", "Income", {}),
         "Form11",
         {d("Form11", "实际到位资金必须填写！", "jfly.SJDWS[0]")}},
        {"benefit indicators: a figure never stored is empty; zero is a figure",
         fields("jxbg",
                {{"HTXSSR", "0"}, {"HTLSHJ", "1"}, {"HTCKCH", "1"}, {"XSSR", "1"}, {"LSHJ", " "}}),
         "Form4",
         {d("Form4", "实际完成利税合计不能为空，请填写数据，没有请填写'0'！", "jxbg.LSHJ"),
          d("Form4", "实际完成出口创汇不能为空，请填写数据，没有请填写'0'！", "jxbg.CKCH")}},
    };
    // Declared before the loop, so every case reads the same tables.
    const TempProgramFolder folder; // the code tables the rules read
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case parses a fresh report, and pageProblems is asked only about c.page, so
        // findings that belong to other pages never appear.
        const Report report = reportOf(c.forms);
        EXPECT_EQ(described(store::rules::pageProblems(report, QString::fromLatin1(c.page))),
                  c.expected);
    }
}

TEST(Rules, BetweenPages) {
    struct Case {
        const char* name;
        QString forms;
        std::vector<std::string> expected;
    };
    // The two Income sources sum to 10 + 4 = 14 received, against 15 spent in zcqk Source 1. That
    // difference gives the 1万元 excess in the first expected finding.
    const QString money =
        QStringLiteral("<Form Name=\"jfly\"><Income Source=\"1\"><Money Name=\"SJDWS\">10</Money>"
                       "</Income><Income Source=\"2\"><Money Name=\"SJDWS\">4</Money></Income>"
                       "</Form><Form Name=\"jfzc\"><zcqk Source=\"1\"><Money Name=\"SJZCZE\">15"
                       "</Money><Money Name=\"SCZ_SJZC\">5</Money></zcqk></Form>");
    const std::vector<Case> cases = {
        {"a figure stored on one side only disagrees with nothing",
         fields("jxbg", {{"FBLW", "5"}}),
         {}},
        {"the indicator and the result page's total",
         fields("jxbg", {{"FBLW", "5"}, {"YFBLW", "4"}}),
         {d("Form4_1", "实际完成发表论文数（5）与“成果及成效—论著”页的总数（4）不一致",
            "jxbg.FBLW")}},
        {"more spent than received, in all and of the city's money",
         money,
         {d("Form12", "实际支出总额超出实际到位资金1万元", "jfzc.SJZCZE[0]"),
          d("Form12", "市财政拨款实际支出超出市财政拨款到位数1万元", "jfzc.SCZ_SJZC[0]")}},
        {"the leader must be the members' first, the row marked as the leader's",
         fields("jxbg", {{"FZR", "张三"}}) +
             list("cyry", "ryqk",
                  {{{"XM", "李四"}, {"SFFZR", "0"}}, {{"XM", "张三"}, {"SFFZR", "1"}}}),
         {}},
        {"a leader and no members",
         fields("jxbg", {{"FZR", "张三"}}),
         {d("Form16", "项目组主要成员的第一行应为项目负责人“张三”", "cyry.XM[0]")}},
    };
    const TempProgramFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The findings are compared as an ordered list, so these cases also fix the order in which
        // the cross-page rules report.
        EXPECT_EQ(described(store::rules::crossPageProblems(reportOf(c.forms))), c.expected);
    }
}

TEST(Rules, TheWholeCheckListsPagesThenBetweenPagesThenWhatIsMissing) {
    const TempProgramFolder folder;
    // A report with no forms yields only the five missing-page entries, each without a place.
    const Report empty = reportOf(QString());
    const std::vector<std::string> missing = {
        d("Form1", "尚未保存项目基本情况页：请打开该页填写并点击保存", ""),
        d("Form5", "尚未保存专利页：没有专利时请打开该页并点击保存", ""),
        d("Form6", "尚未保存论著页：没有论著时请打开该页并点击保存", ""),
        d("Form7", "尚未保存人才页：没有培养人才时请打开该页并点击保存", ""),
        d("Form8", "尚未保存成果页：没有鉴定成果时请打开该页并点击保存", ""),
    };
    // Nothing saved: only what is missing, no rule of a page never written.
    EXPECT_EQ(described(store::rules::check(empty)), missing);

    // Pages in page order, then what is missing: the achievements list (Form8) before the
    // units (Form15), the members' leader rule between pages after both.
    const Report report =
        reportOf(list("sqzl", "zlqk", {}) + list("jdcg", "cgqk", {}) + list("rcpy", "rcqk", {}) +
                 fields("cgcx", {{"JDCHG_ZSH", "1"}}) + fields("jxbg", {{"FZR", "张三"}}));
    // This report has every required form except fblz, so Form6's missing entry is the only one
    // expected, and it comes after all rule findings.
    const std::vector<std::string> found = described(store::rules::check(report));
    // Returns an expected entry's index and fails the test if it is absent, so the comparisons
    // that follow pin relative order rather than the full list.
    const auto at = [&](const std::string& entry) {
        const auto it = std::find(found.begin(), found.end(), entry);
        EXPECT_NE(it, found.end()) << entry;
        return it - found.begin();
    };
    const auto achievements =
        at(d("Form8", "必须填写鉴定成果情况,请在列表中填写鉴定成果情况!", "jdcg.CGMC[0]"));
    const auto units = at(
        d("Form15", "参与研发人员信息必须填写，参与研发人员总数不能为 \"0\"。", "cgcx.ZHCH_ZHG"));
    const auto leader = at(d("Form16", "项目组主要成员的第一行应为项目负责人“张三”", "cyry.XM[0]"));
    // The page findings come in page order, Form8 before Form15, and the cross-page leader rule
    // follows them.
    EXPECT_LT(achievements, units);
    EXPECT_LT(units, leader);
    // Only the list of papers is missing now, last.
    EXPECT_EQ(found.back(), missing[2]);
}
