/*
 * Tests the new-and-open flow of the main window. The helpers press the real page buttons inside
 * answerMessages and answerFileDialog, which record every message box and give the file dialog a
 * chosen path. One test calls pages::assign directly. The others fill pages, save a package, clear
 * the report, reopen it through button 18, and then compare the controls and the program folder.
 * Other packages are zipped from hand-made bytes with zipOf, and refused ones must show exactly
 * one message and leave the working files, the pages and the folder listing exactly as they were.
 */
#include "TestSupport.h"
#include "pages/BasicsPage.h"
#include "pages/Binding.h"
#include "shell/LoadAllPages.h"
#include "shell/MainWindow.h"
#include "store/Clock.h"
#include "store/Codec.h"
#include "store/Paths.h"
#include "store/ReportDoc.h"
#include "submit/Zip.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>

#include <gtest/gtest.h>

using testing_support::answerFileDialog;
using testing_support::answerMessages;
using testing_support::TempProgramFolder;

namespace {

template <class W = QLineEdit>
W* control(shell::frmMain& window, const char* page, const char* name) {
    // A missing page or control is logged as a test failure naming page/name, but the null pointer
    // is still returned to the caller.
    W* w = window.page(QString::fromLatin1(page))->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << page << "/" << name;
    return w;
}

QString lineText(shell::frmMain& w, const char* page, const char* name) {
    return control(w, page, name)->text();
}

QString plainText(shell::frmMain& w, const char* page, const char* name) {
    return control<QPlainTextEdit>(w, page, name)->toPlainText();
}

// Clicks a page button and returns what the message boxes showed.
std::vector<testing_support::SeenMessage> click(shell::frmMain& w, int index,
                                                const QStringList& answers = {}) {
    // The button is found by object name, so index 18 looks up "cmdButton_18". The answers are
    // given, in order, to whatever message boxes the click raises.
    return answerMessages(
        [&] {
            QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("cmdButton_%1").arg(index)),
                              Qt::LeftButton);
        },
        answers);
}

// Opens a file through the real "打开 " button and its file dialog.
std::vector<testing_support::SeenMessage> openThroughButton(shell::frmMain& w,
                                                            const QString& file) {
    std::vector<testing_support::SeenMessage> seen;
    // seen is assigned inside the lambda so the messages outlive the dialog wrapper. Passing an
    // empty path is how the tests cancel the dialog.
    answerFileDialog([&] { seen = click(w, 18); }, file);
    return seen;
}

// Fixed values that later assertions check. The contract number and leader name together give the
// report base name checked after reopening. Combos are set by index or by findText, and a text the
// list lacks would leave that combo with nothing selected.
void fillFirstPage(pages::BasicsPage* p) {
    p->txtXmmc->setText(QStringLiteral("近海赤潮监测预警系统"));
    p->txtHtbh->setText(QStringLiteral("CW2007-033"));
    p->txtDW->setText(QStringLiteral("澄湾海洋研究所"));
    p->txtFzr->setText(QStringLiteral("陈静"));
    p->txtUnitCode->setText(QStringLiteral("12345678-8"));
    p->txtDate1->setDate(QDate(2007, 3, 15));
    p->cmbJTFS->setCurrentIndex(1);
    p->cmbJHTX->setCurrentIndex(p->cmbJHTX->findText(QStringLiteral("十一五计划体系")));
    p->cmbJhlb->setCurrentIndex(p->cmbJhlb->findText(QStringLiteral("科技创新专项资金")));
    p->cmbXMLB->setCurrentIndex(1);
    p->cmbLymc->setCurrentIndex(1);
    p->cmbJsly->setCurrentIndex(2);
}

