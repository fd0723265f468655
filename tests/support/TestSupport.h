#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

class QWidget;

namespace testing_support {

// A fresh program folder in a temporary directory, filled with the built program folder's
// files (init.ini, templet/, ...), which the store then uses. Gone after the test.
class TempProgramFolder {
public:
    explicit TempProgramFolder(bool withResources = true);
    ~TempProgramFolder();
    QString path() const { return dir_.path(); }
    QString file(const QString& relative) const { return dir_.path() + u'/' + relative; }
    void write(const QString& relative, const QByteArray& bytes) const;
    QByteArray read(const QString& relative) const;
    bool exists(const QString& relative) const;

private:
    QTemporaryDir dir_;
};

// What a message box showed.
struct SeenMessage {
    QString title;
    QString text;
    int icon = 0; // QMessageBox::Icon
};

// Answers the message boxes that open while `action` runs, in order, by clicking the
// button with the given text ("确定", "取消", "是(&Y)", "否(&N)"); returns what they
// showed. A box beyond the answers given is closed with its escape button and recorded.
std::vector<SeenMessage> answerMessages(const std::function<void()>& action,
                                        const QStringList& answers = {});

// Runs `action`; the file dialog that opens gets `fileName` typed in and accepted, or is
// cancelled when fileName is empty. Message boxes raised by the dialog itself (overwrite
// question) are answered with `overwriteAnswer`.
void answerFileDialog(const std::function<void()>& action, const QString& fileName,
                      const QString& overwriteAnswer = QStringLiteral("是"));

QWidget* findByName(QWidget* root, const QString& objectName);

// Types text into a widget key by key. Characters beyond ASCII (Chinese text, full-width
// signs) arrive as key events carrying that text, as an input method commits them.
void typeText(QWidget* widget, const QString& text);

} // namespace testing_support

// Readable failure output for Qt strings.
#include <ostream>
inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QByteArray& b, std::ostream* os) {
    *os << '"' << b.toStdString() << '"';
}
