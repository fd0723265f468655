/*
 * Turns a stored report into a list of bookmark assignments, each a target name and the text to
 * print there, with small text rules for months, numbers, amounts and long texts split over
 * several targets. bookmarkMap runs one MapBuilder, whose build calls its section methods in a
 * fixed order. Each method appends to out_ as it goes, so the output keeps that order and can hold
 * a target more than once. A field absent from its record is skipped, and its form/name is
 * recorded once in unread when unread is given. projectData stores the plan category in category_,
 * and accounts uses it to choose how many expenditure rows are read, so projectData must run
 * first.
 */
#include "FieldMap.h"

#include "store/Clock.h"
#include "store/CodeTables.h"
#include "store/FieldNames.h"
#include "store/Number.h"

#include <QDate>

#include <optional>
#include <set>

namespace report {

namespace field = store::field;
namespace form = store::form;
using store::Decimal;
using store::FieldName;
using store::FormName;

namespace rules {

QString month(const QString& yyyymm) {
    if (yyyymm.isEmpty())
        return {};
    // The first four characters become the part before 年 and the next two the part before 月. An
    // empty text gives an empty result rather than the bare suffixes.
    return yyyymm.left(4) + u'年' + yyyymm.mid(4, 2) + u'月';
}

namespace {

// Rounded half away from zero on the decimal digits as written, so that 2.675 gives 2.68
// rather than what a double happens to hold; a text that is no number stays as it is.
QString twoDecimals(const QString& text) {
    const std::optional<Decimal> number = Decimal::parse(text);
    return number ? number->toText(2, 2) : text;
}

} // namespace

QString number(const QString& text) {
    return store::completeNumber(text);
}

QString amount(const QString& text) {
    // A zero amount prints as nothing, so untouched money cells stay blank. Only the exact text
    // "0" counts as zero, so "0.00" still prints as 0.00.
    return text == u"0" ? QString() : twoDecimals(text);
}

QString balance(const QString& text) {
    // Unlike amount, an exact "0" stays printed, so a zero balance still shows. Every other text
    // gets two decimals.
    return text == u"0" ? text : twoDecimals(text);
}

// Splits text into at most fieldCount pieces of pieceLength characters, with the last piece taking
// all that remains. With length 10, count 3 and 25 characters the pieces are 10, 10 and 5; with 35
// characters they are 10, 10 and 15.
std::vector<QString> pieces(const QString& text, int fieldCount, int pieceLength) {
    std::vector<QString> out;
    qsizetype start = 0;
    for (int i = 0; i < fieldCount; ++i) {
        const qsizetype rest = text.size() - start;
        // Stops once the rest fits, so a short text gives fewer pieces and an empty text gives one
        // empty piece. A fieldCount of 0 gives no pieces.
        if (i == fieldCount - 1 || rest <= pieceLength) {
            out.push_back(text.mid(start));
            break;
        }
        qsizetype end = start + pieceLength;
        // Never cuts a surrogate pair. The cut moves back by one, so the high surrogate starts the
        // next piece and this piece is one character shorter. Here end is inside the text because
        // rest exceeds pieceLength.
        if (text.at(end - 1).isHighSurrogate() && text.at(end).isLowSurrogate())
            --end;
        out.push_back(text.mid(start, end - start));
        start = end;
    }
    return out;
}

} // namespace rules

QString planCategory(const store::Report& report) {
    // Reads the category code from report.project(), and records nothing as unread.
    return store::planCategoryLabel(report.project().text(field::JHLB));
}

namespace {

// The rows of each section the templates print.
constexpr int kResultRows = 10;
constexpr int kEquipmentRows = 12;
constexpr int kUnits = 4;
constexpr int kMembers = 11; // besides the leader
// The rows of the money pages: the funding sources, of which the second is the city finance
// allocation, and the subjects of the two expenditure pages.
constexpr int kFundingSources = 7;
// One-based: accounts reads sources[kCityFinanceSource - 1], the second source row.
constexpr int kCityFinanceSource = 2;
// accounts chooses between this count and kFundSubjects by the plan category.
constexpr int kOrdinarySubjects = 13;
constexpr int kFundSubjects = 9;

// The number a money row's Source stands for when it is exactly 1..limit as the pages write
// it ("3", never "03" or " 3"); 0 otherwise.
int sourceNumber(QStringView source, int limit) {
    // Rejects an empty text, a text over three characters and a leading zero, so "03" and "0" give
    // 0. A space fails the digit test below.
    if (source.isEmpty() || source.size() > 3 || source.front() == u'0')
        return 0;
    int n = 0;
    for (const QChar c : source) {
        if (c < u'0' || c > u'9')
            return 0;
        n = n * 10 + (c.unicode() - u'0');
    }
    // Numbers above limit give 0, so "8" with limit 7 is ignored instead of indexing past the
    // slots.
    return n <= limit ? n : 0;
}

// Collects the assignments for one report in one call to build. It holds the report by reference,
// so the report must outlive the builder.
class MapBuilder {
public:
    MapBuilder(const store::Report& report, QStringList* unread)
        : report_(report), unread_(unread) {}

