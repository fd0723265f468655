// Opening packages that are crafted, damaged or simply large, with the current report at
// stake; the question before unsaved edits are thrown away; what a crash leaves behind; and
// a second copy of the program on the same folder.

#include "FileSizeLimit.h"
#include "TestSupport.h"
#include "pages/BasicsPage.h"
#include "pages/Page.h"
#include "shell/MainWindow.h"
#include "shell/OpenPackage.h"
#include "shell/Startup.h"
#include "store/Codec.h"
#include "store/Paths.h"
#include "store/ReportDoc.h"
#include "store/Settings.h"
#include "store/ui/Dialogs.h"
#include "submit/Zip.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using testing_support::answerFileDialog;
using testing_support::answerMessages;
using testing_support::SeenMessage;
using testing_support::TempProgramFolder;

namespace {

using Files = std::vector<std::pair<QString, QByteArray>>;

QString writePackage(const QTemporaryDir& dir, const QString& name, const Files& files) {
    QStringList paths;
    for (const auto& [entry, bytes] : files) {
        QFile f(dir.filePath(entry));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        paths << f.fileName();
    }
    const QString archive = dir.filePath(name);
    QFile::remove(archive);
    EXPECT_TRUE(submit::ZipData(archive, paths).ok);
    for (const QString& p : paths)
        QFile::remove(p);
    return archive;
}

QByteArray report(const QString& projectName, const QString& extra = QString()) {
    return store::codec::toCp936(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?><Data><Form Name=\"jxbg\">"
                       "<Field Name=\"PRJ_NAME\" Type=\"String\">%1</Field>"
                       "<Field Name=\"FZR\" Type=\"String\">林海</Field>"
                       "<Field Name=\"HTBH\" Type=\"String\">CW2024-101</Field></Form>%2</Data>")
            .arg(projectName, extra));
}

std::vector<SeenMessage> clickButton(shell::frmMain& w, int index,
                                     const QStringList& answers = {}) {
    return answerMessages(
        [&] {
            QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("cmdButton_%1").arg(index)),
                              Qt::LeftButton);
        },
        answers);
}

std::vector<SeenMessage> openThroughButton(shell::frmMain& w, const QString& file,
                                           const QStringList& answers = {}) {
    std::vector<SeenMessage> seen;
    answerFileDialog([&] { seen = clickButton(w, 18, answers); }, file);
    return seen;
}

QLineEdit* box(shell::frmMain& w, const char* page, const char* name) {
    return w.page(QString::fromLatin1(page))->findChild<QLineEdit*>(QString::fromLatin1(name));
}

pages::BasicsPage* form1(shell::frmMain& w) {
    return qobject_cast<pages::BasicsPage*>(w.page(QStringLiteral("Form1")));
}

// The working files and pages of a saved report, to compare before and after a refusal.
struct Snapshot {
    QByteArray data, attachData, wordReport;
    QString projectName;
    QStringList entries;
    bool operator==(const Snapshot& o) const {
        return data == o.data && attachData == o.attachData && wordReport == o.wordReport &&
               projectName == o.projectName && entries == o.entries;
    }
};

// The error log is left out: a refusal notes its technical reason there.
Snapshot snapshot(const TempProgramFolder& folder, shell::frmMain& w) {
    QStringList entries =
        QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    entries.removeAll(QStringLiteral("error.log"));
    return {folder.read(QStringLiteral("Data.xml")), folder.read(QStringLiteral("attach/Data.xml")),
            folder.read(QStringLiteral("林海CW2024-101.doc")), form1(w)->txtXmmc->text(), entries};
}

} // namespace

