#include "TestSupport.h"

#include "store/Paths.h"
#include "store/ReportDoc.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QDialogButtonBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace testing_support {

namespace {
// Without the mnemonic: "是(&Y)", Qt's translated "是(Y)" and "是" are one answer.
QString plain(QString s) {
    s.remove(u'&');
    static const QRegularExpression mnemonic(QStringLiteral(R"(\([A-Za-z]\)$)"));
    return s.remove(mnemonic);
}

bool clickButton(QMessageBox* box, const QString& answer) {
    for (QAbstractButton* b : box->buttons()) {
        if (plain(b->text()) == plain(answer)) {
            QTest::mouseClick(b, Qt::LeftButton);
            return true;
        }
    }
    return false;
}
} // namespace

TempProgramFolder::TempProgramFolder(bool withResources) {
    EXPECT_TRUE(dir_.isValid());
    if (withResources) {
        const QString from = QStringLiteral(JXBG_PROGRAM_DIR);
        QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString src = it.next();
            const QString rel = QDir(from).relativeFilePath(src);
            // Only the delivered files, never the executable or an earlier run's work.
            if (QFileInfo(src).isExecutable() || rel == u"Data.xml" || rel.startsWith(u"attach"))
                continue;
            QDir().mkpath(QFileInfo(file(rel)).path());
            QFile::copy(src, file(rel));
        }
    }
    store::setProgramFolder(dir_.path());
    store::discardReport();
}

TempProgramFolder::~TempProgramFolder() {
    store::discardReport();
    // Read-only files a test left behind must not keep the folder from going.
    QDirIterator it(dir_.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        QFile::setPermissions(it.next(), QFile::ReadOwner | QFile::WriteOwner);
}

void TempProgramFolder::write(const QString& relative, const QByteArray& bytes) const {
    QDir().mkpath(QFileInfo(file(relative)).path());
    QFile f(file(relative));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

QByteArray TempProgramFolder::read(const QString& relative) const {
    QFile f(file(relative));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

bool TempProgramFolder::exists(const QString& relative) const {
    return QFileInfo::exists(file(relative));
}

std::vector<SeenMessage> answerMessages(const std::function<void()>& action,
                                        const QStringList& answers) {
    std::vector<SeenMessage> seen;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        // A file dialog's own questions belong to answerFileDialog.
        if (!box || !box->isVisible() || qobject_cast<QFileDialog*>(box->parentWidget()))
            return;
        seen.push_back({box->windowTitle(), box->text(), static_cast<int>(box->icon())});
        const size_t index = seen.size() - 1;
        if (index < static_cast<size_t>(answers.size()) &&
            clickButton(box, answers[static_cast<qsizetype>(index)]))
            return;
        if (QAbstractButton* escape = box->escapeButton())
            QTest::mouseClick(escape, Qt::LeftButton);
        else
            box->reject();
    });
    timer.start();
    action();
    timer.stop();
    return seen;
}

void typeText(QWidget* widget, const QString& text);

void answerFileDialog(const std::function<void()>& action, const QString& fileName,
                      const QString& overwriteAnswer) {
    bool typed = false;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // Only the dialog's own questions are answered here; other boxes are the caller's.
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            if (qobject_cast<QFileDialog*>(box->parentWidget()) &&
                !clickButton(box, overwriteAnswer))
                box->reject();
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        if (!dialog || typed)
            return;
        typed = true;
        if (fileName.isEmpty()) {
            dialog->reject();
            return;
        }
        auto* edit = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        ASSERT_NE(edit, nullptr);
        // Pasted rather than typed: typing a path key by key lets the path completer rewrite it.
        edit->setText(fileName);
        // The dialog's own button waits for its folder model to load in the background;
        // accepting directly runs the same checks (including the overwrite question).
        if (edit->completer() && edit->completer()->popup())
            edit->completer()->popup()->hide();
        // Queued, so the overwrite question it may ask is answered by this same timer.
        QMetaObject::invokeMethod(dialog, "accept", Qt::QueuedConnection);
    });
    timer.start();
    action();
    timer.stop();
}

void typeText(QWidget* widget, const QString& text) {
    for (const QChar c : text) {
        if (c.unicode() >= 0x20 && c.unicode() < 0x7F) {
            QTest::keyClick(widget, static_cast<char>(c.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::Press, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
            QTest::sendKeyEvent(QTest::Release, widget, Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        }
    }
}

QWidget* findByName(QWidget* root, const QString& objectName) {
    if (root->objectName() == objectName)
        return root;
    return root->findChild<QWidget*>(objectName);
}

} // namespace testing_support