QByteArray zipOf(const QTemporaryDir& dir,
                 const std::vector<std::pair<QString, QByteArray>>& files) {
    // The files are written into dir under their own names and zipped together. The open results
    // are not checked, so a failed write shows up only as a wrong package.
    QStringList paths;
    for (const auto& [name, bytes] : files) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        paths << f.fileName();
    }
    const QString archive = dir.filePath(QStringLiteral("pkg.esp"));
    // Any earlier pkg.esp in dir is removed first because ZipData also adds entries to an existing
    // archive, as the staging test relies on. Without this, entries from an earlier call could
    // linger.
    QFile::remove(archive);
    EXPECT_TRUE(submit::ZipData(archive, paths).ok);
    // The path comes back as UTF-8 bytes, and callers turn it back with QString::fromUtf8.
    return archive.toUtf8();
}

} // namespace

TEST(LoadConversions, TableOfCases) {
    QDateEdit picker;
    picker.setDate(QDate(2010, 1, 31));
    // Starting from 2010-01-31, "200805" keeps day 31, giving 2008-05-31. Then "200902" clamps to
    // 28, because 2009 has no Feb 29. An empty value changes nothing.
    pages::assign(&picker, pages::Conv::YearMonth, QStringLiteral("200805"));
    EXPECT_EQ(picker.date(), QDate(2008, 5, 31)); // the day is kept
    pages::assign(&picker, pages::Conv::YearMonth, QStringLiteral("200902"));
    EXPECT_EQ(picker.date(), QDate(2009, 2, 28)); // ...as far as the month allows
    pages::assign(&picker, pages::Conv::YearMonth, QString());
    EXPECT_EQ(picker.date(), QDate(2009, 2, 28));

    // The Date form uses dots. An empty value or an impossible month such as 13 leaves the
    // previous date in place.
    pages::assign(&picker, pages::Conv::Date, QStringLiteral("2008.05.01"));
    EXPECT_EQ(picker.date(), QDate(2008, 5, 1));
    pages::assign(&picker, pages::Conv::Date, QString());
    EXPECT_EQ(picker.date(), QDate(2008, 5, 1));
    pages::assign(&picker, pages::Conv::Date, QStringLiteral("2008.13.01"));
    EXPECT_EQ(picker.date(), QDate(2008, 5, 1));
    // The PatentDate form takes dashes and unpadded fields, and text that is not a date is
    // ignored.
    pages::assign(&picker, pages::Conv::PatentDate, QStringLiteral("2009-1-5"));
    EXPECT_EQ(picker.date(), QDate(2009, 1, 5));
    pages::assign(&picker, pages::Conv::PatentDate, QStringLiteral("不是日期"));
    EXPECT_EQ(picker.date(), QDate(2009, 1, 5));

    // Item data 1, 3 and 12 are used to show that Code matches by numeric value: "03" finds data 3
    // at index 1.
    QComboBox list;
    list.addItem(QStringLiteral("a"), 1);
    list.addItem(QStringLiteral("b"), 3);
    list.addItem(QStringLiteral("c"), 12);
    struct Case {
        const char* value;
        int index; // a code no item carries selects nothing
    };
    for (const Case& c :
         {Case{"03", 1}, Case{"12", 2}, Case{"99", -1}, Case{"", -1}, Case{"x", -1}}) {
        // The list is put back on index 2 before each case, so a -1 result proves the assignment
        // cleared the selection rather than leaving the old one.
        list.setCurrentIndex(2);
        pages::assign(&list, pages::Conv::Code, QString::fromLatin1(c.value));
        EXPECT_EQ(list.currentIndex(), c.index) << c.value;
    }
    list.setCurrentIndex(1);
    // Choice matches the item text. An unknown text keeps the current index instead of clearing
    // it, unlike Code.
    pages::assign(&list, pages::Conv::Choice, QStringLiteral("c"));
    EXPECT_EQ(list.currentIndex(), 2);
    pages::assign(&list, pages::Conv::Choice, QStringLiteral("none"));
    EXPECT_EQ(list.currentIndex(), 2);
}

