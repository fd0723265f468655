#include "FieldMap.h"

#include "store/Clock.h"
#include "store/FieldNames.h"
#include "store/Number.h"

#include <QDate>

#include <optional>
#include <string>
#include <string_view>

namespace report {

namespace field = store::field;
namespace form = store::form;

namespace rules {

QString month(const QString& yyyymm) {
    if (yyyymm.isEmpty())
        return {};
    return yyyymm.left(4) + u'年' + yyyymm.mid(4, 2) + u'月';
}

namespace {

// Rounded half away from zero on the decimal digits as written, so that 2.675 gives 2.68
// rather than what a double happens to hold; a text that is no number stays as it is.
QString twoDecimals(const QString& text) {
    const std::optional<store::Decimal> number = store::Decimal::parse(text);
    return number ? number->toText(2, 2) : text;
}

} // namespace

QString number(const QString& text) {
    return store::completeNumber(text);
}

QString amount(const QString& text) {
    return text == u"0" ? QString() : twoDecimals(text);
}

QString balance(const QString& text) {
    return text == u"0" ? text : twoDecimals(text);
}

std::vector<QString> pieces(const QString& text, int fieldCount, int pieceLength) {
    std::vector<QString> out;
    qsizetype start = 0;
    for (int i = 0; i < fieldCount; ++i) {
        const qsizetype rest = text.size() - start;
        if (i == fieldCount - 1 || rest <= pieceLength) {
            out.push_back(text.mid(start));
            break;
        }
        qsizetype end = start + pieceLength;
        if (text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate())
            --end;
        out.push_back(text.mid(start, end - start));
        start = end;
    }
    return out;
}

} // namespace rules

namespace {

// Rows the result pages hold, all of which the templates print.
constexpr int kResultRows = 10;

std::string utf8(const QString& s) {
    return s.toStdString();
}

class MapBuilder {
public:
    MapBuilder(const store::XmlDocument& data, const LivePageValues& live, QStringList* unread)
        : data_(data), live_(live), unread_(unread) {}

    std::vector<Assignment> build() {
        projectData();
        narratives();
        indicators();
        patentCounts();
        rowSection(QStringLiteral("sqzl"), kResultRows,
                   {{u"sqzl_ZLMC", field::ZLMC},
                    {u"sqzl_SHQSHQH", field::SHQSHQH},
                    {u"sqzl_SHQSHQSJ", field::SHQSHQSJ},
                    {u"sqzl_GB", field::GB}});
        for (const char16_t* name : {field::YFBLW, field::GWKW, field::GNKW, field::HYXD,
                                     field::QTSL, field::TRYY, field::SCI, field::EI, field::ISTP})
            number(QString::fromUtf16(name), form::jxbg, name);
        resultRows();
        family(QStringLiteral("QDCGZS"), 4);
        fundingSources();
        expenditure();
        family(QStringLiteral("JFZCSM"), 4);
        rowSection(QStringLiteral("gzsb"), 12,
                   {{u"gzsb_SBMC", field::SBMC},
                    {u"gzsb_GGXH", field::GGXH},
                    {u"gzsb_SCGB", field::SCGB},
                    {u"gzsb_ZZCJ", field::ZZCJ},
                    {u"gzsb_GMSJ", field::GMSJ},
                    {u"gzsb_DJ", field::DJ, true},
                    {u"gzsb_GZTS", field::GZTS, true},
                    {u"gzsb_CFDD", field::CFDD}});
        unitsAndMembers();
        participants();
        return std::move(out_);
    }

private:
    struct Column {
        const char16_t* prefix;
        const char16_t* rowField;
        bool number = false; // printed by the number rule, else plain
    };

    void put(const QString& field, const QString& text) { out_.push_back({field, text}); }

    // "//Form[@Name='form']/Field[@Name='name']", wherever that Form stands.
    std::optional<QString> field(const QString& form, const QString& name) const {
        const store::XmlNode node = data_.selectSingleNode(
            QStringLiteral("//Form[@Name='%1']/Field[@Name='%2']").arg(form, name));
        if (!node) {
            missing(form + u'/' + name);
            return std::nullopt;
        }
        return store::XmlDocument::text(node);
    }

    void missing(const QString& what) const {
        if (unread_ && !unread_->contains(what))
            unread_->append(what);
    }

