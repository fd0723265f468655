/*
 * Checks the manifest writer, the error log line and its appending, file writes that fail on a
 * file size limit, and settings kept apart per test process. Most tests work in a
 * TempProgramFolder and compare the exact bytes left in it. Failures from the store reach the test
 * through store::setErrorReporter, which a test points at a capturing lambda and resets to nullptr
 * afterwards. The SafeWrites tests run each write under a file size limit, then check that the
 * earlier file and both folder listings are unchanged. The settings test starts this same test
 * binary again, with an environment variable that selects the test that writes.
 */
#include "FileSizeLimit.h"
#include "TestSupport.h"
#include "store/Codec.h"
#include "store/ErrorLog.h"
#include "store/Manifest.h"
#include "store/SafeFile.h"
#include "store/Settings.h"
#include "store/XmlDocument.h"
#include "store/ui/Common.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>

#include <gtest/gtest.h>

using testing_support::TempProgramFolder;

// The file ends up with only the second entry, so each call replaces the manifest rather than
// adding to it. Type is the extension without its dot, the element text is the first argument
// joined with the extension ("3" + ".doc" gives "3.doc"), Name is the third argument and Size is
// printed as given. The two spaces before Type, the GB2312 declaration and every CRLF are part of
// the bytes compared.
TEST(Manifest, WritesExactlyOneFileLineWithCrLf) {
    TempProgramFolder folder;
    store::writeManifest(QStringLiteral("1"), QStringLiteral(".doc"), QStringLiteral("1.doc"), 99);
    store::writeManifest(QStringLiteral("3"), QStringLiteral(".doc"), QStringLiteral("gzbg.doc"),
                         1234);
    EXPECT_EQ(
        folder.read(QStringLiteral("sctg.xml")),
        QByteArrayLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n"
                          "<Data>\r\n"
                          " <Form Name=\"sctg\">\r\n"
                          "   <File Name=\"gzbg.doc\"  Type=\"doc\" Size=\"1234\">3.doc</File>\r\n"
                          " </Form>\r\n"
                          "</Data>\r\n"));
}

TEST(Manifest, FailureIsReportedUnderItsModuleAndIgnored) {
    TempProgramFolder folder;
    // A directory where the manifest file should be makes opening it for writing fail, which gives
    // a real write error without changing any permission.
    QDir().mkpath(folder.file(QStringLiteral("sctg.xml")));
    std::vector<QStringList> reported;
    // Module, procedure and description are captured in that order, and the integer argument is
    // ignored.
    store::setErrorReporter([&](const QString& m, const QString& p, const QString& d, int) {
        reported.push_back({m, p, d});
    });
    store::writeManifest(QStringLiteral("1"), QStringLiteral(".doc"), QStringLiteral("1.doc"), 1);
    // Resetting the reporter keeps the lambda, which refers to the local vector, from being called
    // after this test has returned.
    store::setErrorReporter(nullptr);
    // writeManifest does not throw here. The single report is the only trace of the failure, and
    // it names Data_MOD and setTextBox with a non-empty description.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0][0], QStringLiteral("Data_MOD"));
    EXPECT_EQ(reported[0][1], QStringLiteral("setTextBox"));
    EXPECT_FALSE(reported[0][2].isEmpty());
}

TEST(ErrorLog, LineIsTabSeparatedWithLocalDateAndCrLf) {
    // The fields are joined with tabs in the order message, number, module, procedure and time.
    // The time shows month, day and hour without leading zeros, minutes and seconds with two
    // digits, and the line ends in CRLF.
    const QDateTime when(QDate(2009, 6, 30), QTime(8, 5, 7));
    EXPECT_EQ(store::errorLogLine(QStringLiteral("文件未找到"), 53, QStringLiteral("Main_Form"),
                                  QStringLiteral("ClearData"), when),
              QStringLiteral("文件未找到\t53\tMain_Form\tClearData\t2009/6/30 8:05:07\r\n"));
}

TEST(ErrorLog, AppendsInCodePage936AndGivesUpSilently) {
    TempProgramFolder folder;
    store::appendErrorLog(QStringLiteral("文件未找到"), 53, QStringLiteral("Main_Form"),
                          QStringLiteral("ClearData"));
    store::appendErrorLog(QStringLiteral("第二条"), 5, QStringLiteral("Data_MOD"),
                          QStringLiteral("VerifyXML"));
    // The bytes are decoded from code page 936 before they are split, so the Chinese messages
    // compare as text. Two appended lines plus the final CRLF split into three parts, and the last
    // part is empty.
    const QStringList lines = store::codec::fromCp936(folder.read(QStringLiteral("error.log")))
                                  .split(QStringLiteral("\r\n"));
    ASSERT_EQ(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("文件未找到\t53\tMain_Form\tClearData\t")));
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("第二条\t5\tData_MOD\tVerifyXML\t")));
    EXPECT_EQ(lines[2], QString());

    QFile::remove(folder.file(QStringLiteral("error.log")));
    // With a directory in place of the log, the next append cannot open the file. This call only
    // has to return, and nothing is checked after it.
    QDir().mkpath(folder.file(QStringLiteral("error.log")));
    store::appendErrorLog(QStringLiteral("x"), 1, QStringLiteral("m"), QStringLiteral("p"));
}

