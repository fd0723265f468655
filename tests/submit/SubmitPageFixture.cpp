/*
 * Helpers for the submit page tests: builders for a complete GB2312 report, a minimal PDF, a small
 * ZIP with Word package names and seeded noise, plus a Fixture that opens the window with Form17
 * in its page table. The fixture swaps Form17's static document opener for one that records paths,
 * and restores the saved opener when destroyed. press clicks a button while answering the file
 * dialog and message boxes, and returns the messages seen.
 */
#include "SubmitPageFixture.h"

#include "store/Codec.h"

#include "report/ReportBinding.h"
#include "store/Paths.h"
#include "store/ZipArchive.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QSettings>

#include <gtest/gtest.h>

using testing_support::answerFileDialog;
using testing_support::answerMessages;

namespace submit_page {
namespace {

// The default table plus a factory that builds Form17 on the given host.
shell::PageTable withSubmitPage() {
    shell::PageTable table = shell::defaultPageTable();
    table[QStringLiteral("Form17")] = [](pages::PageHost& host) -> pages::Page* {
        return new Form17(host);
    };
    return table;
}

} // namespace

// Builds a Data.xml in code page 936 with every listed jxbg field filled. A non-empty
// benefitFigures is inserted in place of the six zero fields, so the caller must supply those
// fields itself.
QByteArray completeReport(const QString& benefitFigures) {
    QString project;
    // Values go through arg unescaped, so a value containing '<' or '&' would change the markup.
    const auto field = [&project](const char* name, const QString& value) {
        project += QStringLiteral("<Field Name=\"%1\" Type=\"String\">%2</Field>")
                       .arg(QString::fromLatin1(name), value);
    };
    for (const auto& [name, value] :
         std::initializer_list<std::pair<const char*, const char16_t*>>{{"PRJ_ID", u"CW2008-07"},
                                                                        {"PRJ_NAME", u"海水淡化膜"},
                                                                        {"QSSJ", u"200801"},
                                                                        {"HTWCSJ", u"200912"},
                                                                        {"SJWCSJ", u"200912"},
                                                                        {"HTBH", u"CW2008-07"},
                                                                        {"JTFS", u"01"},
                                                                        {"JHTX", u"02"},
                                                                        {"JHLB", u"0101"},
                                                                        {"PRJ_PRIOR", u"03"},
                                                                        {"FZR", u"张华"},
                                                                        {"UNITCODE", u"12345678-8"},
                                                                        {"PRJ_XMLB", u"01"},
                                                                        {"CDDW", u"澄湾大学"},
                                                                        {"JSHLY", u"520"},
                                                                        {"HTFBLW", u"0"},
                                                                        {"HTCBZZ", u"0"},
                                                                        {"HTSQZL", u"0"},
                                                                        {"HTPYRC", u"0"},
                                                                        {"FBLW", u"0"},
                                                                        {"CBZZ", u"0"},
                                                                        {"SQZL", u"0"},
                                                                        {"PYRC", u"0"}})
        field(name, QString::fromUtf16(value));
    // The else belongs to the if; the for is the if's single statement.
    if (benefitFigures.isEmpty())
        for (const char* name : {"HTXSSR", "HTLSHJ", "HTCKCH", "XSSR", "LSHJ", "CKCH"})
            field(name, QStringLiteral("0"));
    else
        project += benefitFigures;
    return store::codec::toCp936(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?><Data HTBH=\"CW2008-07\">"
                       "<Form Name=\"jxbg\">%1</Form>"
                       "<Form Name=\"jxbgdoc\"><Field Name=\"cgzb_HT\" Type=\"String\">样机</Field>"
                       "<Field Name=\"cgzb_WC\" Type=\"String\">样机一台</Field></Form>"
                       "<Form Name=\"sqzl\"/><Form Name=\"fblz\"/><Form Name=\"rcpy\"/>"
                       "<Form Name=\"jdcg\"/>"
                       "<Form Name=\"cgcx\"><cgqk><Field Name=\"CYYF_ZSH\" Type=\"int\">1</Field>"
                       "<Field Name=\"ZHCH_ZHG\" Type=\"int\">1</Field>"
                       "<Field Name=\"XW_BSH\" Type=\"int\">1</Field>"
                       "<Field Name=\"XL_YJSH\" Type=\"int\">1</Field></cgqk></Form>"
                       "<Form Name=\"jfly\"><Income Source=\"1\"><Money Name=\"SJDWS\">10</Money>"
                       "</Income></Form>"
                       "<Form Name=\"cyry\"><ryqk><Field Name=\"XM\" Type=\"String\">张华</Field>"
                       "<Field Name=\"SFFZR\" Type=\"String\">1</Field>"
                       "<Field Name=\"ZZDW\" Type=\"String\">澄湾大学</Field>"
                       "<Field Name=\"WCGZ\" Type=\"String\">总体设计</Field></ryqk></Form>"
                       "</Data>")
            .arg(project));
}