    void plain(const QString& target, const char16_t* form, const char16_t* name) {
        if (const auto v = field(QString::fromUtf16(form), QString::fromUtf16(name)))
            put(target, *v);
    }

    void number(const QString& target, const char16_t* form, const char16_t* name) {
        if (const auto v = field(QString::fromUtf16(form), QString::fromUtf16(name)))
            put(target, rules::number(*v));
    }

    void month(const QString& target, const char16_t* name) {
        if (const auto v = field(QStringLiteral("jxbg"), QString::fromUtf16(name)))
            put(target, rules::month(*v));
    }

    // A Form directly below the root Data; row sections exist only then.
    store::XmlNode dataForm(const QString& name) const {
        const store::XmlNode root = data_.documentElement();
        if (std::string_view(root.name()) != "Data")
            return {};
        return root.find_child_by_attribute("Form", "Name", utf8(name).c_str());
    }

    static std::vector<store::XmlNode> rows(const store::XmlNode& form) {
        std::vector<store::XmlNode> out;
        for (store::XmlNode c = form.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_element)
                out.push_back(c);
        return out;
    }

    static std::optional<QString> childText(const store::XmlNode& parent, const char* element,
                                            const QString& name) {
        const store::XmlNode node =
            parent.find_child_by_attribute(element, "Name", utf8(name).c_str());
        if (!node)
            return std::nullopt;
        return store::XmlDocument::text(node);
    }

    void rowColumns(const store::XmlNode& row, const QString& suffix,
                    std::initializer_list<Column> columns) {
        for (const Column& c : columns)
            if (const auto v = childText(row, "Field", QString::fromUtf16(c.rowField)))
                put(QString::fromUtf16(c.prefix) + suffix, c.number ? rules::number(*v) : *v);
            else
                missing(QString::fromUtf8(row.parent().attribute("Name").value()) + u'/' +
                        QString::fromUtf16(c.rowField));
    }

    void rowSection(const QString& form, int limit, std::initializer_list<Column> columns) {
        const store::XmlNode node = dataForm(form);
        if (!node)
            return;
        int n = 0;
        for (const store::XmlNode& row : rows(node)) {
            if (++n > limit)
                break;
            rowColumns(row, QString::number(n), columns);
        }
    }

    void family(const QString& first, int fieldCount) {
        const auto text = field(QStringLiteral("jxbgdoc"), first);
        if (!text)
            return;
        const std::vector<QString> parts = rules::pieces(*text, fieldCount);
        for (size_t i = 0; i < parts.size(); ++i)
            put(i == 0 ? first : first + QString::number(i), parts[i]);
    }

    void projectData() {
        plain(QStringLiteral("PRJ_NAME1"), form::jxbg, field::PRJ_NAME);
        plain(QStringLiteral("PRJ_NAME2"), form::jxbg, field::PRJ_NAME);
        plain(QStringLiteral("PRJ_NAME3"), form::jxbg, field::PRJ_NAME);
        month(QStringLiteral("QSSJ"), field::QSSJ);
        month(QStringLiteral("HTWCSJ"), field::HTWCSJ);
        month(QStringLiteral("SJWCSJ"), field::SJWCSJ);
        const auto from = field(QStringLiteral("jxbg"), QStringLiteral("QSSJ"));
        const auto to = field(QStringLiteral("jxbg"), QStringLiteral("SJWCSJ"));
        if (from && to)
            put(QStringLiteral("JXBGQZSJ"), rules::month(*from) + u'至' + rules::month(*to));
        const QDate today = store::today();
        put(QStringLiteral("YSSJ"),
            QStringLiteral("%1-%2-%3").arg(today.year()).arg(today.month()).arg(today.day()));
        plain(QStringLiteral("HTBH"), form::jxbg, field::HTBH);
        plain(QStringLiteral("HTBH1"), form::jxbg, field::HTBH);
        plain(QStringLiteral("HTBHHEAD"), form::jxbg, field::HTBH);
        put(QStringLiteral("JHLB1"), live_.planCategory);
        put(QStringLiteral("JHLB2"), live_.planCategory);
        plain(QStringLiteral("FZR"), form::jxbg, field::FZR);
        plain(QStringLiteral("FZR1"), form::jxbg, field::FZR);
        plain(QStringLiteral("CDDW"), form::jxbg, field::CDDW);
        plain(QStringLiteral("CDDW1"), form::jxbg, field::CDDW);
    }

