/*
 * Tests the preview dialog and PDF export against a full report written to a temporary program
 * folder, with today's date fixed for each test. withPreview polls for the modal dialog while the
 * blocking call runs, hands it to the test, then closes it with its own button.
 * PreviewDialogTest::show wraps that around submit::showPreview. answerFileDialog and
 * answerMessages supply the export file name and message answers. A FileSizeLimit forces a failed
 * export, and a Data.xml with another root element checks the refusal when there is nothing to
 * preview.
 */
#include "FileSizeLimit.h"
#include "ReportFixture.h"
#include "TestSupport.h"
#include "report/Preview.h"
#include "store/Clock.h"
#include "submit/PreviewDialog.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

using submit::PreviewDialog;
using testing_support::answerFileDialog;
using testing_support::answerMessages;
using testing_support::SeenMessage;
using testing_support::TempProgramFolder;
namespace fx = report_fixture;

namespace {

const QString kOk = QStringLiteral("确定");
const QString kOrdinary = QStringLiteral("重大科技专项");

// The leader's name followed by the contract number, passed as the base name to showPreview and
// exportPdf.
QString baseName() {
    return fx::kLeader + fx::kContract;
}

// Runs action, which opens the preview modally; inside gets the dialog once it shows and then
// the dialog is closed with its own button. False when no dialog showed.
bool withPreview(const std::function<void()>& action,
                 const std::function<void(PreviewDialog*)>& inside) {
    // seen makes inside run once, even if the timer fires again before the dialog closes.
    bool seen = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<PreviewDialog*>(QApplication::activeModalWidget());
        // Ticks before the dialog is active and visible are skipped, so inside never sees a
        // half-shown dialog.
        if (!dialog || !dialog->isVisible() || seen)
            return;
        seen = true;
        poll.stop();
        inside(dialog);
        dialog->cmdClose->click();
    });
    poll.start();
    action();
    // This stays false when the action returns without any PreviewDialog having shown.
    return seen;
}

// Every second pixel in each direction is sampled, a quarter of the image, and those with gray
// below 128 are counted. On a 794×1123 page that is 397×562 = 223,114 samples, so over 1000 dark
// samples means text was drawn.
int inked(const QImage& image) {
    int dark = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2)
            dark += qGray(image.pixel(x, y)) < 128;
    return dark;
}

class PreviewDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixed date keeps date-dependent output the same on every run. TearDown clears it
        // with a null QDate so other tests see the real clock.
        store::setTodayForTests(QDate(2011, 7, 5));
        folder.write(QStringLiteral("Data.xml"), fx::fullReportFile(13));
    }
    void TearDown() override { store::setTodayForTests(QDate()); }

    void show(const std::function<void(PreviewDialog*)>& inside) {
        ASSERT_TRUE(withPreview([&] { submit::showPreview(&parent, baseName()); }, inside));
    }

    QWidget parent;
    TempProgramFolder folder;
};

} // namespace

TEST_F(PreviewDialogTest, ShowsThePagesWithTheirNumberAndZoom) {
    show([](PreviewDialog* dialog) {
        const QList<QWidget*> pages = dialog->findChildren<QWidget*>(QStringLiteral("pagePreview"));
        // The label's total must match the number of page widgets, and there must be at least six.
        ASSERT_GE(pages.size(), 6);
        const QString total = QString::number(pages.size());
        EXPECT_EQ(dialog->lblPage->text(), QStringLiteral("第 1 页 / 共 %1 页").arg(total));
        EXPECT_EQ(dialog->cmdExportPdf->text(), QStringLiteral("导出PDF"));

        // A4 at 96 dpi, drawn with text.
        EXPECT_EQ(pages.first()->size(), QSize(794, 1123));
        EXPECT_GT(inked(pages.at(2)->grab().toImage()), 1000);

        // Setting JXBG_PREVIEW_PNG to a folder saves a screenshot of the dialog there for
        // inspection; otherwise this is skipped.
        if (const QString env = qEnvironmentVariable("JXBG_PREVIEW_PNG"); !env.isEmpty())
            dialog->grab().save(env + QStringLiteral("/dialog.png"));

        dialog->cmdExportPdf->setFocus();
        QScrollBar* bar = dialog->scrollPages->verticalScrollBar();
        // Scrolling to the bottom must make the label show the last page number in both places.
        bar->setValue(bar->maximum());
        EXPECT_EQ(dialog->lblPage->text(), QStringLiteral("第 %1 页 / 共 %1 页").arg(total));

        dialog->cmbZoom->setCurrentText(QStringLiteral("50%"));
        EXPECT_EQ(pages.first()->size(), QSize(397, 561));
    });
}

TEST_F(PreviewDialogTest, ExportsThePdfFromTheDialog) {
    const QString path = folder.file(QStringLiteral("预览.pdf"));
    std::vector<SeenMessage> seen;
    show([&](PreviewDialog* dialog) {
        // The file dialog is answered with the path, and within it the confirmation box is
        // answered with kOk. The single message must start with PDF文件已导出, and the file must begin
        // with %PDF-.
        answerFileDialog(
            [&] { seen = answerMessages([&] { dialog->cmdExportPdf->click(); }, {kOk}); }, path);
    });
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(seen[0].text.startsWith(QStringLiteral("PDF文件已导出")))
        << seen[0].text.toStdString();
    EXPECT_TRUE(folder.read(QStringLiteral("预览.pdf")).startsWith("%PDF-"));
}

TEST_F(PreviewDialogTest, ExportWithoutTheDialogReportsFailureAndCancel) {
    const QString path = folder.file(QStringLiteral("report.pdf"));
    const auto exportTo = [&](const QString& fileName, bool* written) {
        std::vector<SeenMessage> seen;
        answerFileDialog(
            [&] {
                seen = answerMessages([&] { *written = submit::exportPdf(&parent, baseName()); },
                                      {kOk});
            },
            fileName);
        return seen;
    };
    // written starts true, so a cancelled export has to set it false for the check to pass.
    bool written = true;
    EXPECT_TRUE(exportTo(QString(), &written).empty()); // cancelled: nothing said
    EXPECT_FALSE(written);
    EXPECT_FALSE(folder.exists(QStringLiteral("report.pdf")));

    {
        // With a 4096-byte FileSizeLimit, the export must fail, say so once under the title 错误,
        // return false, and leave no partial report.pdf behind.
        const testing_support::FileSizeLimit limit(4096);
        const auto seen = exportTo(path, &written);
        EXPECT_FALSE(written);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_TRUE(seen[0].text.startsWith(QStringLiteral("PDF文件没有导出。")))
            << seen[0].text.toStdString();
        EXPECT_EQ(seen[0].title, QStringLiteral("错误"));
    }
    EXPECT_FALSE(folder.exists(QStringLiteral("report.pdf")));

    const auto seen = exportTo(path, &written);
    EXPECT_TRUE(written);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_TRUE(folder.read(QStringLiteral("report.pdf")).startsWith("%PDF-"));
}

TEST_F(PreviewDialogTest, NothingToPreviewIsSaidAndNoDialogOpens) {
    // A Data.xml with another root element means there is nothing to preview. The only message is
    // 打开XML文件错误, and withPreview reports that no dialog showed.
    folder.write(QStringLiteral("Data.xml"), "<Other/>");
    std::vector<SeenMessage> seen;
    EXPECT_FALSE(withPreview(
        [&] { seen = answerMessages([&] { submit::showPreview(&parent, baseName()); }, {kOk}); },
        [](PreviewDialog*) {}));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].text, QStringLiteral("打开XML文件错误"));
}
