#include "FileSizeLimit.h"
#include "TestSupport.h"
#include "pages/BasicsPage.h"
#include "pages/ExpenditurePage.h"
#include "pages/FundingSourcesPage.h"
#include "report/WordDocument.h"
#include "shell/MainWindow.h"
#include "store/Manifest.h"
#include "store/Paths.h"
#include "store/ZipArchive.h"
#include "submit/Form17.h"
#include "submit/Zip.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QTimer>

#include <gtest/gtest.h>

using submit::Form17;
using testing_support::answerFileDialog;
using testing_support::answerMessages;
using testing_support::SeenMessage;
using testing_support::TempProgramFolder;

namespace {

const QString kBase = QStringLiteral("张华CW2008-07");
const QString kOk = QStringLiteral("确定");
const QString kCancel = QStringLiteral("取消");
const QString kCloseWord = QStringLiteral("如果有word文档打开，请先关闭所有打开的word文档!");
const QString kGenerated =
    QStringLiteral("结项报告已生成，请继续提交工作报告和技术报告，然后点击提交生成上报文件！");
const QString kNotYetWritten = QStringLiteral("上报文件尚未生成");
const QString kSubmitted = QStringLiteral("结项报告书提交成功！");
const QByteArray kPdfHeader = "%PDF-1.4\n";
// The smallest file the pickers take for a PDF: its header and its end marker.
QByteArray pdf(const QByteArray& body = {}) {
    return kPdfHeader + body + "\n%%EOF\n";
}

// The five parts the completeness check asks for, and little else.
const QByteArray kCompleteReport =
    u8"<?xml version=\"1.0\" encoding=\"UTF-8\"?><Data HTBH=\"CW2008-07\">"
    u8"<Form Name=\"jxbg\"><Field Name=\"FZR\" Type=\"String\">张华</Field></Form>"
    u8"<Form Name=\"sqzl\"/><Form Name=\"fblz\"/><Form Name=\"rcpy\"/><Form Name=\"jdcg\"/>"
    u8"</Data>";

shell::PageTable withSubmitPage() {
    shell::PageTable table = shell::defaultPageTable();
    table[QStringLiteral("Form17")] = [](pages::PageHost& host) -> pages::Page* {
        return new Form17(host);
    };
    return table;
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

// The submit page in the real main window, with the desktop's file opener recorded.
struct Fixture {
    TempProgramFolder folder;
    QTemporaryDir outside; // where the user keeps documents and submission files
    shell::frmMain window{withSubmitPage()};
    Form17* page = nullptr;
    QStringList opened;
    Form17::DocumentOpener savedOpener = Form17::documentOpener();
    std::function<void()> onOpen;

    Fixture() {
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
    ~Fixture() { Form17::documentOpener() = savedOpener; }

    // Presses the button; message boxes get `answers`, a file dialog gets `fileName`
    // (cancelled when empty).
    std::vector<SeenMessage> press(QPushButton* button, const QStringList& answers = {},
                                   const QString& fileName = {}) {
        std::vector<SeenMessage> seen;
        answerFileDialog([&] { seen = answerMessages([&] { button->click(); }, answers); },
                         fileName);
        return seen;
    }
    QString outsideFile(const QString& name, const QByteArray& bytes) {
        const QString path = outside.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    QStringList attach() const {
        return QDir(folder.file(QStringLiteral("attach"))).entryList(QDir::Files, QDir::Name);
    }
    pages::BasicsPage* form1() {
        return qobject_cast<pages::BasicsPage*>(window.page(QStringLiteral("Form1")));
    }
    void choosePlan(const QString& system, const QString& category) {
        pages::BasicsPage* f = form1();
        f->cmbJHTX->setCurrentIndex(f->cmbJHTX->findText(system));
        ASSERT_GE(f->cmbJhlb->findText(category), 0) << category.toStdString();
        f->cmbJhlb->setCurrentIndex(f->cmbJhlb->findText(category));
    }
    pages::ExpenditurePage* expenditure(const QString& name) {
        return qobject_cast<pages::ExpenditurePage*>(window.page(name));
    }
};

} // namespace

TEST(Form17, OffersItsControlsWithTheirCaptions) {
    Fixture f;
    const std::pair<const char*, QString> buttons[] = {
        {"cmdMakeReport", QStringLiteral("生成结项报告(&R)")},
        {"cmdOpenSQS", QStringLiteral("打开结项报告(&E)")},
        {"cmb_gzbg", QStringLiteral("上传工作报告(&G)")},
        {"cmb_jsbg", QStringLiteral("上传技术报告(&J)")},
        {"cmb_zpwj", QStringLiteral("上传照片文件(&Z)")},
        {"cmdSave", QStringLiteral(" 保存(&S)")},
        {"cmdPrevious", QStringLiteral("上一步(&P)")},
        {"cmdSubmit", QStringLiteral(" 生成上报文件(&C)")},
        {"Close", QStringLiteral("关闭(&X)")},
    };
    for (const auto& [name, caption] : buttons) {
        auto* b = f.page->findChild<QPushButton*>(QString::fromLatin1(name));
        ASSERT_NE(b, nullptr) << name;
        EXPECT_EQ(b->text(), caption) << name;
    }
    EXPECT_EQ(f.page->objectName(), QStringLiteral("Form17"));
    auto* position = f.page->findChild<QLineEdit*>(QStringLiteral("Fposition"));
    ASSERT_NE(position, nullptr);
    EXPECT_EQ(position->text(), kNotYetWritten);
    EXPECT_TRUE(position->isReadOnly());
    auto* lblEsp = f.page->findChild<QLabel*>(QStringLiteral("lblEsp"));
    ASSERT_NE(lblEsp, nullptr);
    EXPECT_TRUE(lblEsp->text().isEmpty());
    auto* picture = f.page->findChild<QLabel*>(QStringLiteral("Picture1"));
    ASSERT_NE(picture, nullptr);
    EXPECT_TRUE(picture->text().contains(
        QStringLiteral("<span style=\"color:#ff0000\">审核该文档无误后请关闭该文档</span>")));
}

// What the saved report lacks refuses generation, and the report-wide check lists the same,
// each with what to do.
TEST(Form17Generate, RefusesAnIncompleteReportAsTheCheckListsIt) {
    const QString patents = QStringLiteral("尚未保存专利页：没有专利时请打开该页并点击保存");
    const std::pair<QByteArray, QStringList> cases[] = {
        {QByteArray(),
         {QStringLiteral("尚未保存项目基本情况页：请打开该页填写并点击保存"), patents,
          QStringLiteral("尚未保存论著页：没有论著时请打开该页并点击保存"),
          QStringLiteral("尚未保存人才页：没有培养人才时请打开该页并点击保存"),
          QStringLiteral("尚未保存成果页：没有鉴定成果时请打开该页并点击保存")}},
        {"<Data><Form Name=\"jxbg\"/><Form Name=\"fblz\"/><Form Name=\"rcpy\"/>"
         "<Form Name=\"jdcg\"/></Data>",
         {patents}},
    };
    const auto listed = [](Form17* page) {
        QStringList out;
        for (int i = 0; i < page->lstProblems->count(); ++i)
            out << page->lstProblems->item(i)->text().section(u'】', 1);
        return out;
    };
    for (const auto& [data, expected] : cases) {
        Fixture f;
        if (!data.isEmpty())
            f.folder.write(QStringLiteral("Data.xml"), data);
        // The check also lists the empty pages of this fixture.
        f.page->checkAll();
        const QStringList all = listed(f.page);
        for (const QString& message : expected)
            EXPECT_TRUE(all.contains(message)) << message.toStdString();
        f.page->lstProblems->clear();

        const auto seen = f.press(f.page->cmdMakeReport);
        ASSERT_EQ(
            texts(seen),
            QStringList{QStringLiteral(
                            "发现 %1 个问题，已列在本页下方的列表中，请逐项修改后再生成结项报告。")
                            .arg(expected.size())});
        EXPECT_EQ(seen[0].title, QStringLiteral("错误"));
        EXPECT_EQ(listed(f.page), expected);
        EXPECT_FALSE(f.folder.exists(kBase + QStringLiteral(".doc")));
        EXPECT_TRUE(f.opened.isEmpty());
    }
}

// The report prints the saved report: the plan category's label from its stored code, the
// totals from the stored amounts of the version the category puts in force.
TEST(Form17Generate, WritesTheReportFromTheSavedReportAndOpensIt) {
    struct Case {
        QString code;
        QString category;
        QString expectedActual;
    };
    const Case cases[] = {
        {QStringLiteral("0101"), QStringLiteral("科技攻关计划"), QStringLiteral("30.00")},
        {QStringLiteral("0201"), QStringLiteral("科技创新专项资金"), QStringLiteral("40.00")},
    };
    for (const Case& c : cases) {
        Fixture f;
        const QString spent = c.code == u"0201" ? QStringLiteral("40") : QStringLiteral("30");
        f.folder.write(
            QStringLiteral("Data.xml"),
            QStringLiteral(
                "<Data HTBH=\"CW2008-07\"><Form Name=\"jxbg\">"
                "<Field Name=\"FZR\" Type=\"String\">张华</Field>"
                "<Field Name=\"JHLB\" Type=\"String\">%1</Field></Form>"
                "<Form Name=\"sqzl\"/><Form Name=\"fblz\"/><Form Name=\"rcpy\"/>"
                "<Form Name=\"jdcg\"/><Form Name=\"jfly\"><Income Source=\"1\">"
                "<Money Name=\"SJDWS\">12.5</Money></Income></Form>"
                "<Form Name=\"jfzc\"><zcqk Source=\"1\"><Money Name=\"SJZCZE\">%2</Money>"
                "</zcqk></Form></Data>")
                .arg(c.code, spent)
                .toUtf8());

        bool busyWhileOpening = false;
        f.onOpen = [&] {
            const QCursor* cursor = QApplication::overrideCursor();
            busyWhileOpening = !f.page->cmdMakeReport->isEnabled() &&
                               f.page->cmdMakeReport->text() == u"正在生成..." && cursor &&
                               cursor->shape() == Qt::WaitCursor;
        };
        const auto seen = f.press(f.page->cmdMakeReport);

        const QString reportPath = store::workPath(kBase + QStringLiteral(".doc"));
        EXPECT_EQ(texts(seen), (QStringList{kCloseWord, kGenerated})) << c.category.toStdString();
        EXPECT_EQ(f.opened, QStringList{reportPath});
        EXPECT_TRUE(busyWhileOpening);
        EXPECT_TRUE(f.page->cmdMakeReport->isEnabled());
        EXPECT_EQ(f.page->cmdMakeReport->text(), QStringLiteral("生成结项报告(&R)"));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);

        report::WordDocument doc;
        ASSERT_TRUE(doc.open(reportPath)) << doc.errorString().toStdString();
        EXPECT_EQ(doc.formFieldResult(QStringLiteral("JHLB1")), c.category);
        EXPECT_EQ(doc.formFieldResult(QStringLiteral("jfly_SJDWS")), QStringLiteral("12.50"));
        EXPECT_EQ(doc.formFieldResult(QStringLiteral("jfzc_SJZCZE")), c.expectedActual)
            << c.category.toStdString();
    }
}

TEST(Form17Generate, AGeneratorFailureIsShownAndNothingOpens) {
    struct Case {
        QByteArray data;
        const char* removeTemplate; // nullptr to keep both
        QString messageStart;
        int icon;
    };
    const Case cases[] = {
        {kCompleteReport, "templet/wordtemplet.doc", QStringLiteral("找不到结项报告模板"),
         QMessageBox::Information},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.folder.write(QStringLiteral("Data.xml"), c.data);
        if (c.removeTemplate) {
            ASSERT_TRUE(QFile::remove(f.folder.file(QString::fromLatin1(c.removeTemplate))));
        }
        const auto seen = f.press(f.page->cmdMakeReport);
        ASSERT_EQ(seen.size(), 2u);
        EXPECT_TRUE(seen[1].text.startsWith(c.messageStart)) << seen[1].text.toStdString();
        EXPECT_EQ(seen[1].icon, c.icon);
        EXPECT_TRUE(f.opened.isEmpty());
        EXPECT_FALSE(f.folder.exists(kBase + QStringLiteral(".doc")));
        EXPECT_TRUE(f.page->cmdMakeReport->isEnabled());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST(Form17, OpenReportHandsTheReportToTheDesktopWithoutAsking) {
    Fixture f;
    const auto seen = f.press(f.page->cmdOpenSQS);
    EXPECT_TRUE(seen.empty());
    EXPECT_EQ(f.opened, QStringList{store::workPath(kBase + QStringLiteral(".doc"))});
}

namespace {
struct Picker {
    QPushButton* Form17::*button;
    QString target;
    QString tooLarge;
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

TEST(Form17Pickers, CopyUpToTenMegabytesAndRefuseOneByteMore) {
    Fixture f;
    QByteArray atLimit(static_cast<qsizetype>(Form17::kMaxAttachmentBytes), 'a');
    atLimit.replace(0, kPdfHeader.size(), kPdfHeader);
    atLimit.replace(atLimit.size() - 6, 6, "%%EOF\n");
    const QString fits = f.outsideFile(QStringLiteral("fits.doc"), atLimit);
    const QString tooBig = f.outsideFile(QStringLiteral("big.doc"), atLimit + 'b');
    for (const Picker& p : kPickers) {
        QPushButton* button = f.page->*(p.button);
        auto seen = f.press(button, {}, tooBig);
        EXPECT_EQ(texts(seen), QStringList{p.tooLarge});
        EXPECT_FALSE(f.folder.exists(p.target)) << p.target.toStdString();

        f.folder.write(p.target, "an older attachment");
        seen = f.press(button, {}, fits);
        EXPECT_TRUE(seen.empty()) << p.target.toStdString();
        EXPECT_EQ(f.folder.read(p.target), atLimit) << p.target.toStdString();

        // Cancelling changes nothing and says nothing.
        seen = f.press(button, {}, QString());
        EXPECT_TRUE(seen.empty());
        EXPECT_EQ(f.folder.read(p.target).size(), atLimit.size());
    }
    // Copies leave no temporary files behind.
    const QStringList docs = QDir(f.folder.path()).entryList(QDir::Files | QDir::Hidden);
    EXPECT_EQ(docs.filter(QStringLiteral(".doc")).size(), 3) << docs.join(u' ').toStdString();
}

TEST(Form17Pickers, ACopyThatFailsIsReportedAndLogged) {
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

namespace {
// Every document the submit command looks for, each with its own content.
void writeDocuments(Fixture& f, const QStringList& names) {
    for (const QString& name : names)
        f.folder.write(name, (QStringLiteral("content of ") + name).toUtf8());
}
} // namespace

TEST(Form17Submit, RefusesInOrderWhatIsMissing) {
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
        QByteArray data = kCompleteReport;
    };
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
         "<Data><Form Name=\"jxbg\"/></Data>"},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.folder.write(QStringLiteral("Data.xml"), c.data);
        f.folder.write(QStringLiteral("attach/stale.doc"), "from an earlier package");
        writeDocuments(f, c.documents);
        const auto seen = f.press(f.page->cmdSubmit, c.answers);
        ASSERT_EQ(texts(seen), c.messages) << c.documents.join(u',').toStdString();
        for (const SeenMessage& m : seen) {
            const bool question = m.text == photoQuestion;
            EXPECT_EQ(m.title, question ? QStringLiteral("提示") : QStringLiteral("错误"));
            if (!question) {
                EXPECT_EQ(m.icon, QMessageBox::Information);
            }
        }
        // A refused submit leaves the staging of the earlier package as it was.
        EXPECT_EQ(f.attach(), QStringList{QStringLiteral("stale.doc")})
            << c.documents.join(u',').toStdString();
        EXPECT_EQ(f.page->Fposition->text(), kNotYetWritten);
    }
}

TEST(Form17Submit, AReportThatCannotBeReadStopsTheSubmit) {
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
    EXPECT_EQ(f.folder.read(QStringLiteral("attach/1.doc")), "staged before");
    EXPECT_EQ(f.attach(), QStringList{QStringLiteral("1.doc")});
    // Nothing of the half-done staging is left in the program folder.
    EXPECT_TRUE(QDir(f.folder.path())
                    .entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot)
                    .filter(QStringLiteral("attach-staging"))
                    .isEmpty());
    EXPECT_FALSE(f.folder.exists(QStringLiteral("sctg.xml")));
}

TEST(Form17Submit, TheWholeRoadFromGeneratingToThePackage) {
    Fixture f;
    f.folder.write(QStringLiteral("Data.xml"), kCompleteReport);
    ASSERT_EQ(texts(f.press(f.page->cmdMakeReport)), (QStringList{kCloseWord, kGenerated}));
    const QByteArray technical = pdf("technical report, a little longer");
    const std::pair<QPushButton*, QByteArray> attachments[] = {
        {f.page->cmb_gzbg, pdf("work report")},
        {f.page->cmb_jsbg, technical},
        {f.page->cmb_zpwj, pdf("photos")},
    };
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
    EXPECT_EQ(extracted.extracted, (QStringList{QStringLiteral("1.doc"), QStringLiteral("Data.xml"),
                                                QStringLiteral("2.doc"), QStringLiteral("gzbg.doc"),
                                                QStringLiteral("jsbg.doc")}));
    QFile staged(out.filePath(QStringLiteral("1.doc")));
    ASSERT_TRUE(staged.open(QIODevice::ReadOnly));
    EXPECT_EQ(staged.readAll(), f.folder.read(kBase + QStringLiteral(".doc")));

    EXPECT_EQ(f.folder.read(QStringLiteral("sctg.xml")),
              store::manifestBytes(QStringLiteral("4"), QStringLiteral(".doc"),
                                   QStringLiteral("jsbg.doc"), technical.size()));
    const QString shown = QDir::toNativeSeparators(target);
    EXPECT_EQ(f.page->Fposition->text(), QStringLiteral("上报文件所在路径:") + shown);
    EXPECT_EQ(f.page->lblEsp->text(), shown);
    EXPECT_EQ(espSetting(), shown);
}

TEST(Form17Submit, WithoutAPhotoOkGoesOnAndThePackageHasNone) {
    Fixture f;
    f.folder.write(QStringLiteral("Data.xml"), kCompleteReport);
    writeDocuments(f, {kBase + QStringLiteral(".doc"), QStringLiteral("gzbg.doc"),
                       QStringLiteral("jsbg.doc")});
    const QString target = f.outside.filePath(QStringLiteral("a.esp"));
    const auto seen = f.press(f.page->cmdSubmit, {kOk}, target);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].text, kSubmitted);
    QTemporaryDir out;
    EXPECT_EQ(submit::extractPackage(target, out.path()).extracted,
              (QStringList{QStringLiteral("1.doc"), QStringLiteral("Data.xml"),
                           QStringLiteral("gzbg.doc"), QStringLiteral("jsbg.doc")}));
}

TEST(Form17Submit, ThePositionNamesOnlyAFileActuallyWritten) {
    Fixture f;
    f.folder.write(QStringLiteral("Data.xml"), kCompleteReport);
    writeDocuments(f, {kBase + QStringLiteral(".doc"), QStringLiteral("2.doc"),
                       QStringLiteral("gzbg.doc"), QStringLiteral("jsbg.doc")});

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
    EXPECT_TRUE(f.press(f.page->cmdSubmit, {}, QString()).empty());
    EXPECT_EQ(f.page->Fposition->text(), written);
}

TEST(Form17, PreviousShowsTheMembersPageAndSaveWritesAPackage) {
    Fixture f;
    f.folder.write(QStringLiteral("Data.xml"), kCompleteReport);
    const QString target = f.outside.filePath(QStringLiteral("saved.esp"));
    EXPECT_EQ(texts(f.press(f.page->cmdSave, {}, target)),
              QStringList{QStringLiteral("保存成功！")});
    EXPECT_TRUE(QFileInfo::exists(target));
    f.page->cmdPrevious->click();
    EXPECT_EQ(f.window.currentPage(), QStringLiteral("Form16"));
}

TEST(Form17, CloseAsksTheMainWindowToClose) {
    const std::pair<QString, bool> cases[] = {{QStringLiteral("是(&Y)"), false},
                                              {QStringLiteral("否(&N)"), true}};
    for (const auto& [answer, staysOpen] : cases) {
        Fixture f;
        const auto seen = f.press(f.page->Close, {answer});
        EXPECT_EQ(texts(seen), QStringList{QStringLiteral("确认退出？")});
        EXPECT_EQ(f.window.isVisible(), staysOpen);
    }
}

namespace {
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
const QString kTooLarge = QStringLiteral("文件超过了系统允许的大小");
} // namespace

TEST(Form17Pickers, AFullDiskKeepsTheEarlierAttachmentAndSaysWhy) {
    Fixture f;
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
        EXPECT_TRUE(seen[0].text.contains(kTooLarge)) << seen[0].text.toStdString();
        EXPECT_EQ(f.folder.read(p.target), "an older attachment");
    }
}

