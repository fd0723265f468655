// The submit: what refuses it, the staging in "attach", the package and where it went.

#include "FileSizeLimit.h"
#include "SubmitPageFixture.h"
#include "report/ReportBinding.h"
#include "store/Manifest.h"
#include "store/Paths.h"
#include "submit/Zip.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

using namespace submit_page;

namespace {
// Every document the submit command looks for, each with its own content.
void writeDocuments(Fixture& f, const QStringList& names) {
    // Each document's content is "content of " followed by its name in UTF-8, so no two documents
    // have the same bytes.
    for (const QString& name : names)
        f.folder.write(name, (QStringLiteral("content of ") + name).toUtf8());
}
} // namespace

// Each case removes one more missing piece, so each refusal is reached only after the earlier
// checks pass. The order is: report, then photo question, then work report, then technical report,
// then the full data check.
TEST(SubmitCommand, RefusesInOrderWhatIsMissing) {
    const QString report = kBase + QStringLiteral(".doc");
    const QString photoQuestion =
        QStringLiteral("您还未上传照片文件，点取消，取消操作，点确定继续提交操作！");
    const QString photo = QStringLiteral("2.doc");
    const QString work = QStringLiteral("gzbg.doc");
    const QString technical = QStringLiteral("jsbg.doc");
    struct Case {
        QStringList documents;
        QStringList answers;
        QStringList messages;
        // Every case uses the complete report unless it supplies its own data.
        QByteArray data = kCompleteReport;
    };
    // Case 2: cancelling the photo question stops the submit. Case 3: OK goes on, and the missing
    // work report then refuses it.
    const Case cases[] = {
        {{photo, work, technical},
         {},
         {QStringLiteral("您还未生成结项报告，请生成完毕后再提交！")}},
        {{report, work, technical}, {kCancel}, {photoQuestion}},
        {{report},
         {kOk},
         {photoQuestion, QStringLiteral("您还未上传工作报告，请上传完毕后再提交！")}},
        {{report, photo, work}, {}, {QStringLiteral("您还未上传技术报告，请上传完毕后再提交！")}},
        {{report, photo, work, technical},
         {},
         {QStringLiteral("发现 4 个问题，已列在本页下方的列表中，请逐项修改后再提交。")},
         // Complete but for the four lists never saved.
         QByteArray(kCompleteReport)
             .replace("<Form Name=\"sqzl\"/><Form Name=\"fblz\"/><Form Name=\"rcpy\"/>"
                      "<Form Name=\"jdcg\"/>",
                      "")},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.folder.write(QStringLiteral("Data.xml"), c.data);
        // The leftover staged file must survive every refusal untouched.
        f.folder.write(QStringLiteral("attach/stale.doc"), "from an earlier package");
        writeDocuments(f, c.documents);
        const auto seen = f.press(f.page->cmdSubmit, c.answers);
        ASSERT_EQ(texts(seen), c.messages) << c.documents.join(u',').toStdString();
        for (const SeenMessage& m : seen) {
            const bool question = m.text == photoQuestion;
            // Only the photo question carries the title "提示"; every refusal is titled "错误" and
            // uses the Information icon.
            EXPECT_EQ(m.title, question ? QStringLiteral("提示") : QStringLiteral("错误"));
            if (!question) {
                EXPECT_EQ(m.icon, QMessageBox::Information);
            }
        }
        // A refused submit leaves the staging of the earlier package as it was.
        EXPECT_EQ(f.attach(), QStringList{QStringLiteral("stale.doc")})
            << c.documents.join(u',').toStdString();
        // No refusal moves the position label away from its not-yet-written text.
        EXPECT_EQ(f.page->Fposition->text(), kNotYetWritten);
    }
}

TEST(SubmitCommand, AReportThatCannotBeReadStopsTheSubmit) {
    Fixture f;
    f.folder.write(QStringLiteral("Data.xml"), kCompleteReport);
    writeDocuments(
        f, {QStringLiteral("2.doc"), QStringLiteral("gzbg.doc"), QStringLiteral("jsbg.doc")});
    f.folder.write(QStringLiteral("attach/1.doc"), "staged before");
    // Stands in for a report the word processor holds open: it exists but cannot be read.
    ASSERT_TRUE(QDir().mkpath(f.folder.file(kBase + QStringLiteral(".doc"))));
    const auto seen = f.press(f.page->cmdSubmit);
    EXPECT_EQ(texts(seen),
              QStringList{QStringLiteral("请先关闭您打开的结项报告Word文档，再进行提交。")});
    // The earlier staging, including its own 1.doc, stays unchanged when the submit stops.
    EXPECT_EQ(f.folder.read(QStringLiteral("attach/1.doc")), "staged before");
    EXPECT_EQ(f.attach(), QStringList{QStringLiteral("1.doc")});
    // Nothing of the half-done staging is left in the program folder.
    EXPECT_TRUE(QDir(f.folder.path())
                    .entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)
                    .filter(QStringLiteral("attach-staging"))
                    .isEmpty());
    // No manifest is written for a submit that stopped.
    EXPECT_FALSE(f.folder.exists(QStringLiteral("sctg.xml")));
}