// ---------------------------------------------------------------------------------------
// Writes that fail for real

namespace {

// The description every size-limit failure must contain, matched as a substring both by SafeWrites
// and by the error log test below.
const QString kTooLarge = QStringLiteral("文件超过了系统允许的大小");

// Sorted names of every entry, hidden ones included, so a temporary file left behind changes the
// list even when its name starts with a dot.
QStringList listing(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

// Builds a GB2312-declared report of 108 bytes plus the filler. With 2000 filler bytes that is
// 2108 bytes, above the 1500 limit, and with 1000 it is 1108 bytes, below it.
QByteArray reportDocument(int fillerBytes) {
    return "<?xml version=\"1.0\" encoding=\"GB2312\"?>\r\n<Data><Form Name=\"jxbg\">"
           "<Field Name=\"XMMC\">" +
           QByteArray(fillerBytes, 'x') + "</Field></Form></Data>\r\n";
}

} // namespace

// A write that would make a file larger than the system allows fails, as on a full disk:
// the earlier file stays byte for byte, no temporary file is left, and the message names
// the cause in Chinese. The writes are small enough to sit in a buffer until the end.
TEST(SafeWrites, AFailedWriteKeepsThePreviousFileAndNamesTheCause) {
    TempProgramFolder folder(false);
    const QString data = folder.file(QStringLiteral("Data.xml"));
    // Each case gives the file whose bytes must survive, a limit below what the write would
    // produce, and the write itself. The write returns the failure description, or an empty string
    // when it succeeds.
    struct Case {
        const char* name;
        QString file; // must stay as it was
        qint64 limit; // below the size of what is written
        std::function<QString()> write;
    };
    const Case cases[] = {
        {"report document saved", data, 1500,
         [&] {
             // The 2108-byte document parses fine, so only the save can fail. Under the 1500 limit
             // save throws XmlError, and its description becomes the case's message.
             store::XmlDocument doc;
             if (!doc.loadBytes(reportDocument(2000)))
                 return QStringLiteral("did not parse");
             try {
                 doc.save(data);
             } catch (const store::XmlError& e) {
                 return e.description();
             }
             return QString();
         }},
        {"report document staged", folder.file(QStringLiteral("attach/Data.xml")), 1500,
         [&] {
             // Copies new.xml (2108 bytes) over attach/Data.xml (1108 bytes) under the 1500 limit.
             // The returned string is the description of the failure.
             return store::copyFileAtomically(folder.file(QStringLiteral("new.xml")),
                                              folder.file(QStringLiteral("attach/Data.xml")));
         }},
        {"manifest", folder.file(QStringLiteral("sctg.xml")), 100,
         [] {
             // writeManifest reports a failure through the reporter instead of returning text, so
             // the description is captured here. A true result clears it, which turns a success
             // into an empty message and fails the contains check.
             QString reported;
             store::setErrorReporter(
                 [&](const QString&, const QString&, const QString& d, int) { reported = d; });
             if (store::writeManifest(QStringLiteral("4"), QStringLiteral(".doc"),
                                      QStringLiteral("jsbg.doc"), 1234))
                 reported.clear();
             return reported;
         }},
        {"error log", folder.file(QStringLiteral("error.log")), 1080,
         [] {
             // The log already holds 1060 bytes, so a whole log line cannot fit under the 1080
             // limit. appendErrorLog returns the failure description directly.
             return store::appendErrorLog(QStringLiteral("磁盘已满"), 75, QStringLiteral("save"),
                                          QStringLiteral("a.esp"));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // All five files are rewritten before every case, so no case depends on what an earlier
        // one left behind.
        folder.write(QStringLiteral("Data.xml"), reportDocument(1000));
        folder.write(QStringLiteral("new.xml"), reportDocument(2000));
        folder.write(QStringLiteral("attach/Data.xml"), reportDocument(1000));
        folder.write(QStringLiteral("sctg.xml"), "<Data/>\r\n");
        folder.write(QStringLiteral("error.log"), QByteArray(1060, 'l'));
        // c.file is absolute. Dropping the folder path and its slash gives the relative name that
        // folder.read takes, for example "attach/Data.xml".
        const QByteArray before = folder.read(c.file.mid(folder.path().size() + 1));
        const QStringList files =
            listing(folder.path()) + listing(folder.file(QStringLiteral("attach")));

        // The write runs under c.limit, and the string it returns comes back as message. The limit
        // does not apply to the reads below.
        const QString message = testing_support::inChildWithFileSizeLimit(c.limit, c.write);
        EXPECT_TRUE(message.contains(kTooLarge)) << message.toStdString();
        EXPECT_EQ(folder.read(c.file.mid(folder.path().size() + 1)), before);
        // Comparing both listings with the ones taken before catches a temporary file left in
        // either folder.
        EXPECT_EQ(listing(folder.path()) + listing(folder.file(QStringLiteral("attach"))), files);
    }
}

// The same writes without the limit succeed, so the limit is what failed them.
TEST(SafeWrites, TheSameWritesSucceedWithRoom) {
    TempProgramFolder folder(false);
    // With a limit of 1 << 20 bytes, the 2108-byte document and one log line both fit. The two
    // returned strings are concatenated, so the message is empty only when both writes succeed.
    const QString message = testing_support::inChildWithFileSizeLimit(1 << 20, [&] {
        return store::writeFileAtomically(folder.file(QStringLiteral("Data.xml")),
                                          reportDocument(2000)) +
               store::appendErrorLog(QStringLiteral("x"), 1, QStringLiteral("m"),
                                     QStringLiteral("p"));
    });
    EXPECT_EQ(message, QString());
    EXPECT_EQ(folder.read(QStringLiteral("Data.xml")), reportDocument(2000));
}

// ---------------------------------------------------------------------------------------
// Settings

// Run by the next test in a second test process; skipped on its own.
TEST(Settings, WrittenByAnotherTestProcess) {
    // Without the variable this test does nothing. The parent test sets it to the value the child
    // must write.
    if (qEnvironmentVariableIsEmpty("JXBG_WRITE_ESP_SETTING"))
        GTEST_SKIP() << "started by Settings.EachTestProcessHasItsOwn";
    store::writeEspSetting(qEnvironmentVariable("JXBG_WRITE_ESP_SETTING"));
}

// ctest runs test processes side by side; one writing a setting must not change another's.
TEST(Settings, EachTestProcessHasItsOwn) {
    // This is written before the child starts, so if both processes shared one settings file, the
    // child's later write would replace this value.
    store::writeEspSetting(QStringLiteral("this process"));
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("JXBG_WRITE_ESP_SETTING"), QStringLiteral("another process"));
    other.setProcessEnvironment(env);
    // The child is this same test binary, filtered down to the test that writes.
    other.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=Settings.WrittenByAnotherTestProcess")});
    ASSERT_TRUE(other.waitForFinished(60000));
    // A non-zero exit code means the child's test failed, and the child's output is printed with
    // the failure.
    ASSERT_EQ(other.exitCode(), 0) << other.readAll().toStdString();

    QSettings settings(QStringLiteral("Quorl"), QStringLiteral("Quorl"));
    // sync rereads the file, so a value the child had written into this same file would show up
    // here instead of this process's own.
    settings.sync();
    EXPECT_EQ(settings.value(QStringLiteral("PBXN/ESP_FILE")).toString(),
              QStringLiteral("this process"))
        << settings.fileName().toStdString();
    // Temporary files go to a folder of this process too.
    EXPECT_TRUE(settings.fileName().startsWith(QFileInfo(QDir::tempPath()).path()))
        << settings.fileName().toStdString();
}

// A log that cannot take the line: the user is told so once, in Chinese, after the failure
// itself, and the log stays as it was.
TEST(ErrorLog, ALogThatCannotBeWrittenIsReportedOnceAndKeptAsItWas) {
    TempProgramFolder folder(false);
    // The log holds 1060 bytes and the limit below is 1070, leaving 10 bytes, which is fewer than
    // any log line needs.
    folder.write(QStringLiteral("error.log"), QByteArray(1060, 'l'));
    // The reporter shows a message box and then appends to the log, so a failing append can itself
    // lead to a box.
    ui::installErrorReporter(); // the program's own: a message box, then the log
    std::vector<testing_support::SeenMessage> seen;
    {
        // The limit lasts only for this block, so reading the log back afterwards is not affected
        // by it.
        const testing_support::FileSizeLimit limit(1070);
        // answerMessages runs the call and returns each message box shown during it, in order.
        seen = testing_support::answerMessages([] {
            store::reportError(QStringLiteral("save"), QStringLiteral("a.esp"),
                               QStringLiteral("无法创建文件夹 attach"), store::kErrFileAccess);
        });
    }
    // Exactly two boxes: the reported error first, then one naming error.log and the size cause. A
    // failed log write does not set off a third report.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, QStringLiteral("无法创建文件夹 attach"));
    EXPECT_TRUE(seen[1].text.contains(QStringLiteral("error.log")));
    EXPECT_TRUE(seen[1].text.contains(kTooLarge)) << seen[1].text.toStdString();
    // The partly written line must not remain: the log is compared byte for byte with the 1060
    // bytes written before.
    EXPECT_EQ(folder.read(QStringLiteral("error.log")), QByteArray(1060, 'l'));
}