// Every package below once cost the user the current report, crashed the program or gave
// a reason that was not the real one. Each is judged whole and refused with its own reason,
// and the report being worked on stays exactly as it was.
TEST(OpenPackage, CraftedAndDamagedPackagesAreRefusedWithTheirReason) {
    TempProgramFolder folder;
    QTemporaryDir outside;
    shell::frmMain w;
    ASSERT_TRUE(openThroughButton(w, writePackage(outside, QStringLiteral("林海CW2024-101.esp"),
                                                  {{QStringLiteral("Data.xml"),
                                                    report(QStringLiteral("现在的项目"))},
                                                   {QStringLiteral("1.doc"), "word report"}}))
                    .empty());
    const Snapshot before = snapshot(folder, w);
    ASSERT_EQ(before.projectName, QStringLiteral("现在的项目"));

    const QByteArray deep =
        QByteArray("<a>").repeated(1000000) + QByteArray("</a>").repeated(1000000);
    QByteArray tooLarge = report(QStringLiteral("大"));
    tooLarge.insert(tooLarge.indexOf("</Data>"),
                    QByteArray("<!--") + QByteArray(int(shell::kMaxReportDocumentBytes), ' ') +
                        "-->");
    Files manyEntries{{QStringLiteral("Data.xml"), report(QStringLiteral("多"))}};
    for (int i = 0; i < 1000; ++i)
        manyEntries.push_back({QStringLiteral("%1.txt").arg(i), "x"});
    QString text = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"EBCDIC-XYZ\"?><Data><Form Name=\"jxbg\"/></Data>");

    struct Case {
        const char* what;
        Files files;
        QString reason;
    };
    const QString notAReport = QStringLiteral("所选文件不是有效的上报文件");
    const Case cases[] = {
        {"a million nested elements in the project name",
         {{QStringLiteral("Data.xml"), report(QString::fromUtf8(deep))}},
         notAReport},
        {"a report document beyond any real report's size",
         {{QStringLiteral("Data.xml"), tooLarge}},
         QStringLiteral("所选文件中的报告数据过大（超过 32 MB）")},
        {"more entries than a package holds", manyEntries,
         QStringLiteral("所选文件超出上报文件允许的大小")},
        {"an encoding the program cannot read",
         {{QStringLiteral("Data.xml"), text.toLatin1()}},
         notAReport},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const auto seen = openThroughButton(w, writePackage(dir, QStringLiteral("x.esp"), c.files));
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].text,
                  QStringLiteral("打开文件错误：%1，当前报告保持不变。").arg(c.reason));
        EXPECT_EQ(seen[0].title, QStringLiteral("错误"));
        const Snapshot after = snapshot(folder, w);
        EXPECT_TRUE(after == before) << after.entries.join(u' ').toStdString();
    }

    // An entry whose bytes no longer match its checksum: the package is damaged, even though
    // its report document reads well.
    QTemporaryDir dir;
    QByteArray doc(4096, '\0');
    for (int i = 0; i < doc.size(); ++i)
        doc[i] = char((i * 7919) % 251);
    const QString damaged =
        writePackage(dir, QStringLiteral("d.esp"),
                     {{QStringLiteral("1.doc"), doc},
                      {QStringLiteral("Data.xml"), report(QStringLiteral("坏"))}});
    {
        QFile f(damaged);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        QByteArray bytes = f.readAll();
        bytes[200] = char(bytes[200] ^ 0x55); // inside 1.doc's compressed data
        f.seek(0);
        f.write(bytes);
    }
    const auto seen = openThroughButton(w, damaged);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(
        seen[0].text,
        QStringLiteral("打开文件错误：所选文件已损坏，其中有无法读取的内容，当前报告保持不变。"));
    EXPECT_TRUE(snapshot(folder, w) == before);

    // And the report goes on working: a save after all these refusals.
    EXPECT_EQ(store::save::withReport([](store::Report&) {}), QString());
}