TEST(SubmitCommand, TheWholeRoadFromGeneratingToThePackage) {
    Fixture f;
    f.folder.write(QStringLiteral("Data.xml"), kCompleteReport);
    // The report is generated first, so the package later judges as Matches.
    ASSERT_EQ(texts(f.press(f.page->cmdMakeReport)), (QStringList{kCloseWord, kGenerated}));
    const QByteArray technical = pdf("technical report, a little longer");
    const std::pair<QPushButton*, QByteArray> attachments[] = {
        {f.page->cmb_gzbg, pdf("work report")},
        {f.page->cmb_jsbg, technical},
        {f.page->cmb_zpwj, pdf("photos")},
    };
    // Each button opens a file dialog answered with a file outside the program folder. No message
    // may appear.
    for (const auto& [button, bytes] : attachments)
        ASSERT_TRUE(
            f.press(button, {}, f.outsideFile(QStringLiteral("chosen.doc"), bytes)).empty());

    const QString target = f.outside.filePath(QStringLiteral("上报.esp"));
    const auto seen = f.press(f.page->cmdSubmit, {}, target);
    ASSERT_EQ(texts(seen), QStringList{kSubmitted});
    EXPECT_EQ(seen[0].title, QStringLiteral("提交成功"));

    QTemporaryDir out;
    const auto extracted = submit::extractPackage(target, out.path());
    ASSERT_TRUE(extracted.ok) << extracted.message.toStdString();
    // The package holds the report as 1.doc, the data, the three attachments and the binding
    // record, in this order.
    EXPECT_EQ(extracted.extracted,
              (QStringList{QStringLiteral("1.doc"), QStringLiteral("Data.xml"),
                           QStringLiteral("2.doc"), QStringLiteral("gzbg.doc"),
                           QStringLiteral("jsbg.doc"), report::bindingFileName()}));
    EXPECT_EQ(report::judgePackageFolder(out.path()), report::Binding::Matches);
    QFile staged(out.filePath(QStringLiteral("1.doc")));
    ASSERT_TRUE(staged.open(QIODevice::ReadOnly));
    // The staged 1.doc is the generated report, byte for byte.
    EXPECT_EQ(staged.readAll(), f.folder.read(kBase + QStringLiteral(".doc")));

    // The manifest must equal manifestBytes built from these arguments, which include the
    // technical report's byte size.
    EXPECT_EQ(f.folder.read(QStringLiteral("sctg.xml")),
              store::manifestBytes(QStringLiteral("4"), QStringLiteral(".doc"),
                                   QStringLiteral("jsbg.doc"), technical.size()));
    // The label, the file label and the stored setting all show the target with native separators.
    const QString shown = QDir::toNativeSeparators(target);
    EXPECT_EQ(f.page->Fposition->text(), QStringLiteral("上报文件所在路径:") + shown);
    EXPECT_EQ(f.page->lblEsp->text(), shown);
    EXPECT_EQ(espSetting(), shown);
}

TEST(SubmitCommand, WithoutAPhotoOkGoesOnAndThePackageHasNone) {
    Fixture f;
    f.folder.write(QStringLiteral("Data.xml"), kCompleteReport);
    writeDocuments(f, {kBase + QStringLiteral(".doc"), QStringLiteral("gzbg.doc"),
                       QStringLiteral("jsbg.doc")});
    // Records the hand-written report as generated, so the submit does not treat it as missing or
    // stale.
    f.recordReport();
    const QString target = f.outside.filePath(QStringLiteral("a.esp"));
    // OK answers the photo question; the submit then completes with its success message.
    const auto seen = f.press(f.page->cmdSubmit, {kOk}, target);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].text, kSubmitted);
    QTemporaryDir out;
    // Without 2.doc, the package has five entries instead of six.
    EXPECT_EQ(submit::extractPackage(target, out.path()).extracted,
              (QStringList{QStringLiteral("1.doc"), QStringLiteral("Data.xml"),
                           QStringLiteral("gzbg.doc"), QStringLiteral("jsbg.doc"),
                           report::bindingFileName()}));
}

