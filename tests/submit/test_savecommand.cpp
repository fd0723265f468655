/*
 * Drives the main window's save command through its real widgets and checks the package file it
 * writes. SaveFixture holds a temporary program folder, a separate temporary directory for the
 * chosen targets, and the window. Tests fill the first page, then call pressSave: it clicks the
 * save button while answerFileDialog supplies the target path and answerMessages records every
 * message box. Written packages are read back with extractPackage into a throwaway directory. Some
 * tests cap file sizes or install an archive-written hook to make the write fail, then compare the
 * earlier package and report bytes with what is on disk afterwards.
 */
#include "FileSizeLimit.h"
#include "TestSupport.h"
#include "pages/BasicsPage.h"
#include "shell/MainWindow.h"
#include "store/Paths.h"
#include "submit/SaveCommand.h"
#include "submit/Zip.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using testing_support::answerFileDialog;
using testing_support::answerMessages;
using testing_support::TempProgramFolder;
using testing_support::typeText;

namespace {

// Members are constructed in declaration order and destroyed in reverse, so the program folder and
// the outside directory exist before the window is built and outlive it.
struct SaveFixture {
    TempProgramFolder folder;
    // Kept apart from the program folder, so a package written here is never itself picked up as
    // part of the program's files.
    QTemporaryDir outside; // where the user keeps submission files
    shell::frmMain window;

    pages::BasicsPage* form1() {
        return qobject_cast<pages::BasicsPage*>(window.page(QStringLiteral("Form1")));
    }
    // Fills every field the save needs. Each combo box takes its first entry, so the outcome does
    // not depend on which entry is chosen.
    void fillForm1() {
        pages::BasicsPage* p = form1();
        typeText(p->txtXmmc, QStringLiteral("海水淡化膜材料研究"));
        typeText(p->txtHtbh, QStringLiteral("CW2008-07"));
        typeText(p->txtDW, QStringLiteral("澄湾大学"));
        typeText(p->txtFzr, QStringLiteral("张华"));
        typeText(p->txtUnitCode, QStringLiteral("12345678-8"));
        p->cmbJTFS->setCurrentIndex(0);
        p->cmbJHTX->setCurrentIndex(0);
        p->cmbJhlb->setCurrentIndex(0);
        p->cmbXMLB->setCurrentIndex(0);
        p->cmbLymc->setCurrentIndex(0);
        p->cmbJsly->setCurrentIndex(0);
    }
    // Presses "保存" on the first page; the file dialog gets `fileName` (or is cancelled),
    // message boxes get `answers`. Returns the messages shown.
    std::vector<testing_support::SeenMessage> pressSave(const QString& fileName,
                                                        const QStringList& answers = {}) {
        std::vector<testing_support::SeenMessage> seen;
        // The message answering runs inside the file-dialog answering, so the click, the dialog it
        // opens and any boxes shown afterwards are all handled by the same call.
        answerFileDialog(
            [&] {
                seen = answerMessages([&] { QTest::mouseClick(form1()->cmdSave, Qt::LeftButton); },
                                      answers);
            },
            fileName);
        return seen;
    }
    QStringList entries(const QString& archive) {
        // The extraction directory is removed when this returns; only the list of entry names
        // survives.
        QTemporaryDir out;
        const auto result = submit::extractPackage(archive, out.path());
        // A failed extraction is recorded but does not stop the test; the returned list is then
        // whatever extractPackage reported.
        EXPECT_TRUE(result.ok) << result.message.toStdString();
        return result.extracted;
    }
};

} // namespace

TEST(SaveCommand, WritesThePackageAndReportsSuccess) {
    SaveFixture f;
    f.fillForm1();
    const QString target = f.outside.filePath(QStringLiteral("报告.esp"));
    const auto seen = f.pressSave(target);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, QStringLiteral("保存成功！"));
    EXPECT_EQ(seen[0].title, QStringLiteral("保存成功"));
    EXPECT_EQ(seen[0].icon, QMessageBox::Information);
    // The base name joins the text typed into txtFzr and txtHtbh: "张华" followed by "CW2008-07".
    EXPECT_EQ(f.window.reportBaseName(), QStringLiteral("张华CW2008-07"));
    // A fresh report has no Word report and no attachments yet: only the report document.
    EXPECT_EQ(f.entries(target), QStringList{QStringLiteral("Data.xml")});
    // Saving stages the report document into attach first, so the staged copy must match the one
    // in the program folder byte for byte.
    EXPECT_EQ(f.folder.read(QStringLiteral("attach/Data.xml")),
              f.folder.read(QStringLiteral("Data.xml")));
}