// The disk fills up while staging or while writing the package: "结项报告书提交成功！" never
// appears, the user is told why, and the earlier package and staging stay as they were.
TEST(Form17Submit, AFullDiskNeverReportsASubmission) {
    const struct {
        const char* name;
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
        const QString target = f.outside.filePath(QStringLiteral("a.esp"));
        ASSERT_EQ(texts(f.press(f.page->cmdSubmit, {}, target)), QStringList{kSubmitted});
        QFile earlier(target);
        ASSERT_TRUE(earlier.open(QIODevice::ReadOnly));
        const QByteArray package = earlier.readAll();
        earlier.close();
        const QByteArray staged = f.folder.read(QStringLiteral("attach/gzbg.doc"));

        f.folder.write(QStringLiteral("gzbg.doc"), noise(c.documentBytes, 99));
        std::vector<SeenMessage> seen;
        {
            const testing_support::FileSizeLimit limit(c.limit);
            seen = f.press(f.page->cmdSubmit, {}, target);
        }
        const QString shown = texts(seen).join(u'|');
        EXPECT_FALSE(texts(seen).contains(kSubmitted)) << shown.toStdString();
        EXPECT_TRUE(shown.contains(kTooLarge)) << shown.toStdString();
        if (!c.last.isEmpty()) {
            EXPECT_EQ(texts(seen).last(), c.last);
        } else {
            EXPECT_EQ(f.folder.read(QStringLiteral("attach/gzbg.doc")), staged);
        }
        QFile after(target);
        ASSERT_TRUE(after.open(QIODevice::ReadOnly));
        EXPECT_EQ(after.readAll(), package);
    }
}