// Replacing the working files is a series of renames; when one fails, the ones done are
// undone, and the user is told.
TEST(OpenPackage, AFailureWhileReplacingPutsEveryFileBack) {
    TempProgramFolder folder;
    QTemporaryDir outside;
    shell::frmMain w;
    ASSERT_TRUE(openThroughButton(w, writePackage(outside, QStringLiteral("林海CW2024-101.esp"),
                                                  {{QStringLiteral("Data.xml"),
                                                    report(QStringLiteral("现在的项目"))},
                                                   {QStringLiteral("1.doc"), "word report"}}))
                    .empty());
    folder.write(QStringLiteral("gzbg.doc"), "work report");
    const Snapshot before = snapshot(folder, w);
    // The Word report of the next package cannot take its name: a folder is in the way.
    ASSERT_TRUE(QDir(folder.path()).mkdir(QStringLiteral("x.doc")));
    const auto seen = openThroughButton(
        w, writePackage(outside, QStringLiteral("x.esp"),
                        {{QStringLiteral("Data.xml"), report(QStringLiteral("另一个项目"))},
                         {QStringLiteral("1.doc"), "other word report"}}));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].text.startsWith(QStringLiteral("打开文件错误：无法在程序文件夹中写入")));
    QDir(folder.path()).rmdir(QStringLiteral("x.doc"));
    EXPECT_TRUE(snapshot(folder, w) == before);
    EXPECT_EQ(folder.read(QStringLiteral("gzbg.doc")), QByteArray("work report"));
}

// No room in the program folder for the unpacked package: the real reason, in Chinese, and
// the current report as it was.
TEST(OpenPackage, AFullProgramFolderIsNamedAsTheReason) {
    TempProgramFolder folder;
    QTemporaryDir outside;
    shell::frmMain w;
    ASSERT_TRUE(openThroughButton(w, writePackage(outside, QStringLiteral("林海CW2024-101.esp"),
                                                  {{QStringLiteral("Data.xml"),
                                                    report(QStringLiteral("现在的项目"))}}))
                    .empty());
    const Snapshot before = snapshot(folder, w);
    QByteArray photo(512 * 1024, '\0');
    for (int i = 0; i < photo.size(); ++i)
        photo[i] = char((i * 2654435761u) >> 13);
    const QString package =
        writePackage(outside, QStringLiteral("大.esp"),
                     {{QStringLiteral("Data.xml"), report(QStringLiteral("大的项目"))},
                      {QStringLiteral("2.doc"), photo}});
    std::vector<SeenMessage> seen;
    {
        const testing_support::FileSizeLimit limit(256 * 1024);
        seen = openThroughButton(w, package);
    }
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].text,
              QStringLiteral("打开文件错误：无法在程序文件夹中写入（文件超过了系统允许的大小），"
                             "当前报告保持不变。"));
    EXPECT_TRUE(snapshot(folder, w) == before);
}

// A report document in UTF-16 opens, and is from then on the program's own GB2312 document
// that saves like any other.
TEST(OpenPackage, AReportInAnotherEncodingOpensAndSavesAsGb2312) {
    TempProgramFolder folder;
    QTemporaryDir outside;
    shell::frmMain w;
    const QString xml = QStringLiteral(
        "<?xml version=\"1.0\" encoding=\"UTF-16\"?><Data><Form Name=\"jxbg\">"
        "<Field Name=\"PRJ_NAME\" Type=\"String\">𠀀字海洋项目</Field></Form></Data>");
    QByteArray utf16("\xFF\xFE", 2);
    utf16.append(reinterpret_cast<const char*>(xml.utf16()), xml.size() * 2);
    const auto seen = openThroughButton(
        w, writePackage(outside, QStringLiteral("u.esp"), {{QStringLiteral("Data.xml"), utf16}}));
    ASSERT_TRUE(seen.empty()) << seen[0].text.toStdString();
    EXPECT_EQ(form1(w)->txtXmmc->text(), QStringLiteral("𠀀字海洋项目"));
    const QByteArray working = folder.read(QStringLiteral("Data.xml"));
    EXPECT_TRUE(working.startsWith("<?xml version=\"1.0\" encoding=\"GB2312\"?>"));
    // The character outside GB2312 survives as a reference.
    EXPECT_TRUE(working.contains("&#131072;"));
    EXPECT_EQ(folder.read(QStringLiteral("attach/Data.xml")), working);
    EXPECT_EQ(store::save::withReport([](store::Report&) {}), QString());
}

