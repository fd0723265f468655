// Renders every page of the main window, filled with a realistic report, into PNG files, so a
// change can be looked at without a display:
//   render_pages <program folder copy> <output folder> [--empty] [--screen WxH@scale] [Form…]
// Each page gives <Form>.png: the whole main window showing it, as on a screen of 1920×1080
// at 100%, or of the size and scaling --screen names (for instance 1366x768@1.25), where the
// window takes the size that screen leaves it. --empty leaves the pages as a new report shows
// them. The program folder should be a copy of the built one: pages may write into it.

#include "shell/MainWindow.h"
#include "shell/Startup.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>

namespace {

using Rows = std::function<QString(int)>;

// Writes values into named controls on the main window's pages; it keeps a reference, so the
// window has to outlive it.
class Filler {
public:
    explicit Filler(shell::frmMain& window) : window_(window) {}

    // Puts value into the control as a loaded report would; dates are ISO.
    void set(const QString& form, const QString& control, const QString& value) {
        // page can be null for an unknown form name; a missing form or control is reported on
        // stderr and skipped, so one renamed control does not stop the render.
        QWidget* page = window_.page(form);
        QWidget* w = page ? page->findChild<QWidget*>(control) : nullptr;
        if (!w) {
            std::fprintf(stderr, "no control %s/%s\n", qPrintable(form), qPrintable(control));
            return;
        }
        if (auto* box = qobject_cast<QLineEdit*>(w)) {
            box->setText(value);
            // The cursor goes to the start so that a value longer than its box shows its beginning
            // in the picture, not its end.
            box->setCursorPosition(0);
        } else if (auto* text = qobject_cast<QPlainTextEdit*>(w)) {
            text->setPlainText(value);
        } else if (auto* list = qobject_cast<QComboBox*>(w)) {
            // findText gives -1 for a text that is not in the list, which leaves the combo box
            // with no selection.
            list->setCurrentIndex(list->findText(value));
        } else if (auto* picker = qobject_cast<QDateEdit*>(w)) {
            // A value that is not an ISO date gives an invalid QDate.
            picker->setDate(QDate::fromString(value, Qt::ISODate));
        }
    }
    // Rows 0 … count - 1 of a list: control_r gets value(r).
    void rows(const QString& form, int count,
              const std::vector<std::pair<QString, Rows>>& columns) {
        // Rows run in the outer loop, so each row gets every column; control "txtName" at r = 3
        // becomes "txtName_3".
        for (int r = 0; r < count; ++r)
            for (const auto& [control, value] : columns)
                set(form, QStringLiteral("%1_%2").arg(control).arg(r), value(r));
    }

private:
    shell::frmMain& window_;
};

Rows pick(const QStringList& items) {
    // Cycles through the items: with two of them, rows 0, 2 and 4 get the first and rows 1, 3 and
    // 5 the second.
    return [items](int r) { return items[r % items.size()]; };
}
Rows numbered(const QString& pattern) {
    // The row number is 1-based, so row 0 with "第%1版" gives "第1版" and row 9 gives "第10版".
    return [pattern](int r) { return pattern.arg(r + 1); };
}
Rows dates(QDate first, int stepDays) {
    // Each row moves stepDays on from first, and a negative step goes back in time: Form8 starts
    // at 2009-06-30 with -29, so row 1 is 2009-06-01.
    return [first, stepDays](int r) {
        return first.addDays(qint64(stepDays) * r).toString(Qt::ISODate);
    };
}

// Long enough to fill and wrap the multi-line boxes; cuts of it with left() fill the shorter ones.
const QString kNarrative = QStringLiteral(
    "项目在近岸海域布设多参数监测浮标6套、岸基监测站3座，建成覆盖主要养殖区和入海河口的赤潮"
    "立体监测网络，实现叶绿素、溶解氧、营养盐等14项要素的连续在线监测；研发基于数据同化的赤潮"
    "预警模型，预警提前期达到72小时，准确率85%；建成预警信息发布平台，向海洋、渔业和环保部门"
    "实时推送预警信息。");

// A report as a user fills it, with the long values that show whether a page is legible: full
// identity numbers, names of five and six characters, standard patent numbers, long titles.
void fillReport(shell::frmMain& w) {
    Filler f(w);
    // Combo values below must match a list entry exactly, or set leaves that combo box unselected.
    const QString f1 = QStringLiteral("Form1");
    f.set(f1, QStringLiteral("txtXmmc"),
          QStringLiteral("近海赤潮立体监测与智能预警关键技术研究及业务化示范应用"));
    f.set(f1, QStringLiteral("cmbJTFS"), QStringLiteral("函审验收"));
    f.set(f1, QStringLiteral("cmbJHTX"), QStringLiteral("十一五计划体系"));
    f.set(f1, QStringLiteral("cmbJhlb"), QStringLiteral("产业技术攻关计划"));
    f.set(f1, QStringLiteral("cmbXMLB"), QStringLiteral("一般项目"));
    f.set(f1, QStringLiteral("cmbLymc"), QStringLiteral("生物医药"));
    f.set(f1, QStringLiteral("cmbJsly"), QStringLiteral("海洋科技"));
    f.set(f1, QStringLiteral("txtHtbh"), QStringLiteral("CW2007-KJ-033"));
    f.set(f1, QStringLiteral("txtDate1"), QStringLiteral("2007-03-01"));
    f.set(f1, QStringLiteral("txtDate2"), QStringLiteral("2009-12-01"));
    f.set(f1, QStringLiteral("txtDate3"), QStringLiteral("2010-02-01"));
    f.set(f1, QStringLiteral("txtDW"), QStringLiteral("澄湾市海洋环境监测中心"));
    f.set(f1, QStringLiteral("txtFzr"), QStringLiteral("欧阳娜仁其格"));
    f.set(f1, QStringLiteral("txtUnitCode"), QStringLiteral("913702021234567883"));

    for (const char* form : {"Form2", "Form3"}) {
        // Form2 and Form3 get the same text: the first 150 characters in one box and the whole
        // narrative in the other.
        f.set(QString::fromLatin1(form), QStringLiteral("txtHtgd"), kNarrative.left(150));
        f.set(QString::fromLatin1(form), QStringLiteral("txtSjwc"), kNarrative);
    }
    // Twice the narrative, so these boxes overflow and show whether they scroll.
    for (const char* form : {"Form10", "Form13"})
        f.set(QString::fromLatin1(form), QStringLiteral("txtDoc"), kNarrative + kNarrative);

    const QString f4 = QStringLiteral("Form4");
    // Names and values are plain ASCII, so they are kept as C strings and read as Latin-1 when
    // set.
    const std::pair<const char*, const char*> benefits[] = {
        {"txtXs_HT", "1250.5"},  {"txtLs_HT", "310.25"}, {"txtCK_HT", "88"},
        {"txtXs_SJ", "1380.75"}, {"txtLs_SJ", "402.5"},  {"txtCK_SJ", "96.3"}};
    for (const auto& [control, value] : benefits)
        f.set(f4, QString::fromLatin1(control), QString::fromLatin1(value));
    const std::pair<const char*, const char*> work[] = {
        {"txtFb_HT", "10"}, {"txtCB_HT", "2"}, {"txtSq_HT", "8"}, {"txtPy_HT", "7"},
        {"txtFb_SJ", "12"}, {"txtCb_SJ", "3"}, {"txtSq_SJ", "9"}, {"txtPy_SJ", "10"}};
    for (const auto& [control, value] : work)
        f.set(QStringLiteral("Form4_1"), QString::fromLatin1(control), QString::fromLatin1(value));
    for (const char* form : {"Form4", "Form4_1", "Form4_2"}) {
        f.set(QString::fromLatin1(form), QStringLiteral("txtGD"), kNarrative.left(120));
        // Form4_2 names its box "TxtWC" with a capital T while the other two use "txtWC";
        // findChild compares object names exactly.
        f.set(QString::fromLatin1(form),
              QString::fromLatin1(QByteArray(form) == "Form4_2" ? "TxtWC" : "txtWC"),
              kNarrative.left(200));
    }

    const QString f5 = QStringLiteral("Form5");
    // Ten rows of each list below; numbered with "ZL2023101234%1.7" gives "ZL20231012341.7" for
    // row 0 and "ZL202310123410.7" for row 9.
    f.rows(f5, 10,
           {{QStringLiteral("txtName"),
             numbered(QStringLiteral("一种赤潮监测浮标的锚系装置及其布放回收方法（%1）"))},
            {QStringLiteral("txtNo"), numbered(QStringLiteral("ZL2023101234%1.7"))},
            {QStringLiteral("txtDate"), dates(QDate(2008, 1, 15), 41)},
            {QStringLiteral("txtGB"), pick({QStringLiteral("中国"), QStringLiteral("美国")})},
            {QStringLiteral("txtLB"),
             pick({QStringLiteral("发明专利"), QStringLiteral("实用新型")})}});

    const QString f6 = QStringLiteral("Form6");
    f.rows(f6, 10,
           {{QStringLiteral("txtName"),
             numbered(QStringLiteral("近岸海域赤潮生消过程的多源遥感反演与数值模拟研究（%1）"))},
            {QStringLiteral("txtGB"),
             pick({QStringLiteral("《海洋与湖沼》"), QStringLiteral("Journal of Marine Systems")})},
            {QStringLiteral("txtNo"), numbered(QStringLiteral("第3%1卷第2期"))},
            {QStringLiteral("txtDate"), dates(QDate(2008, 2, 29), 47)}});

    const QString f7 = QStringLiteral("Form7");
    // Names repeat every three rows through pick, and the number column runs from 24 to 33.
    f.rows(
        f7, 10,
        {{QStringLiteral("txtName"),
          pick({QStringLiteral("王海"), QStringLiteral("司马相如"), QStringLiteral("欧阳娜仁")})},
         {QStringLiteral("txtNo"), [](int r) { return QString::number(24 + r); }},
         {QStringLiteral("txtDate"), dates(QDate(2007, 6, 30), 61)},
         {QStringLiteral("txtGB"), numbered(QStringLiteral("澄湾大学海洋与大气学院物理海洋%1班"))},
         {QStringLiteral("cmbQtxw"), pick({QStringLiteral("博士后"), QStringLiteral("硕士")})}});

    f.rows(QStringLiteral("Form8"), 10,
           {{QStringLiteral("txtName"), numbered(QStringLiteral("赤潮预警业务化模型第%1版"))},
            {QStringLiteral("txtNo"), numbered(QStringLiteral("澄湾市科学技术局（%1）"))},
            {QStringLiteral("txtDate"), dates(QDate(2009, 6, 30), -29)}});
    f.rows(QStringLiteral("Form9"), 10,
           {{QStringLiteral("txtName"), numbered(QStringLiteral("近海赤潮监测预警系统%1"))},
            {QStringLiteral("txtNo"), numbered(QStringLiteral("澄湾市科学技术进步奖（%1）"))},
            {QStringLiteral("cmb1"), pick({QStringLiteral("省部级一等奖")})},
            {QStringLiteral("txtDate"), dates(QDate(2010, 1, 8), -53)}});

    // One sequence shared by every form that uses it: row 0 gives "120.50", row 1 "157.50" and row
    // 6 "342.50".
    const Rows money = [](int r) { return QStringLiteral("%1.50").arg(120 + 37 * r); };
    // Form11 gets seven rows; its txtShiJ runs from "9.75" in row 0 to "63.75" in row 6.
    f.rows(QStringLiteral("Form11"), 7,
           {{QStringLiteral("txtYuS"), money},
            {QStringLiteral("txtPiZH"), numbered(QStringLiteral("%1.25"))},
            {QStringLiteral("txtShiJ"),
             [](int r) { return QStringLiteral("%1.75").arg(9 * (r + 1)); }}});
    // Form12 gets 13 rows and Form12_1 gets 9, with the same columns; txtShiJZ runs from "2.25"
    // and txtPiZH from "0.1" up to "0.13" in Form12's last row.
    for (const auto& [form, rows] : {std::pair{"Form12", 13}, {"Form12_1", 9}})
        f.rows(QString::fromLatin1(form), rows,
               {{QStringLiteral("txtYuS"), numbered(QStringLiteral("%1.5"))},
                {QStringLiteral("txtShiJZ"),
                 [](int r) { return QStringLiteral("%1.25").arg(2 * (r + 1)); }},
                {QStringLiteral("txtHD"), numbered(QStringLiteral("%1.1"))},
                {QStringLiteral("txtPiZH"), numbered(QStringLiteral("0.%1"))},
                {QStringLiteral("txtShiJ"), numbered(QStringLiteral("1.%1"))}});

    const QString f14 = QStringLiteral("Form14");
    f.set(f14, QStringLiteral("txt1"), QStringLiteral("486.5"));
    f.set(f14, QStringLiteral("txt2"), QStringLiteral("55"));
    // Two single boxes and then ten rows; txtDJ runs from "5.5" in row 0 to "32.5" in row 9, and
    // the dates step 17 days from 2008-11-20.
    f.rows(f14, 10,
           {{QStringLiteral("txtName"), numbered(QStringLiteral("多参数水质在线分析仪（%1型）"))},
            {QStringLiteral("txtSize"), numbered(QStringLiteral("WQ-%1000A/B-Pro"))},
            {QStringLiteral("txtGB"), pick({QStringLiteral("美国"), QStringLiteral("德国")})},
            {QStringLiteral("txtCJ"), numbered(QStringLiteral("澄湾海洋仪器制造有限公司第%1分厂"))},
            {QStringLiteral("txtDate"), dates(QDate(2008, 11, 20), 17)},
            {QStringLiteral("txtDJ"), [](int r) { return QStringLiteral("%1.5").arg(5 + 3 * r); }},
            {QStringLiteral("txtNum"), numbered(QStringLiteral("%1"))},
            {QStringLiteral("txtAddr"), numbered(QStringLiteral("监测中心%1号实验室"))}});

    const QString f15 = QStringLiteral("Form15");
    f.rows(f15, 4,
           {{QStringLiteral("txtDW"),
             pick({QStringLiteral("澄湾市海洋环境监测中心"), QStringLiteral("澄湾大学海洋学院")})},
            {QStringLiteral("txtDM"),
             pick({QStringLiteral("913702021234567883"), QStringLiteral("45678901-2")})},
            {QStringLiteral("txtWORK"), numbered(QStringLiteral("监测网络建设第%1部分"))}});
    // Each group of counters is filled on its own, with its own row count of 5, 4 and 5.
    f.rows(f15, 5, {{QStringLiteral("txtZS_1"), numbered(QStringLiteral("%1"))}});
    f.rows(f15, 4, {{QStringLiteral("txtZS_2"), numbered(QStringLiteral("%1"))}});
    f.rows(f15, 5, {{QStringLiteral("txtZS_3"), numbered(QStringLiteral("%1"))}});

    // Twelve rows, more than the other lists, with names cycling through four entries of different
    // lengths.
    f.rows(
        QStringLiteral("Form16"), 12,
        {{QStringLiteral("txtName"),
          pick({QStringLiteral("欧阳娜仁其格"), QStringLiteral("林涛"), QStringLiteral("司马相如"),
                QStringLiteral("阿依古丽")})},
         {QStringLiteral("txtNo"),
          [](int r) { return QStringLiteral("37020219%10101%2X").arg(70 + r).arg(100 + r); }},
         {QStringLiteral("cmbZW"), pick({QStringLiteral("课题组长"), QStringLiteral("技术骨干")})},
         {QStringLiteral("cmbZC"),
          pick({QStringLiteral("教授级高级工程师"), QStringLiteral("助理研究员")})},
         {QStringLiteral("txtSzdw"),
          pick({QStringLiteral("澄湾市海洋环境监测中心"), QStringLiteral("澄湾大学海洋学院")})},
         {QStringLiteral("txtGZ"), numbered(QStringLiteral("浮标数据采集与质量控制第%1项"))}});
}

} // namespace

