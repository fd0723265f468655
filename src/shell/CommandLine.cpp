/*
 * Turns the program's arguments into a CommandLine and runs the modes that need no window, with
 * every message in Chinese. Options holds each option once, so parseCommandLine and helpText work
 * from the same list. parseCommandLine lets help and version win over everything else, then
 * rejects unknown options, bad values and wrong combinations with a reason. runWithoutWindow
 * prints help, version or that reason, or else starts an offscreen QGuiApplication and a temporary
 * work folder before handing over to runCheck or runReport.
 */
#include "CommandLine.h"

#include "HeadlessCheck.h"
#include "HeadlessReport.h"
#include "store/Paths.h"
#include "store/ui/Dialogs.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>

namespace shell {
namespace {

// Each option once, for the parser and the help alike. Help and version are ours too:
// QCommandLineParser's own describe themselves in English.
struct Options {
    // An option without a value name is a flag; a "\n" in a description marks where helpText
    // continues on an indented line.
    QCommandLineOption check{QStringLiteral("check"),
                             QStringLiteral("检查每个上报文件中的结项报告是否完整。")};
    QCommandLineOption csv{QStringLiteral("csv"),
                           QStringLiteral("与 --check 一起使用：检查结果另存为 CSV 表格。"),
                           QStringLiteral("结果.csv")};
    QCommandLineOption jobs{QStringLiteral("jobs"),
                            QStringLiteral("与 --check 一起使用：同时检查的文件数，\n"
                                           "默认为处理器的核数。"),
                            QStringLiteral("N")};
    QCommandLineOption report{QStringLiteral("report"),
                              QStringLiteral("由上报文件生成结项报告，与“生成结项报告”\n"
                                             "和“导出PDF”所得相同。")};
    QCommandLineOption output{{QStringLiteral("o"), QStringLiteral("output")},
                              QStringLiteral("与 --report 一起使用：报告写入此文件，扩展名\n"
                                             ".doc 为 Word 报告，.pdf 为 PDF 文件。"),
                              QStringLiteral("文件")};
    QCommandLineOption help{{QStringLiteral("h"), QStringLiteral("help")},
                            QStringLiteral("显示本帮助后退出。")};
    QCommandLineOption version{{QStringLiteral("v"), QStringLiteral("version")},
                               QStringLiteral("显示版本后退出。")};

