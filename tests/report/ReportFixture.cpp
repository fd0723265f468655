/*
 * Builds report XML as strings for the template and generator tests. A scalar Form holds Field
 * elements. A list Form repeats a row element whose field values are the field name plus the
 * 1-based row number. A money Form holds rows with a Source attribute and Money amounts.
 * fullReportXml joins these forms in a fixed order under a Data root, and fullReportFile encodes
 * the result to CP936 through store::codec. codeTableFile and categoryCode hold the same four
 * plan-category codes, so a label turned into a code by categoryCode is found again in the table.
 */
#include "ReportFixture.h"

#include "store/Codec.h"

#include <QStringList>

namespace report_fixture {
namespace {

// The value is HTML-escaped so that "<", "&" or quotes in text cannot break the XML; the name is
// inserted as given.
QString field(const QString& name, const QString& value) {
    return QStringLiteral("<Field Name=\"%1\" Type=\"String\">%2</Field>")
        .arg(name, value.toHtmlEscaped());
}

// Each field's value is its own name followed by the suffix. For example, names {"ZLMC"} with
// suffix "3" give a ZLMC field holding "ZLMC3", and an empty suffix makes the value equal to the
// name.
QString fields(const QStringList& names, const QString& suffix = {}) {
    QString out;
    for (const QString& n : names)
        out += field(n, n + suffix);
    return out;
}

// Rows are numbered from 1 to rows inclusive; a row count of 0 gives an empty Form.
QString list(const QString& form, const QString& row, const QStringList& names, int rows) {
    QString out = QStringLiteral("<Form Name=\"%1\">").arg(form);
    for (int i = 1; i <= rows; ++i)
        out += QStringLiteral("<%1>").arg(row) + fields(names, QString::number(i)) +
               QStringLiteral("</%1>").arg(row);
    return out + QStringLiteral("</Form>");
}

QString money(const QString& form, const QString& row, const QStringList& names, int rows) {
    QString out = QStringLiteral("<Form Name=\"%1\">").arg(form);
    for (int i = 1; i <= rows; ++i) {
        // The first arg fills %1 with the row element's name and the second fills both %2 places,
        // so row i gets Source="i" and a KM entry ending in i.
        out +=
            QStringLiteral("<%1 Source=\"%2\"><Money Name=\"KM\">科目%2</Money>").arg(row).arg(i);
        for (int k = 0; k < names.size(); ++k)
            out += QStringLiteral("<Money Name=\"%1\">%2.%3</Money>").arg(names[k]).arg(i).arg(k);
        out += QStringLiteral("</%1>").arg(row);
    }
    return out + QStringLiteral("</Form>");
}

} // namespace

// The declaration names GB2312 while the bytes come from toCp936. The JHLBList entries are the
// plan categories. XMLB and JHTX entries reuse the codes "0101", "0201" and "01", and the "0202"
// entry sits one level deeper inside a Group element.
QByteArray codeTableFile() {
    return store::codec::toCp936(QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"GB2312\"?>\n<Root>\n"
        "  <JHTXList><JHTX pos=\"1\" code=\"01\">市级计划</JHTX></JHTXList>\n"
        "  <XMLBList><XMLB pos=\"1\" code=\"0101\" parent=\"0101\">项目类别</XMLB>"
        "<XMLB pos=\"2\" code=\"0201\">另一类别</XMLB></XMLBList>\n"
        "  <JHLBList>\n"
        "    <JHLB pos=\"1\" code=\"0101\" parent=\"01\">重大科技专项</JHLB>\n"
        "    <JHLB pos=\"2\" code=\"0102\" parent=\"01\">其他计划</JHLB>\n"
        "    <JHLB pos=\"3\" code=\"0201\" parent=\"02\">科技创新专项资金</JHLB>\n"
        "    <Group><JHLB pos=\"4\" code=\"0202\" parent=\"02\">市级科技创新专项资金项目</JHLB>"
        "</Group>\n"
        "  </JHLBList>\n</Root>\n"));
}