TEST(Form17Preview, ThePreviewButtonShowsTheReportAndExportWritesAPdf) {
    Fixture f;
    f.folder.write(QStringLiteral("Data.xml"), kCompleteReport);
    f.choosePlan(QStringLiteral("十五计划体系"), QStringLiteral("科技攻关计划"));

    // The dialog is modal: look at it while it is open, then close it.
    bool shownWithPages = false;
    QTimer::singleShot(0, [&] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->objectName() == u"PreviewDialog" && w->isVisible()) {
                shownWithPages =
                    w->findChildren<QWidget*>(QStringLiteral("pagePreview")).size() > 1;
                w->close();
            }
        }
    });
    const auto seen = f.press(f.page->cmdPreview);
    EXPECT_TRUE(seen.empty()) << texts(seen).join(u'\n').toStdString();
    EXPECT_TRUE(shownWithPages);
    EXPECT_FALSE(QFileInfo::exists(store::workPath(kBase + QStringLiteral(".doc"))))
        << "the preview writes no report";

    const QString pdf = f.outside.filePath(QStringLiteral("结项报告.pdf"));
    f.press(f.page->cmdExportPdf, {QStringLiteral("确定")}, pdf);
    QFile written(pdf);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.read(5) == "%PDF-");
}

namespace {
QByteArray docx() {
    store::ZipWriter zip = store::ZipWriter::inMemory();
    EXPECT_TRUE(zip.addBytes(QStringLiteral("[Content_Types].xml"), "<Types/>",
                             store::ZipCompression::Deflate));
    EXPECT_TRUE(zip.addBytes(QStringLiteral("word/document.xml"), "<w:document/>",
                             store::ZipCompression::Deflate));
    EXPECT_TRUE(zip.commit());
    return zip.bytes();
}
const QString kYes = QStringLiteral("是(&Y)");
const QString kNo = QStringLiteral("否(&N)");
} // namespace