// A package whose lists hold tens of thousands of rows opens, each page taking the rows it
// has, the money rows by their Source.
TEST(OpenPackage, ListsFarLongerThanThePagesFillOnlyThePagesRows) {
    TempProgramFolder folder;
    QTemporaryDir outside;
    shell::frmMain w;
    const int rows = 20000;
    QString extra = QStringLiteral("<Form Name=\"jfly\">");
    for (int i = rows; i >= 1; --i)
        extra += QStringLiteral("<Income Source=\"%1\"><Money Name=\"HDYSS\">%1</Money></Income>")
                     .arg(i);
    extra += QStringLiteral("</Form><Form Name=\"jfzc\">");
    for (int i = 1; i <= rows; ++i)
        extra += QStringLiteral("<zcqk Source=\"%1\"><Money Name=\"KM\">科目%1</Money>"
                                "<Money Name=\"HDZCYS\">1</Money></zcqk>")
                     .arg(i);
    extra += QStringLiteral("</Form><Form Name=\"sqzl\">");
    for (int i = 0; i < rows; ++i)
        extra += QStringLiteral("<zlqk><Field Name=\"ZLMC\">专利%1</Field></zlqk>").arg(i);
    extra += QStringLiteral("</Form><Form Name=\"cyry\">");
    for (int i = 0; i < rows; ++i)
        extra +=
            QStringLiteral(
                "<ryqk><Field Name=\"XM\">成员%1</Field><Field Name=\"SFFZR\">0</Field></ryqk>")
                .arg(i);
    extra += QStringLiteral(
        "<ryqk><Field Name=\"XM\">林海</Field><Field Name=\"SFFZR\">1</Field></ryqk></Form>");
    const auto seen = openThroughButton(
        w, writePackage(outside, QStringLiteral("big.esp"),
                        {{QStringLiteral("Data.xml"), report(QStringLiteral("长列表"), extra)}}));
    // The expenditure rows go by Source; their captions and the rows the page has no room for
    // are pointed out on the page, in a note that stays short however many there are.
    EXPECT_TRUE(seen.empty()) << seen.front().text.toStdString();
    EXPECT_EQ(box(w, "Form12", "txtYuS_0")->text(), QStringLiteral("1"));
    auto* note =
        w.page(QStringLiteral("Form12"))->findChild<QLabel*>(QStringLiteral("lblKeptNote"));
    ASSERT_NE(note, nullptr);
    EXPECT_TRUE(note->text().contains(QStringLiteral("第1行科目原为“科目1”")))
        << note->text().toStdString();
    EXPECT_TRUE(note->text().endsWith(QStringLiteral("……另有 11 项（见“全面检查”）")))
        << note->text().toStdString();
    bool hiddenNoted = false;
    for (const pages::KeptValue& kept : w.page(QStringLiteral("Form12"))->keptValues())
        hiddenNoted |= kept.note == QStringLiteral("另有 %1 行未显示，将按原样保存").arg(rows - 13);
    EXPECT_TRUE(hiddenNoted);
    EXPECT_EQ(box(w, "Form11", "txtYuS_0")->text(), QStringLiteral("1"));
    EXPECT_EQ(box(w, "Form11", "txtYuS_2")->text(), QStringLiteral("3"));
    EXPECT_EQ(box(w, "Form5", "txtName_0")->text(), QStringLiteral("专利0"));
    // The leader comes first even when the list is far longer than the page.
    EXPECT_EQ(box(w, "Form16", "txtName_0")->text(), QStringLiteral("林海"));
    EXPECT_EQ(box(w, "Form16", "txtName_1")->text(), QStringLiteral("成员0"));
}

// The funding rows keep their own captions whatever the file says, and a row numbered past
// them never reaches the totals row.
TEST(OpenPackage, FundingRowsKeepTheirOwnCaptions) {
    TempProgramFolder folder;
    QTemporaryDir outside;
    shell::frmMain w;
    const QString extra =
        QStringLiteral("<Form Name=\"jfly\">"
                       "<Income Source=\"2\"><Money Name=\"KM\">伪造来源</Money><Money "
                       "Name=\"HDYSS\">60</Money></Income>"
                       "<Income Source=\"8\"><Money Name=\"KM\">合计</Money><Money "
                       "Name=\"HDYSS\">999</Money></Income>"
                       "</Form>");
    const auto seen = openThroughButton(
        w, writePackage(outside, QStringLiteral("f.esp"),
                        {{QStringLiteral("Data.xml"), report(QStringLiteral("来源"), extra)}}));
    ASSERT_TRUE(seen.empty()) << seen[0].text.toStdString();
    QWidget* funding = w.page(QStringLiteral("Form11"));
    EXPECT_EQ(funding->findChild<QLabel*>(QStringLiteral("lblKM_1"))->text(),
              QStringLiteral("市财政拨款"));
    EXPECT_EQ(box(w, "Form11", "txtYuS_1")->text(), QStringLiteral("60"));
    EXPECT_EQ(box(w, "Form11", "txtYuS_7")->text(), QStringLiteral("60"));
}