int main(int argc, char* argv[]) {
    // The screen and its scaling are fixed before the application object exists.
    QString screen = QStringLiteral("1920x1080@1");
    // Only pairs in which a value follows "--screen" are counted, and a later one replaces an
    // earlier one; this runs before the application object reads the platform settings.
    for (int i = 1; i + 1 < argc; ++i)
        if (QByteArray(argv[i]) == "--screen")
            screen = QString::fromLocal8Bit(argv[i + 1]);
    const QStringList size = screen.section(u'@', 0, 0).split(u'x');
    const QString scale = screen.section(u'@', 1, 1);
    // The configuration file has to exist while QApplication starts; the temporary folder removes
    // it when main returns.
    QTemporaryDir configFolder;
    const QString config = configFolder.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    if (size.size() != 2 || scale.isEmpty() || !file.open(QIODevice::WriteOnly)) {
        std::fprintf(stderr, "--screen wants WIDTHxHEIGHT@SCALE, for instance 1366x768@1.25\n");
        return 2;
    }
    // Describes one screen at 96 dpi with no device-pixel ratio of its own, so the scaling comes
    // only from QT_SCALE_FACTOR; width and height go in as the text given, unchecked.
    file.write(QStringLiteral("{\"screens\": [{\"name\": \"screen\", \"x\": 0, \"y\": 0, "
                              "\"width\": %1, \"height\": %2, \"dpi\": 96, \"dpr\": 1}]}")
                   .arg(size[0], size[1])
                   .toUtf8());
    file.close();
    // The offscreen platform reads the screen geometry from the file named after configfile.
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(config));
    qputenv("QT_SCALE_FACTOR", scale.toLatin1());

    QApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments();
    // Switches are taken out so the positions hold: args[1] is the program folder, args[2] the
    // output folder, and anything after them names forms.
    const bool empty = args.removeAll(QStringLiteral("--empty")) > 0;
    // Index 0 is the program itself, hence at > 0; removing two entries drops the switch and its
    // value.
    if (const qsizetype at = args.indexOf(QStringLiteral("--screen")); at > 0)
        args.remove(at, 2);
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: render_pages <program folder> <output folder> [--empty] "
                             "[--screen WxH@scale] [Form…]\n");
        return 2;
    }
    shell::initProgram(args[1]);
    const QDir out(args[2]);
    QDir().mkpath(out.path());
    QStringList forms = args.mid(3);
    // With no forms named, every form in the button column is rendered, and Form12_1 is added to
    // them.
    if (forms.isEmpty()) {
        for (const shell::ButtonSpec& b : shell::buttonColumn())
            if (b.formName)
                forms << QString::fromUtf16(b.formName);
        forms << QStringLiteral("Form12_1");
    }
    // The window is shown before it is filled, so the pages are laid out at the size the
    // configured screen leaves them.
    shell::frmMain window;
    window.show();
    if (!empty)
        fillReport(window);
    for (const QString& form : forms) {
        // A form name that the window does not know is skipped without a message.
        if (!window.page(form))
            continue;
        window.showPage(form);
        // Lets layout and painting of the page just shown finish before grab draws the window into
        // a pixmap.
        QApplication::processEvents();
        window.grab().save(out.filePath(form + QStringLiteral(".png")));
    }
    // The tool reports success even when some named forms were skipped.
    return 0;
}