    std::vector<Assignment> build() {
        // projectData runs first because it sets category_, which accounts reads to choose the
        // expenditure rows.
        projectData();
        narratives();
        indicators();
        patentCounts();
        // rowSection numbers its targets from 1, so the first stored row prints to sqzl_ZLMC1 and
        // the others follow.
        rowSection(form::sqzl, kResultRows,
                   {{u"sqzl_ZLMC", field::ZLMC},
                    {u"sqzl_SHQSHQH", field::SHQSHQH},
                    {u"sqzl_SHQSHQSJ", field::SHQSHQSJ},
                    {u"sqzl_GB", field::GB}});
        publicationCounts();
        resultRows();
        // Split over up to four targets: QDCGZS, then QDCGZS1 to QDCGZS3.
        family(field::QDCGZS, 4);
        accounts();
        family(field::JFZCSM, 4);
        // Only DJ and GZTS go through the number rule; the other columns print as stored.
        rowSection(form::gzsb, kEquipmentRows,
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
        // The result is moved out; bookmarkMap makes a fresh builder for each call.
        return std::move(out_);
    }

private:
    // One printed column: the target is prefix plus the row suffix, and the value is rowField of
    // the row's record.
    struct Column {
        const char16_t* prefix;
        FieldName rowField;
        bool number = false; // printed by the number rule, else plain
    };

    void put(const QString& field, const QString& text) { out_.push_back({field, text}); }

    // An absent field is recorded as unread and gives nullopt, so the caller prints nothing for
    // it. A present but empty field prints empty.
    std::optional<QString> value(const store::Record& record, FormName form, FieldName name) {
        if (const store::StoredField* f = record.find(name.view()))
            return f->text;
        missing(form, name);
        return std::nullopt;
    }

    std::optional<QString> value(FormName form, FieldName name) {
        return value(report_.fields(form), form, name);
    }

    void missing(FormName form, FieldName name) {
        QString what = form.str() + u'/' + name.str();
        // reported_ keeps each form/name once, so a field missing from every row is listed one
        // time. With no unread list, the insert is never reached.
        if (unread_ && reported_.insert(what).second)
            unread_->append(std::move(what));
    }

    void plain(const QString& target, FormName form, FieldName name) {
        if (const auto v = value(form, name))
            put(target, *v);
    }

    void number(const QString& target, FormName form, FieldName name) {
        if (const auto v = value(form, name))
            put(target, rules::number(*v));
    }

    // Shorthand for jxbg fields printed under their own name.
    void number(FieldName name) { number(name.str(), form::jxbg, name); }

    void month(FieldName name) {
        if (const auto v = value(form::jxbg, name))
            put(name.str(), rules::month(*v));
    }

    void rowColumns(const store::Record& row, FormName form, const QString& suffix,
                    std::initializer_list<Column> columns) {
        for (const Column& c : columns)
            if (const auto v = value(row, form, c.rowField))
                put(QString::fromUtf16(c.prefix) + suffix, c.number ? rules::number(*v) : *v);
    }

    // Prints at most limit rows in stored order. Rows past the limit are dropped without note.
    void rowSection(FormName form, int limit, std::initializer_list<Column> columns) {
        const std::vector<store::Row>& rows = report_.table(form).rows;
        const size_t n = std::min(rows.size(), size_t(limit));
        for (size_t i = 0; i < n; ++i)
            rowColumns(rows[i].record, form, QString::number(i + 1), columns);
    }

    void family(FieldName first, int fieldCount) {
        const auto text = value(form::jxbgdoc, first);
        // An absent text prints none of the family's targets. A present text fills as many targets
        // as pieces returns, which can be fewer than fieldCount.
        if (!text)
            return;
        const std::vector<QString> parts = rules::pieces(*text, fieldCount);
        for (size_t i = 0; i < parts.size(); ++i)
            put(i == 0 ? first.str() : first.str() + QString::number(i), parts[i]);
    }

    void projectData() {
        // The same project name goes to three targets. A missing name is still listed once,
        // through reported_.
        for (const char* target : {"PRJ_NAME1", "PRJ_NAME2", "PRJ_NAME3"})
            plain(QString::fromLatin1(target), form::jxbg, field::PRJ_NAME);
        month(field::QSSJ);
        month(field::HTWCSJ);
        month(field::SJWCSJ);
        const auto from = value(form::jxbg, field::QSSJ);
        const auto to = value(form::jxbg, field::SJWCSJ);
        // The period line needs both months, and either one missing drops it. The months still
        // print singly above.
        if (from && to)
            put(QStringLiteral("JXBGQZSJ"), rules::month(*from) + u'至' + rules::month(*to));
        // Always printed. It has no zero padding, so a one-digit month or day prints as one digit.
        const QDate today = store::today();
        put(QStringLiteral("YSSJ"),
            QStringLiteral("%1-%2-%3").arg(today.year()).arg(today.month()).arg(today.day()));
        for (const char* target : {"HTBH", "HTBH1", "HTBHHEAD"})
            plain(QString::fromLatin1(target), form::jxbg, field::HTBH);
        if (const auto code = value(form::jxbg, field::JHLB)) {
            // Kept for accounts as well as printed under two targets.
            category_ = store::planCategoryLabel(*code);
            put(QStringLiteral("JHLB1"), category_);
            put(QStringLiteral("JHLB2"), category_);
        }
        plain(QStringLiteral("FZR"), form::jxbg, field::FZR);
        plain(QStringLiteral("FZR1"), form::jxbg, field::FZR);
        plain(QStringLiteral("CDDW"), form::jxbg, field::CDDW);
        plain(QStringLiteral("CDDW1"), form::jxbg, field::CDDW);
    }

    void narratives() {
        // Each narrative is split over two targets: the field's name and that name followed by 1.
        family(field::YFNR_HT, 2);
        family(field::YFNR_WC, 2);
        family(field::MB_HT, 2);
        family(field::MB_WC, 2);
    }

    void indicators() {
        // Each of these prints through the number rule under its own field name.
        for (FieldName name :
             {field::HTXSSR, field::HTLSHJ, field::HTCKCH, field::XSSR, field::LSHJ, field::CKCH,
              field::HTFBLW, field::HTCBZZ, field::HTSQZL, field::HTPYRC, field::FBLW, field::CBZZ})
            number(name);
        number(QStringLiteral("SQZL1"), form::jxbg, field::SQZL);
        number(QStringLiteral("SQZL2"), form::jxbg, field::SQZL);
        number(field::PYRC);
        plain(QStringLiteral("CGZB_HTGD"), form::jxbgdoc, field::cgzb_HT);
        plain(QStringLiteral("CGZB_SJWC"), form::jxbgdoc, field::cgzb_WC);
        plain(QStringLiteral("GZZB_HTGD"), form::jxbgdoc, field::gzzb_HT);
        plain(QStringLiteral("GZZB_SJWC"), form::jxbgdoc, field::gzzb_WC);
        plain(QStringLiteral("XYZB_HTGD"), form::jxbgdoc, field::xyzb_HT);
        plain(QStringLiteral("XYZB_SJWC"), form::jxbgdoc, field::xyzb_WC);
    }

    void patentCounts() {
        number(field::YSQZL);
        number(QStringLiteral("SQZL1"), form::jxbg, field::SQZL);
        number(QStringLiteral("SQZL2"), form::jxbg, field::SQZL);
        for (FieldName name : {field::YSQZL_FMZL, field::FMZL, field::SYXX, field::GWZL,
                               field::YSQZL_SYXX, field::YSQZL_GWSQ})
            number(name);
    }

    void publicationCounts() {
        for (FieldName name : {field::YFBLW, field::GWKW, field::GNKW, field::HYXD})
            number(name);
        indexedTotal();
        for (FieldName name : {field::TRYY, field::SCI, field::EI, field::ISTP})
            number(name);
    }

    // The page shows the papers indexed by SCI, EI and ISTP together as the sum of the three
    // boxes; the stored copy of that sum may be stale. Nothing when none of the three is stored.
    void indexedTotal() {
        Decimal sum;
        bool any = false;
        // Each stored part is normalised by the number rule and then added. Stored 3, 2 and an
        // absent third give 5. Parts are looked up with find, so absent ones are not listed as
        // unread.
        for (FieldName part : {field::SCI, field::EI, field::ISTP})
            if (const store::StoredField* f = report_.project().find(part.view())) {
                sum = sum + Decimal::valueOf(rules::number(f->text));
                any = true;
            }
        if (any)
            put(field::QTSL.str(), sum.toPlainText());
    }

    void resultRows() {
        rowSection(form::fblz, kResultRows,
                   {{u"fblz_LWTM", field::LWTM},
                    {u"fblz_JQH", field::JQH},
                    {u"fblz_CBSH", field::CBSH},
                    {u"fblz_CBRQ", field::CBRQ}});
        // LN is the only number column here; it is the age column bound by the talents grid.
        rowSection(form::rcpy, kResultRows,
                   {{u"rcpy_XM", field::XM},
                    {u"rcpy_LN", field::LN, true},
                    {u"rcpy_BYSJ", field::BYSJ},
                    {u"rcpy_BYYX", field::BYYX},
                    {u"rcpy_XW", field::XW}});
        rowSection(form::jdcg, kResultRows,
                   {{u"jdcg_CGMC", field::CGMC},
                    {u"jdcg_JDDW", field::JDDW},
                    {u"jdcg_JDRQ", field::JDRQ}});
        rowSection(form::hjcg, kResultRows,
                   {{u"hjcg_CGMC", field::CGMC},
                    {u"hjcg_JLMC", field::JLMC},
                    {u"hjcg_DJ", field::DJ},
                    {u"hjcg_SJRQ", field::SJRQ}});
    }

    // A money page's rows by Source 1..rows, the first row of each, whatever their order in
    // the file; one pass over the table.
    std::vector<const store::Record*> moneyRows(FormName form, int rows) const {
        // One slot per source number. Rows whose Source is not 1..rows are skipped, and when two
        // rows share a source the first one wins.
        std::vector<const store::Record*> bySource(size_t(rows), nullptr);
        for (const store::Row& row : report_.table(form).rows)
            if (const int source = sourceNumber(row.source, rows); source > 0) {
                const store::Record*& slot = bySource[size_t(source - 1)];
                if (!slot)
                    slot = &row.record;
            }
        return bySource;
    }

    // Prints the amounts of the rows and returns each column's total of the figures as
    // printed, so that a column adds up on paper.
    std::vector<Decimal> printMoney(FormName form, const std::vector<const store::Record*>& rows,
                                    std::initializer_list<Column> columns) {
        std::vector<Decimal> totals(columns.size());
        // Slot r prints with suffix r+1, so source 3 prints to prefix3. An empty slot prints
        // nothing and adds nothing.
        for (size_t r = 0; r < rows.size(); ++r) {
            if (!rows[r])
                continue;
            size_t c = 0;
            for (const Column& column : columns) {
                if (const auto v = value(*rows[r], form, column.rowField)) {
                    // The total adds the printed text, not the stored one, so a stored 1.005
                    // prints 1.01 and adds 1.01.
                    const QString printed = rules::amount(*v);
                    put(QString::fromUtf16(column.prefix) + QString::number(r + 1), printed);
                    totals[c] = totals[c] + Decimal::valueOf(printed);
                }
                // c advances even when a field is missing, so each total stays with its column.
                ++c;
            }
        }
        return totals;
    }

    // Targets and sums pair by position. Each total goes through amount, so it prints with two
    // decimals, or empty when its text is exactly 0.
    void putTotals(std::initializer_list<const char*> targets, const std::vector<Decimal>& sums) {
        size_t c = 0;
        for (const char* target : targets)
            put(QString::fromLatin1(target), rules::amount(sums[c++].toPlainText()));
    }

    // The funding sources and the expenditure with their totals, and the balances of the
    // expenditure page: all funds received less all spent, the city finance allocation
    // received less the city's money spent.
    void accounts() {
        // Kept in a variable because the city row is read from it again below.
        const std::vector<const store::Record*> sources = moneyRows(form::jfly, kFundingSources);
        const std::vector<Decimal> funds = printMoney(form::jfly, sources,
                                                      {{u"jfly_HDYSS", field::HDYSS},
                                                       {u"jfly_ZQPZS", field::ZQPZS},
                                                       {u"jfly_SJDWS", field::SJDWS}});
        putTotals({"jfly_HDYSS", "jfly_ZQPZS", "jfly_SJDWS"}, funds);

        // The subjects of the expenditure page the category puts in force.
        const int subjects = store::isInnovationFund(category_) ? kFundSubjects : kOrdinarySubjects;
        // The number of expenditure rows read depends on category_, which projectData sets.
        const std::vector<Decimal> spent = printMoney(form::jfzc, moneyRows(form::jfzc, subjects),
                                                      {{u"jfzc_HDZCYS", field::HDZCYS},
                                                       {u"jfzc_SJZCZE", field::SJZCZE},
                                                       {u"jfzc_SCZ_HDYS", field::SCZ_HDYS},
                                                       {u"jfzc_SCZ_PZTZ", field::SCZ_PZTZ},
                                                       {u"jfzc_SCZ_SJZC", field::SCZ_SJZC}});
        putTotals({"jfzc_HDZCYS", "jfzc_SJZCZE", "jfzc_SCZ_HDYS", "jfzc_SCZ_PZTZ", "jfzc_SCZ_SJZC"},
                  spent);

        // city is null when no row has source 2, and the received figure then takes Decimal's
        // default.
        const store::Record* city = sources[kCityFinanceSource - 1];
        // Read with text rather than value, so it adds nothing to unread. It goes through amount
        // so it matches the printed figure.
        const Decimal cityReceived =
            city ? Decimal::valueOf(rules::amount(city->text(field::SJDWS))) : Decimal();
        // funds[2] is the SJDWS total and spent[1] the SJZCZE total, both as printed. With 100.00
        // and 40.50 the target gets 59.50.
        put(QStringLiteral("jfzc_ZE"), rules::balance((funds[2] - spent[1]).toPlainText()));
        // The city row's SJDWS less the total of the fifth expenditure column, SCZ_SJZC.
        put(QStringLiteral("jfzc_JY"), rules::balance((cityReceived - spent[4]).toPlainText()));
    }

    void unitsAndMembers() {
        // Without a units table, neither units nor members print, even when members exist.
        if (!report_.has(form::cddw))
            return;
        const std::vector<store::Row>& units = report_.table(form::cddw).rows;
        // Up to kUnits names, with targets numbered from 0 (WCDW_0 first), unlike the row
        // sections, which number from 1. A unit without a name prints nothing and is not listed as
        // unread.
        for (size_t n = 0; n < units.size() && n < size_t(kUnits); ++n)
            if (const store::StoredField* name = units[n].record.find(field::DWMC.view()))
                put(QStringLiteral("WCDW_%1").arg(n), name->text);

        // As the members page shows them: the leader (the first row flagged, else the first
        // row) on top, the others in order below.
        const std::vector<store::Row>& members = report_.table(form::cyry).rows;
        if (members.empty())
            return;
        const std::initializer_list<Column> columns = {
            {u"cyry_XM", field::XM}, {u"cyry_SFZH", field::SFZH}, {u"cyry_ZC", field::ZC},
            {u"cyry_ZW", field::ZW}, {u"cyry_ZZDW", field::ZZDW}, {u"cyry_WCGZ", field::WCGZ}};
        size_t leader = 0;
        for (size_t j = 0; j < members.size(); ++j)
            if (members[j].record.text(field::SFFZR) == u"1") {
                leader = j;
                break;
            }
        // The leader's targets have no suffix. The others get 1, 2, ... up to kMembers in stored
        // order, skipping the leader, and rows past that are dropped.
        rowColumns(members[leader].record, form::cyry, QString(), columns);
        int member = 0;
        for (size_t j = 0; j < members.size() && member < kMembers; ++j)
            if (j != leader)
                rowColumns(members[j].record, form::cyry, QString::number(++member), columns);
    }

    // The participant numbers of the units page, kept with the other summary counts.
    void participants() {
        // Each count prints under its field's name from form cgcx, the same fields the units page
        // binds.
        for (FieldName name :
             {field::CYYF_ZSH, field::ZHCH_ZHG, field::CYYF_FG, field::CYYF_ZHJ, field::CYYF_CHJ,
              field::CYYF_WU, field::XW_BSH, field::XW_SSH, field::XW_XSH, field::XW_QT,
              field::XL_YJSH, field::XL_DX, field::XL_DZH, field::XL_ZHZH, field::XL_QT})
            number(name.str(), form::cgcx, name);
    }

    const store::Report& report_;
    QStringList* unread_;
    // Form/name pairs already recorded, so one map adds each to unread at most once.
    std::set<QString> reported_;
    // Set in projectData and read in accounts.
    QString category_;
    std::vector<Assignment> out_;
};

} // namespace

// Appends to unread without clearing it. Entries from earlier calls stay, and the fresh builder
// may add them again.
std::vector<Assignment> bookmarkMap(const store::Report& report, QStringList* unread) {
    return MapBuilder(report, unread).build();
}

} // namespace report