// A minimal PDF with one catalog object, a cross-reference table pointing at it, and a trailer.
// Offsets are taken from the array's size as it grows, so they are exact byte positions.
QByteArray pdf(const QByteArray& body) {
    QByteArray pdf = kPdfHeader + body + "\n";
    // This is the byte offset of object 1. For example, if header, body and newline take 40 bytes,
    // objectAt is 40 and its xref entry reads "0000000040 00000 n ".
    const qsizetype objectAt = pdf.size();
    pdf += "1 0 obj<</Type/Catalog>>endobj\n";
    const qsizetype xrefAt = pdf.size();
    // Entry 0 is the free-list head with generation 65535, as the PDF format requires. Each entry
    // line is 20 bytes, counting its trailing space and newline.
    pdf += "xref\n0 2\n0000000000 65535 f \n" +
           QByteArray::number(objectAt).rightJustified(10, '0') + " 00000 n \n";
    // startxref gives the offset of the "xref" keyword.
    return pdf + "trailer<</Size 2/Root 1 0 R>>\nstartxref\n" + QByteArray::number(xrefAt) +
           "\n%%EOF\n";
}

// Uses EXPECT rather than ASSERT because gtest's ASSERT cannot be used in a function that returns
// a value.
QByteArray docx() {
    store::ZipWriter zip = store::ZipWriter::inMemory();
    EXPECT_TRUE(zip.addBytes(QStringLiteral("[Content_Types].xml"), "<Types/>",
                             store::ZipCompression::Deflate));
    EXPECT_TRUE(zip.addBytes(QStringLiteral("word/document.xml"), "<w:document/>",
                             store::ZipCompression::Deflate));
    EXPECT_TRUE(zip.commit());
    return zip.bytes();
}

QByteArray noise(int size, quint32 seed) {
    QByteArray bytes(size, Qt::Uninitialized);
    // A xorshift generator started from a fixed value plus seed, so the output depends only on
    // size and seed.
    quint32 x = 2463534242u + seed;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Takes the top byte of each state. A state of zero stays zero, so a seed that wraps the
        // sum to zero gives all zero bytes.
        c = char(x >> 24);
    }
    return bytes;
}

QStringList texts(const std::vector<SeenMessage>& seen) {
    QStringList out;
    for (const SeenMessage& m : seen)
        out << m.text;
    return out;
}

// Gives an empty string if the key was never written.
QString espSetting() {
    QSettings settings(QStringLiteral("Quorl"), QStringLiteral("Quorl"));
    return settings.value(QStringLiteral("PBXN/ESP_FILE")).toString();
}

// The opener is replaced before the window is shown and the page button clicked, so any opening
// from setup on is recorded rather than performed. page is null if the lookup yields no Form17.
Fixture::Fixture() : window(withSubmitPage()) {
    Form17::documentOpener() = [this](const QString& path) {
        opened << path;
        if (onOpen)
            onOpen();
    };
    window.setReportBaseName(kBase);
    window.show();
    window.cmdButton_Click(16);
    page = qobject_cast<Form17*>(window.page(QStringLiteral("Form17")));
}

// The replacement captures this, so restoring the saved opener keeps later code from calling into
// a destroyed fixture.
Fixture::~Fixture() {
    Form17::documentOpener() = savedOpener;
}

// fileName answers the file dialog and answers go to message boxes in order. Both answerers are in
// place while click runs.
std::vector<SeenMessage> Fixture::press(QPushButton* button, const QStringList& answers,
                                        const QString& fileName) {
    std::vector<SeenMessage> seen;
    answerFileDialog([&] { seen = answerMessages([&] { button->click(); }, answers); }, fileName);
    return seen;
}

// Writes into the outside folder, apart from the program folder. The QFile closes when the
// function returns, so the bytes are on disk before the caller uses the path.
QString Fixture::outsideFile(const QString& name, const QByteArray& bytes) {
    const QString path = outside.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

// Lists the files in the attach folder, sorted by name; a missing folder gives an empty list.
QStringList Fixture::attach() const {
    return QDir(folder.file(QStringLiteral("attach"))).entryList(QDir::Files, QDir::Name);
}

// Records the current Data.xml's SHA-256 against the work .doc path. An empty string back means
// the record was made.
void Fixture::recordReport() {
    EXPECT_EQ(
        report::recordBinding(report::bindingFilePath(),
                              report::sha256Hex(folder.read(QStringLiteral("Data.xml"))),
                              store::workPath(window.reportBaseName() + QStringLiteral(".doc"))),
        QString());
}

pages::BasicsPage* Fixture::form1() {
    return qobject_cast<pages::BasicsPage*>(window.page(QStringLiteral("Form1")));
}

// A system text not in the list makes findText return -1, which clears the selection. The category
// must be present, and the ASSERT returns from this helper only.
void Fixture::choosePlan(const QString& system, const QString& category) {
    pages::BasicsPage* f = form1();
    f->cmbJHTX->setCurrentIndex(f->cmbJHTX->findText(system));
    ASSERT_GE(f->cmbJhlb->findText(category), 0) << category.toStdString();
    f->cmbJhlb->setCurrentIndex(f->cmbJhlb->findText(category));
}

} // namespace submit_page