TEST(SaveCommand, SuggestsTheReportBaseNameInTheProgramFolder) {
    SaveFixture f;
    f.fillForm1();
    QString suggested;
    // The dialog runs its own modal loop, which blocks the click. A 5 ms timer polls from inside
    // that loop and inspects the dialog once it becomes the active modal widget.
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            suggested =
                QDir(dialog->directory())
                    .filePath(
                        dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text());
            EXPECT_EQ(dialog->windowTitle(), QStringLiteral("保存上报文件"));
            EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("上报文件 (*.esp)")});
            // Rejecting the dialog is the same as the user pressing cancel.
            dialog->reject();
        }
    });
    timer.start();
    const auto seen =
        answerMessages([&] { QTest::mouseClick(f.form1()->cmdSave, Qt::LeftButton); });
    timer.stop();
    EXPECT_TRUE(seen.empty()); // cancelling ends silently
    // The proposed target is the base name plus ".esp" in the program folder. cleanPath removes
    // the separator differences between the dialog's directory and workPath.
    EXPECT_EQ(QDir::cleanPath(suggested), store::workPath(QStringLiteral("张华CW2008-07.esp")));
    // Nothing is written when the dialog is cancelled.
    EXPECT_FALSE(f.folder.exists(QStringLiteral("张华CW2008-07.esp")));
}

TEST(SaveCommand, UpdatesAnExistingPackageKeepingEntriesNoLongerStaged) {
    SaveFixture f;
    f.fillForm1();
    const QString target = f.outside.filePath(QStringLiteral("old.esp"));
    // Files already staged in attach go into the package beside Data.xml.
    f.folder.write(QStringLiteral("attach/gzbg.doc"), "work report");
    f.folder.write(QStringLiteral("attach/1.doc"), "report");
    ASSERT_EQ(f.pressSave(target).size(), 1u);
    // Entries are compared in the order extraction reports them: 1.doc, Data.xml, gzbg.doc.
    EXPECT_EQ(f.entries(target), (QStringList{QStringLiteral("1.doc"), QStringLiteral("Data.xml"),
                                              QStringLiteral("gzbg.doc")}));
    // gzbg.doc leaves the staging, but the package on disk still holds it from the first save.
    QFile::remove(f.folder.file(QStringLiteral("attach/gzbg.doc")));
    // The dialog asks before overwriting; yes goes on.
    const auto seen = f.pressSave(target);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, QStringLiteral("保存成功！"));
    // The second save updates the existing archive rather than rebuilding it, so an entry no
    // longer staged stays in it.
    EXPECT_TRUE(f.entries(target).contains(QStringLiteral("gzbg.doc")));
}

TEST(SaveCommand, WriterFailureShowsItsMessageThenFailure) {
    SaveFixture f;
    f.fillForm1();
    // The folder typed into the dialog does not exist.
    const QString target = f.outside.filePath(QStringLiteral("missing/a.esp"));
    const auto seen = f.pressSave(target);
    ASSERT_EQ(seen.size(), 2u);
    // The first message comes from the writer and names the file. The fixed failure message always
    // comes second.
    EXPECT_TRUE(seen[0].text.contains(QStringLiteral("a.esp"))) << seen[0].text.toStdString();
    EXPECT_EQ(seen[1].text, QStringLiteral("保存失败！"));
    EXPECT_EQ(seen[1].title, QStringLiteral("错误"));
    // A failed write leaves no partial file at the target.
    EXPECT_FALSE(QFileInfo::exists(target));
}

TEST(SaveCommand, MissingReportDocumentIsReportedAndLogged) {
    SaveFixture f;
    // An empty base name leaves savePackage no report document to work with.
    f.window.setReportBaseName(QString());
    const auto seen = answerMessages([&] { f.window.savePackage(); });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, QStringLiteral("错误"));
    // The error log records the failure on a tab-separated line whose field is "save", the
    // operation name.
    EXPECT_TRUE(f.folder.read(QStringLiteral("error.log")).contains("\tsave\t"));
}

namespace {
// Data that deflate cannot shrink much.
QByteArray noise(int size) {
    // Uninitialized is enough because the loop overwrites every byte.
    QByteArray bytes(size, Qt::Uninitialized);
    // Fixed seed: every call with the same size returns the same bytes.
    quint32 x = 2463534242u;
    for (char& c : bytes) {
        // The three shift-xor steps (13, 17, 5) are the xorshift32 generator. Each output byte is
        // the top byte of the state, which deflate barely compresses.
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x >> 24);
    }
    return bytes;
}
} // namespace

