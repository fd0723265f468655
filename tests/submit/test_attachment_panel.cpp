// The three attachments: picked and judged by content, copied, listed, replaced and removed.

#include "FileSizeLimit.h"
#include "SubmitPageFixture.h"
#include "submit/AttachmentPanel.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>

#include <gtest/gtest.h>

#include <tuple>

using namespace submit_page;

namespace {
// Each entry ties one of the three upload buttons, through a pointer to a Form17 member, to the
// working file it writes, its exact over-limit refusal, and the procedure name its failures log.
// The picker tests loop over kPickers, so every check runs once for each button against the same
// page.
struct Picker {
    // A member pointer rather than a widget, so the one table serves any Fixture:
    // f.page->*(p.button) gives that page's own button.
    QPushButton* Form17::*button;
    QString target;
    QString tooLarge;
    // The procedure name is checked between tab characters in error.log, after the form name
    // Main_Form.
    QString procedure;
};
const Picker kPickers[] = {
    {&Form17::cmb_gzbg, QStringLiteral("gzbg.doc"),
     QStringLiteral("对不起，您上传的工作报告已经超限（10M），请整理后重新上传"),
     QStringLiteral("cmb_gzbg_Click")},
    {&Form17::cmb_jsbg, QStringLiteral("jsbg.doc"),
     QStringLiteral("对不起，您上传的技术报告已经超限（10M），请整理后重新上传"),
     QStringLiteral("cmb_jsbg_Click")},
    {&Form17::cmb_zpwj, QStringLiteral("2.doc"),
     QStringLiteral("对不起，您上传的照片文件已经超限（10M），请整理后重新上传"),
     QStringLiteral("cmb_zpwj_Click")},
};
} // namespace

TEST(AttachmentPanelPickers, CopyUpToTenMegabytesAndRefuseOneByteMore) {
    Fixture f;
    // A real PDF of exactly the limit: the filler sized twice, as the offsets' digits grow.
    const auto limit = static_cast<qsizetype>(submit::AttachmentPanel::kMaxAttachmentBytes);
    // The wrapper's size grows with its body, because the cross-reference offsets gain digits. So
    // the first pass overshoots the limit by those extra digits, and the second pass shortens the
    // filler by exactly that overshoot. For example, if the first result is 6 bytes over, the
    // filler shrinks by 6 and the offsets keep their digit count. The ASSERT_EQ that follows
    // confirms the result.
    QByteArray atLimit = pdf(QByteArray(limit - pdf().size(), 'a'));
    atLimit = pdf(QByteArray(limit - pdf().size() - (atLimit.size() - limit), 'a'));
    ASSERT_EQ(atLimit.size(), limit);
    const QString fits = f.outsideFile(QStringLiteral("fits.doc"), atLimit);
    // Appending 'b' after the end marker makes the file exactly one byte over the limit while it
    // is still recognised as a PDF.
    const QString tooBig = f.outsideFile(QStringLiteral("big.doc"), atLimit + 'b');
    for (const Picker& p : kPickers) {
        QPushButton* button = f.page->*(p.button);
        // The over-limit file must give only that picker's own refusal text and must not create
        // the working copy at all.
        auto seen = f.press(button, {}, tooBig);
        EXPECT_EQ(texts(seen), QStringList{p.tooLarge});
        EXPECT_FALSE(f.folder.exists(p.target)) << p.target.toStdString();

        // Old bytes in place prove that the accepted file overwrites an existing copy rather than
        // only creating a new one.
        f.folder.write(p.target, "an older attachment");
        seen = f.press(button, {}, fits);
        EXPECT_TRUE(seen.empty()) << p.target.toStdString();
        EXPECT_EQ(f.folder.read(p.target), atLimit) << p.target.toStdString();

        // Cancelling changes nothing and says nothing.
        seen = f.press(button, {}, QString());
        EXPECT_TRUE(seen.empty());
        // Checking the size alone is enough here, since only a successful copy could change the
        // limit-sized bytes.
        EXPECT_EQ(f.folder.read(p.target).size(), atLimit.size());
    }
    // Copies leave no temporary files behind.
    const QStringList docs = QDir(f.folder.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(docs.filter(QStringLiteral(".doc")).size(), 3) << docs.join(u' ').toStdString();
}

TEST(AttachmentPanelPickers, ACopyThatFailsIsReportedAndLogged) {
    Fixture f;
    const QString chosen = f.outsideFile(QStringLiteral("a.doc"), pdf("work"));
    for (const Picker& p : kPickers) {
        // A folder where the attachment should go cannot be replaced.
        ASSERT_TRUE(QDir().mkpath(f.folder.file(p.target)));
        const auto seen = f.press(f.page->*(p.button), {}, chosen);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].title, QStringLiteral("错误"));
        EXPECT_TRUE(QString::fromLocal8Bit(f.folder.read(QStringLiteral("error.log")))
                        .contains(QStringLiteral("\tMain_Form\t") + p.procedure + u'\t'));
    }
}

