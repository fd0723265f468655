#include "LoadAllPages.h"

#include "MainWindow.h"
#include "store/Number.h"
#include "store/Paths.h"
#include "store/TextUtil.h"
#include "store/XmlDocument.h"
#include "store/ui/Common.h"
#include "store/ui/Dialogs.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

#include <cstring>
#include <map>
#include <vector>

namespace shell {

using store::XmlDocument;
using store::XmlNode;

namespace load {

void text(QWidget* control, const QString& value) {
    if (auto* box = qobject_cast<QLineEdit*>(control))
        box->setText(value);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(control))
        plain->setPlainText(value);
    else if (auto* rich = qobject_cast<QTextEdit*>(control))
        rich->setPlainText(value);
}

void yearMonth(QDateEdit* picker, const QString& value) {
    if (value.size() < 6)
        return;
    bool yearOk = false;
    bool monthOk = false;
    const int year = value.left(4).toInt(&yearOk);
    const int month = value.right(2).toInt(&monthOk);
    if (!yearOk || !monthOk || month < 1 || month > 12)
        return;
    const int day = qMin(picker->date().day(), QDate(year, month, 1).daysInMonth());
    picker->setDate(QDate(year, month, day));
}

void code(QComboBox* list, const QString& value) {
    if (value.isEmpty()) {
        list->setCurrentIndex(-1);
        return;
    }
    list->setCurrentIndex(ui::indexOfItemData(list, value));
}

void categoryCode(QComboBox* list, QComboBox* codes, const QString& value) {
    if (value.isEmpty()) {
        list->setCurrentIndex(-1);
        return;
    }
    const int index = qMax(0, codes->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive));
    codes->setCurrentIndex(index);
    list->setCurrentIndex(index);
}

void choice(QComboBox* list, const QString& value) {
    if (value.isEmpty())
        return;
    const int index = list->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        list->setCurrentIndex(index);
}

void date(QDateEdit* picker, const QString& value) {
    if (value.isEmpty())
        return;
    const QString dashed = store::replaceText(value, QStringLiteral("."), QStringLiteral("-"));
    for (const QString& format : {QStringLiteral("yyyy-M-d"), QStringLiteral("yyyy-MM-dd")}) {
        const QDate d = QDate::fromString(dashed.trimmed(), format);
        if (d.isValid()) {
            picker->setDate(d);
            return;
        }
    }
}

void patentDate(QDateEdit* picker, const QString& value) {
    const QDate d = QDate::fromString(value.trimmed(), QStringLiteral("yyyy-M-d"));
    if (d.isValid())
        picker->setDate(d);
}

void caption(QLabel* label, const QString& value) {
    label->setText(value);
}

void price(QWidget* control, const QString& value) {
    const std::optional<store::Decimal> number = store::Decimal::parse(value);
    text(control, number && number->isZero() ? QString() : value);
}

} // namespace load