// Open asks before it throws away what the user typed and has not saved, as New does; the
// answer "no" keeps everything.
TEST(OpenPackage, AsksBeforeDiscardingUnsavedEdits) {
    TempProgramFolder folder;
    QTemporaryDir outside;
    shell::frmMain w;
    const QString package =
        writePackage(outside, QStringLiteral("p.esp"),
                     {{QStringLiteral("Data.xml"), report(QStringLiteral("打开的项目"))}});
    const QString question =
        QStringLiteral("当前报告有尚未保存的修改，打开其他上报文件后这些修改将丢失。是否继续？");
    clickButton(w, 1);
    auto* narrative =
        w.page(QStringLiteral("Form2"))->findChild<QPlainTextEdit*>(QStringLiteral("txtHtgd"));
    narrative->setFocus();
    QTest::keyClicks(narrative, QStringLiteral("abc"));
    const QByteArray data = folder.read(QStringLiteral("Data.xml"));

    auto seen = openThroughButton(w, package, {QStringLiteral("否(&N)")});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, question);
    EXPECT_EQ(seen[0].title, QStringLiteral("提示"));
    EXPECT_EQ(narrative->toPlainText(), QStringLiteral("abc"));
    EXPECT_EQ(folder.read(QStringLiteral("Data.xml")), data);

    // "Yes" opens; the page is empty again and nothing is pending any more.
    seen = openThroughButton(w, package, {QStringLiteral("是(&Y)")});
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(form1(w)->txtXmmc->text(), QStringLiteral("打开的项目"));
    EXPECT_EQ(narrative->toPlainText(), QString());
    EXPECT_FALSE(w.hasUnsavedEdits());
    EXPECT_TRUE(openThroughButton(w, package).empty());

    // Typed and then saved with the page's own button: nothing to ask about.
    QTest::keyClicks(narrative, QStringLiteral("def"));
    EXPECT_TRUE(w.hasUnsavedEdits());
    answerFileDialog(
        [&] {
            answerMessages([&] {
                w.page(QStringLiteral("Form2"))
                    ->findChild<QPushButton*>(QStringLiteral("cmdSave"))
                    ->click();
            });
        },
        QString());
    EXPECT_FALSE(w.hasUnsavedEdits());
    EXPECT_TRUE(openThroughButton(w, package).empty());
}

