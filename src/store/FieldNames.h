/*
 * Gives every name the report document stores one typed constant, so pages that write, pages that
 * read and the report map share a single spelling. StoredName keeps only a pointer to a UTF-16
 * literal, and an empty tag struct per kind makes form, field, element and attribute names four
 * distinct types that cannot be swapped or compared with one another. The constants are inline
 * constexpr in the element, attribute, form and field namespaces, so all translation units share
 * one definition that lives for the whole program. typeName gives the text written into a Field's
 * Type attribute for a FieldType.
 */
#pragma once

// The names the report document stores, shared by the pages that write and read them and
// by the report map, so that a name is spelt once. The agency reads these names: never
// rename one without the agency.

#include <QString>
#include <QStringView>

#include <string>

namespace store {

// A stored name of one kind. Only the constants below make one, so a literal passed where a
// name is expected does not compile, and a field name cannot stand for a form.
template <class Kind> class StoredName {
public:
    // Explicit, so a bare u"" literal never turns into a name by conversion, and constexpr, so the
    // constants are built at compile time. The pointer is kept as it is, not copied, so the text
    // must end in a NUL and outlive the name; the string literals below meet both needs.
    constexpr explicit StoredName(const char16_t* text) : text_(text) {}
    // Builds a fresh QString on each call by copying the UTF-16 up to the terminating NUL, so
    // callers that only compare or pass the text on can use view() and skip the copy.
    QString str() const { return QString::fromUtf16(text_); }
    // Wraps the literal without copying; the length comes from scanning to the NUL.
    QStringView view() const { return QStringView(text_); }
    // The raw pointer, still usable in constant expressions, for interfaces that take char16_t
    // text directly.
    constexpr const char16_t* utf16() const { return text_; }
    // The names are ASCII: pugixml takes them as they stand.
    std::string utf8() const { return str().toStdString(); }
    // Compares the text through views rather than the pointers, so two names of the same kind with
    // equal spelling are equal even if the literals sit at different addresses. Both operands must
    // be the same StoredName type, so a FieldName and an AttributeName with identical text do not
    // compile as a comparison. The comparison is case-sensitive.
    friend bool operator==(StoredName a, StoredName b) { return a.view() == b.view(); }
    // Defined through operator== so the two can never disagree.
    friend bool operator!=(StoredName a, StoredName b) { return !(a == b); }

private:
    // Non-owning; nothing frees it, which is why only static literals may be passed in.
    const char16_t* text_;
};
using FormName = StoredName<struct FormNameKind>;
using FieldName = StoredName<struct FieldNameKind>;
using ElementName = StoredName<struct ElementNameKind>;
using AttributeName = StoredName<struct AttributeNameKind>;

// What a Field's Type attribute says the value holds. No reader interprets it.
enum class FieldType { String, Int, Float };
// The spellings returned are written into the document as they stand, "int" in lower case and
// "Float" and "String" capitalised; changing a letter changes what is stored.
inline QString typeName(FieldType type) {
    // Every enumerator is listed and there is no default, so compilers can warn when a new
    // FieldType is added without a case here.
    switch (type) {
    case FieldType::Int:
        return QStringLiteral("int");
    case FieldType::Float:
        return QStringLiteral("Float");
    case FieldType::String:
        break;
    }
    // Reached for String, which breaks out of the switch, and also for any value outside the
    // enumerators, such as an integer cast to FieldType, so the result is never empty.
    return QStringLiteral("String");
}

// The schema's own words.
namespace element {
inline constexpr ElementName Data{u"Data"};
inline constexpr ElementName Form{u"Form"};
inline constexpr ElementName Field{u"Field"};
inline constexpr ElementName Money{u"Money"};
// Row elements of the lists and money tables, and the summary element.
inline constexpr ElementName zlqk{u"zlqk"};
inline constexpr ElementName lzqk{u"lzqk"};
inline constexpr ElementName rcqk{u"rcqk"};
inline constexpr ElementName cgqk{u"cgqk"};
inline constexpr ElementName hjqk{u"hjqk"};
inline constexpr ElementName sbqk{u"sbqk"};
inline constexpr ElementName dwqk{u"dwqk"};
inline constexpr ElementName ryqk{u"ryqk"};
inline constexpr ElementName Income{u"Income"};
inline constexpr ElementName zcqk{u"zcqk"};
} // namespace element

namespace attribute {
inline constexpr AttributeName Name{u"Name"};
// Its value is the text typeName produces for the field's FieldType.
inline constexpr AttributeName Type{u"Type"};
inline constexpr AttributeName Source{u"Source"};
// The root's copies of the contract number and the start date.
inline constexpr AttributeName HTBH{u"HTBH"};
inline constexpr AttributeName QSSJ{u"QSSJ"};
} // namespace attribute

// Forms of the report document.
namespace form {
// A FormName names a form only; passing one where a FieldName or ElementName is wanted fails to
// compile even when the spelling could match.
inline constexpr FormName cddw{u"cddw"};
inline constexpr FormName cgcx{u"cgcx"};
inline constexpr FormName cyry{u"cyry"};
inline constexpr FormName fblz{u"fblz"};
inline constexpr FormName gzsb{u"gzsb"};
inline constexpr FormName hjcg{u"hjcg"};
inline constexpr FormName jdcg{u"jdcg"};
inline constexpr FormName jfly{u"jfly"};
inline constexpr FormName jfzc{u"jfzc"};
inline constexpr FormName jxbg{u"jxbg"};
inline constexpr FormName jxbgdoc{u"jxbgdoc"};
inline constexpr FormName rcpy{u"rcpy"};
inline constexpr FormName sqzl{u"sqzl"};
} // namespace form

// Fields and money columns.
namespace field {
// The order of these constants carries no meaning; nothing iterates them, and each is matched only
// by its text.
inline constexpr FieldName BYSJ{u"BYSJ"};
inline constexpr FieldName BYYX{u"BYYX"};
inline constexpr FieldName CBRQ{u"CBRQ"};
inline constexpr FieldName CBSH{u"CBSH"};
inline constexpr FieldName CBZZ{u"CBZZ"};
inline constexpr FieldName CDDW{u"CDDW"};
inline constexpr FieldName CFDD{u"CFDD"};
inline constexpr FieldName CGMC{u"CGMC"};
inline constexpr FieldName CKCH{u"CKCH"};
inline constexpr FieldName CWFZR{u"CWFZR"};
inline constexpr FieldName CWRQ{u"CWRQ"};
inline constexpr FieldName CYYF_CHJ{u"CYYF_CHJ"};
inline constexpr FieldName CYYF_FG{u"CYYF_FG"};
inline constexpr FieldName CYYF_WU{u"CYYF_WU"};
inline constexpr FieldName CYYF_ZHJ{u"CYYF_ZHJ"};
inline constexpr FieldName CYYF_ZSH{u"CYYF_ZSH"};
inline constexpr FieldName DJ{u"DJ"};
inline constexpr FieldName DWDM{u"DWDM"};
inline constexpr FieldName DWFZR{u"DWFZR"};
inline constexpr FieldName DWMC{u"DWMC"};
inline constexpr FieldName DWRQ{u"DWRQ"};
inline constexpr FieldName EI{u"EI"};
inline constexpr FieldName FBLW{u"FBLW"};
inline constexpr FieldName FMZL{u"FMZL"};
inline constexpr FieldName FZR{u"FZR"};
inline constexpr FieldName GB{u"GB"};
inline constexpr FieldName GGXH{u"GGXH"};
inline constexpr FieldName GMSJ{u"GMSJ"};
inline constexpr FieldName GNKW{u"GNKW"};
inline constexpr FieldName GWKW{u"GWKW"};
inline constexpr FieldName GWZL{u"GWZL"};
inline constexpr FieldName GZHYQ_T{u"GZHYQ_T"};
inline constexpr FieldName GZHYQ_WY{u"GZHYQ_WY"};
inline constexpr FieldName GZTS{u"GZTS"};
inline constexpr FieldName HDYSS{u"HDYSS"};
inline constexpr FieldName HDZCYS{u"HDZCYS"};
inline constexpr FieldName HJCHG_GJ{u"HJCHG_GJ"};
inline constexpr FieldName HJCHG_QT{u"HJCHG_QT"};
inline constexpr FieldName HJCHG_SHSH{u"HJCHG_SHSH"};
inline constexpr FieldName HJCHG_ZSH{u"HJCHG_ZSH"};
// Same spelling as attribute::HTBH, but a FieldName, so the field and the root attribute cannot be
// passed for each other or compared.
inline constexpr FieldName HTBH{u"HTBH"};
inline constexpr FieldName HTCBZZ{u"HTCBZZ"};
inline constexpr FieldName HTCKCH{u"HTCKCH"};
inline constexpr FieldName HTFBLW{u"HTFBLW"};
inline constexpr FieldName HTLSHJ{u"HTLSHJ"};
inline constexpr FieldName HTPYRC{u"HTPYRC"};
inline constexpr FieldName HTSQZL{u"HTSQZL"};
inline constexpr FieldName HTWCSJ{u"HTWCSJ"};
inline constexpr FieldName HTXSSR{u"HTXSSR"};
inline constexpr FieldName HYXD{u"HYXD"};
inline constexpr FieldName ISTP{u"ISTP"};
inline constexpr FieldName JDCHG_ZSH{u"JDCHG_ZSH"};
inline constexpr FieldName JDDW{u"JDDW"};
inline constexpr FieldName KM{u"KM"}; // a money row's caption
inline constexpr FieldName JDRQ{u"JDRQ"};
inline constexpr FieldName JFZCSM{u"JFZCSM"};
inline constexpr FieldName JHLB{u"JHLB"};
inline constexpr FieldName JHTX{u"JHTX"};
inline constexpr FieldName JLMC{u"JLMC"};
inline constexpr FieldName JQH{u"JQH"};
inline constexpr FieldName JSHLY{u"JSHLY"};
inline constexpr FieldName JSHZHCH_FG{u"JSHZHCH_FG"};
inline constexpr FieldName JSHZHCH_ZHG{u"JSHZHCH_ZHG"};
inline constexpr FieldName JSHZHCH_ZHJ{u"JSHZHCH_ZHJ"};
inline constexpr FieldName JSHZHCH_ZSH{u"JSHZHCH_ZSH"};
inline constexpr FieldName JTFS{u"JTFS"};
inline constexpr FieldName LB{u"LB"};
inline constexpr FieldName LN{u"LN"};
inline constexpr FieldName LSHJ{u"LSHJ"};
inline constexpr FieldName LWTM{u"LWTM"};
inline constexpr FieldName MB_HT{u"MB_HT"};
inline constexpr FieldName MB_WC{u"MB_WC"};
inline constexpr FieldName PRJ_ID{u"PRJ_ID"};
inline constexpr FieldName PRJ_NAME{u"PRJ_NAME"};
inline constexpr FieldName PRJ_PRIOR{u"PRJ_PRIOR"};
inline constexpr FieldName PRJ_XMLB{u"PRJ_XMLB"};
inline constexpr FieldName PYRC{u"PYRC"};
inline constexpr FieldName PYRC_BSH{u"PYRC_BSH"};
inline constexpr FieldName PYRC_BSHH{u"PYRC_BSHH"};
inline constexpr FieldName PYRC_SSH{u"PYRC_SSH"};
inline constexpr FieldName PYRC_XSH{u"PYRC_XSH"};
inline constexpr FieldName PYRC_ZSH{u"PYRC_ZSH"};
inline constexpr FieldName QDCGZS{u"QDCGZS"};
// Same spelling as attribute::QSSJ; as with HTBH, the field and the root attribute stay separate
// types.
inline constexpr FieldName QSSJ{u"QSSJ"};
inline constexpr FieldName QTSL{u"QTSL"};
inline constexpr FieldName SBMC{u"SBMC"};
inline constexpr FieldName SCGB{u"SCGB"};
inline constexpr FieldName SCI{u"SCI"};
inline constexpr FieldName SCZ_HDYS{u"SCZ_HDYS"};
inline constexpr FieldName SCZ_PZTZ{u"SCZ_PZTZ"};
inline constexpr FieldName SCZ_SJZC{u"SCZ_SJZC"};
inline constexpr FieldName SFFZR{u"SFFZR"};
inline constexpr FieldName SFZH{u"SFZH"};
inline constexpr FieldName SHQSHQH{u"SHQSHQH"};
inline constexpr FieldName SHQSHQSJ{u"SHQSHQSJ"};
inline constexpr FieldName SJDWS{u"SJDWS"};
inline constexpr FieldName SJRQ{u"SJRQ"};
inline constexpr FieldName SJWCSJ{u"SJWCSJ"};
inline constexpr FieldName SJZCZE{u"SJZCZE"};
inline constexpr FieldName SQZL{u"SQZL"};
inline constexpr FieldName SYXX{u"SYXX"};
inline constexpr FieldName TRYY{u"TRYY"};
inline constexpr FieldName UNITCODE{u"UNITCODE"};
inline constexpr FieldName WCGZ{u"WCGZ"};
inline constexpr FieldName XL_DX{u"XL_DX"};
inline constexpr FieldName XL_DZH{u"XL_DZH"};
inline constexpr FieldName XL_QT{u"XL_QT"};
inline constexpr FieldName XL_YJSH{u"XL_YJSH"};
inline constexpr FieldName XL_ZHZH{u"XL_ZHZH"};
inline constexpr FieldName XM{u"XM"};
inline constexpr FieldName XMRQ{u"XMRQ"};
inline constexpr FieldName XSSR{u"XSSR"};
inline constexpr FieldName XW{u"XW"};
inline constexpr FieldName XW_BSH{u"XW_BSH"};
inline constexpr FieldName XW_QT{u"XW_QT"};
inline constexpr FieldName XW_SSH{u"XW_SSH"};
inline constexpr FieldName XW_XSH{u"XW_XSH"};
inline constexpr FieldName YFBLW{u"YFBLW"};
inline constexpr FieldName YFNR_HT{u"YFNR_HT"};
inline constexpr FieldName YFNR_WC{u"YFNR_WC"};
inline constexpr FieldName YSQZL{u"YSQZL"};
inline constexpr FieldName YSQZL_FMZL{u"YSQZL_FMZL"};
inline constexpr FieldName YSQZL_GWSQ{u"YSQZL_GWSQ"};
inline constexpr FieldName YSQZL_SYXX{u"YSQZL_SYXX"};
inline constexpr FieldName YSSJ{u"YSSJ"};
inline constexpr FieldName ZC{u"ZC"};
inline constexpr FieldName ZHCH_ZHG{u"ZHCH_ZHG"};
inline constexpr FieldName ZLMC{u"ZLMC"};
inline constexpr FieldName ZQPZS{u"ZQPZS"};
inline constexpr FieldName ZW{u"ZW"};
inline constexpr FieldName ZZCJ{u"ZZCJ"};
inline constexpr FieldName ZZDW{u"ZZDW"};
// These mix lower and upper case, and the comparison is case-sensitive, so they must be spelt
// exactly as given.
inline constexpr FieldName cgzb_HT{u"cgzb_HT"};
inline constexpr FieldName cgzb_WC{u"cgzb_WC"};
inline constexpr FieldName gzzb_HT{u"gzzb_HT"};
inline constexpr FieldName gzzb_WC{u"gzzb_WC"};
inline constexpr FieldName xyzb_HT{u"xyzb_HT"};
inline constexpr FieldName xyzb_WC{u"xyzb_WC"};
} // namespace field

} // namespace store
