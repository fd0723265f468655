#include "ReportDoc.h"

#include "ErrorLog.h"
#include "Number.h"
#include "Paths.h"

#include <cstring>
#include <memory>

namespace store {
namespace {
std::unique_ptr<XmlDocument>& shared() {
    static std::unique_ptr<XmlDocument> doc;
    return doc;
}

bool isGb2312Label(const QString& label) {
    return label.compare(u"GB2312", Qt::CaseInsensitive) == 0;
}

QString fieldPath(const QString& name) {
    return QStringLiteral("Field[@Name='%1']").arg(name);
}
} // namespace

XmlDocument& getReportDoc() {
    auto& doc = shared();
    if (!doc) {
        doc = std::make_unique<XmlDocument>();
        doc->load(dataFilePath());
    }
    return *doc;
}

void discardReportDoc() {
    shared().reset();
}

FormIndex::FormIndex(const XmlDocument& doc) {
    const XmlNode root = doc.root();
    for (XmlNode n = nextInDocumentOrder(root, root); n; n = nextInDocumentOrder(n, root)) {
        if (n.type() == pugi::node_element && std::strcmp(n.name(), "Form") == 0)
            forms_.emplace(QString::fromUtf8(n.attribute("Name").value()), n); // keeps the first
    }
}

XmlNode FormIndex::form(const QString& name) const {
    const auto it = forms_.find(name);
    return it == forms_.end() ? XmlNode() : it->second;
}

XmlNode FormIndex::summary() const {
    const XmlNode cgcx = form(QStringLiteral("cgcx"));
    return cgcx ? cgcx.child("cgqk") : XmlNode();
}

QString fieldText(const XmlNode& parent, const QString& name) {
    const XmlNode field =
        parent
            ? XmlDocument::selectSingleNode(parent, QStringLiteral("Field[@Name='%1']").arg(name))
            : XmlNode();
    return field ? XmlDocument::text(field) : QString();
}

QString VerifyXML() {
    static const std::pair<const char16_t*, const char16_t*> required[] = {
        {u"jxbg", u"结项报告基本信息"}, {u"sqzl", u"专利情况"}, {u"fblz", u"发表论著"},
        {u"rcpy", u"人才培养"},         {u"jdcg", u"鉴定成果"},
    };
    QString label;
    try {
        XmlDocument doc;
        doc.load(dataFilePath());
        for (const auto& [form, missing] : required) {
            const QString path = QStringLiteral("//Form[@Name='%1']").arg(QString::fromUtf16(form));
            if (!doc.selectSingleNode(path)) {
                label = QString::fromUtf16(missing);
                break;
            }
        }
    } catch (const XmlError& e) {
        reportError(QStringLiteral("Data_MOD"), QStringLiteral("VerifyXML"), e.description(),
                    kErrInvalidCall);
    }
    return label;
}

namespace save {

XmlNode dataElement(XmlDocument& doc) {
    if (XmlNode data = doc.selectSingleNode(QStringLiteral("Data")))
        return data;
    // A document holds one root element; a foreign one is not silently replaced.
    if (XmlNode other = doc.documentElement())
        throw XmlError(
            QStringLiteral("报告文档的根元素是 %1，不是 Data。").arg(XmlDocument::name(other)));
    return XmlDocument::appendElement(doc.root(), QStringLiteral("Data"));
}

XmlNode form(XmlDocument& doc, const QString& formName) {
    XmlNode data = dataElement(doc);
    if (XmlNode f =
            XmlDocument::selectSingleNode(data, QStringLiteral("Form[@Name='%1']").arg(formName)))
        return f;
    XmlNode f = XmlDocument::appendElement(data, QStringLiteral("Form"));
    XmlDocument::setAttribute(f, QStringLiteral("Name"), formName);
    return f;
}

void ensureDeclaration(XmlDocument& doc) {
    if (!doc.hasDeclaration())
        doc.prependProcessingInstruction(QStringLiteral("xml"), gb2312DeclarationData());
    else if (!isGb2312Label(doc.declaredEncoding()))
        doc.setDeclaredEncoding(QStringLiteral("GB2312"));
}

XmlNode setField(XmlNode parent, const QString& name, const QString& type, const QString& value) {
    XmlNode field = XmlDocument::selectSingleNode(parent, fieldPath(name));
    if (!field)
        field = XmlDocument::appendElement(parent, QStringLiteral("Field"));
    XmlDocument::setAttribute(field, QStringLiteral("Name"), name);
    XmlDocument::setAttribute(field, QStringLiteral("Type"), type);
    XmlDocument::setText(field, value);
    return field;
}

XmlNode setField(XmlDocument& doc, const QString& formName, const QString& name,
                 const QString& type, const QString& value) {
    return setField(form(doc, formName), name, type, value);
}

XmlNode summaryElement(XmlDocument& doc) {
    XmlNode cgcx = form(doc, QStringLiteral("cgcx"));
    if (XmlNode cgqk = XmlDocument::selectSingleNode(cgcx, QStringLiteral("cgqk")))
        return cgqk;
    return XmlDocument::appendElement(cgcx, QStringLiteral("cgqk"));
}

XmlNode setSummaryField(XmlDocument& doc, const QString& name, const QString& value) {
    XmlNode cgqk = summaryElement(doc);
    XmlNode field = setField(cgqk, name, QStringLiteral("int"), value);
    if (field != cgqk.last_child())
        field = XmlDocument::appendChild(cgqk, field);
    return field;
}

XmlNode recordList(XmlDocument& doc, const QString& formName, const QString& rowElement,
                   const std::vector<Column>& columns, const std::vector<QStringList>& rows,
                   FirstColumnTest test) {
    XmlNode list = form(doc, formName);
    XmlDocument::removeAllChildren(list);
    for (const QStringList& row : rows) {
        const QString first = row.value(0);
        if ((test == FirstColumnTest::Trimmed ? first.trimmed() : first).isEmpty())
            continue;
        XmlNode element = XmlDocument::appendElement(list, rowElement);
        for (size_t c = 0; c < columns.size(); ++c) {
            XmlNode field = XmlDocument::appendElement(element, QStringLiteral("Field"));
            XmlDocument::setAttribute(field, QStringLiteral("Name"), columns[c].name);
            XmlDocument::setAttribute(field, QStringLiteral("Type"), columns[c].type);
            XmlDocument::setText(field, row.value(static_cast<qsizetype>(c)));
        }
    }
    return list;
}

XmlNode moneyTable(XmlDocument& doc, const QString& formName, const QString& rowElement,
                   const QStringList& moneyNames, const std::vector<QStringList>& rows) {
    XmlNode table = form(doc, formName);
    XmlDocument::removeAllChildren(table);
    for (size_t r = 0; r < rows.size(); ++r) {
        XmlNode element = XmlDocument::appendElement(table, rowElement);
        XmlDocument::setAttribute(element, QStringLiteral("Source"), static_cast<long long>(r) + 1);
        for (qsizetype m = 0; m < moneyNames.size(); ++m) {
            XmlNode money = XmlDocument::appendElement(element, QStringLiteral("Money"));
            XmlDocument::setAttribute(money, QStringLiteral("Name"), moneyNames[m]);
            const QString value = m > 0 ? storedNumber(rows[r].value(m)) : rows[r].value(m);
            XmlDocument::setText(money, value);
        }
    }
    return table;
}

void writeReportDoc() {
    // Whichever page saves first, and whatever an opened file declared, the agency reads
    // GB2312.
    XmlDocument& doc = getReportDoc();
    ensureDeclaration(doc);
    doc.save(dataFilePath());
}

QString withReportDoc(const std::function<void(XmlDocument&)>& write) {
    try {
        write(getReportDoc());
        writeReportDoc();
    } catch (const XmlError& e) {
        return e.description();
    }
    return {};
}

} // namespace save
} // namespace store