    void narratives() {
        family(QStringLiteral("YFNR_HT"), 2);
        family(QStringLiteral("YFNR_WC"), 2);
        family(QStringLiteral("MB_HT"), 2);
        family(QStringLiteral("MB_WC"), 2);
    }

    void indicators() {
        for (const char16_t* name :
             {field::HTXSSR, field::HTLSHJ, field::HTCKCH, field::XSSR, field::LSHJ, field::CKCH,
              field::HTFBLW, field::HTCBZZ, field::HTSQZL, field::HTPYRC, field::FBLW, field::CBZZ})
            number(QString::fromUtf16(name), form::jxbg, name);
        number(QStringLiteral("SQZL1"), form::jxbg, field::SQZL);
        number(QStringLiteral("SQZL2"), form::jxbg, field::SQZL);
        number(QStringLiteral("PYRC"), form::jxbg, field::PYRC);
        plain(QStringLiteral("CGZB_HTGD"), form::jxbgdoc, field::cgzb_HT);
        plain(QStringLiteral("CGZB_SJWC"), form::jxbgdoc, field::cgzb_WC);
        plain(QStringLiteral("GZZB_HTGD"), form::jxbgdoc, field::gzzb_HT);
        plain(QStringLiteral("GZZB_SJWC"), form::jxbgdoc, field::gzzb_WC);
        plain(QStringLiteral("XYZB_HTGD"), form::jxbgdoc, field::xyzb_HT);
        plain(QStringLiteral("XYZB_SJWC"), form::jxbgdoc, field::xyzb_WC);
    }

    void patentCounts() {
        number(QStringLiteral("YSQZL"), form::jxbg, field::YSQZL);
        number(QStringLiteral("SQZL1"), form::jxbg, field::SQZL);
        number(QStringLiteral("SQZL2"), form::jxbg, field::SQZL);
        for (const char16_t* name : {field::YSQZL_FMZL, field::FMZL, field::SYXX, field::GWZL,
                                     field::YSQZL_SYXX, field::YSQZL_GWSQ})
            number(QString::fromUtf16(name), form::jxbg, name);
    }

    void resultRows() {
        rowSection(QStringLiteral("fblz"), kResultRows,
                   {{u"fblz_LWTM", field::LWTM},
                    {u"fblz_JQH", field::JQH},
                    {u"fblz_CBSH", field::CBSH},
                    {u"fblz_CBRQ", field::CBRQ}});
        rowSection(QStringLiteral("rcpy"), kResultRows,
                   {{u"rcpy_XM", field::XM},
                    {u"rcpy_LN", field::LN, true},
                    {u"rcpy_BYSJ", field::BYSJ},
                    {u"rcpy_BYYX", field::BYYX},
                    {u"rcpy_XW", field::XW}});
        rowSection(QStringLiteral("jdcg"), kResultRows,
                   {{u"jdcg_CGMC", field::CGMC},
                    {u"jdcg_JDDW", field::JDDW},
                    {u"jdcg_JDRQ", field::JDRQ}});
        rowSection(QStringLiteral("hjcg"), kResultRows,
                   {{u"hjcg_CGMC", field::CGMC},
                    {u"hjcg_JLMC", field::JLMC},
                    {u"hjcg_DJ", field::DJ},
                    {u"hjcg_SJRQ", field::SJRQ}});
    }

    // Money tables are read by their Source numbers 1..N, N being the number of rows, so the
    // order of the rows in the file does not matter.
    void moneyRows(const QString& form, const char* rowElement,
                   std::initializer_list<Column> columns) {
        const store::XmlNode node = dataForm(form);
        if (!node)
            return;
        const int count = static_cast<int>(rows(node).size());
        for (int m = 1; m <= count; ++m) {
            const store::XmlNode row =
                node.find_child_by_attribute(rowElement, "Source", std::to_string(m).c_str());
            if (!row)
                continue;
            for (const Column& c : columns)
                if (const auto v = childText(row, "Money", QString::fromUtf16(c.rowField)))
                    put(QString::fromUtf16(c.prefix) + QString::number(m), rules::amount(*v));
                else
                    missing(form + u'/' + QString::fromUtf16(c.rowField));
        }
    }

