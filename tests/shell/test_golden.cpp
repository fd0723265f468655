// The report document the agency reads, pinned per plan kind as a file a person can review:
// filling every page and saving it page by page must write exactly tests/golden/<kind>.xml,
// and opening a package that holds that document and saving every page again must leave it
// unchanged.
//
// A golden file is the saved Data.xml after its declaration, decoded from GB2312 to UTF-8,
// with one change only: between two tags that follow each other directly a line break and
// two blanks per level of depth are put in (never between an element's opening tag and its
// own closing tag). Taking exactly those breaks out again gives the saved document back; the
// test checks that this holds, so any change of order, names, attributes, types or text shows.
//
// After an intended change of the format, write the golden files anew and review the
// difference before committing:
//     JXBG_UPDATE_GOLDEN=1 build-test/tests/shell/shell_tests --gtest_filter='*Golden*'
#include "GoldenDocument.h"
#include "ReportFilling.h"
#include "TestSupport.h"
#include "pages/CrossPageRules.h"
#include "report/FieldMap.h"
#include "shell/MainWindow.h"
#include "store/Codec.h"
#include "store/ReportReader.h"
#include "store/ReportWriter.h"
#include "store/XmlDocument.h"
#include "submit/Zip.h"

#include <QDateEdit>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

using namespace filling;
using testing_support::answerFileDialog;
using testing_support::TempProgramFolder;

