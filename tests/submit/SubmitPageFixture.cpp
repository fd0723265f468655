#include "SubmitPageFixture.h"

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

shell::PageTable withSubmitPage() {
    shell::PageTable table = shell::defaultPageTable();
    table[QStringLiteral("Form17")] = [](pages::PageHost& host) -> pages::Page* {
        return new Form17(host);
    };
    return table;
}

} // namespace

QByteArray pdf(const QByteArray& body) {
    return kPdfHeader + body + "\n%%EOF\n";
}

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
    quint32 x = 2463534242u + seed;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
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

QString espSetting() {
    QSettings settings(QStringLiteral("Quorl"), QStringLiteral("Quorl"));
    return settings.value(QStringLiteral("PBXN/ESP_FILE")).toString();
}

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

Fixture::~Fixture() {
    Form17::documentOpener() = savedOpener;
}

std::vector<SeenMessage> Fixture::press(QPushButton* button, const QStringList& answers,
                                        const QString& fileName) {
    std::vector<SeenMessage> seen;
    answerFileDialog([&] { seen = answerMessages([&] { button->click(); }, answers); }, fileName);
    return seen;
}

QString Fixture::outsideFile(const QString& name, const QByteArray& bytes) {
    const QString path = outside.filePath(name);
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
}

QStringList Fixture::attach() const {
    return QDir(folder.file(QStringLiteral("attach"))).entryList(QDir::Files, QDir::Name);
}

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

void Fixture::choosePlan(const QString& system, const QString& category) {
    pages::BasicsPage* f = form1();
    f->cmbJHTX->setCurrentIndex(f->cmbJHTX->findText(system));
    ASSERT_GE(f->cmbJhlb->findText(category), 0) << category.toStdString();
    f->cmbJhlb->setCurrentIndex(f->cmbJhlb->findText(category));
}

} // namespace submit_page