    // helpText pairs its rows with this list by index, so this order is also the order of the
    // help.
    QList<QCommandLineOption> all() const {
        return {check, csv, jobs, report, output, help, version};
    }
};

// "o" becomes "-o" and "output" becomes "--output".
QString dashed(const QString& name) {
    return (name.size() == 1 ? QStringLiteral("-") : QStringLiteral("--")) + name;
}

// Columns a terminal gives the text: Chinese characters and full-width signs take two.
int columns(const QString& text) {
    int n = 0;
    for (const QChar c : text)
        n += c.unicode() >= 0x1100 ? 2 : 1;
    return n;
}

// QCommandLineParser says what is wrong with a value only in English words.
QString valueError(const QStringList& arguments, const Options& options) {
    for (const QString& argument : arguments.mid(1)) {
        if (argument == u"--")
            break;
        if (!argument.startsWith(u'-') || !argument.contains(u'='))
            continue;
        const QString name = argument.section(u'=', 0, 0);
        for (const QCommandLineOption& option : options.all())
            if (option.valueName().isEmpty() &&
                option.names().contains(name.mid(name.startsWith(u"--") ? 2 : 1)))
                return QStringLiteral("选项 %1 不带取值。").arg(name);
    }
    return QStringLiteral("选项 %1 后面缺少取值。").arg(arguments.last());
}

// Writes UTF-8 whatever the locale's encoding is.
void print(std::FILE* stream, const QString& text) {
    std::fputs(text.toUtf8().constData(), stream);
}

} // namespace

CommandLine parseCommandLine(const QStringList& arguments) {
    const Options o;
    QCommandLineParser parser;
    // "-platform xcb" is one of Qt's options, not "-p -l -a ...".
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.addOptions(o.all());
    // The result is kept so that unknown options are reported before any value error.
    const bool parsed = parser.parse(arguments);

    CommandLine line;
    if (parser.optionNames().isEmpty())
        return line;
    // Help and version return before any other check, so "--help --bogus" still prints the help.
    if (parser.isSet(o.help)) {
        line.mode = CommandLine::Mode::Help;
        return line;
    }
    if (parser.isSet(o.version)) {
        line.mode = CommandLine::Mode::Version;
        return line;
    }
    // Each rejection records the reason and returns a copy of line.
    const auto invalid = [&line](const QString& why) {
        line.mode = CommandLine::Mode::Invalid;
        line.error = why;
        return line;
    };
    // Names are given back with their dashes and joined by "、": "-x" and "--foo" give
    // "没有这个选项：-x、--foo。".
    if (!parser.unknownOptionNames().isEmpty()) {
        QStringList names;
        for (const QString& name : parser.unknownOptionNames())
            names << dashed(name);
        return invalid(QStringLiteral("没有这个选项：%1。").arg(names.join(QStringLiteral("、"))));
    }
    if (!parsed)
        return invalid(valueError(arguments, o));

    const bool check = parser.isSet(o.check);
    const bool report = parser.isSet(o.report);
    line.files = parser.positionalArguments();
    if (check && report)
        return invalid(QStringLiteral("--check 和 --report 不能同时使用。"));
    if (!check && (parser.isSet(o.csv) || parser.isSet(o.jobs)))
        return invalid(QStringLiteral("--csv 和 --jobs 只能与 --check 一起使用。"));
    if (!report && parser.isSet(o.output))
        return invalid(QStringLiteral("-o 只能与 --report 一起使用。"));

    if (check) {
        if (line.files.isEmpty())
            return invalid(QStringLiteral("请在 --check 后给出要检查的上报文件。"));
        line.csvPath = parser.value(o.csv);
        if (parser.isSet(o.csv) && line.csvPath.isEmpty())
            return invalid(QStringLiteral("请在 --csv 后给出 CSV 文件名。"));
        // The default is the processor's thread count, at least 1.
        line.jobs = std::max(1, QThread::idealThreadCount());
        if (parser.isSet(o.jobs)) {
            bool number = false;
            // toInt rejects "", "4x" and numbers outside int; 0 and negatives are rejected below.
            line.jobs = parser.value(o.jobs).toInt(&number);
            if (!number || line.jobs < 1)
                return invalid(QStringLiteral("--jobs 的取值应是正整数，而不是“%1”。")
                                   .arg(parser.value(o.jobs)));
        }
        line.mode = CommandLine::Mode::Check;
        return line;
    }
    // Only the report is left.
    if (line.files.size() != 1)
        return invalid(line.files.isEmpty()
                           ? QStringLiteral("请在 --report 后给出一个上报文件。")
                           : QStringLiteral("--report 一次只能生成一个上报文件的报告。"));
    line.output = parser.value(o.output);
    if (line.output.isEmpty())
        return invalid(QStringLiteral("请用 -o 给出报告的输出文件（.doc 或 .pdf）。"));
    // An output whose extension reportFormatOf does not recognise is rejected here rather than
    // after the report has been built.
    if (!reportFormatOf(line.output))
        return invalid(
            QStringLiteral("输出文件的扩展名应是 .doc（Word 报告）或 .pdf（PDF 文件）。"));
    line.mode = CommandLine::Mode::Report;
    return line;
}

// Two passes: the first finds the widest names column, the second pads every row to it plus two
// spaces. Continuation lines of a description are indented by 2 + width + 2 so they line up; a
// width of 16 gives 20 spaces.
QString helpText() {
    QStringList rows;
    int width = 0;
    const Options o;
    const QList<QCommandLineOption> all = o.all();
    for (const QCommandLineOption& option : all) {
        QStringList names;
        for (const QString& name : option.names())
            names << dashed(name);
        QString row = names.join(QStringLiteral(", "));
        if (!option.valueName().isEmpty())
            row += QStringLiteral(" <%1>").arg(option.valueName());
        rows << row;
        width = std::max(width, columns(row));
    }
    QString options;
    const QString indent(2 + width + 2, u' ');
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // width is the maximum, so the pad is always at least two spaces.
        const QString pad(width - columns(rows[i]) + 2, u' ');
        QString description = all[i].description();
        description.replace(u'\n', u'\n' + indent);
        options += QStringLiteral("  ") + rows[i] + pad + description + u'\n';
    }
    return QStringLiteral(
               "用法：jxbg [上报文件.esp]\n"
               "      jxbg --check 上报文件.esp... [--csv 结果.csv] [--jobs N]\n"
               "      jxbg --report 上报文件.esp -o 报告.doc|报告.pdf\n"
               "\n"
               "澄湾市科技计划项目结项报告填写软件。不带选项时打开程序窗口，给出上报文件时\n"
               "在启动提示之后打开它。--check 和 --report 不打开窗口，也不需要图形显示；\n"
               "它们只读取上报文件，不改动它，也不改动程序的工作文件。\n"
               "\n"
               "选项：\n") +
           options +
           QStringLiteral("\n"
                          "退出状态：\n"
                          "  0  报告全部完整，或报告已生成。\n"
                          "  1  检查发现问题，或报告没有生成（例如输出文件无法写入）。\n"
                          "  2  有文件不能作为上报文件读取，或命令行有误。\n"
                          "\n"
                          "详见 man jxbg。\n");
}