    void fundingSources() {
        moneyRows(QStringLiteral("jfly"), "Income",
                  {{u"jfly_HDYSS", field::HDYSS},
                   {u"jfly_ZQPZS", field::ZQPZS},
                   {u"jfly_SJDWS", field::SJDWS}});
        put(QStringLiteral("jfly_HDYSS"), rules::amount(live_.fundingBudgetTotal));
        put(QStringLiteral("jfly_ZQPZS"), rules::amount(live_.fundingAdjustmentTotal));
        put(QStringLiteral("jfly_SJDWS"), rules::amount(live_.fundingReceivedTotal));
    }

    void expenditure() {
        moneyRows(QStringLiteral("jfzc"), "zcqk",
                  {{u"jfzc_HDZCYS", field::HDZCYS},
                   {u"jfzc_SJZCZE", field::SJZCZE},
                   {u"jfzc_SCZ_HDYS", field::SCZ_HDYS},
                   {u"jfzc_SCZ_PZTZ", field::SCZ_PZTZ},
                   {u"jfzc_SCZ_SJZC", field::SCZ_SJZC}});
        put(QStringLiteral("jfzc_HDZCYS"), rules::amount(live_.expenditureBudgetTotal));
        put(QStringLiteral("jfzc_SJZCZE"), rules::amount(live_.expenditureActualTotal));
        put(QStringLiteral("jfzc_SCZ_HDYS"), rules::amount(live_.cityBudgetTotal));
        put(QStringLiteral("jfzc_SCZ_PZTZ"), rules::amount(live_.cityAdjustmentTotal));
        put(QStringLiteral("jfzc_SCZ_SJZC"), rules::amount(live_.cityActualTotal));
        put(QStringLiteral("jfzc_ZE"), rules::balance(live_.overallBalance));
        put(QStringLiteral("jfzc_JY"), rules::balance(live_.cityBalance));
    }

    void unitsAndMembers() {
        const store::XmlNode units = dataForm(QStringLiteral("cddw"));
        if (!units)
            return;
        int n = 0;
        for (const store::XmlNode& row : rows(units)) {
            if (n > 3)
                break;
            if (const auto v = childText(row, "Field", QStringLiteral("DWMC")))
                put(QStringLiteral("WCDW_%1").arg(n), *v);
            ++n;
        }
        const store::XmlNode members = dataForm(QStringLiteral("cyry"));
        if (!members)
            return;
        const std::initializer_list<Column> columns = {
            {u"cyry_XM", field::XM}, {u"cyry_SFZH", field::SFZH}, {u"cyry_ZC", field::ZC},
            {u"cyry_ZW", field::ZW}, {u"cyry_ZZDW", field::ZZDW}, {u"cyry_WCGZ", field::WCGZ}};
        int member = 0;
        for (const store::XmlNode& row : rows(members)) {
            const bool leader = childText(row, "Field", QStringLiteral("SFFZR")) == u"1";
            rowColumns(row, leader ? QString() : QString::number(++member), columns);
        }
    }

    // The participant numbers of the units page, kept with the other summary counts.
    void participants() {
        for (const char16_t* name :
             {field::CYYF_ZSH, field::ZHCH_ZHG, field::CYYF_FG, field::CYYF_ZHJ, field::CYYF_CHJ,
              field::CYYF_WU, field::XW_BSH, field::XW_SSH, field::XW_XSH, field::XW_QT,
              field::XL_YJSH, field::XL_DX, field::XL_DZH, field::XL_ZHZH, field::XL_QT}) {
            const QString target = QString::fromUtf16(name);
            const store::XmlNode node = data_.selectSingleNode(
                QStringLiteral("//Form[@Name='cgcx']/cgqk/Field[@Name='%1']").arg(target));
            if (node)
                put(target, rules::number(store::XmlDocument::text(node)));
            else
                missing(QStringLiteral("cgcx/") + target);
        }
    }

    const store::XmlDocument& data_;
    const LivePageValues& live_;
    QStringList* unread_;
    std::vector<Assignment> out_;
};

} // namespace

std::vector<Assignment> bookmarkMap(const store::XmlDocument& data, const LivePageValues& live,
                                    QStringList* unread) {
    return MapBuilder(data, live, unread).build();
}

} // namespace report
