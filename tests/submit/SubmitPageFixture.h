#pragma once

// The submit page in the real main window, shared by the tests of the page and of its parts.

#include "TestSupport.h"
#include "pages/BasicsPage.h"
#include "shell/MainWindow.h"
#include "submit/Form17.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <vector>

class QPushButton;

namespace submit_page {

using submit::Form17;
using testing_support::SeenMessage;
using testing_support::TempProgramFolder;

inline const QString kBase = QStringLiteral("张华CW2008-07");
inline const QString kOk = QStringLiteral("确定");
inline const QString kCancel = QStringLiteral("取消");
inline const QString kYes = QStringLiteral("是(&Y)");
inline const QString kNo = QStringLiteral("否(&N)");
inline const QString kCloseWord = QStringLiteral("如果有word文档打开，请先关闭所有打开的word文档!");
inline const QString kGenerated =
    QStringLiteral("结项报告已生成，请继续提交工作报告和技术报告，然后点击提交生成上报文件！");
inline const QString kNotYetWritten = QStringLiteral("上报文件尚未生成");
inline const QString kSubmitted = QStringLiteral("结项报告书提交成功！");
inline const QString kTooLarge = QStringLiteral("文件超过了系统允许的大小");
inline const QByteArray kPdfHeader = "%PDF-1.4\n";

// A saved report (GB2312) the report's rules find complete, and little else: the project's
// required values, every indicator, the lists saved, one participant, money received, the
// leader first among the members. benefitFigures replaces the six benefit indicators.
QByteArray completeReport(const QString& benefitFigures = QString());
inline const QByteArray kCompleteReport = completeReport();

// The smallest file the pickers take for a PDF: its header, one object with its
// cross-reference and trailer, and its end marker; body goes after the header.
QByteArray pdf(const QByteArray& body = {});
// The smallest Word 2007+ document the pickers take.
QByteArray docx();
// Bytes no compression makes smaller, the same for the same seed.
QByteArray noise(int size, quint32 seed);

QStringList texts(const std::vector<SeenMessage>& seen);
// The last submission file as the settings remember it.
QString espSetting();

// The submit page in the real main window, with the desktop's file opener recorded.
struct Fixture {
    TempProgramFolder folder;
    QTemporaryDir outside; // where the user keeps documents and submission files
    shell::frmMain window;
    Form17* page = nullptr;
    QStringList opened;
    Form17::DocumentOpener savedOpener = Form17::documentOpener();
    std::function<void()> onOpen;

    Fixture();
    ~Fixture();

    // Presses the button; message boxes get `answers`, a file dialog gets `fileName`
    // (cancelled when empty).
    std::vector<SeenMessage> press(QPushButton* button, const QStringList& answers = {},
                                   const QString& fileName = {});
    QString outsideFile(const QString& name, const QByteArray& bytes);
    QStringList attach() const;
    // Records the report in the work folder as printed from the saved report, as generating
    // does, for tests that put a report of their own there.
    void recordReport();
    pages::BasicsPage* form1();
    void choosePlan(const QString& system, const QString& category);
};

} // namespace submit_page