QString versionText() {
    return QStringLiteral("澄湾市科技计划项目结项报告填写软件（jxbg）版本 %1\n")
        .arg(QStringLiteral(JXBG_VERSION));
}

// Help, version and an invalid line return before any Qt application exists; an invalid line gets
// the same status that the help lists for unreadable files.
int runWithoutWindow(const CommandLine& line, char* programName) {
    switch (line.mode) {
    case CommandLine::Mode::Help:
        print(stdout, helpText());
        return exit_status::kDone;
    case CommandLine::Mode::Version:
        print(stdout, versionText());
        return exit_status::kDone;
    case CommandLine::Mode::Invalid:
        print(stderr, QStringLiteral("jxbg：%1\n用法见 jxbg --help。\n").arg(line.error));
        return exit_status::kUnreadable;
    case CommandLine::Mode::Check:
    case CommandLine::Mode::Report:
    case CommandLine::Mode::Window:
        break;
    }

    // The PDF is drawn with QtGui, which needs a platform; offscreen needs no display, and
    // the user's own arguments never choose another.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Qt's notes to developers, in English, would stand among the reasons given in Chinese.
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type == QtFatalMsg)
            print(stderr, text + u'\n');
    });
    // Qt is given the program name alone, so the user's arguments never reach it. argc and argv
    // have to stay valid as long as app, and they live in the same scope.
    int argc = 1;
    char* argv[] = {programName, nullptr};
    const QGuiApplication app(argc, argv);
    ui::installQtTranslation(QCoreApplication::applicationDirPath());
    // Whatever the run writes besides its output (the unpacked package, the error log) stays
    // out of the user's work folder, which another copy of the program may be using.
    const QTemporaryDir work(QDir::tempPath() + QStringLiteral("/jxbg-XXXXXX"));
    if (!work.isValid()) {
        print(stderr, QStringLiteral("jxbg：无法在临时文件夹 %1 中建立工作文件夹。\n")
                          .arg(QDir::toNativeSeparators(QDir::tempPath())));
        return exit_status::kFailed;
    }
    // The work folder replaces the user's own for everything store writes during this run.
    store::setFolders(QCoreApplication::applicationDirPath(), work.path());
    if (line.mode == CommandLine::Mode::Check)
        return runCheck(line.files, line.csvPath, line.jobs);
    // parseCommandLine allows Report only with exactly one file, so value(0) is that file.
    return runReport(line.files.value(0), line.output);
}

} // namespace shell