TEST(AttachmentPanelPickers, AFullDiskKeepsTheEarlierAttachmentAndSaysWhy) {
    Fixture f;
    // The noise body is about 100 KiB and cannot be compressed smaller, so it stays well above the
    // 50 KiB FileSizeLimit applied during the press.
    const QString chosen = f.outsideFile(QStringLiteral("a.doc"), pdf(noise(100 * 1024, 1)));
    for (const Picker& p : kPickers) {
        SCOPED_TRACE(p.target.toStdString());
        f.folder.write(p.target, "an older attachment");
        std::vector<SeenMessage> seen;
        {
            const testing_support::FileSizeLimit limit(50 * 1024);
            seen = f.press(f.page->*(p.button), {}, chosen);
        }
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].title, QStringLiteral("错误"));
        // The message must contain kTooLarge, and the older attachment must survive byte for byte.
        EXPECT_TRUE(seen[0].text.contains(kTooLarge)) << seen[0].text.toStdString();
        EXPECT_EQ(f.folder.read(p.target), "an older attachment");
    }
}

// Acceptance depends on the bytes, not the extension. An RTF saved as .doc is taken, while a PNG
// or plain text named .doc is refused. A refusal leaves the older attachment untouched; an
// acceptance copies the chosen bytes exactly.
TEST(AttachmentPanelPickers, TakeOnlyWordOrPdfDocumentsWithoutPassword) {
    const QString notADocument = QStringLiteral("所选文件不是Word或PDF文档");
    const struct {
        const char* name;
        QByteArray bytes;
        QString refusal; // "" when taken
    } cases[] = {
        {"报告.docx", docx(), {}},
        {"报告.pdf", pdf(), {}},
        {"saved as RTF.doc", "{\\rtf1\\ansi\\ansicpg936 工作报告\\par}", {}},
        {"header and end only.pdf", "%PDF-1.4 %%EOF",
         QStringLiteral("所选文件已损坏，无法识别为Word或PDF文档")},
        {"picture.doc", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), notADocument},
        {"notes.doc", "这不是Word文档", notADocument},
        {"sheet.docx", QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'), notADocument},
        {"empty.doc", QByteArray(), QStringLiteral("所选文件是空文件")},
        {"locked.pdf", kPdfHeader + "trailer<</Root 1 0 R/Encrypt 5 0 R>>\n%%EOF\n",
         QStringLiteral("所选文件设有密码，请去掉密码后重新上传")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh Fixture, so copies taken in one case cannot affect the next.
        Fixture f;
        const QString chosen = f.outsideFile(QString::fromUtf8(c.name), c.bytes);
        for (const Picker& p : kPickers) {
            f.folder.write(p.target, "an older attachment");
            const auto seen = f.press(f.page->*(p.button), {}, chosen);
            if (c.refusal.isEmpty()) {
                EXPECT_TRUE(seen.empty());
                EXPECT_EQ(f.folder.read(p.target), c.bytes);
            } else {
                EXPECT_EQ(texts(seen), QStringList{c.refusal});
                EXPECT_EQ(f.folder.read(p.target), "an older attachment");
            }
        }
    }
}

TEST(AttachmentPanelList, ListedWithNameAndSizeRemovedAndReplaced) {
    Fixture f;
    // Each line pairs a status label, its remove button, and the text the label shows while
    // nothing is uploaded.
    const std::tuple<QLabel*, QPushButton*, QString> lines[] = {
        {f.page->lblGzbg, f.page->cmdRemoveGzbg, QStringLiteral("工作报告：未上传")},
        {f.page->lblJsbg, f.page->cmdRemoveJsbg, QStringLiteral("技术报告：未上传")},
        {f.page->lblZpwj, f.page->cmdRemoveZpwj, QStringLiteral("照片文件：未上传")},
    };
    for (const auto& [label, remove, empty] : lines) {
        EXPECT_EQ(label->text(), empty);
        EXPECT_FALSE(remove->isEnabled());
    }
    // The object names are checked too, because other code finds these widgets by name.
    for (const char* name :
         {"lblGzbg", "lblJsbg", "lblZpwj", "cmdRemoveGzbg", "cmdRemoveJsbg", "cmdRemoveZpwj"})
        EXPECT_NE(f.page->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;

    const QByteArray work = docx();
    ASSERT_TRUE(
        f.press(f.page->cmb_gzbg, {}, f.outsideFile(QStringLiteral("年度工作报告.docx"), work))
            .empty());
    // A small file is shown with its exact byte count, then the chosen file's own name on a second
    // line.
    EXPECT_EQ(f.page->lblGzbg->text(),
              QStringLiteral("工作报告（%1 字节）\n年度工作报告.docx").arg(work.size()));
    EXPECT_TRUE(f.page->cmdRemoveGzbg->isEnabled());

    // A body of 1536 KiB (1,572,864 bytes) plus the small PDF wrapper is shown rounded as 1.5 MB.
    QByteArray photos = pdf(QByteArray(1536 * 1024, 'x'));
    ASSERT_TRUE(
        f.press(f.page->cmb_zpwj, {}, f.outsideFile(QStringLiteral("照片.pdf"), photos)).empty());
    EXPECT_EQ(f.page->lblZpwj->text(), QStringLiteral("照片文件（1.5 MB）\n照片.pdf"));
    // A long name is shortened in the line and whole in the tooltip.
    const QString longName = QStringLiteral("2024年度科技项目技术报告（修改后终稿）.pdf");
    ASSERT_TRUE(f.press(f.page->cmb_jsbg, {}, f.outsideFile(longName, pdf())).empty());
    // The name is cut in the middle with an ellipsis, keeping its start and its extension.
    EXPECT_EQ(f.page->lblJsbg->text(),
              QStringLiteral("技术报告（%1 字节）\n2024年度…终稿）.pdf").arg(pdf().size()));
    EXPECT_EQ(f.page->lblJsbg->toolTip(), longName);

    // Replacing is picking again.
    const QByteArray second = pdf(QByteArray(3000, 'y'));
    ASSERT_TRUE(
        f.press(f.page->cmb_gzbg, {}, f.outsideFile(QStringLiteral("修改稿.pdf"), second)).empty());
    EXPECT_EQ(f.page->lblGzbg->text(), QStringLiteral("工作报告（3.1 KB）\n修改稿.pdf"));
    EXPECT_EQ(f.folder.read(QStringLiteral("gzbg.doc")), second);

    // Removing asks first; "否" keeps the copy.
    const QString question = QStringLiteral("确定要删除已上传的工作报告“修改稿.pdf”吗？");
    // kNo leaves the copy in place. kYes deletes it, resets the label to its not-uploaded text and
    // disables the button. The photo line stays as it was.
    auto seen = f.press(f.page->cmdRemoveGzbg, {kNo});
    EXPECT_EQ(texts(seen), QStringList{question});
    EXPECT_TRUE(f.folder.exists(QStringLiteral("gzbg.doc")));
    seen = f.press(f.page->cmdRemoveGzbg, {kYes});
    EXPECT_EQ(texts(seen), QStringList{question});
    EXPECT_FALSE(f.folder.exists(QStringLiteral("gzbg.doc")));
    EXPECT_EQ(f.page->lblGzbg->text(), QStringLiteral("工作报告：未上传"));
    EXPECT_FALSE(f.page->cmdRemoveGzbg->isEnabled());
    EXPECT_EQ(f.page->lblZpwj->text(), QStringLiteral("照片文件（1.5 MB）\n照片.pdf"));

    // The submit now asks for the work report again.
    f.folder.write(QStringLiteral("Data.xml"), kCompleteReport);
    f.folder.write(kBase + QStringLiteral(".doc"), "report");
    f.folder.write(QStringLiteral("jsbg.doc"), pdf());
    EXPECT_EQ(texts(f.press(f.page->cmdSubmit)),
              QStringList{QStringLiteral("您还未上传工作报告，请上传完毕后再提交！")});
}

// A copy changed or removed while the page was hidden (New, Open, an older version of the
// program) is shown as it is, never under a name that belonged to another file.
TEST(AttachmentPanelList, TheListFollowsTheWorkingCopiesOnDisk) {
    Fixture f;
    ASSERT_TRUE(
        f.press(f.page->cmb_jsbg, {}, f.outsideFile(QStringLiteral("技术.pdf"), pdf())).empty());
    ASSERT_TRUE(
        f.press(f.page->cmb_zpwj, {}, f.outsideFile(QStringLiteral("照片.pdf"), pdf())).empty());
    // Hiding and showing the page makes it re-read the working folder. After that, a changed copy
    // is shown under its working file name rather than the name once picked, a deleted copy shows
    // as not uploaded, and a copy written directly is listed.
    f.page->hide();
    f.folder.write(QStringLiteral("jsbg.doc"), pdf("changed"));
    ASSERT_TRUE(QFile::remove(f.folder.file(QStringLiteral("2.doc"))));
    f.folder.write(QStringLiteral("gzbg.doc"), pdf());
    f.page->show();
    EXPECT_EQ(f.page->lblJsbg->text(),
              QStringLiteral("技术报告（%1 字节）\njsbg.doc").arg(pdf("changed").size()));
    EXPECT_EQ(f.page->lblZpwj->text(), QStringLiteral("照片文件：未上传"));
    EXPECT_FALSE(f.page->cmdRemoveZpwj->isEnabled());
    EXPECT_EQ(f.page->lblGzbg->text(),
              QStringLiteral("工作报告（%1 字节）\ngzbg.doc").arg(pdf().size()));

    // A side file that is not ours changes only the names shown.
    f.page->hide();
    // Unreadable content in attachments.json only makes the labels fall back to the working file
    // names. Removing still works, and the question names gzbg.doc.
    f.folder.write(QStringLiteral("attachments.json"), "[not json");
    f.page->show();
    EXPECT_EQ(f.page->lblGzbg->text(),
              QStringLiteral("工作报告（%1 字节）\ngzbg.doc").arg(pdf().size()));
    EXPECT_EQ(texts(f.press(f.page->cmdRemoveGzbg, {kYes})),
              QStringList{QStringLiteral("确定要删除已上传的工作报告“gzbg.doc”吗？")});
    EXPECT_FALSE(f.folder.exists(QStringLiteral("gzbg.doc")));
}

// A device or a pipe named as an attachment is refused at once, with the window never
// waiting on it, and the earlier attachment stays.
TEST(AttachmentPanelPickers, ADeviceOrAPipeIsRefusedAtOnce) {
    Fixture f;
    const QString zero = f.outside.filePath(QStringLiteral("zero.doc"));
    // A symlink to /dev/zero never reaches an end, and opening a FIFO with no writer blocks.
    // Reading either would hang, so the 5000 ms bound shows the picker refuses them without
    // reading.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero));
    const QString fifo = f.outside.filePath(QStringLiteral("fifo.doc"));
    ASSERT_TRUE(testing_support::makeFifo(fifo));
    for (const QString& chosen : {zero, fifo}) {
        f.folder.write(QStringLiteral("gzbg.doc"), "an older attachment");
        QElapsedTimer clock;
        clock.start();
        const auto seen = f.press(f.page->cmb_gzbg, {}, chosen);
        EXPECT_LT(clock.elapsed(), 5000);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_TRUE(seen[0].text.contains(QStringLiteral("不是普通文件")))
            << seen[0].text.toStdString();
        EXPECT_EQ(f.folder.read(QStringLiteral("gzbg.doc")), "an older attachment");
    }
}

namespace {

// The folder a picker's dialog opens in; the dialog is then cancelled.
QString startFolder(QPushButton* picker) {
    // click() on a picker runs the file dialog's modal loop and returns only once the dialog
    // closes. The 5 ms timer fires inside that loop, records the folder and rejects the dialog. If
    // no file dialog opens, the result stays empty.
    QString folder;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            folder = dialog->directory().absolutePath();
            dialog->reject();
        }
    });
    timer.start();
    picker->click();
    timer.stop();
    return folder;
}

// The pickers open where the user keeps documents, never in the program's own folder, and
// then where the last attachment came from.
TEST(AttachmentPanelPickers, StartInTheDocumentsFolderThenInTheFolderLastUsed) {
    Fixture f;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // The documents location may not exist on a test machine. It is created so the dialog can open
    // there.
    ASSERT_TRUE(QDir().mkpath(documents));
    EXPECT_EQ(startFolder(f.page->cmb_gzbg), QDir(documents).absolutePath());

    ASSERT_TRUE(f.press(f.page->cmb_gzbg, {}, f.outsideFile(QStringLiteral("工作报告.pdf"), pdf()))
                    .empty());
    // After one pick from the outside folder, all three pickers start there, so the last-used
    // folder is shared by the pickers.
    for (QPushButton* picker : {f.page->cmb_gzbg, f.page->cmb_jsbg, f.page->cmb_zpwj})
        EXPECT_EQ(startFolder(picker), QDir(f.outside.path()).absolutePath());
}

} // namespace