QString categoryCode(const QString& label) {
    // These are the same four label/code pairs as the JHLB entries of codeTableFile; a change to
    // one list needs the same change to the other.
    static const std::pair<const char16_t*, const char*> codes[] = {
        {u"重大科技专项", "0101"},
        {u"其他计划", "0102"},
        {u"科技创新专项资金", "0201"},
        {u"市级科技创新专项资金项目", "0202"},
    };
    for (const auto& [name, code] : codes)
        if (label == QStringView(name))
            return QString::fromLatin1(code);
    // A label not in the list comes back unchanged, so passing a code or an empty string returns
    // it as is.
    return label;
}

QString narrative(int n) {
    QString out;
    // Each block is "第i段" padded with filler to 10 characters. Blocks are added until the length
    // reaches n, then the text is cut to n. For n = 310 that is 31 blocks, so each 200-character
    // piece holds its own run of indexes (0–19, 20–39, …).
    for (int i = 0; out.size() < n; ++i)
        out += QStringLiteral("第%1段").arg(i).leftJustified(10, u'文');
    return out.left(n);
}

// Data carries HTBH and QSSJ as attributes as well as fields. Apart from the expenditure table,
// the counts are fixed: 11 rows in each of the five result lists, 7 income rows, 13 equipment
// rows, 5 units and 12 members.
QString fullReportXml(int expenditureRows, const QString& planCategory) {
    QString x = QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?><Data HTBH=\"%1\" "
                               "QSSJ=\"2009.03.01\"><Form Name=\"jxbg\">")
                    .arg(kContract);
    x += field(QStringLiteral("PRJ_NAME"), QStringLiteral("海湾水质在线监测系统"));
    x += field(QStringLiteral("QSSJ"), QStringLiteral("200903"));
    x += field(QStringLiteral("HTWCSJ"), QStringLiteral("201012"));
    x += field(QStringLiteral("SJWCSJ"), QStringLiteral("201106"));
    x += field(QStringLiteral("HTBH"), kContract);
    x += field(QStringLiteral("FZR"), kLeader);
    x += field(QStringLiteral("CDDW"), QStringLiteral("澄湾海洋研究所"));
    // The category is stored as its code, so a category label is converted through categoryCode.
    x += field(QStringLiteral("JHLB"), categoryCode(planCategory));
    // Each of these fields holds its own name (for example, HTXSSR holds "HTXSSR"), so none of
    // them is a number.
    x += fields(
        {QStringLiteral("HTXSSR"),     QStringLiteral("HTLSHJ"),     QStringLiteral("HTCKCH"),
         QStringLiteral("XSSR"),       QStringLiteral("LSHJ"),       QStringLiteral("CKCH"),
         QStringLiteral("HTFBLW"),     QStringLiteral("HTCBZZ"),     QStringLiteral("HTSQZL"),
         QStringLiteral("HTPYRC"),     QStringLiteral("FBLW"),       QStringLiteral("CBZZ"),
         QStringLiteral("SQZL"),       QStringLiteral("PYRC"),       QStringLiteral("YSQZL"),
         QStringLiteral("FMZL"),       QStringLiteral("SYXX"),       QStringLiteral("GWZL"),
         QStringLiteral("YSQZL_FMZL"), QStringLiteral("YSQZL_SYXX"), QStringLiteral("YSQZL_GWSQ"),
         QStringLiteral("YFBLW"),      QStringLiteral("GWKW"),       QStringLiteral("GNKW"),
         QStringLiteral("HYXD"),       QStringLiteral("QTSL"),       QStringLiteral("SCI"),
         QStringLiteral("EI"),         QStringLiteral("ISTP"),       QStringLiteral("TRYY")});
    x += QStringLiteral("</Form><Form Name=\"jxbgdoc\">");
    // 310 and 900 characters are both longer than one 200-character piece, so these narratives are
    // split over several template fields.
    for (const char* name : {"YFNR_HT", "YFNR_WC", "MB_HT", "MB_WC"})
        x += field(QString::fromLatin1(name), narrative(310));
    for (const char* name : {"QDCGZS", "JFZCSM"})
        x += field(QString::fromLatin1(name), narrative(900));
    x += fields({QStringLiteral("xyzb_HT"), QStringLiteral("xyzb_WC"), QStringLiteral("gzzb_HT"),
                 QStringLiteral("gzzb_WC"), QStringLiteral("cgzb_HT"), QStringLiteral("cgzb_WC")});
    x += QStringLiteral("</Form>");
    x += list(QStringLiteral("sqzl"), QStringLiteral("zlqk"),
              {QStringLiteral("ZLMC"), QStringLiteral("SHQSHQH"), QStringLiteral("SHQSHQSJ"),
               QStringLiteral("GB"), QStringLiteral("LB")},
              11);
    x += list(QStringLiteral("fblz"), QStringLiteral("lzqk"),
              {QStringLiteral("LWTM"), QStringLiteral("CBSH"), QStringLiteral("JQH"),
               QStringLiteral("CBRQ")},
              11);
    x += list(QStringLiteral("rcpy"), QStringLiteral("rcqk"),
              {QStringLiteral("XM"), QStringLiteral("LN"), QStringLiteral("BYSJ"),
               QStringLiteral("BYYX"), QStringLiteral("XW")},
              11);
    x += list(QStringLiteral("jdcg"), QStringLiteral("cgqk"),
              {QStringLiteral("CGMC"), QStringLiteral("JDDW"), QStringLiteral("JDRQ")}, 11);
    x += list(QStringLiteral("hjcg"), QStringLiteral("hjqk"),
              {QStringLiteral("CGMC"), QStringLiteral("JLMC"), QStringLiteral("DJ"),
               QStringLiteral("SJRQ")},
              11);
    x += money(QStringLiteral("jfly"), QStringLiteral("Income"),
               {QStringLiteral("HDYSS"), QStringLiteral("ZQPZS"), QStringLiteral("SJDWS")}, 7);
    x += money(QStringLiteral("jfzc"), QStringLiteral("zcqk"),
               {QStringLiteral("HDZCYS"), QStringLiteral("SJZCZE"), QStringLiteral("SCZ_HDYS"),
                QStringLiteral("SCZ_PZTZ"), QStringLiteral("SCZ_SJZC")},
               expenditureRows);
    x += list(QStringLiteral("gzsb"), QStringLiteral("sbqk"),
              {QStringLiteral("SBMC"), QStringLiteral("GGXH"), QStringLiteral("SCGB"),
               QStringLiteral("ZZCJ"), QStringLiteral("GMSJ"), QStringLiteral("DJ"),
               QStringLiteral("GZTS"), QStringLiteral("CFDD")},
              13);
    x += list(QStringLiteral("cddw"), QStringLiteral("dwqk"),
              {QStringLiteral("DWMC"), QStringLiteral("DWDM"), QStringLiteral("WCGZ")}, 5);
    // The participant numbers of the units page, each a number of its own.
    x += QStringLiteral("<Form Name=\"cgcx\"><cgqk>");
    // The post-increment gives 101 to the first name and 115 to the fifteenth.
    int count = 0;
    for (const char* name :
         {"CYYF_ZSH", "ZHCH_ZHG", "CYYF_FG", "CYYF_ZHJ", "CYYF_CHJ", "CYYF_WU", "XW_BSH", "XW_SSH",
          "XW_XSH", "XW_QT", "XL_YJSH", "XL_DX", "XL_DZH", "XL_ZHZH", "XL_QT"})
        x += field(QString::fromLatin1(name), QString::number(101 + count++));
    x += QStringLiteral("</cgqk></Form>");
    x += QStringLiteral("<Form Name=\"cyry\">");
    // Row 0 is the leader with SFFZR "1" and rows 1–11 carry "0". The five remaining fields carry
    // the row index as a suffix, for example "ZC3" in row 3.
    for (int i = 0; i < 12; ++i) {
        const QString n = QString::number(i);
        x += QStringLiteral("<ryqk>") +
             field(QStringLiteral("XM"), i == 0 ? kLeader : QStringLiteral("成员") + n) +
             field(QStringLiteral("SFFZR"), i == 0 ? QStringLiteral("1") : QStringLiteral("0")) +
             fields({QStringLiteral("SFZH"), QStringLiteral("ZC"), QStringLiteral("ZW"),
                     QStringLiteral("ZZDW"), QStringLiteral("WCGZ")},
                    n) +
             QStringLiteral("</ryqk>");
    }
    return x + QStringLiteral("</Form></Data>");
}

QByteArray fullReportFile(int expenditureRows, const QString& planCategory) {
    // The text is encoded to CP936 so that the bytes match the GB2312 declaration at its head.
    return store::codec::toCp936(fullReportXml(expenditureRows, planCategory));
}

} // namespace report_fixture
