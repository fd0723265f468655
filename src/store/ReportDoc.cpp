/*
 * Holds one shared Report for the whole program. getReport reads it lazily from the data file on
 * first use, and setReport and discardReport replace or drop it. Page saves go through withReport:
 * it applies the page's writes to the shared report, then writes it out through ReportWriter, and
 * turns an XmlError into the returned message. dataElement and ensureDeclaration are the document
 * steps the writer relies on before saving.
 */
#include "ReportDoc.h"

#include "Paths.h"
#include "ReportReader.h"
#include "ReportWriter.h"

#include <memory>

namespace store {
namespace {
std::unique_ptr<Report>& shared() {
    // A function-local static, so the holder exists from the first call and getReport can test it
    // for null.
    static std::unique_ptr<Report> report;
    return report;
}

bool isGb2312Label(const QString& label) {
    return label.compare(u"GB2312", Qt::CaseInsensitive) == 0;
}
} // namespace

Report& getReport() {
    auto& report = shared();
    if (!report)
        report = std::make_unique<Report>(ReportReader::readFile(dataFilePath()));
    return *report;
}

void discardReport() {
    shared().reset();
}

void setReport(Report report) {
    shared() = std::make_unique<Report>(std::move(report));
}

Report copyOfReport() {
    // The writer keeps the shared report's document in step with its model at every save.
    return ReportReader::read(getReport().document().clone());
}

namespace save {

XmlNode dataElement(XmlDocument& doc) {
    if (XmlNode data = doc.selectSingleNode(element::Data.str()))
        return data;
    // A document whose root is some other element is refused rather than given a second root; only
    // a document with no root element gets a fresh Data.
    if (XmlNode other = doc.documentElement())
        throw XmlError(
            QStringLiteral("报告文档的根元素是 %1，不是 Data。").arg(XmlDocument::name(other)));
    return XmlDocument::appendElement(doc.root(), element::Data.str());
}

void ensureDeclaration(XmlDocument& doc) {
    if (!doc.hasDeclaration())
        doc.prependProcessingInstruction(QStringLiteral("xml"), gb2312DeclarationData());
    else if (!isGb2312Label(doc.declaredEncoding()))
        doc.setDeclaredEncoding(QStringLiteral("GB2312"));
}

void writeReport() {
    ReportWriter::save(getReport(), dataFilePath());
}

QString withReport(const std::function<void(Report&)>& write) {
    try {
        write(getReport());
        writeReport();
    } catch (const XmlError& e) {
        return e.description();
    }
    return {};
}

} // namespace save
} // namespace store