TEST(NewOpen, PackageRoundTripRestoresThePages) {
    TempProgramFolder folder;
    QTemporaryDir outside;
    shell::frmMain w;
    click(w, 0);
    auto* form1 = qobject_cast<pages::BasicsPage*>(w.page(QStringLiteral("Form1")));
    fillFirstPage(form1);
    // These combos were set by index, so their texts are captured here as the values the reopened
    // package must reproduce.
    const QString category = form1->cmbJhlb->currentText();
    const QString kind = form1->cmbXMLB->currentText();
    const QString special = form1->cmbLymc->currentText();
    control<QPlainTextEdit>(w, "Form2", "txtHtgd")->setPlainText(QStringLiteral("合同规定的内容"));
    control<QPlainTextEdit>(w, "Form2", "txtSjwc")->setPlainText(QStringLiteral("实际完成的内容"));
    control(w, "Form4_1", "txtFb_HT")->setText(QStringLiteral("5"));
    control(w, "Form4_1", "txtFb_SJ")->setText(QStringLiteral("6"));
    control(w, "Form5", "txtName_0")->setText(QStringLiteral("一种监测浮标"));
    control(w, "Form5", "txtName_2")->setText(QStringLiteral("一种预警方法"));
    control(w, "Form16", "txtName_0")->setText(QStringLiteral("陈静"));
    control(w, "Form16", "txtSzdw_0")->setText(QStringLiteral("澄湾海洋研究所"));
    control(w, "Form16", "txtGZ_0")->setText(QStringLiteral("总体设计"));
    // saveFun returns an empty string on success. Every filled page must be written before
    // packaging, or the package would lack its data.
    for (const char* page : {"Form1", "Form2", "Form5", "Form16"})
        ASSERT_EQ(w.page(QString::fromLatin1(page))->saveFun(), QString()) << page;

    const QString package = outside.filePath(QStringLiteral("陈静CW2007-033.esp"));
    // The outer wrapper gives the save dialog its path, and the inner one dismisses any
    // confirmation the save shows.
    answerFileDialog([&] { answerMessages([&] { w.savePackage(); }); }, package);
    ASSERT_TRUE(QFileInfo::exists(package));

    // Button 17 is confirmed with the yes answer. The next two checks prove the pages are empty,
    // so whatever appears afterwards came from the package.
    click(w, 17, {QStringLiteral("是(&Y)")});
    EXPECT_EQ(form1->txtXmmc->text(), QString());
    EXPECT_EQ(lineText(w, "Form5", "txtName_0"), QString());

    const auto seen = openThroughButton(w, package);
    // The first message text is printed only on failure, so an empty seen is never indexed.
    EXPECT_TRUE(seen.empty()) << (seen.empty() ? "" : seen[0].text.toStdString());
    EXPECT_EQ(w.currentPage(), QStringLiteral("Form1"));
    EXPECT_EQ(form1->txtXmmc->text(), QStringLiteral("近海赤潮监测预警系统"));
    EXPECT_EQ(form1->txtHtbh->text(), QStringLiteral("CW2007-033"));
    EXPECT_EQ(form1->txtDate1->date().year(), 2007);
    EXPECT_EQ(form1->txtDate1->date().month(), 3);
    // Comparing texts rather than indexes shows the stored code is mapped back to the same list
    // item.
    EXPECT_EQ(form1->cmbJhlb->currentText(), category);
    EXPECT_EQ(form1->cmbXMLB->currentText(), kind);
    EXPECT_EQ(form1->cmbLymc->currentText(), special);
    EXPECT_EQ(form1->cmbJTFS->currentIndex(), 1);
    EXPECT_EQ(w.reportBaseName(), QStringLiteral("陈静CW2007-033"));
    EXPECT_EQ(plainText(w, "Form2", "txtHtgd"), QStringLiteral("合同规定的内容"));
    EXPECT_EQ(plainText(w, "Form2", "txtSjwc"), QStringLiteral("实际完成的内容"));
    // Rows come back closed up.
    EXPECT_EQ(lineText(w, "Form5", "txtName_0"), QStringLiteral("一种监测浮标"));
    EXPECT_EQ(lineText(w, "Form5", "txtName_1"), QStringLiteral("一种预警方法"));
    EXPECT_EQ(lineText(w, "Form5", "txtName_2"), QString());
    EXPECT_EQ(lineText(w, "Form16", "txtGZ_0"), QStringLiteral("总体设计"));
    // The files of the package are where later steps look for them.
    EXPECT_TRUE(folder.exists(QStringLiteral("attach/Data.xml")));
    EXPECT_EQ(folder.read(QStringLiteral("Data.xml")),
              folder.read(QStringLiteral("attach/Data.xml")));
    // The reopened report holds the jxbg form, the one carrying the project fields.
    EXPECT_TRUE(store::getReport().has(store::form::jxbg));
}