TEST(SubmitCommand, ThePositionNamesOnlyAFileActuallyWritten) {
    Fixture f;
    f.folder.write(QStringLiteral("Data.xml"), kCompleteReport);
    writeDocuments(f, {kBase + QStringLiteral(".doc"), QStringLiteral("2.doc"),
                       QStringLiteral("gzbg.doc"), QStringLiteral("jsbg.doc")});
    f.recordReport();

    // Cancelling the save dialog ends silently.
    EXPECT_TRUE(f.press(f.page->cmdSubmit, {}, QString()).empty());
    EXPECT_EQ(f.page->Fposition->text(), kNotYetWritten);
    EXPECT_EQ(espSetting(), QString());

    // The folder typed into the dialog does not exist: the writer's reason, then failure.
    auto seen = f.press(f.page->cmdSubmit, {}, f.outside.filePath(QStringLiteral("no/a.esp")));
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].text, QStringLiteral("结项报告书提交失败！"));
    EXPECT_EQ(seen[1].title, QStringLiteral("错误"));
    EXPECT_EQ(f.page->Fposition->text(), kNotYetWritten);

    const QString target = f.outside.filePath(QStringLiteral("a.esp"));
    ASSERT_EQ(texts(f.press(f.page->cmdSubmit, {}, target)), QStringList{kSubmitted});
    const QString written = QStringLiteral("上报文件所在路径:") + QDir::toNativeSeparators(target);
    EXPECT_EQ(f.page->Fposition->text(), written);
    // Cancelling after a success keeps the label on the file that was actually written.
    EXPECT_TRUE(f.press(f.page->cmdSubmit, {}, QString()).empty());
    EXPECT_EQ(f.page->Fposition->text(), written);
}

// The disk fills up while staging or while writing the package: "结项报告书提交成功！" never
// appears, the user is told why, and the earlier package and staging stay as they were.
TEST(SubmitCommand, AFullDiskNeverReportsASubmission) {
    const struct {
        const char* name;
        // Case 1: each 300 KiB document exceeds the 200 KiB cap, so staging fails. Case 2: each
        // 100 KiB document fits, but four of them, about 400 KiB of noise, exceed 350 KiB in the
        // package.
        int documentBytes; // each of the four documents
        qint64 limit;
        QString last;
    } cases[] = {
        {"a document does not fit", 300 * 1024, 200 * 1024, QString()},
        {"the package does not fit", 100 * 1024, 350 * 1024,
         QStringLiteral("结项报告书提交失败！")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        f.folder.write(QStringLiteral("Data.xml"), kCompleteReport);
        quint32 seed = 0;
        for (const QString& name : {kBase + QStringLiteral(".doc"), QStringLiteral("2.doc"),
                                    QStringLiteral("gzbg.doc"), QStringLiteral("jsbg.doc")})
            f.folder.write(name, noise(c.documentBytes, ++seed));
        f.recordReport();
        const QString target = f.outside.filePath(QStringLiteral("a.esp"));
        // The first submit runs uncapped and sets the baseline package.
        ASSERT_EQ(texts(f.press(f.page->cmdSubmit, {}, target)), QStringList{kSubmitted});
        QFile earlier(target);
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        const QByteArray package = earlier.readAll();
        earlier.close();
        const QByteArray staged = f.folder.read(QStringLiteral("attach/gzbg.doc"));

        // The work report changes under seed 99, a seed none of the four used, so the second
        // submit has new bytes to stage.
        f.folder.write(QStringLiteral("gzbg.doc"), noise(c.documentBytes, 99));
        std::vector<SeenMessage> seen;
        {
            // The braces confine the cap to the second submit; the reads that follow run outside
            // its scope.
            const testing_support::FileSizeLimit limit(c.limit);
            seen = f.press(f.page->cmdSubmit, {}, target);
        }
        const QString shown = texts(seen).join(u'|');
        EXPECT_FALSE(texts(seen).contains(kSubmitted)) << shown.toStdString();
        EXPECT_TRUE(shown.contains(kTooLarge)) << shown.toStdString();
        if (!c.last.isEmpty()) {
            EXPECT_EQ(texts(seen).last(), c.last);
        } else {
            // When staging fails, the staged copy from the first submit is left as it was.
            EXPECT_EQ(f.folder.read(QStringLiteral("attach/gzbg.doc")), staged);
        }
        QFile after(target);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        // Neither failure replaces the earlier package.
        EXPECT_EQ(after.readAll(), package);
    }
}
