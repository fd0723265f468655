#include "TestSupport.h"
#include "store/Paths.h"
#include "store/ui/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QRegularExpression>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Calls step with whatever modal window is up, every few milliseconds, while action runs.
void whileModal(const std::function<void()>& action, const std::function<void(QWidget*)>& step) {
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (QWidget* modal = QApplication::activeModalWidget())
            step(modal);
    });
    timer.start();
    action();
    timer.stop();
}

ui::FileDialogOptions packageOptions(const QString& folder, const QString& name) {
    ui::FileDialogOptions o;
    o.title = QStringLiteral("保存上报文件");
    o.filter = QStringLiteral("上报文件|*.esp");
    o.folder = folder;
    o.fileName = name;
    o.extension = QStringLiteral(".esp");
    o.mustExist = false;
    return o;
}

void accept(QFileDialog* dialog, const QString& name) {
    dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->setText(name);
    QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
}

} // namespace

// Qt's own texts (the file dialog's labels and buttons, a text box's context menu) come
// from the Chinese translation shipped in the program folder.
TEST(Dialogs, QtsOwnTextsAreChinese) {
    testing_support::TempProgramFolder folder;
    QStringList buttons;
    QString fileNameLabel, lookInLabel, start;
    whileModal([&] { ui::saveFileName(nullptr, packageOptions(folder.path(), {})); },
               [&](QWidget* modal) {
                   auto* dialog = qobject_cast<QFileDialog*>(modal);
                   if (!dialog)
                       return;
                   for (QAbstractButton* b : dialog->findChild<QDialogButtonBox*>()->buttons())
                       buttons << b->text();
                   fileNameLabel =
                       dialog->findChild<QLabel*>(QStringLiteral("fileNameLabel"))->text();
                   lookInLabel = dialog->findChild<QLabel*>(QStringLiteral("lookInLabel"))->text();
                   start = dialog->directory().absolutePath();
                   dialog->reject();
               });
    buttons.sort();
    EXPECT_EQ(buttons, QStringList({QStringLiteral("保存(&S)"), QStringLiteral("取消")}));
    EXPECT_TRUE(fileNameLabel.startsWith(QStringLiteral("文件名"))) << fileNameLabel.toStdString();
    EXPECT_TRUE(lookInLabel.startsWith(QStringLiteral("查找范围"))) << lookInLabel.toStdString();
    EXPECT_EQ(start, QDir(folder.path()).absolutePath());

    QLineEdit box;
    const std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    QStringList actions;
    for (const QAction* a : menu->actions())
        if (!a->isSeparator())
            actions << a->text().section(u'\t', 0, 0);
    EXPECT_TRUE(actions.contains(QStringLiteral("撤消(&U)"))) << actions.join(u' ').toStdString();
    EXPECT_TRUE(actions.contains(QStringLiteral("粘贴(&P)"))) << actions.join(u' ').toStdString();

    // A date picker's calendar names its months in Chinese.
    QCalendarWidget calendar;
    calendar.setCurrentPage(2026, 12);
    EXPECT_EQ(calendar.findChild<QToolButton*>(QStringLiteral("qt_calendar_monthbutton"))->text(),
              QStringLiteral("十二月"));
}

// Every word of Qt's file dialog is Chinese, the names of file types and the dates in the
// list included, whatever the system's language; and its columns show them whole.
TEST(Dialogs, TheFileListSpeaksChineseInColumnsThatFit) {
    QTemporaryDir dir;
    QDir(dir.path()).mkdir(QStringLiteral("往年材料"));
    QFile package(dir.filePath(QStringLiteral("林海CW2024-101.esp")));
    ASSERT_TRUE(package.open(QIODevice::WriteOnly));
    package.write(QByteArray(3000, 'x'));
    package.close();
    const QDateTime modified(QDate(2025, 3, 8), QTime(9, 5));
    ASSERT_TRUE(package.open(QIODevice::ReadOnly));
    ASSERT_TRUE(package.setFileTime(modified, QFileDevice::FileModificationTime));
    package.close();
    ASSERT_EQ(QFileInfo(package.fileName()).lastModified(), modified);

    ui::FileDialogOptions o;
    o.title = QStringLiteral("打开上报文件");
    o.filter = QStringLiteral("上报文件|*.esp");
    o.folder = dir.path();
    QStringList words;          // what the dialog shows, file names and sizes ("2.9 KB") aside
    QStringList typeOf, dateOf; // of the folder and the package, in the list's order
    std::vector<std::pair<int, int>> widths; // per column: shown, needed
    int rightEdge = 0, viewWidth = 0;
    int polls = 0;
    whileModal(
        [&] { ui::openFileName(nullptr, o); },
        [&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            auto* view =
                dialog ? dialog->findChild<QTreeView*>(QStringLiteral("treeView")) : nullptr;
            if (!view)
                return;
            const QAbstractItemModel* model = view->model();
            // The list fills from another thread.
            if (model->rowCount(view->rootIndex()) < 2 && ++polls < 400)
                return;
            for (int column = 0; column < model->columnCount(); ++column)
                words << model->headerData(column, Qt::Horizontal).toString();
            for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                typeOf << model->index(row, 2, view->rootIndex()).data().toString();
                dateOf << model->index(row, 3, view->rootIndex()).data().toString();
            }
            words << typeOf << dateOf;
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                if (label->isVisible())
                    words << label->text();
            for (const QAbstractButton* button : dialog->findChildren<QAbstractButton*>())
                if (button->isVisible())
                    words << button->text() << button->toolTip();
            for (const QComboBox* list : dialog->findChildren<QComboBox*>())
                if (list->isVisible() && list->objectName() != u"lookInCombo")
                    for (int i = 0; i < list->count(); ++i)
                        words << list->itemText(i);
            QHeaderView* header = view->header();
            // A cell needs its text and the margins on both sides.
            const int margins =
                2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1);
            for (int column = 0; column < model->columnCount(); ++column) {
                int needed = header->sectionSizeHint(column);
                for (int row = 0; row < model->rowCount(view->rootIndex()); ++row) {
                    const QString text =
                        model->index(row, column, view->rootIndex()).data().toString();
                    needed =
                        std::max(needed, view->fontMetrics().horizontalAdvance(text) + margins);
                }
                widths.emplace_back(header->sectionSize(column), needed);
            }
            rightEdge = header->sectionViewportPosition(model->columnCount() - 1) +
                        header->sectionSize(model->columnCount() - 1);
            viewWidth = view->viewport()->width();
            dialog->reject();
        });
    ASSERT_EQ(typeOf.size(), 2) << "the list did not fill";
    EXPECT_TRUE(typeOf.contains(QStringLiteral("文件夹"))) << typeOf.join(u' ').toStdString();
    EXPECT_TRUE(typeOf.contains(QStringLiteral("上报文件"))) << typeOf.join(u' ').toStdString();
    EXPECT_TRUE(dateOf.contains(QStringLiteral("2025/3/8 09:05")))
        << dateOf.join(u' ').toStdString();
    // Patterns such as "*.esp" are no words.
    static const QRegularExpression english(QStringLiteral("(?<![*.])\\b[A-Za-z]{2,}\\b"));
    for (const QString& text : words)
        EXPECT_FALSE(english.match(text).hasMatch()) << text.toStdString();
    ASSERT_EQ(widths.size(), 4u);
    for (size_t column = 1; column < widths.size(); ++column)
        EXPECT_GE(widths[column].first, widths[column].second) << "column " << column;
    EXPECT_LE(rightEdge, viewWidth);
}