namespace {

enum class Conv { Text, YearMonth, Code, CategoryCode, Choice, Date, PatentDate, Caption, Price };

struct Binding {
    const char16_t* field;   // for Fields steps "form/field"
    const char16_t* control; // objectName; rows and money rows add "_" + row index
    Conv conv = Conv::Text;
};

enum class Source { Fields, Summary, Rows, MoneyRows, Members };

struct Step {
    Source source;
    const char16_t* form; // the record list or money table; unused for fields and summary
    const char16_t* page;
    std::vector<Binding> bindings;
    int maxRows = 1000;
};

// The load table: which stored value goes into which control, page by page.
const std::vector<Step>& loadTable() {
    static const std::vector<Step> table = {
        {Source::Fields,
         nullptr,
         u"Form1",
         {{u"jxbg/PRJ_ID", u"txtHtbh"},
          {u"jxbg/PRJ_NAME", u"txtXmmc"},
          {u"jxbg/QSSJ", u"txtDate1", Conv::YearMonth},
          {u"jxbg/HTWCSJ", u"txtDate2", Conv::YearMonth},
          {u"jxbg/SJWCSJ", u"txtDate3", Conv::YearMonth},
          {u"jxbg/HTBH", u"txtHtbh"},
          {u"jxbg/JHTX", u"cmbJHTX", Conv::Code},
          {u"jxbg/JTFS", u"cmbJTFS", Conv::Code},
          {u"jxbg/JHLB", u"cmbJhlb", Conv::CategoryCode},
          {u"jxbg/PRJ_XMLB", u"cmbXMLB", Conv::Code},
          {u"jxbg/PRJ_PRIOR", u"cmbLymc", Conv::Code},
          {u"jxbg/FZR", u"txtFzr"},
          {u"jxbg/CDDW", u"txtDW"},
          {u"jxbg/UNITCODE", u"txtUnitCode"},
          {u"jxbg/JSHLY", u"cmbJsly", Conv::Code}}},
        {Source::Fields,
         nullptr,
         u"Form2",
         {{u"jxbgdoc/YFNR_HT", u"txtHtgd"}, {u"jxbgdoc/YFNR_WC", u"txtSjwc"}}},
        {Source::Fields,
         nullptr,
         u"Form3",
         {{u"jxbgdoc/MB_HT", u"txtHtgd"}, {u"jxbgdoc/MB_WC", u"txtSjwc"}}},
        {Source::Fields,
         nullptr,
         u"Form4",
         {{u"jxbg/HTXSSR", u"txtXs_HT"},
          {u"jxbg/HTLSHJ", u"txtLs_HT"},
          {u"jxbg/HTCKCH", u"txtCK_HT"},
          {u"jxbg/XSSR", u"txtXs_SJ"},
          {u"jxbg/LSHJ", u"txtLs_SJ"},
          {u"jxbg/CKCH", u"txtCK_SJ"},
          {u"jxbgdoc/xyzb_HT", u"txtGD"},
          {u"jxbgdoc/xyzb_WC", u"txtWC"}}},
        {Source::Fields,
         nullptr,
         u"Form4_1",
         {{u"jxbg/HTFBLW", u"txtFb_HT"},
          {u"jxbg/HTCBZZ", u"txtCB_HT"},
          {u"jxbg/HTSQZL", u"txtSq_HT"},
          {u"jxbg/HTPYRC", u"txtPy_HT"},
          {u"jxbg/FBLW", u"txtFb_SJ"},
          {u"jxbg/CBZZ", u"txtCb_SJ"},
          {u"jxbg/SQZL", u"txtSq_SJ"},
          {u"jxbg/PYRC", u"txtPy_SJ"},
          {u"jxbgdoc/gzzb_HT", u"txtGD"},
          {u"jxbgdoc/gzzb_WC", u"txtWC"}}},
        {Source::Fields,
         nullptr,
         u"Form4_2",
         {{u"jxbgdoc/cgzb_HT", u"txtGD"}, {u"jxbgdoc/cgzb_WC", u"TxtWC"}}},
        {Source::Fields,
         nullptr,
         u"Form5",
         {{u"jxbg/YSQZL", u"txtZls2"},
          {u"jxbg/SQZL", u"txtZls1"},
          {u"jxbg/YSQZL_FMZL", u"txtFm_SQ2"},
          {u"jxbg/FMZL", u"txtFm_SQ1"},
          {u"jxbg/SYXX", u"txtXx_SQ1"},
          {u"jxbg/GWZL", u"txtGw_SQ1"},
          {u"jxbg/YSQZL_SYXX", u"txtXx_SQ2"},
          {u"jxbg/YSQZL_GWSQ", u"txtGw_SQ2"}}},
        {Source::Rows,
         u"sqzl",
         u"Form5",
         {{u"ZLMC", u"txtName"},
          {u"SHQSHQH", u"txtNo"},
          {u"SHQSHQSJ", u"txtDate", Conv::PatentDate},
          {u"GB", u"txtGB"},
          {u"LB", u"txtLB", Conv::Choice}}},
        {Source::Fields,
         nullptr,
         u"Form6",
         {{u"jxbg/YFBLW", u"txt1"},
          {u"jxbg/GWKW", u"txt2"},
          {u"jxbg/GNKW", u"txt3"},
          {u"jxbg/HYXD", u"txt4"},
          {u"jxbg/QTSL", u"Text3"},
          {u"jxbg/SCI", u"txt5"},
          {u"jxbg/EI", u"Text1"},
          {u"jxbg/ISTP", u"Text2"},
          {u"jxbg/TRYY", u"txt6"}}},
        {Source::Rows,
         u"fblz",
         u"Form6",
         {{u"LWTM", u"txtName"},
          {u"JQH", u"txtNo"},
          {u"CBSH", u"txtGB"},
          {u"CBRQ", u"txtDate", Conv::Date}}},
        {Source::Summary,
         nullptr,
         u"Form7",
         {{u"PYRC_ZSH", u"txtRC"},
          {u"PYRC_BSHH", u"txtRC_1_0"},
          {u"PYRC_BSH", u"txtRC_1_1"},
          {u"PYRC_SSH", u"txtRC_1_2"},
          {u"PYRC_XSH", u"txtRC_1_3"},
          {u"JSHZHCH_ZSH", u"txtJS"},
          {u"JSHZHCH_ZHG", u"txtJS_1_0"},
          {u"JSHZHCH_FG", u"txtJS_1_1"},
          {u"JSHZHCH_ZHJ", u"txtJS_1_2"}}},
        {Source::Rows,
         u"rcpy",
         u"Form7",
         {{u"XM", u"txtName"},
          {u"LN", u"txtNo"},
          {u"BYSJ", u"txtDate", Conv::Date},
          {u"BYYX", u"txtGB"},
          {u"XW", u"cmbQtxw", Conv::Choice}}},
        {Source::Summary, nullptr, u"Form8", {{u"JDCHG_ZSH", u"txtCGZS"}}},
        {Source::Rows,
         u"jdcg",
         u"Form8",
         {{u"CGMC", u"txtName"}, {u"JDDW", u"txtNo"}, {u"JDRQ", u"txtDate", Conv::Date}}},
        {Source::Summary,
         nullptr,
         u"Form9",
         {{u"HJCHG_ZSH", u"txtCG"},
          {u"HJCHG_GJ", u"txtCG1_0"},
          {u"HJCHG_SHSH", u"txtCG1_1"},
          {u"HJCHG_QT", u"txtCG1_2"}}},
        {Source::Rows,
         u"hjcg",
         u"Form9",
         {{u"CGMC", u"txtName"},
          {u"JLMC", u"txtNo"},
          {u"DJ", u"cmb1", Conv::Choice},
          {u"SJRQ", u"txtDate", Conv::Date}}},
        {Source::Fields, nullptr, u"Form10", {{u"jxbgdoc/QDCGZS", u"txtDoc"}}},
        // The funding sources keep the page's own captions, as the expenditure subjects do:
        // a caption from the file would rename the row the city-finance balance is read from.
        // Its seven rows stop short of the totals row.
        {Source::MoneyRows,
         u"jfly",
         u"Form11",
         {{u"HDYSS", u"txtYuS"}, {u"ZQPZS", u"txtPiZH"}, {u"SJDWS", u"txtShiJ"}},
         7},
        {Source::Fields, nullptr, u"Form13", {{u"jxbgdoc/JFZCSM", u"txtDoc"}}},
        {Source::Summary, nullptr, u"Form14", {{u"GZHYQ_WY", u"txt1"}, {u"GZHYQ_T", u"txt2"}}},
        {Source::Rows,
         u"gzsb",
         u"Form14",
         {{u"SBMC", u"txtName"},
          {u"GGXH", u"txtSize"},
          {u"SCGB", u"txtGB"},
          {u"ZZCJ", u"txtCJ"},
          {u"GMSJ", u"txtDate", Conv::Date},
          {u"DJ", u"txtDJ", Conv::Price},
          {u"GZTS", u"txtNum"},
          {u"CFDD", u"txtAddr"}}},
        {Source::Rows,
         u"cddw",
         u"Form15",
         {{u"DWMC", u"txtDW"}, {u"DWDM", u"txtDM"}, {u"WCGZ", u"txtWORK"}},
         4},
        {Source::Summary,
         nullptr,
         u"Form15",
         {{u"CYYF_ZSH", u"txtZS"},
          {u"ZHCH_ZHG", u"txtZS_1_0"},
          {u"CYYF_FG", u"txtZS_1_1"},
          {u"CYYF_ZHJ", u"txtZS_1_2"},
          {u"CYYF_CHJ", u"txtZS_1_3"},
          {u"CYYF_WU", u"txtZS_1_4"},
          {u"XW_BSH", u"txtZS_2_0"},
          {u"XW_SSH", u"txtZS_2_1"},
          {u"XW_XSH", u"txtZS_2_2"},
          {u"XW_QT", u"txtZS_2_3"},
          {u"XL_YJSH", u"txtZS_3_0"},
          {u"XL_DX", u"txtZS_3_1"},
          {u"XL_DZH", u"txtZS_3_2"},
          {u"XL_ZHZH", u"txtZS_3_3"},
          {u"XL_QT", u"txtZS_3_4"}}},
        {Source::Members,
         u"cyry",
         u"Form16",
         {{u"XM", u"txtName"},
          {u"SFZH", u"txtNo"},
          {u"ZC", u"cmbZC", Conv::Choice},
          {u"ZW", u"cmbZW"},
          {u"ZZDW", u"txtSzdw"},
          {u"WCGZ", u"txtGZ"}}},
    };
    return table;
}

// Puts one value into the named control of a page; a control the page lacks is skipped.
void assign(QWidget* page, const QString& control, Conv conv, const QString& value) {
    QWidget* w = page->findChild<QWidget*>(control);
    if (!w)
        return;
    switch (conv) {
    case Conv::Text:
        load::text(w, value);
        break;
    case Conv::YearMonth:
        if (auto* p = qobject_cast<QDateEdit*>(w))
            load::yearMonth(p, value);
        break;
    case Conv::Code:
        if (auto* l = qobject_cast<QComboBox*>(w))
            load::code(l, value);
        break;
    case Conv::CategoryCode: {
        auto* l = qobject_cast<QComboBox*>(w);
        auto* codes = page->findChild<QComboBox*>(control + QStringLiteral("_code"));
        if (l && codes)
            load::categoryCode(l, codes, value);
        break;
    }
    case Conv::Choice:
        if (auto* l = qobject_cast<QComboBox*>(w))
            load::choice(l, value);
        break;
    case Conv::Date:
        if (auto* p = qobject_cast<QDateEdit*>(w))
            load::date(p, value);
        break;
    case Conv::PatentDate:
        if (auto* p = qobject_cast<QDateEdit*>(w))
            load::patentDate(p, value);
        break;
    case Conv::Caption:
        if (auto* l = qobject_cast<QLabel*>(w))
            load::caption(l, value);
        break;
    case Conv::Price:
        load::price(w, value);
        break;
    }
}

QString s(const char16_t* text) {
    return QString::fromUtf16(text);
}

// A Field's text, or a null string when the field is missing.
QString fieldText(const XmlNode& parent, const QString& name) {
    const XmlNode field =
        parent
            ? XmlDocument::selectSingleNode(parent, QStringLiteral("Field[@Name='%1']").arg(name))
            : XmlNode();
    return field ? XmlDocument::text(field) : QString();
}

void fillRow(QWidget* page, const XmlNode& row, int index, const Step& step, bool money) {
    for (const Binding& b : step.bindings) {
        const QString path = money ? QStringLiteral("Money[@Name='%1']").arg(s(b.field))
                                   : QStringLiteral("Field[@Name='%1']").arg(s(b.field));
        const XmlNode value = XmlDocument::selectSingleNode(row, path);
        if (!value)
            continue;
        assign(page, QStringLiteral("%1_%2").arg(s(b.control)).arg(index), b.conv,
               XmlDocument::text(value));
    }
}

// How many rows the page has for a step: rows are numbered from 0 without gaps. A list
// may hold far more rows than that; those are never looked at.
int pageRows(QWidget* page, const Step& step) {
    const QString first = s(step.bindings.front().control);
    int rows = 0;
    while (rows < step.maxRows &&
           page->findChild<QWidget*>(QStringLiteral("%1_%2").arg(first).arg(rows)))
        ++rows;
    return rows;
}

// The forms of a document by name, the first of each name in document order, found in one
// pass, so that loading stays linear in the size of the document.
class FormIndex {
public:
    explicit FormIndex(const XmlDocument& doc) {
        const XmlNode root = doc.root();
        for (XmlNode n = store::nextInDocumentOrder(root, root); n;
             n = store::nextInDocumentOrder(n, root)) {
            if (n.type() == pugi::node_element && std::strcmp(n.name(), "Form") == 0)
                forms_.emplace(QString::fromUtf8(n.attribute("Name").value()), n);
        }
    }
    XmlNode form(const QString& name) const {
        const auto it = forms_.find(name);
        return it == forms_.end() ? XmlNode() : it->second;
    }

private:
    std::map<QString, XmlNode> forms_; // emplace keeps the first of a name
};

void runStep(frmMain& window, const FormIndex& forms, const Step& step) {
    QWidget* page = window.page(s(step.page));
    if (!page)
        return;
    switch (step.source) {
    case Source::Fields:
        for (const Binding& b : step.bindings) {
            const QStringList parts = s(b.field).split(u'/');
            const QString value = fieldText(forms.form(parts[0]), parts[1]);
            if (!value.isNull())
                assign(page, s(b.control), b.conv, value);
        }
        break;
    case Source::Summary: {
        const XmlNode cgcx = forms.form(QStringLiteral("cgcx"));
        const XmlNode summary = cgcx ? cgcx.child("cgqk") : XmlNode();
        for (const Binding& b : step.bindings) {
            const QString value = fieldText(summary, s(b.field));
            if (!value.isNull())
                assign(page, s(b.control), b.conv, value);
        }
        break;
    }
    case Source::Rows: {
        const XmlNode list = forms.form(s(step.form));
        const int rows = pageRows(page, step);
        int k = 0;
        for (XmlNode row = list.first_child(); row && k < rows; row = row.next_sibling())
            if (row.type() == pugi::node_element)
                fillRow(page, row, k++, step, false);
        break;
    }
    case Source::MoneyRows: {
        // Row k shows the row whose Source is k + 1, whatever the order in the table.
        const XmlNode table = forms.form(s(step.form));
        const int rows = pageRows(page, step);
        std::vector<XmlNode> bySource(static_cast<size_t>(rows));
        int elements = 0;
        for (XmlNode row = table.first_child(); row; row = row.next_sibling()) {
            if (row.type() != pugi::node_element)
                continue;
            ++elements;
            bool ok = false;
            const int source = QString::fromUtf8(row.attribute("Source").value()).toInt(&ok);
            if (ok && source >= 1 && source <= rows && !bySource[size_t(source - 1)])
                bySource[size_t(source - 1)] = row;
        }
        for (int k = 0; k < qMin(rows, elements); ++k)
            if (const XmlNode row = bySource[size_t(k)])
                fillRow(page, row, k, step, true);
        break;
    }
    case Source::Members: {
        // The leader's row goes first whatever its place in the list.
        const XmlNode list = forms.form(s(step.form));
        const int rows = pageRows(page, step);
        int next = 1;
        bool leaderSeen = false;
        for (XmlNode row = list.first_child(); row; row = row.next_sibling()) {
            if (row.type() != pugi::node_element)
                continue;
            if (next >= rows && leaderSeen)
                break;
            const bool leader = fieldText(row, QStringLiteral("SFFZR")) == u"1";
            leaderSeen = leaderSeen || leader;
            if (leader)
                fillRow(page, row, 0, step, false);
            else if (next < rows)
                fillRow(page, row, next++, step, false);
        }
        break;
    }
    }
}

} // namespace

void fillPages(frmMain& window, const XmlDocument& doc) {
    const FormIndex forms(doc);
    for (const Step& step : loadTable()) {
        try {
            runStep(window, forms, step);
        } catch (const store::XmlError&) {
            // A value that cannot be read is skipped; the load goes on.
        }
    }
    // The expenditure table goes by its subjects, which the plan category loaded above may
    // not match; the main window decides where it goes and tells the user.
    try {
        window.loadExpenditure(doc);
    } catch (const store::XmlError&) {
    }
}

void loadAllPages(frmMain& window) {
    XmlDocument doc;
    doc.load(store::dataFilePath());
    const XmlNode data = doc.selectSingleNode(QStringLiteral("Data"));
    const QString broken = QStringLiteral("打开文件错误,新建文件");
    if (!data) {
        ui::inform(&window, broken);
        window.mnuFileNew_Click();
    }
    if (!data || !XmlDocument::selectSingleNode(data, QStringLiteral("Form[@Name='jxbg']"))) {
        ui::inform(&window, broken);
        window.mnuFileNew_Click();
        return;
    }
    fillPages(window, doc);
}

} // namespace shell