TEST(NewOpen, BrokenOrForeignPackagesLeaveTheCurrentWorkUntouched) {
    TempProgramFolder folder;
    QTemporaryDir outside;
    shell::frmMain w;
    click(w, 0);
    auto* form1 = qobject_cast<pages::BasicsPage*>(w.page(QStringLiteral("Form1")));
    fillFirstPage(form1);
    ASSERT_EQ(form1->saveFun(), QString());
    // An attachment and a Word report are added, and Data.xml is snapshotted, so any overwrite by
    // a refused package can be detected.
    folder.write(QStringLiteral("attach/gzbg.doc"), "work report");
    folder.write(QStringLiteral("陈静CW2007-033.doc"), "report");
    const QByteArray data = folder.read(QStringLiteral("Data.xml"));

    // This document has a Form, but only "sqzl". Without the project form the document counts as
    // foreign.
    const QByteArray noForm = QByteArrayLiteral(
        "<?xml version=\"1.0\" encoding=\"GB2312\"?><Data><Form Name=\"sqzl\"/></Data>");
    const std::vector<std::pair<const char*, std::vector<std::pair<QString, QByteArray>>>>
        packages = {
            {"no report document", {{QStringLiteral("1.doc"), "x"}}},
            {"report document without project information", {{QStringLiteral("Data.xml"), noForm}}},
            {"broken report document", {{QStringLiteral("Data.xml"), "<Data><Form"}}},
        };
    // The directory listing includes hidden entries and must be exactly these four. A staging
    // folder left behind by a refused open would make it fail.
    auto unchanged = [&](const char* name) {
        EXPECT_EQ(folder.read(QStringLiteral("Data.xml")), data) << name;
        EXPECT_EQ(folder.read(QStringLiteral("attach/gzbg.doc")), QByteArray("work report"))
            << name;
        EXPECT_TRUE(folder.exists(QStringLiteral("陈静CW2007-033.doc"))) << name;
        EXPECT_EQ(form1->txtXmmc->text(), QStringLiteral("近海赤潮监测预警系统")) << name;
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot),
                  (QStringList{QStringLiteral("attach"), QStringLiteral("help"),
                               QStringLiteral("templet"), QStringLiteral("translations")}))
            << name;
    };
    for (const auto& [name, files] : packages) {
        QTemporaryDir dir;
        const QString archive = QString::fromUtf8(zipOf(dir, files));
        const auto seen = openThroughButton(w, archive);
        // Each refusal must raise exactly one message, with the common wording checked next.
        ASSERT_EQ(seen.size(), 1u) << name;
        EXPECT_EQ(seen[0].text,
                  QStringLiteral("打开文件错误：所选文件不是有效的上报文件，当前报告保持不变。"));
        EXPECT_EQ(w.currentPage(), QStringLiteral("Form1"));
        unchanged(name);
    }
    // Not a ZIP archive at all.
    const QString text = outside.filePath(QStringLiteral("notes.esp"));
    QFile f(text);
    f.open(QIODevice::WriteOnly);
    f.write("just some text");
    f.close();
    // For a non-ZIP file only the message count is checked, not its text.
    ASSERT_EQ(openThroughButton(w, text).size(), 1u);
    unchanged("not a zip");

    // Cancelling changes nothing but the page shown.
    click(w, 4);
    // An empty path cancels the dialog: no message appears, and the window is back on Form1 even
    // though button 4 had switched pages.
    EXPECT_TRUE(openThroughButton(w, QString()).empty());
    EXPECT_EQ(w.currentPage(), QStringLiteral("Form1"));
    unchanged("cancelled");
}

