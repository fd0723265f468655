/*
 * Judges a report page by page. Each entry of kPages names a page, the forms its save writes, and
 * a rule function that records findings through a Page collector. pageProblems runs a page's rules
 * only once any of its forms exists, so an unsaved page yields nothing. crossPageProblems compares
 * figures that appear on two pages, the funding balances and the members list's first row;
 * completenessProblems names required forms never saved. check concatenates the three in that
 * order.
 */
#include "Rules.h"

#include "CodeTables.h"
#include "PlanCategory.h"
#include "UnitCode.h"

#include <functional>
#include <initializer_list>
#include <utility>

namespace store::rules {

namespace {

QString text(const char16_t* s) {
    return QString::fromUtf16(s);
}

Decimal valueOf(const Record& record, FieldName name) {
    return numberValue(record.text(name));
}

// Whitespace-only text counts as blank; some required fields below use isEmpty instead, so there a
// single space passes.
bool blank(const QString& value) {
    return value.trimmed().isEmpty();
}

// A list's code as stored for no choice ("00", "0") is no code.
bool noCode(const QString& code) {
    const QString trimmed = code.trimmed();
    if (trimmed.isEmpty())
        return true;
    bool ok = false;
    // toLongLong fails on non-numeric text, so "A1" counts as a chosen code, while "00" or " 0 "
    // parse to zero with ok set and count as none.
    return trimmed.toLongLong(&ok) == 0 && ok;
}

// Collects a page's findings in its order.
class Page {
public:
    Page(const Report& report, QStringView name) : report_(report), name_(name.toString()) {}

    const Report& report() const { return report_; }
    const Record& fields(FormName form) const { return report_.fields(form); }
    const Table& table(FormName form) const { return report_.table(form); }