// What an abruptly ended run leaves is removed at the next start: only names the program
// itself makes, never the user's files.
TEST(OpenPackage, LeftoversOfAnEarlierRunAreRemovedAndNothingElse) {
    TempProgramFolder folder;
    struct Entry {
        const char* path;
        bool leftover;
    };
    const Entry entries[] = {
        {".open-Ab12Cd/package/Data.xml", true},
        {"Data.xml.x1Y2z3", true},
        {"林海CW2024-101.doc.Qw3rTy", true},
        {"attach/.extract-a1b2c3", true},
        {"attach/Data.xml.a1b2c3", true},
        {".esp-writing-Zz9Yy8", true},
        {".attach-staging-Ab12Cd/gzbg.doc", true},
        {"Data.xml", false},
        {"林海CW2024-101.doc", false},
        {"notes.txt.a1b2c3", false},
        {".open-notes/mine.txt", false},
        {"attach/gzbg.doc", false},
        {"error.log", false},
    };
    for (const Entry& e : entries)
        folder.write(QString::fromUtf8(e.path), QByteArray("x"));
    shell::removeLeftovers(folder.path());
    for (const Entry& e : entries)
        EXPECT_EQ(folder.exists(QString::fromUtf8(e.path)), !e.leftover) << e.path;
    EXPECT_FALSE(folder.exists(QStringLiteral(".open-Ab12Cd")));

    // Ended between moving the old report aside and putting the new one in place: the old
    // one comes back rather than going with the staging folder.
    TempProgramFolder halfway;
    halfway.write(QStringLiteral(".open-Qq11Ww/old/Data.xml"), QByteArray("old report"));
    halfway.write(QStringLiteral(".open-Qq11Ww/old/林海CW2024-101.doc"), QByteArray("old word"));
    halfway.write(QStringLiteral(".open-Qq11Ww/old-attach/gzbg.doc"), QByteArray("old work"));
    halfway.write(QStringLiteral(".open-Qq11Ww/package/Data.xml"), QByteArray("new report"));
    shell::removeLeftovers(halfway.path());
    EXPECT_EQ(halfway.read(QStringLiteral("Data.xml")), QByteArray("old report"));
    EXPECT_EQ(halfway.read(QStringLiteral("林海CW2024-101.doc")), QByteArray("old word"));
    EXPECT_EQ(halfway.read(QStringLiteral("attach/gzbg.doc")), QByteArray("old work"));
    EXPECT_FALSE(halfway.exists(QStringLiteral(".open-Qq11Ww")));

    // The same for a submit that moved "attach" aside.
    TempProgramFolder submitting;
    submitting.write(QStringLiteral(".attach-staging-previous/Data.xml"), QByteArray("staged"));
    shell::removeLeftovers(submitting.path());
    EXPECT_EQ(submitting.read(QStringLiteral("attach/Data.xml")), QByteArray("staged"));
}

// A second copy of the program on the same folder is turned away while the first runs; after
// the first ended abruptly, the folder is free again.
TEST(ProgramLock, ASecondCopyOnTheSameFolderIsRefusedUntilTheFirstEnds) {
    TempProgramFolder folder;
    const QString program = folder.file(QStringLiteral("jxbg"));
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(JXBG_PROGRAM_DIR "/jxbg"), program));
    QProcess first;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    first.setProcessEnvironment(env);
    first.start(program, {});
    ASSERT_TRUE(first.waitForStarted());
    // The running copy holds its lock before it shows any window.
    const QString lockFile = folder.file(QStringLiteral(".jxbg.lock"));
    for (int waited = 0; waited < 60000 && !QFileInfo::exists(lockFile); waited += 20)
        QTest::qWait(20);
    ASSERT_TRUE(QFileInfo::exists(lockFile));

    {
        const shell::ProgramLock second(folder.path());
        EXPECT_TRUE(second.heldElsewhere());
        const auto seen = answerMessages([] { shell::ProgramLock::explainRefusal(nullptr); });
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_TRUE(seen[0].text.startsWith(QStringLiteral("本程序已经在此文件夹中运行")));
    }

    first.kill();
    first.waitForFinished();
    const shell::ProgramLock afterCrash(folder.path());
    EXPECT_FALSE(afterCrash.heldElsewhere());
}

// The folders the settings remember for packages are where a killed write left its temporary
// file; the start removes it there too, and nothing of another name.
TEST(OpenPackage, LeftoversBesideRememberedPackagesAreRemovedAtStart) {
    TempProgramFolder folder;
    QTemporaryDir saved;
    QTemporaryDir last;
    ui::rememberPackageFolder(saved.filePath(QStringLiteral("a.esp")));
    store::writeEspSetting(QDir::toNativeSeparators(last.filePath(QStringLiteral("b.esp"))));
    for (const QTemporaryDir* dir : {&saved, &last}) {
        for (const char* name : {".esp-writing-Ab12Cd", ".esp-writing-Ab12Cd.x1Y2z3",
                                 ".esp-writing-notes.txt", "a.esp"}) {
            QFile file(dir->filePath(QString::fromLatin1(name)));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
    }
    shell::removeLeftovers(folder.path());
    for (const QTemporaryDir* dir : {&saved, &last})
        EXPECT_EQ(QDir(dir->path()).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{QStringLiteral(".esp-writing-notes.txt"), QStringLiteral("a.esp")}));
}