// The disk fills up: the page save or the package write fails, the user is told why in
// Chinese, "保存成功！" never appears, and the earlier report and package stay byte for byte.
TEST(SaveCommand, AFullDiskNeverLosesTheEarlierSaveNorReportsSuccess) {
    const QString tooLarge = QStringLiteral("文件超过了系统允许的大小");
    const struct {
        const char* name;
        // false: the cap is half of Data.xml's size, so the report document itself cannot be
        // written. true: a 300 KiB incompressible 1.doc against a 200 KiB cap, so Data.xml fits
        // but the package cannot.
        bool largeReport; // a package too large for the limit, a report document that fits
        // Empty means only the "too large" text is required, not which message comes last.
        QString last;     // the last message shown
    } cases[] = {
        {"report document does not fit", false, QString()},
        {"package does not fit", true, QStringLiteral("保存失败！")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SaveFixture f;
        f.fillForm1();
        if (c.largeReport)
            f.folder.write(QStringLiteral("attach/1.doc"), noise(300 * 1024));
        const QString target = f.outside.filePath(QStringLiteral("报告.esp"));
        // The first save runs with no cap and must succeed, giving the earlier state that the
        // failed save must preserve.
        ASSERT_EQ(f.pressSave(target).size(), 1u);
        const QByteArray data = f.folder.read(QStringLiteral("Data.xml"));
        QFile earlier(target);
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        const QByteArray package = earlier.readAll();
        earlier.close();

        // Changes the report, so the second save has new content to write.
        typeText(f.form1()->txtXmmc, QStringLiteral("（第二期）"));
        std::vector<testing_support::SeenMessage> seen;
        {
            // Worked example, case 1: if Data.xml is 8000 bytes, the cap is 4000 and the page save
            // fails. Case 2: the cap is 204800 bytes against roughly 307200 bytes of
            // incompressible attachment. The braces confine the cap to the save itself, so the
            // reads that follow run outside its scope.
            const testing_support::FileSizeLimit limit(c.largeReport ? 200 * 1024
                                                                     : data.size() / 2);
            seen = f.pressSave(target);
        }
        ASSERT_FALSE(seen.empty());
        QStringList texts;
        for (const auto& m : seen)
            texts << m.text;
        EXPECT_FALSE(texts.contains(QStringLiteral("保存成功！")))
            << texts.join(u'|').toStdString();
        // The reason for the failure must reach the user as the system's file-size text.
        EXPECT_TRUE(texts.join(u'|').contains(tooLarge)) << texts.join(u'|').toStdString();
        if (!c.last.isEmpty()) {
            EXPECT_EQ(texts.last(), c.last);
        }
        // The report document is only checked in case 1. In case 2 the page save succeeds and
        // Data.xml legitimately changes.
        if (!c.largeReport) {
            EXPECT_EQ(f.folder.read(QStringLiteral("Data.xml")), data);
        }
        QFile file(target);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), package);
        // Hidden files count too: a failed write must leave no temporary or partial file beside
        // the package.
        EXPECT_EQ(QDir(f.outside.path()).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QStringLiteral("报告.esp")});
    }
}

// Report A was saved to a package; after New, report B is saved over A's file. The package
// then holds B alone, never B's report document with A's Word report and attachments.
TEST(SaveCommand, SavingOverAnotherReportsPackageDoesNotMixTheTwo) {
    SaveFixture f;
    f.fillForm1();
    // Report A's Word report and work report are staged, so A's package has three entries.
    f.folder.write(QStringLiteral("attach/1.doc"), "A's Word report");
    f.folder.write(QStringLiteral("attach/gzbg.doc"), "A's work report");
    const QString target = f.outside.filePath(QStringLiteral("A.esp"));
    ASSERT_EQ(f.pressSave(target).size(), 1u);
    ASSERT_EQ(f.entries(target).size(), 3);

    // "是(&Y)" is the answer that confirms starting a new report.
    answerMessages([&] { f.window.mnuFileNew_Click(); }, {QStringLiteral("是(&Y)")});
    f.fillForm1();
    // A different contract number gives report B a different base name from A.
    f.form1()->txtHtbh->clear();
    typeText(f.form1()->txtHtbh, QStringLiteral("CW2009-11"));
    const auto seen = f.pressSave(target);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, QStringLiteral("保存成功！"));
    // B's package replaces A's archive instead of updating it, so A's 1.doc and gzbg.doc are gone.
    EXPECT_EQ(f.entries(target), QStringList{QStringLiteral("Data.xml")});
    QTemporaryDir out;
    submit::extractPackage(target, out.path());
    QFile data(out.filePath(QStringLiteral("Data.xml")));
    ASSERT_TRUE(data.open(QIODevice::ReadOnly));
    // The packaged Data.xml is B's current report document, not A's.
    EXPECT_EQ(data.readAll(), f.folder.read(QStringLiteral("Data.xml")));
}