TEST(Form17Pickers, TakeOnlyWordOrPdfDocumentsWithoutPassword) {
    const QString notADocument = QStringLiteral("所选文件不是Word或PDF文档");
    const struct {
        const char* name;
        QByteArray bytes;
        QString refusal; // "" when taken
    } cases[] = {
        {"报告.docx", docx(), {}},
        {"报告.pdf", kPdfHeader + "trailer<</Root 1 0 R>>\n%%EOF\n", {}},
        {"picture.doc", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), notADocument},
        {"notes.doc", "这不是Word文档", notADocument},
        {"sheet.docx", QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'), notADocument},
        {"empty.doc", QByteArray(), QStringLiteral("所选文件是空文件")},
        {"locked.pdf", kPdfHeader + "trailer<</Root 1 0 R/Encrypt 5 0 R>>\n%%EOF\n",
         QStringLiteral("所选文件设有密码，请去掉密码后重新上传")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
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

TEST(Form17Attachments, ListedWithNameAndSizeRemovedAndReplaced) {
    Fixture f;
    const std::tuple<QLabel*, QPushButton*, QString> lines[] = {
        {f.page->lblGzbg, f.page->cmdRemoveGzbg, QStringLiteral("工作报告：未上传")},
        {f.page->lblJsbg, f.page->cmdRemoveJsbg, QStringLiteral("技术报告：未上传")},
        {f.page->lblZpwj, f.page->cmdRemoveZpwj, QStringLiteral("照片文件：未上传")},
    };
    for (const auto& [label, remove, empty] : lines) {
        EXPECT_EQ(label->text(), empty);
        EXPECT_FALSE(remove->isEnabled());
    }
    for (const char* name :
         {"lblGzbg", "lblJsbg", "lblZpwj", "cmdRemoveGzbg", "cmdRemoveJsbg", "cmdRemoveZpwj"})
        EXPECT_NE(f.page->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;

    const QByteArray work = docx();
    ASSERT_TRUE(
        f.press(f.page->cmb_gzbg, {}, f.outsideFile(QStringLiteral("年度工作报告.docx"), work))
            .empty());
    EXPECT_EQ(f.page->lblGzbg->text(),
              QStringLiteral("工作报告（%1 字节）\n年度工作报告.docx").arg(work.size()));
    EXPECT_TRUE(f.page->cmdRemoveGzbg->isEnabled());

    QByteArray photos = pdf(QByteArray(1536 * 1024, 'x'));
    ASSERT_TRUE(
        f.press(f.page->cmb_zpwj, {}, f.outsideFile(QStringLiteral("照片.pdf"), photos)).empty());
    EXPECT_EQ(f.page->lblZpwj->text(), QStringLiteral("照片文件（1.5 MB）\n照片.pdf"));
    // A long name is shortened in the line and whole in the tooltip.
    const QString longName = QStringLiteral("2024年度科技项目技术报告（修改后终稿）.pdf");
    ASSERT_TRUE(f.press(f.page->cmb_jsbg, {}, f.outsideFile(longName, pdf())).empty());
    EXPECT_EQ(f.page->lblJsbg->text(), QStringLiteral("技术报告（16 字节）\n2024年度…终稿）.pdf"));
    EXPECT_EQ(f.page->lblJsbg->toolTip(), longName);

    // Replacing is picking again.
    const QByteArray second = pdf(QByteArray(3000, 'y'));
    ASSERT_TRUE(
        f.press(f.page->cmb_gzbg, {}, f.outsideFile(QStringLiteral("修改稿.pdf"), second)).empty());
    EXPECT_EQ(f.page->lblGzbg->text(), QStringLiteral("工作报告（2.9 KB）\n修改稿.pdf"));
    EXPECT_EQ(f.folder.read(QStringLiteral("gzbg.doc")), second);

    // Removing asks first; "否" keeps the copy.
    const QString question = QStringLiteral("确定要删除已上传的工作报告“修改稿.pdf”吗？");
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
TEST(Form17Attachments, TheListFollowsTheWorkingCopiesOnDisk) {
    Fixture f;
    ASSERT_TRUE(
        f.press(f.page->cmb_jsbg, {}, f.outsideFile(QStringLiteral("技术.pdf"), pdf())).empty());
    ASSERT_TRUE(
        f.press(f.page->cmb_zpwj, {}, f.outsideFile(QStringLiteral("照片.pdf"), pdf())).empty());
    f.page->hide();
    f.folder.write(QStringLiteral("jsbg.doc"), pdf("changed"));
    ASSERT_TRUE(QFile::remove(f.folder.file(QStringLiteral("2.doc"))));
    f.folder.write(QStringLiteral("gzbg.doc"), pdf());
    f.page->show();
    EXPECT_EQ(f.page->lblJsbg->text(), QStringLiteral("技术报告（23 字节）\njsbg.doc"));
    EXPECT_EQ(f.page->lblZpwj->text(), QStringLiteral("照片文件：未上传"));
    EXPECT_FALSE(f.page->cmdRemoveZpwj->isEnabled());
    EXPECT_EQ(f.page->lblGzbg->text(), QStringLiteral("工作报告（16 字节）\ngzbg.doc"));

    // A side file that is not ours changes only the names shown.
    f.page->hide();
    f.folder.write(QStringLiteral("attachments.json"), "[not json");
    f.page->show();
    EXPECT_EQ(f.page->lblGzbg->text(), QStringLiteral("工作报告（16 字节）\ngzbg.doc"));
    EXPECT_EQ(texts(f.press(f.page->cmdRemoveGzbg, {kYes})),
              QStringList{QStringLiteral("确定要删除已上传的工作报告“gzbg.doc”吗？")});
    EXPECT_FALSE(f.folder.exists(QStringLiteral("gzbg.doc")));
}