// A name typed without ".esp" is saved with it, and the overwrite question is about that
// name, whether the name has a dot or not: "否" returns to the dialog, "是" takes it.
TEST(Dialogs, AddsTheExtensionAndAsksAboutTheNameWithIt) {
    QTemporaryDir folder;
    QFile existing(folder.filePath(QStringLiteral("报告.esp")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();

    // A fresh name: the extension only.
    QString chosen;
    whileModal([&] { chosen = ui::saveFileName(nullptr, packageOptions(folder.path(), {})); },
               [&](QWidget* modal) {
                   if (auto* dialog = qobject_cast<QFileDialog*>(modal);
                       dialog && dialog->isVisible())
                       accept(dialog, QStringLiteral("新报告"));
               });
    EXPECT_EQ(chosen, folder.filePath(QStringLiteral("新报告.esp")));

    // Without a dot the dialog completes the name and asks itself; with one (a contract number
    // "2023.15") the extension is added afterwards and the question asked then.
    QFile dotted(folder.filePath(QStringLiteral("报告2023.15.esp")));
    ASSERT_TRUE(dotted.open(QIODevice::WriteOnly));
    dotted.close();
    const struct {
        QString typed, answer;
    } cases[] = {{QStringLiteral("报告"), QStringLiteral("否(&N)")},
                 {QStringLiteral("报告"), QStringLiteral("是(&Y)")},
                 {QStringLiteral("报告2023.15"), QStringLiteral("否(&N)")},
                 {QStringLiteral("报告2023.15"), QStringLiteral("是(&Y)")}};
    for (const auto& c : cases) {
        const QString typed = c.typed;
        const QString answer = c.answer;
        SCOPED_TRACE((typed + u' ' + answer).toStdString());
        QStringList questions;
        int accepted = 0;
        whileModal([&] { chosen = ui::saveFileName(nullptr, packageOptions(folder.path(), {})); },
                   [&](QWidget* modal) {
                       if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                           questions << box->text();
                           for (QAbstractButton* b : box->buttons())
                               if (b->text() == answer)
                                   QTest::mouseClick(b, Qt::LeftButton);
                           return;
                       }
                       auto* dialog = qobject_cast<QFileDialog*>(modal);
                       if (!dialog || !dialog->isVisible())
                           return;
                       // After "否" the dialog is back: cancelling it ends the command.
                       if (accepted++ == 0)
                           accept(dialog, typed);
                       else
                           dialog->reject();
                   });
        ASSERT_EQ(questions.size(), 1);
        const QString name = typed + QStringLiteral(".esp");
        EXPECT_TRUE(questions[0].startsWith(name + QStringLiteral(" 已存在")))
            << questions[0].toStdString();
        EXPECT_EQ(chosen.toStdString(),
                  (answer.startsWith(u'是') ? folder.filePath(name) : QString()).toStdString());
    }
}

TEST(Dialogs, RemembersTheFolderOfTheLastPackage) {
    testing_support::TempProgramFolder program;
    auto elsewhere = std::make_unique<QTemporaryDir>();
    ui::rememberPackageFolder(elsewhere->filePath(QStringLiteral("报告.esp")));
    EXPECT_EQ(ui::packageFolder(), elsewhere->path());
    // A folder that is gone sends the dialogs back to the program folder.
    elsewhere.reset();
    EXPECT_EQ(ui::packageFolder(), store::packageFolder());
}