// The written package is damaged on its way to the disk: the check after writing catches it,
// the user sees the failure, and the earlier package stays.
TEST(SaveCommand, APackageThatDoesNotReadBackIsAFailure) {
    SaveFixture f;
    f.fillForm1();
    const QString target = f.outside.filePath(QStringLiteral("报告.esp"));
    ASSERT_EQ(f.pressSave(target).size(), 1u);
    QFile earlier(target);
    ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
    const QByteArray package = earlier.readAll();
    earlier.close();

    // Runs after the archive is written and before it is checked. Cutting 30 bytes from its end
    // leaves an archive that does not read back.
    submit::setArchiveWrittenHook([](const QString& written) {
        QFile file(written);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.resize(file.size() - 30);
    });
    const auto seen = f.pressSave(target);
    // The hook is cleared at once so that later saves in the same process write normally.
    submit::setArchiveWrittenHook(nullptr);
    ASSERT_EQ(seen.size(), 2u);
    // The read-back check reports its own text first; the generic failure message follows.
    EXPECT_TRUE(seen[0].text.contains(QStringLiteral("校验失败"))) << seen[0].text.toStdString();
    EXPECT_EQ(seen[1].text, QStringLiteral("保存失败！"));
    QFile after(target);
    ASSERT_TRUE(after.open(QIODevice::ReadOnly));
    // The damaged write never replaces the earlier package.
    EXPECT_EQ(after.readAll(), package);
}

// What the save dialog proposes: a name every file system takes, never the hidden ".esp" of
// an empty base name, in the folder of the package saved last; a name typed without ".esp"
// gets it.
TEST(SaveCommand, ProposesASafeVisibleNameInTheLastPackagesFolder) {
    SaveFixture f;
    // A minimal report document is enough here, because the dialog is always cancelled or answered
    // directly.
    f.folder.write(QStringLiteral("Data.xml"),
                   QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?><Data/>"));
    // Opens writePackage's save dialog for a given base name and returns the folder and file name
    // it proposes. The timer rejects the dialog, so every call must return Cancelled.
    const auto proposal = [&](const QString& baseName) {
        QString folder, name;
        QTimer timer;
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [&] {
            if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
                folder = dialog->directory().absolutePath();
                name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
                dialog->reject();
            }
        });
        timer.start();
        QString chosen;
        EXPECT_EQ(submit::writePackage(&f.window, baseName, QStringLiteral("save"),
                                       QStringLiteral("test"), &chosen),
                  submit::PackageWrite::Cancelled);
        timer.stop();
        return std::pair{QDir::cleanPath(folder), name};
    };
    const QString program = QDir::cleanPath(store::workFolder());
    EXPECT_EQ(proposal(QStringLiteral("张三CW2023-15")),
              std::pair(program, QStringLiteral("张三CW2023-15.esp")));
    // The slashes in the base name become underscores, because a path separator cannot be part of
    // a file name.
    EXPECT_EQ(proposal(QStringLiteral("张三CW/2023/15")),
              std::pair(program, QStringLiteral("张三CW_2023_15.esp")));
    // An empty base name falls back to "结项报告.esp" rather than a bare ".esp".
    EXPECT_EQ(proposal(QString()), std::pair(program, QStringLiteral("结项报告.esp")));

    QString chosen;
    // Answers the dialog with a name typed without an extension.
    answerFileDialog(
        [&] {
            EXPECT_EQ(submit::writePackage(&f.window, QStringLiteral("张三CW/2023/15"),
                                           QStringLiteral("save"), QStringLiteral("test"), &chosen),
                      submit::PackageWrite::Written);
        },
        f.outside.filePath(QStringLiteral("我的报告")));
    // The chosen path gains ".esp", and writePackage reports it through `chosen`.
    EXPECT_EQ(chosen, f.outside.filePath(QStringLiteral("我的报告.esp")));
    EXPECT_EQ(f.entries(chosen), QStringList{QStringLiteral("Data.xml")});
    // After a successful write, the proposal moves to the folder of the package just written,
    // while the name still follows the base name.
    EXPECT_EQ(proposal(QStringLiteral("张三CW2023-15")),
              std::pair(QDir::cleanPath(f.outside.path()), QStringLiteral("张三CW2023-15.esp")));
}