    // A row of -1 means the finding points at a form's field rather than a list row; every finding
    // carries this collector's page name.
    void add(const QString& message, FormName form, FieldName field, int row = -1) {
        findings_.push_back({name_, message, Place{form, field, row}});
    }
    // The first row of a list must be filled once a count says there are rows.
    void listNeeded(bool needed, FormName form, FieldName first, const char16_t* message) {
        const std::vector<Row>& rows = table(form).rows;
        // Only the first row is looked at: if row 0's first column is blank, filled rows after it
        // do not satisfy the rule.
        if (needed && (rows.empty() || blank(rows.front().record.text(first))))
            add(text(message), form, first, 0);
    }
    // Moves the findings out, so it is called once, after a page's rules have run.
    QList<Finding> take() { return std::move(findings_); }

private:
    const Report& report_;
    QString name_;
    QList<Finding> findings_;
};

void basics(Page& p) {
    const Record& project = p.fields(form::jxbg);
    // Stops at the first blank date, so at most one message covers all three dates, placed on that
    // date.
    for (FieldName date : {field::QSSJ, field::HTWCSJ, field::SJWCSJ})
        if (blank(project.text(date))) {
            p.add(QStringLiteral("时间项填写不正确,请仔细填写必填项"), form::jxbg, date);
            break;
        }
    const QString required = QStringLiteral("没有填写,请仔细填写必填项");
    const auto need = [&](bool missing, const char16_t* name, FieldName field) {
        if (missing)
            p.add(text(name) + required, form::jxbg, field);
    };
    // Name, contract number and unit are tested with isEmpty, so whitespace-only text passes here,
    // while the other fields need non-blank text or a nonzero code.
    need(project.text(field::PRJ_NAME).isEmpty(), u"项目名称", field::PRJ_NAME);
    need(project.text(field::PRJ_ID).isEmpty(), u"合同编号", field::PRJ_ID);
    need(project.text(field::CDDW).isEmpty(), u"单位", field::CDDW);
    need(blank(project.text(field::JHLB)), u"计划类别", field::JHLB);
    need(blank(project.text(field::FZR)), u"负责人", field::FZR);
    need(noCode(project.text(field::PRJ_XMLB)), u"项目类别", field::PRJ_XMLB);
    need(noCode(project.text(field::JTFS)), u"结题方式", field::JTFS);
    need(noCode(project.text(field::JHTX)), u"计划体系", field::JHTX);
    need(noCode(project.text(field::PRJ_PRIOR)), u"所属专项、领域 ", field::PRJ_PRIOR);
    need(noCode(project.text(field::JSHLY)), u"技术领域 ", field::JSHLY);
    const QString code = project.text(field::UNITCODE);
    // A blank code gets the generic required message; otherwise unitCodeProblem's text, when not
    // empty, is reported as it stands.
    if (blank(code))
        need(true, u"组织机构代码", field::UNITCODE);
    else if (const QString message = unitCodeProblem(code); !message.isEmpty())
        p.add(message, form::jxbg, field::UNITCODE);
}

struct Required {
    FormName form;
    FieldName field;
    const char16_t* message;
};

void required(Page& p, std::initializer_list<Required> figures,
              std::initializer_list<Required> texts) {
    // Figures are checked before texts, so findings come out in that order; both lists only test
    // for blank text, not for a valid number.
    for (const Required& r : figures)
        if (blank(p.fields(r.form).text(r.field)))
            p.add(text(r.message), r.form, r.field);
    for (const Required& r : texts)
        if (blank(p.fields(r.form).text(r.field)))
            p.add(text(r.message), r.form, r.field);
}

void benefitIndicators(Page& p) {
    required(p,
             {{form::jxbg, field::HTXSSR, u"合同规定销售收入不能为空，请填写数据，没有请填写'0'！"},
              {form::jxbg, field::HTLSHJ, u"合同规定利税合计不能为空，请填写数据，没有请填写'0'！"},
              {form::jxbg, field::HTCKCH, u"合同规定出口创汇不能为空，请填写数据，没有请填写'0'！"},
              {form::jxbg, field::XSSR, u"实际完成销售收入不能为空，请填写数据，没有请填写'0'！"},
              {form::jxbg, field::LSHJ, u"实际完成利税合计不能为空，请填写数据，没有请填写'0'！"},
              {form::jxbg, field::CKCH, u"实际完成出口创汇不能为空，请填写数据，没有请填写'0'！"}},
             {});
}

// The messages keep their wording as the users know it, "实际完发表论文数" included.
void workIndicators(Page& p) {
    required(
        p,
        {{form::jxbg, field::HTFBLW, u"合同规定发表论文数不能为空，请填写数据，没有请填写'0'！"},
         {form::jxbg, field::HTCBZZ, u"合同规定出版专著不能为空，请填写数据，没有请填写'0'！"},
         {form::jxbg, field::HTSQZL, u"合同规定申请专利不能为空，请填写数据，没有请填写'0'！"},
         {form::jxbg, field::HTPYRC, u"合同规定培养人才不能为空，请填写数据，没有请填写'0'！"},
         {form::jxbg, field::FBLW, u"实际完发表论文数不能为空，请填写数据，没有请填写'0'！"},
         {form::jxbg, field::CBZZ, u"实际完成出版专著不能为空，请填写数据，没有请填写'0'！"},
         {form::jxbg, field::SQZL, u"实际完成申请专利不能为空，请填写数据，没有请填写'0'！"},
         {form::jxbg, field::PYRC, u"实际完成培养人才不能为空，请填写数据，没有请填写'0'！"}},
        {});
}

void resultIndicators(Page& p) {
    required(p, {},
             {{form::jxbgdoc, field::cgzb_HT, u"成果指标合同规定文字说明不能为空，请填写数据！"},
              {form::jxbgdoc, field::cgzb_WC, u"成果指标实际完成文字说明不能为空，请填写数据！"}});
}

void patents(Page& p) {
    const Record& r = p.fields(form::jxbg);
    const Decimal applied = valueOf(r, field::SQZL);
    const Decimal granted = valueOf(r, field::YSQZL);
    // Each bound compares stored values; e.g. SQZL 3 with FMZL 2 and SYXX 2 sums to 4 and gives
    // the first finding, placed on FMZL.
    if (applied < valueOf(r, field::FMZL) + valueOf(r, field::SYXX))
        p.add(QStringLiteral("已申请专利数不得小于发明专利数与实用新型专利数的和"), form::jxbg,
              field::FMZL);
    if (applied < valueOf(r, field::GWZL))
        p.add(QStringLiteral("已申请专利数不得小于申请国外专利数"), form::jxbg, field::GWZL);
    if (granted < valueOf(r, field::YSQZL_FMZL) + valueOf(r, field::YSQZL_SYXX))
        p.add(QStringLiteral("已授权专利数不得小于发明专利数与实用新型专利数的和"), form::jxbg,
              field::YSQZL);
    if (granted < valueOf(r, field::YSQZL_GWSQ))
        p.add(QStringLiteral("已授权专利数不得小于国外授权专利数"), form::jxbg, field::YSQZL);
    // A positive SQZL makes the patent list's first row mandatory; zero asks nothing of the list.
    p.listNeeded(applied > Decimal(), form::sqzl, field::ZLMC,
                 u"必须填写专利情况,请在列表中填写专利情况!");
}

// The page shows the indexed papers' total as the sum of the three; a stored copy may be stale.
Decimal indexedPapers(const Record& r) {
    return valueOf(r, field::SCI) + valueOf(r, field::EI) + valueOf(r, field::ISTP);
}

void publications(Page& p) {
    const Record& r = p.fields(form::jxbg);
    const Decimal total = valueOf(r, field::YFBLW);
    if (total < indexedPapers(r))
        p.add(indexedPapersMessage(), form::jxbg, field::SCI);
    // YFBLW must be at least the indexed sum but exactly equal to this one; e.g. YFBLW 5 with GWKW
    // 2, GNKW 2 and HYXD 0 sums to 4 and is reported at GWKW.
    if (total != valueOf(r, field::GWKW) + valueOf(r, field::GNKW) + valueOf(r, field::HYXD))
        p.add(QStringLiteral("国外刊物，国内刊物，会议宣读总和应等于论著总数！"), form::jxbg,
              field::GWKW);
    p.listNeeded(total > Decimal(), form::fblz, field::LWTM,
                 u"必须填写发表论著情况,请在列表中填写发表论著情况!");
}

Decimal sumOf(const Record& r, std::initializer_list<FieldName> fields) {
    Decimal sum;
    for (FieldName f : fields)
        sum = sum + valueOf(r, f);
    return sum;
}

void talents(Page& p) {
    const Record& r = p.fields(form::cgcx);
    const Decimal total = valueOf(r, field::PYRC_ZSH);
    // Exact equality: e.g. PYRC_ZSH 10 against PYRC_BSHH 2, PYRC_BSH 5, PYRC_SSH 2, PYRC_XSH 0
    // sums to 9 and is reported at PYRC_BSHH.
    if (total != sumOf(r, {field::PYRC_BSHH, field::PYRC_BSH, field::PYRC_SSH, field::PYRC_XSH}))
        p.add(QStringLiteral("培养人才各项之和应与培养人才总数相等！"), form::cgcx,
              field::PYRC_BSHH);
    p.listNeeded(total > Decimal(), form::rcpy, field::XM,
                 u"必须填写人才培养情况,请在列表中填写人才培养情况!");
    if (valueOf(r, field::JSHZHCH_ZSH) !=
        sumOf(r, {field::JSHZHCH_ZHG, field::JSHZHCH_FG, field::JSHZHCH_ZHJ}))
        p.add(QStringLiteral("晋升职称各项之和应与晋升职称总数相等！"), form::cgcx,
              field::JSHZHCH_ZHG);
}

void achievements(Page& p) {
    p.listNeeded(valueOf(p.fields(form::cgcx), field::JDCHG_ZSH) > Decimal(), form::jdcg,
                 field::CGMC, u"必须填写鉴定成果情况,请在列表中填写鉴定成果情况!");
}

void awards(Page& p) {
    p.listNeeded(valueOf(p.fields(form::cgcx), field::HJCHG_ZSH) > Decimal(), form::hjcg,
                 field::CGMC, u"必须填写获奖成果情况,请在列表中填写获奖成果情况!");
}

// Each money row by its Source, the first of each; nullptr where none is stored.
std::vector<const Record*> moneyRows(const Table& table, int rows) {
    // Slot k holds the first row whose Source is k+1; later rows of the same Source and any Source
    // outside 1..rows get no slot.
    std::vector<const Record*> bySource(size_t(rows), nullptr);
    const std::vector<int> index = table.sourceIndex(rows);
    for (int k = 0; k < rows; ++k)
        if (index[size_t(k)] >= 0)
            bySource[size_t(k)] = &table.rows[size_t(index[size_t(k)])].record;
    return bySource;
}

Decimal columnSum(const std::vector<const Record*>& rows, FieldName field) {
    Decimal sum;
    for (const Record* row : rows)
        if (row)
            sum = sum + valueOf(*row, field);
    return sum;
}

void fundingSources(Page& p) {
    // Reported only when SJDWS sums to zero over every funding source row present, placed on row
    // 0.
    if (columnSum(moneyRows(p.table(form::jfly), kFundingSources), field::SJDWS).isZero())
        p.add(QStringLiteral("实际到位资金必须填写！"), form::jfly, field::SJDWS, 0);
}

void equipment(Page& p) {
    const Record& counts = p.fields(form::cgcx);
    const bool bought = valueOf(counts, field::GZHYQ_WY) > Decimal();
    // A positive GZHYQ_WY with a zero GZHYQ_T asks for the count; the same positive amount also
    // makes the list's first row mandatory.
    if (bought && valueOf(counts, field::GZHYQ_T).isZero())
        p.add(QStringLiteral("必须填写购置台数,请在购置大型仪器总计文本框中填写!"), form::cgcx,
              field::GZHYQ_T);
    p.listNeeded(bought, form::gzsb, field::SBMC,
                 u"必须填写购置大型仪器设备情况,请在列表中填写购置大型仪器设备情况!");
    const std::vector<Row>& rows = p.table(form::gzsb).rows;
    // Each row priced too low gets its own finding carrying its row index.
    for (size_t r = 0; r < rows.size(); ++r) {
        if (!priceTooLow(rows[r].record.text(field::DJ)))
            continue;
        // The rows look alike: say which one, by its number and name.
        const QString name = rows[r].record.text(field::SBMC).trimmed();
        // The message counts rows from 1 while the Place keeps the zero-based index: index 2 reads
        // as 第3行.
        const QString number = QString::number(r + 1);
        const QString row = name.isEmpty() ? QStringLiteral("第%1行：").arg(number)
                                           : QStringLiteral("第%1行（%2）：").arg(number, name);
        p.add(row + equipmentPriceMessage(), form::gzsb, field::DJ, int(r));
    }
}

struct Breakdown {
    const char16_t* mismatch;
    std::initializer_list<FieldName> counts;
};

void units(Page& p) {
    const Record& r = p.fields(form::cgcx);
    const QString total = r.text(field::CYYF_ZSH).trimmed();
    // Only "" and "0" after trimming count as no total here; "0.0" passes this test and is then
    // compared as a number below.
    if (total.isEmpty() || total == u"0")
        p.add(QStringLiteral("参与研发人员信息必须填写，参与研发人员总数不能为 \"0\"。"),
              form::cgcx, field::ZHCH_ZHG);
    static const Breakdown breakdowns[] = {
        {u"按职称各项之和与参与项目研发人员总数不相符",
         {field::ZHCH_ZHG, field::CYYF_FG, field::CYYF_ZHJ, field::CYYF_CHJ, field::CYYF_WU}},
        {u"按学位各项之和与参与项目研发人员总数不相符",
         {field::XW_BSH, field::XW_SSH, field::XW_XSH, field::XW_QT}},
        {u"按学历各项之和与参与项目研发人员总数不相符",
         {field::XL_YJSH, field::XL_DX, field::XL_DZH, field::XL_ZHZH, field::XL_QT}},
    };
    // The last breakdown comes first: the total follows the breakdown edited last.
    const Decimal people = numberValue(total);
    // Walks the breakdowns last to first, so the third breakdown's finding precedes the first's;
    // each sum is rounded half-to-even to a whole number, so a sum of 10.5 matches a total of 10
    // and 11.5 matches 12.
    for (size_t g = std::size(breakdowns); g-- > 0;)
        if (sumOf(r, breakdowns[g].counts).rounded(0, Decimal::Rounding::HalfEven) != people)
            p.add(text(breakdowns[g].mismatch), form::cgcx, *breakdowns[g].counts.begin());
}

void members(Page& p) {
    const std::vector<Row>& rows = p.table(form::cyry).rows;
    std::optional<std::pair<int, FieldName>> lastEmpty;
    for (size_t r = 0; r < rows.size(); ++r) {
        const Record& row = rows[r].record;
        // Rows with an empty XM are skipped whatever their other columns hold; a name of only
        // spaces is not empty and is checked.
        if (row.text(field::XM).isEmpty())
            continue;
        for (FieldName needed : {field::ZZDW, field::WCGZ})
            if (row.text(needed).isEmpty())
                lastEmpty.emplace(int(r), needed);
    }
    if (lastEmpty)
        p.add(QStringLiteral("人员的工作单位或完成的具体工作信息不能为空，请检查！"), form::cyry,
              lastEmpty->second, lastEmpty->first);
}

struct PageRules {
    const char16_t* page;
    const char16_t* caption;
    std::initializer_list<FormName> forms; // what the page writes
    void (*rules)(Page&);
};

// This order is the order of check()'s page findings and of pagesWithRules.
const PageRules kPages[] = {
    {u"Form1", u"项目基本情况", {form::jxbg}, basics},
    {u"Form4", u"效益指标", {form::jxbg, form::jxbgdoc}, benefitIndicators},
    {u"Form4_1", u"工作指标", {form::jxbg, form::jxbgdoc}, workIndicators},
    {u"Form4_2", u"成果指标", {form::jxbgdoc}, resultIndicators},
    {u"Form5", u"成果及成效—专利", {form::jxbg, form::sqzl}, patents},
    {u"Form6", u"成果及成效—论著", {form::jxbg, form::fblz}, publications},
    {u"Form7", u"成果及成效—人才", {form::cgcx, form::rcpy}, talents},
    {u"Form8", u"成果及成效—成果", {form::cgcx, form::jdcg}, achievements},
    {u"Form9", u"成果及成效—获奖", {form::cgcx, form::hjcg}, awards},
    {u"Form11", u"经费决算—来源", {form::jfly}, fundingSources},
    {u"Form14", u"购置大型仪器设备清单", {form::cgcx, form::gzsb}, equipment},
    {u"Form15", u"完成单位及参加人数情况", {form::cddw, form::cgcx}, units},
    {u"Form16", u"项目组主要成员情况", {form::cyry}, members},
};

// Pages without rules of their own, named for what the user reads.
const std::pair<const char16_t*, const char16_t*> kOtherCaptions[] = {
    {u"Form2", u"主要研发与建设内容"},    {u"Form3", u"研究目标和技术指标"},
    {u"Form10", u"取得的成果与成效综述"}, {u"Form12", u"经费决算—支出"},
    {u"Form12_1", u"经费决算—支出"},      {u"Form13", u"经费决算—说明"},
    {u"Form17", u"生成结项报告与提交"},
};

// A work-indicator figure that is also a result page's total.
struct SharedFigure {
    FieldName indicator; // in jxbg, on the work indicators page
    FormName totalForm;
    FieldName total;
    const char16_t* name;
    const char16_t* page;
};

// Each pair is compared only when both sides are stored; a disagreement is reported on the work
// indicators page at the indicator field.
const SharedFigure kShared[] = {
    {field::SQZL, form::jxbg, field::SQZL, u"申请专利", u"Form5"},
    {field::FBLW, form::jxbg, field::YFBLW, u"发表论文", u"Form6"},
    {field::PYRC, form::cgcx, field::PYRC_ZSH, u"培养人才", u"Form7"},
};

} // namespace

const QStringList& pagesWithRules() {
    // Built once, on first call, from kPages in table order.
    static const QStringList pages = [] {
        QStringList list;
        for (const PageRules& p : kPages)
            list << QString::fromUtf16(p.page);
        return list;
    }();
    return pages;
}

QString pageCaption(QStringView page) {
    for (const PageRules& p : kPages)
        if (page == p.page)
            return QString::fromUtf16(p.caption);
    for (const auto& [name, caption] : kOtherCaptions)
        if (page == name)
            return QString::fromUtf16(caption);
    // A page not found in either table is its own caption.
    return page.toString();
}

QList<Finding> pageProblems(const Report& report, QStringView page) {
    for (const PageRules& rules : kPages) {
        if (page != rules.page)
            continue;
        bool written = false;
        // Any one of the page's forms existing is enough; the rules then read the whole report,
        // including forms the page has not written.
        for (FormName form : rules.forms)
            written = written || report.has(form);
        if (!written)
            return {};
        Page p(report, page);
        rules.rules(p);
        return p.take();
    }
    return {};
}

int expenditureSubjects(const QString& planCategory) {
    // The plan category decides how many expenditure rows the spending table is read with.
    return isInnovationFund(planCategory) ? kFundSubjects : kOrdinarySubjects;
}

Balances balances(const Report& report) {
    const std::vector<const Record*> sources = moneyRows(report.table(form::jfly), kFundingSources);
    const QString code = report.project().text(field::JHLB);
    const int subjects = expenditureSubjects(planCategoryLabel(code));
    const std::vector<const Record*> spent = moneyRows(report.table(form::jfzc), subjects);
    // kCityFinanceSource counts from 1 like Source, hence the minus one; when that row is missing,
    // a default Decimal stands for its money.
    const Record* city = sources[kCityFinanceSource - 1];
    // Both balances are arrivals minus spending: SJDWS over all sources less SJZCZE over all
    // subjects, and the city row's SJDWS less SCZ_SJZC over all subjects; e.g. 100 arrived and 120
    // spent gives -20.
    return {columnSum(sources, field::SJDWS) - columnSum(spent, field::SJZCZE),
            (city ? valueOf(*city, field::SJDWS) : Decimal()) - columnSum(spent, field::SCZ_SJZC)};
}

QList<Finding> crossPageProblems(const Report& report) {
    QList<Finding> findings;
    const QString workPage = QStringLiteral("Form4_1");
    const Record& project = report.project();
    for (const SharedFigure& pair : kShared) {
        const Record& totals = report.fields(pair.totalForm);
        // A figure not stored yet has nothing to disagree with.
        if (!project.contains(pair.indicator) || !totals.contains(pair.total))
            continue;
        const Decimal indicator = valueOf(project, pair.indicator);
        const Decimal total = valueOf(totals, pair.total);
        if (indicator != total)
            findings.push_back({workPage,
                                QStringLiteral("实际完成%1数（%2）与“%3”页的总数（%4）不一致")
                                    .arg(text(pair.name), indicator.toPlainText(),
                                         pageCaption(pair.page), total.toPlainText()),
                                Place{form::jxbg, pair.indicator}});
    }

    // Balances are judged only once the spending form exists; the page named follows the same
    // plan-category test that picked the subject count.
    if (report.has(form::jfzc)) {
        const Balances left = balances(report);
        const QString code = report.project().text(field::JHLB);
        const QString page = isInnovationFund(planCategoryLabel(code)) ? QStringLiteral("Form12_1")
                                                                       : QStringLiteral("Form12");
        if (left.total < Decimal())
            findings.push_back({page,
                                QStringLiteral("实际支出总额超出实际到位资金%1万元")
                                    .arg((Decimal() - left.total).toPlainText()),
                                Place{form::jfzc, field::SJZCZE, 0}});
        if (left.city < Decimal())
            findings.push_back({page,
                                QStringLiteral("市财政拨款实际支出超出市财政拨款到位数%1万元")
                                    .arg((Decimal() - left.city).toPlainText()),
                                Place{form::jfzc, field::SCZ_SJZC, 0}});
    }

    const QString leader = project.text(field::FZR).trimmed();
    if (!leader.isEmpty()) {
        // The members page shows the row marked as the leader's first.
        const std::vector<Row>& rows = report.table(form::cyry).rows;
        // With no row whose SFFZR is "1", row 0 is taken; with no rows at all, the name is null
        // and any leader mismatches, pointed at row 0.
        int first = rows.empty() ? -1 : 0;
        for (size_t r = 0; r < rows.size(); ++r)
            if (rows[r].record.text(field::SFFZR) == u"1") {
                first = int(r);
                break;
            }
        const QString name = first < 0 ? QString() : rows[size_t(first)].record.text(field::XM);
        // Both sides are trimmed and then compared exactly, character for character.
        if (name.trimmed() != leader)
            findings.push_back(
                {QStringLiteral("Form16"),
                 QStringLiteral("项目组主要成员的第一行应为项目负责人“%1”").arg(leader),
                 Place{form::cyry, field::XM, std::max(first, 0)}});
    }
    return findings;
}

QList<Finding> completenessProblems(const Report& report) {
    struct Saved {
        FormName form;
        const char16_t* page;
        const char16_t* message;
    };
    static const Saved required[] = {
        {form::jxbg, u"Form1", u"尚未保存项目基本情况页：请打开该页填写并点击保存"},
        {form::sqzl, u"Form5", u"尚未保存专利页：没有专利时请打开该页并点击保存"},
        {form::fblz, u"Form6", u"尚未保存论著页：没有论著时请打开该页并点击保存"},
        {form::rcpy, u"Form7", u"尚未保存人才页：没有培养人才时请打开该页并点击保存"},
        {form::jdcg, u"Form8", u"尚未保存成果页：没有鉴定成果时请打开该页并点击保存"},
    };
    QList<Finding> findings;
    // Each of these five forms that was never stored gives a finding with no Place, in table
    // order.
    for (const Saved& r : required)
        if (!report.has(r.form))
            findings.push_back({text(r.page), text(r.message), std::nullopt});
    return findings;
}

QList<Finding> check(const Report& report) {
    QList<Finding> findings;
    for (const PageRules& page : kPages)
        findings += pageProblems(report, page.page);
    // Page findings come first, in kPages order, then cross-page findings, then completeness
    // findings.
    return findings + crossPageProblems(report) + completenessProblems(report);
}

QString equipmentPriceMessage() {
    return QStringLiteral("请填写单价5万元及以上的大型仪器和成套设备！");
}

// A price of nothing is no price: the list stores an empty box as "0".
bool priceTooLow(const QString& price) {
    const Decimal value = numberValue(price);
    // Zero is exempt: "0" gives no finding, a nonzero price below kMinimumPrice does, and a price
    // equal to it passes.
    return !value.isZero() && value < Decimal(kMinimumPrice);
}

QString indexedPapersMessage() {
    return QStringLiteral("已发表论文数应大于 SCI、EI、ISTP收录数总计 ");
}

} // namespace store::rules