TEST(NewOpen, AttachmentsOfAPackageStayInTheStagingFolder) {
    TempProgramFolder folder;
    shell::frmMain w;
    // A minimal report containing only the project name, encoded as the program stores it.
    const QByteArray data = store::codec::toCp936(
        QStringLiteral("<?xml version=\"1.0\" encoding=\"GB2312\"?><Data><Form Name=\"jxbg\">"
                       "<Field Name=\"PRJ_NAME\" Type=\"String\">外来项目</Field></Form></Data>"));
    QTemporaryDir dir;
    const QString archive = QString::fromUtf8(zipOf(dir, {{QStringLiteral("Data.xml"), data}}));
    // Another entry beside the report document: it is staged, not put into the folder.
    {
        QTemporaryDir evil;
        QDir().mkpath(evil.filePath(QStringLiteral("x")));
        QFile f(evil.filePath(QStringLiteral("x/evil.doc")));
        f.open(QIODevice::WriteOnly);
        f.write("evil");
        f.close();
        // The file sits under x/ but is added to the same archive as a second entry. The checks
        // below show it lands in attach under its base name and never in the folder root.
        ASSERT_TRUE(submit::ZipData(archive, {f.fileName()}).ok);
    }
    EXPECT_TRUE(openThroughButton(w, archive).empty());
    EXPECT_TRUE(folder.exists(QStringLiteral("attach/evil.doc")));
    EXPECT_FALSE(folder.exists(QStringLiteral("evil.doc")));
    EXPECT_EQ(qobject_cast<pages::BasicsPage*>(w.page(QStringLiteral("Form1")))->txtXmmc->text(),
              QStringLiteral("外来项目"));
}