namespace {

using golden::compacted;
using golden::kDeclaration;
using golden::savedBytes;

struct Kind {
    const char* name; // the golden file's base name and the test's
    const Plan* plan;
};

void PrintTo(const Kind& kind, std::ostream* os) {
    *os << kind.name;
}

const Kind kKinds[] = {{"ordinary", &kOrdinaryPlan}, {"innovation_fund", &kInnovationFund}};

QString goldenPath(const Kind& kind) {
    return golden::path(QString::fromLatin1(kind.name));
}

bool updating() {
    return qEnvironmentVariableIntValue("JXBG_UPDATE_GOLDEN") == 1;
}

// The end of the tag that starts at `from` ('<'); a '>' inside a quoted attribute value does
// not end it.
qsizetype tagEnd(const QString& xml, qsizetype from) {
    QChar quote;
    for (qsizetype i = from + 1; i < xml.size(); ++i) {
        const QChar c = xml[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u'>') {
            return i;
        }
    }
    return xml.size() - 1;
}

// The golden form of a saved document (see the top of this file).
QString indented(const QString& xml) {
    QString out;
    int depth = 0;
    bool afterTag = false;  // nothing stands between the last tag and here
    bool afterOpen = false; // ... and that tag opened an element
    for (qsizetype i = 0; i < xml.size();) {
        if (xml[i] != u'<') {
            const qsizetype next = xml.indexOf(u'<', i);
            const qsizetype end = next < 0 ? xml.size() : next;
            out += QStringView(xml).mid(i, end - i);
            afterTag = afterOpen = false;
            i = end;
            continue;
        }
        const qsizetype end = tagEnd(xml, i);
        const QStringView tag = QStringView(xml).mid(i, end - i + 1);
        const bool closing = tag.startsWith(u"</");
        const bool opening =
            !closing && !tag.startsWith(u"<?") && !tag.startsWith(u"<!") && !tag.endsWith(u"/>");
        if (closing)
            --depth;
        if (afterTag && !(closing && afterOpen))
            out += u'\n' + QString(2 * depth, u' ');
        out += tag;
        if (opening)
            ++depth;
        afterTag = true;
        afterOpen = opening;
        i = end + 1;
    }
    return out;
}

QString readUtf8(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

// The first line where two texts part, or "" when they are equal.
std::string firstDifference(const QString& golden, const QString& saved) {
    const QStringList a = golden.split(u'\n');
    const QStringList b = saved.split(u'\n');
    for (qsizetype i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QString left = i < a.size() ? a[i] : QStringLiteral("(end of file)");
        const QString right = i < b.size() ? b[i] : QStringLiteral("(end of file)");
        if (left != right)
            return QStringLiteral("first difference at line %1\n  golden: %2\n  saved:  %3")
                .arg(i + 1)
                .arg(left, right)
                .toStdString();
    }
    return {};
}

// Checks the saved Data.xml against the golden file of its kind, or writes the golden file
// when asked to.
void expectGolden(const Kind& kind, const TempProgramFolder& folder, bool mayUpdate) {
    const QByteArray bytes = folder.read(QStringLiteral("Data.xml"));
    ASSERT_TRUE(bytes.startsWith(kDeclaration))
        << "the saved document does not begin with the GB2312 declaration:\n"
        << bytes.left(80).toStdString();
    QString saved;
    ASSERT_TRUE(
        store::codec::decode(bytes.mid(kDeclaration.size()), QStringLiteral("GB2312"), saved));
    const QString golden = indented(saved);
    // Line breaks put in must come out again, or the golden file would hide a change.
    ASSERT_TRUE(compacted(golden) == saved) << "the saved document holds blank text between tags";

    const QString path = goldenPath(kind);
    if (mayUpdate && updating()) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
        f.write(golden.toUtf8() + '\n');
        return;
    }
    QString expected = readUtf8(path);
    ASSERT_FALSE(expected.isEmpty())
        << path.toStdString() << " is missing; write it with JXBG_UPDATE_GOLDEN=1";
    expected.chop(expected.endsWith(u'\n') ? 1 : 0);
    EXPECT_TRUE(compacted(expected) == saved) << firstDifference(expected, golden);
}

// A package in folder holding that Data.xml alone.
QString packageHolding(const QTemporaryDir& folder, const QString& name, const QByteArray& data) {
    const QString staged = folder.filePath(QStringLiteral("Data.xml"));
    QFile f(staged);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    f.close();
    const QString package = folder.filePath(name);
    EXPECT_TRUE(submit::ZipData(package, {staged}).ok);
    return package;
}

class Golden : public ::testing::TestWithParam<Kind> {
protected:
    // Dates the pages default to today come out the same on every run.
    const FixedToday clock_{QDate(2024, 6, 15)};
};

TEST_P(Golden, FillingEveryPageWritesTheGoldenDocument) {
    const Kind& kind = GetParam();
    TempProgramFolder folder;
    shell::frmMain w;
    w.show();
    fillWholeReport(w, *kind.plan);
    expectGolden(kind, folder, true);
}

TEST_P(Golden, OpeningTheGoldenDocumentAndSavingEveryPageKeepsIt) {
    const Kind& kind = GetParam();
    QString golden = readUtf8(goldenPath(kind));
    ASSERT_FALSE(golden.isEmpty()) << goldenPath(kind).toStdString() << " is missing";
    golden.chop(golden.endsWith(u'\n') ? 1 : 0);
    const QByteArray data = savedBytes(golden);

    TempProgramFolder folder;
    QTemporaryDir outside;
    const QString package =
        packageHolding(outside, kLeader + kContract + QStringLiteral(".esp"), data);

    shell::frmMain w;
    w.show();
    std::vector<testing_support::SeenMessage> opened;
    answerFileDialog([&] { opened = click(w, 18); }, package);
    ASSERT_TRUE(opened.empty()) << texts(opened);
    ASSERT_TRUE(folder.read(QStringLiteral("Data.xml")) == data) << "Open did not take Data.xml";

    visitEveryPage(w, *kind.plan, {});
    expectGolden(kind, folder, false);
}

INSTANTIATE_TEST_SUITE_P(PlanKinds, Golden, ::testing::ValuesIn(kKinds),
                         [](const ::testing::TestParamInfo<Kind>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

// The report reads the stored fields by their names; a field renamed on a page (its save and
// load are one declaration) but not in the report map is found here, not by an officer
// reading an empty box.
TEST_P(Golden, TheReportFindsEveryFieldItLooksForInTheGoldenDocument) {
    const Kind& kind = GetParam();
    QString golden = readUtf8(goldenPath(kind));
    ASSERT_FALSE(golden.isEmpty());
    auto doc = std::make_unique<store::XmlDocument>();
    ASSERT_TRUE(doc->loadBytes(golden.toUtf8()));
    QStringList unread;
    const auto assignments =
        report::bookmarkMap(store::ReportReader::read(std::move(doc)), &unread);
    EXPECT_FALSE(assignments.empty());
    EXPECT_TRUE(unread.isEmpty()) << lines(unread);
}

// The model reads the whole golden document and writes it back byte for byte, whether
// nothing changed or every value was set again to what it holds.
TEST_P(Golden, TheModelRoundTripKeepsTheGoldenBytes) {
    const Kind& kind = GetParam();
    QString golden = readUtf8(goldenPath(kind));
    ASSERT_FALSE(golden.isEmpty());
    golden.chop(golden.endsWith(u'\n') ? 1 : 0);
    const QByteArray data = savedBytes(golden);

    for (const bool setAgain : {false, true}) {
        auto doc = std::make_unique<store::XmlDocument>();
        ASSERT_TRUE(doc->loadBytes(data));
        store::Report model = store::ReportReader::read(std::move(doc));
        ASSERT_TRUE(model.has(store::form::jxbg));
        if (setAgain) {
            for (const store::FormSchema& schema : store::reportForms()) {
                if (!model.has(schema.name))
                    continue;
                if (schema.kind == store::FormKind::Fields ||
                    schema.kind == store::FormKind::Summary) {
                    store::Record& record = model.editFields(schema.name);
                    const auto fields = record.fields();
                    for (const store::StoredField& f : fields)
                        record.setMoney(
                            store::FieldName(reinterpret_cast<const char16_t*>(f.name.utf16())),
                            f.text);
                } else {
                    for (store::Row& row : model.editTable(schema.name).rows) {
                        const auto fields = row.record.fields();
                        for (const store::StoredField& f : fields)
                            row.record.setMoney(
                                store::FieldName(reinterpret_cast<const char16_t*>(f.name.utf16())),
                                f.text);
                    }
                }
            }
        }
        store::ReportWriter::update(model);
        EXPECT_TRUE(model.document().encodedBytes() == data) << "set again: " << setAgain;
    }
}

namespace {

// A stored value a page cannot show, made by changing the golden document, and the note
// that points it out on its page.
struct OddValue {
    const char* what;
    QString from; // in the golden text
    QString to;
    QString page;
    QString note; // a part of the note
};

QString equipmentRows(int count) {
    QString rows;
    for (int i = 0; i < count; ++i)
        rows += QStringLiteral("\n    <sbqk>\n      <Field Name=\"SBMC\" Type=\"String\">额外设备%1"
                               "</Field>\n      <Field Name=\"GMSJ\" Type=\"String\">2009.01.0%1"
                               "</Field>\n    </sbqk>")
                    .arg(i + 1);
    return rows;
}

} // namespace

// Values a page cannot show stay exactly as stored when the package is opened and every
// page saved, and the report-wide check lists each one on its page.
TEST(OddStoredValues, StayByteForByteAndAreListed) {
    const FixedToday clock(QDate(2024, 6, 15));
    QString golden = readUtf8(goldenPath(kKinds[0]));
    ASSERT_FALSE(golden.isEmpty());
    golden.chop(golden.endsWith(u'\n') ? 1 : 0);
    const QString lastEquipment = QStringLiteral("</sbqk>\n  </Form>\n  <Form Name=\"cddw\">");
    const OddValue odd[] = {
        {"a month the date picker cannot hold",
         QStringLiteral("<Field Name=\"GMSJ\" Type=\"String\">2008.11.20</Field>"),
         QStringLiteral("<Field Name=\"GMSJ\" Type=\"String\">2022-03</Field>"),
         QStringLiteral("Form14"), QStringLiteral("原值“2022-03”无法显示")},
        {"rows beyond the page's ten", lastEquipment,
         QStringLiteral("</sbqk>") + equipmentRows(3) +
             QStringLiteral("\n  </Form>\n  <Form Name=\"cddw\">"),
         QStringLiteral("Form14"), QStringLiteral("另有 3 行未显示")},
        {"a grade not in the code list",
         QStringLiteral("<Field Name=\"DJ\" Type=\"String\">国家级二等奖</Field>"),
         QStringLiteral("<Field Name=\"DJ\" Type=\"String\">二等奖</Field>"),
         QStringLiteral("Form9"), QStringLiteral("原值“二等奖”无法显示")},
        {"a field code its project kind does not offer",
         QStringLiteral("<Field Name=\"PRJ_PRIOR\" Type=\"String\">49</Field>"),
         QStringLiteral("<Field Name=\"PRJ_PRIOR\" Type=\"String\">99</Field>"),
         QStringLiteral("Form1"), QStringLiteral("原值“99”无法显示")},
        {"a patent date in words",
         QStringLiteral("<Field Name=\"SHQSHQSJ\" Type=\"String\">2008-1-1</Field>"),
         QStringLiteral("<Field Name=\"SHQSHQSJ\" Type=\"String\">2008年1月</Field>"),
         QStringLiteral("Form5"), QStringLiteral("原值“2008年1月”无法显示")},
        {"a caption spelt differently", QStringLiteral("<Money Name=\"KM\">其它费用</Money>"),
         QStringLiteral("<Money Name=\"KM\">其他费用</Money>"), QStringLiteral("Form12"),
         QStringLiteral("原为“其他费用”")},
        {"a form and an attribute the program does not know",
         QStringLiteral("<Form Name=\"jxbg\">"),
         QStringLiteral("<Form Name=\"zdy\" Ver=\"2\"><Field Name=\"X\">保留</Field></Form>"
                        "<Form Name=\"jxbg\" Color=\"red\">"),
         QString(), QString()},
    };
    QString changed = golden;
    for (const OddValue& o : odd) {
        ASSERT_TRUE(changed.contains(o.from)) << o.what;
        changed.replace(changed.indexOf(o.from), o.from.size(), o.to);
    }
    const QByteArray data = savedBytes(changed);

    TempProgramFolder folder;
    QTemporaryDir outside;
    const QString package = packageHolding(outside, QStringLiteral("odd.esp"), data);
    shell::frmMain w;
    w.show();
    std::vector<testing_support::SeenMessage> opened;
    answerFileDialog([&] { opened = click(w, 18); }, package);
    ASSERT_TRUE(opened.empty()) << texts(opened);

    visitEveryPage(w, kOrdinaryPlan, {});
    EXPECT_TRUE(folder.read(QStringLiteral("Data.xml")) == data)
        << firstDifference(indented(changed),
                           [&] {
                               QString saved;
                               store::codec::decode(
                                   folder.read(QStringLiteral("Data.xml")).mid(kDeclaration.size()),
                                   QStringLiteral("GB2312"), saved);
                               return indented(saved);
                           }())
               .c_str();

    const QList<pages::Finding> findings = pages::checkReport(w);
    for (const OddValue& o : odd) {
        if (o.page.isEmpty())
            continue;
        const bool listed = std::any_of(findings.begin(), findings.end(), [&](const auto& f) {
            return f.notice && f.formName == o.page && f.problem.message.contains(o.note);
        });
        EXPECT_TRUE(listed) << o.what;
    }

    // A kept value the user changes is written as changed, and is no longer pointed out.
    click(w, buttonOf(QStringLiteral("Form14")), {QStringLiteral("是(&Y)")});
    auto* picker =
        w.page(QStringLiteral("Form14"))->findChild<QDateEdit*>(QStringLiteral("txtDate_0"));
    ASSERT_NE(picker, nullptr);
    picker->setDate(QDate(2021, 7, 9));
    click(w, buttonOf(QStringLiteral("Form15")), {QStringLiteral("是(&Y)")});
    const QByteArray saved = folder.read(QStringLiteral("Data.xml"));
    EXPECT_TRUE(saved.contains("<Field Name=\"GMSJ\" Type=\"String\">2021.07.09</Field>"));
    EXPECT_FALSE(saved.contains("2022-03"));
    for (const pages::KeptValue& kept : w.page(QStringLiteral("Form14"))->keptValues())
        EXPECT_FALSE(kept.note.contains(QStringLiteral("2022-03")));
}