TEST(NewOpen, LoadFillsListsLeaderRowUnitsAndTheChosenExpenditurePage) {
    TempProgramFolder folder;
    shell::frmMain w;
    folder.write(
        QStringLiteral("Data.xml"),
        store::codec::toCp936(QStringLiteral(
            "<?xml version=\"1.0\" encoding=\"GB2312\"?><Data>"
            "<Form Name=\"cyry\">"
            "<ryqk><Field Name=\"XM\">甲</Field><Field Name=\"SFFZR\">0</Field></ryqk>"
            "<ryqk><Field Name=\"XM\">乙</Field><Field Name=\"SFFZR\">1</Field></ryqk>"
            "<ryqk><Field Name=\"XM\">丙</Field><Field Name=\"SFFZR\">0</Field></ryqk></Form>"
            "<Form Name=\"cddw\">"
            "<dwqk><Field Name=\"DWMC\">一</Field></dwqk><dwqk><Field "
            "Name=\"DWMC\">二</Field></dwqk>"
            "<dwqk><Field Name=\"DWMC\">三</Field></dwqk><dwqk><Field "
            "Name=\"DWMC\">四</Field></dwqk>"
            "<dwqk><Field Name=\"DWMC\">五</Field></dwqk><dwqk><Field "
            "Name=\"DWMC\">六</Field></dwqk></Form>"
            "<Form Name=\"jfzc\"><zcqk Source=\"2\"><Money Name=\"HDZCYS\">2.5</Money></zcqk>"
            "<zcqk Source=\"1\"><Money Name=\"KM\">设备费</Money><Money "
            "Name=\"HDZCYS\">7</Money></zcqk></Form>"
            "<Form Name=\"jxbg\"><Field Name=\"JHTX\">02</Field><Field "
            "Name=\"JSHLY\">9999</Field></Form>"
            "</Data>")));
    // loadAllPages reads the Data.xml already in the folder, with no dialog involved. Any messages
    // are collected so the test can assert there were none.
    const auto seen = answerMessages([&] { shell::loadAllPages(w); });
    // The member flagged SFFZR=1 moves to row 0, and the rest keep their file order, giving 乙, 甲,
    // 丙.
    EXPECT_EQ(lineText(w, "Form16", "txtName_0"), QStringLiteral("乙"));
    EXPECT_EQ(lineText(w, "Form16", "txtName_1"), QStringLiteral("甲"));
    EXPECT_EQ(lineText(w, "Form16", "txtName_2"), QStringLiteral("丙"));
    // Form15 has only four unit rows: the fourth unit fills txtDW_3, and no txtDW_4 control exists
    // for the fifth and sixth.
    EXPECT_EQ(lineText(w, "Form15", "txtDW_3"), QStringLiteral("四"));
    EXPECT_EQ(w.page(QStringLiteral("Form15"))->findChild<QLineEdit*>(QStringLiteral("txtDW_4")),
              nullptr);
    // No plan category stored: the ordinary expenditure page, its rows found by Source. A
    // row whose subject differs from the page's is pointed out on the page, not decided on.
    EXPECT_TRUE(seen.empty());
    // The file lists Source 2 before Source 1, yet Source 1's 7 lands in row 0 and Source 2's 2.5
    // in row 1.
    EXPECT_EQ(lineText(w, "Form12", "txtYuS_0"), QStringLiteral("7"));
    EXPECT_EQ(lineText(w, "Form12", "txtYuS_1"), QStringLiteral("2.5"));
    EXPECT_EQ(control<QLabel>(w, "Form12", "lblKM_0")->text(), QStringLiteral("人员费"));
    EXPECT_EQ(control<QLabel>(w, "Form12", "lblKeptNote")->text(),
              QStringLiteral("第1行科目原为“设备费”，与本页“人员费”不同，将按原值保存"));
    auto* form1 = qobject_cast<pages::BasicsPage*>(w.page(QStringLiteral("Form1")));
    // The stored code "02" selects 十一五计划体系 in cmbJHTX.
    EXPECT_EQ(form1->cmbJHTX->currentText(), QStringLiteral("十一五计划体系"));
    // A code no item carries selects nothing; it is kept and pointed out.
    EXPECT_EQ(form1->cmbJsly->currentIndex(), -1);
    bool noted = false;
    // The unmatched JSHLY code must appear among the page's kept values, tied to cmbJsly.
    for (const pages::KeptValue& kept : form1->keptValues())
        noted |= kept.control == form1->cmbJsly;
    EXPECT_TRUE(noted);
}

TEST(NewOpen, BrokenReportDocumentEndsAsANewReport) {
    TempProgramFolder folder;
    shell::frmMain w;
    // The root element is not Data, so the document cannot be loaded.
    folder.write(QStringLiteral("Data.xml"), "<Other/>");
    const auto seen = answerMessages([&] { shell::loadAllPages(w); });
    // Two identical error messages are raised. Afterwards Data.xml is an exact copy of the
    // template, and the remembered package setting holds the not-yet-filled text.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].text, QStringLiteral("打开文件错误,新建文件"));
    EXPECT_EQ(seen[1].text, QStringLiteral("打开文件错误,新建文件"));
    EXPECT_EQ(folder.read(QStringLiteral("Data.xml")),
              folder.read(QStringLiteral("templet/Datatemplet.xml")));
    QSettings settings(QStringLiteral("Quorl"), QStringLiteral("Quorl"));
    EXPECT_EQ(settings.value(QStringLiteral("PBXN/ESP_FILE")).toString(),
              QStringLiteral("尚未填写结项报告"));
}
