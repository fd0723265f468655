/*
 * Builds a complete report as a list of page, control and value entries and types it into the real
 * main window. wholeReport collects the entries through Entries. Its rows helper expands a column
 * generator such as numbered or dates into controls named control_0, control_1 and so on.
 * visitEveryPage clicks the page buttons in reportPages order, then the submit page, checks which
 * switches raise message boxes and calls back on each shown page. fillWholeReport uses that
 * callback to run enter on the shown page's entries, each of which must read back exactly as
 * given.
 */
#include "ReportFilling.h"

#include "shell/MainWindow.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

using testing_support::answerMessages;
using testing_support::SeenMessage;

namespace filling {

// Every page and control name in this file passes through here, from a UTF-16 literal such as
// u"Form1".
QString s(const char16_t* text) {
    return QString::fromUtf16(text);
}

namespace {

// A column of a list page: row r's control is control_r and gets value(r).
struct Column {
    // Base name only: Entries::rows appends the row, so u"txtName" at row 2 becomes txtName_2.
    const char16_t* control;
    std::function<QString(int)> value;
};

// Keeps entries in the order added, which is the order enter runs them within one page.
class Entries {
public:
    void add(const char16_t* page, const char16_t* control, const QString& value) {
        list.push_back({s(page), s(control), value});
    }
    // Row by row, as the user fills a list.
    void rows(const char16_t* page, int count, const std::vector<Column>& columns) {
        // Rows form the outer loop, so with columns txtName and txtNo and count 2 the list gets
        // txtName_0, txtNo_0, txtName_1, txtNo_1.
        for (int r = 0; r < count; ++r)
            for (const Column& c : columns)
                list.push_back(
                    {s(page), QStringLiteral("%1_%2").arg(s(c.control)).arg(r), c.value(r)});
    }
    std::vector<Entry> list;
};

// Repeats the items in order: with three items, rows 0 to 5 get items 0, 1, 2, 0, 1, 2.
std::function<QString(int)> cycle(const QStringList& items) {
    return [items](int r) { return items[r % items.size()]; };
}
// Fills %1 with the one-based row: numbered("ZL2009100%1.7") gives ZL20091001.7 at row 0 and
// ZL200910010.7 at row 9.
std::function<QString(int)> numbered(const QString& pattern) {
    return [pattern](int r) { return pattern.arg(r + 1); };
}
// Steps stepDays per row from the first date, going back when negative; dates(2008-02-29, 47)
// gives 2008-04-16 at row 1. The product is formed in qint64, the type addDays takes.
std::function<QString(int)> dates(QDate first, int stepDays) {
    return [first, stepDays](int r) {
        return first.addDays(qint64(stepDays) * r).toString(Qt::ISODate);
    };
}
// Indexes the values by row, so the count given to rows must not exceed the number of values.
std::function<QString(int)> fixed(std::vector<QString> values) {
    return [values](int r) { return values[static_cast<size_t>(r)]; };
}
std::function<QString(int)> numbers(std::vector<int> values) {
    return [values](int r) { return QString::number(values[static_cast<size_t>(r)]); };
}

// Presses Return only between paragraphs, so a two-line value gets one Return and none trailing;
// an empty text types nothing.
void typeLines(QPlainTextEdit* box, const QString& text) {
    const QStringList paragraphs = text.split(u'\n');
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            QTest::keyClick(box, Qt::Key_Return);
        testing_support::typeText(box, paragraphs[i]);
    }
}

} // namespace

// Only the Form1 plan choices and the expenditure page and its row count come from the plan; every
// other entry is the same for both plans.
std::vector<Entry> wholeReport(const Plan& plan) {
    Entries e;
    e.add(u"Form1", u"txtXmmc", QStringLiteral("近海赤潮<立体>监测与预警系统研究&示范"));
    e.add(u"Form1", u"cmbJTFS", QStringLiteral("函审验收"));
    e.add(u"Form1", u"cmbJHTX", QStringLiteral("十一五计划体系"));
    e.add(u"Form1", u"cmbJhlb", s(plan.category));
    e.add(u"Form1", u"cmbXMLB", s(plan.projectKind));
    e.add(u"Form1", u"cmbLymc", s(plan.special));
    e.add(u"Form1", u"cmbJsly", QStringLiteral("海洋科技"));
    e.add(u"Form1", u"txtHtbh", kContract);
    // The month pickers show no day: the user leaves the first of the month they start with.
    e.add(u"Form1", u"txtDate1", QStringLiteral("2007-03-01"));
    e.add(u"Form1", u"txtDate2", QStringLiteral("2009-12-01"));
    e.add(u"Form1", u"txtDate3", QStringLiteral("2010-02-01"));
    e.add(u"Form1", u"txtDW", kUnit);
    e.add(u"Form1", u"txtFzr", kLeader);
    e.add(u"Form1", u"txtUnitCode", kUnitCode);

    e.add(u"Form2", u"txtHtgd",
          QStringLiteral("布设<浮标>6套、岸站3座；\n研发\"赤潮预警\"模型 & 信息发布平台。"));
    e.add(u"Form2", u"txtSjwc",
          QStringLiteral("布设浮标6套、岸站3座；\n预警模型准确率达85%，平台已上线。"));
    e.add(u"Form3", u"txtHtgd", QStringLiteral("监测要素不少于12项；\n预警提前期不少于48小时。"));
    e.add(u"Form3", u"txtSjwc", QStringLiteral("监测要素14项；\n预警提前期达到72小时。"));

    e.add(u"Form4", u"txtXs_HT", QStringLiteral("1250.5"));
    e.add(u"Form4", u"txtLs_HT", QStringLiteral("310.25"));
    e.add(u"Form4", u"txtCK_HT", QStringLiteral("88"));
    e.add(u"Form4", u"txtXs_SJ", QStringLiteral("1380.75"));
    e.add(u"Form4", u"txtLs_SJ", QStringLiteral("402.5"));
    e.add(u"Form4", u"txtCK_SJ", QStringLiteral("96.3"));
    e.add(u"Form4", u"txtGD", QStringLiteral("新增销售收入1250.5万元；\n利税310.25万元。"));
    e.add(u"Form4", u"txtWC", QStringLiteral("实现销售收入1380.75万元；\n出口创汇96.3万美元。"));

    // The actual figures feed the totals of the patents (9), publications (12) and talent (10).
    e.add(u"Form4_1", u"txtFb_HT", QStringLiteral("10"));
    e.add(u"Form4_1", u"txtCB_HT", QStringLiteral("2"));
    e.add(u"Form4_1", u"txtSq_HT", QStringLiteral("8"));
    e.add(u"Form4_1", u"txtPy_HT", QStringLiteral("7"));
    e.add(u"Form4_1", u"txtFb_SJ", QStringLiteral("12"));
    e.add(u"Form4_1", u"txtCb_SJ", QStringLiteral("3"));
    e.add(u"Form4_1", u"txtSq_SJ", QStringLiteral("9"));
    e.add(u"Form4_1", u"txtPy_SJ", QStringLiteral("10"));
    e.add(u"Form4_1", u"txtGD", QStringLiteral("发表论文10篇，出版专著2部；\n申请专利8项。"));
    e.add(u"Form4_1", u"txtWC", QStringLiteral("发表论文12篇（SCI 3篇）；\n申请专利9项。"));
    e.add(u"Form4_2", u"txtGD", QStringLiteral("形成赤潮预警业务系统1套；\n制定地方标准1项。"));
    e.add(u"Form4_2", u"TxtWC", QStringLiteral("预警系统已业务化运行；\n地方标准已发布。"));

    // Single counters of the patent page carry no row suffix, so they go in through add rather
    // than rows.
    const std::vector<std::pair<const char16_t*, const char16_t*>> patentCounts = {
        {u"txtFm_SQ1", u"4"}, {u"txtXx_SQ1", u"3"}, {u"txtGw_SQ1", u"2"}, {u"txtZls2", u"6"},
        {u"txtFm_SQ2", u"3"}, {u"txtXx_SQ2", u"2"}, {u"txtGw_SQ2", u"1"}};
    for (const auto& [control, value] : patentCounts)
        e.add(u"Form5", control, s(value));
    // Ten patent rows of five controls follow the counters; the date lambda gives 2008-01-01 at
    // row 0 and QDate(2008, 10, 19) at row 9.
    e.rows(u"Form5", 10,
           {{u"txtName", numbered(QStringLiteral("一种赤潮监测浮标锚系装置（%1）"))},
            {u"txtNo", numbered(QStringLiteral("ZL2009100%1.7"))},
            // Months and days below ten: stored without leading zeros.
            {u"txtDate", [](int r) { return QDate(2008, 1 + r, 1 + 2 * r).toString(Qt::ISODate); }},
            {u"txtGB",
             cycle({QStringLiteral("中国"), QStringLiteral("美国"), QStringLiteral("日本")})},
            {u"txtLB", cycle({QStringLiteral("发明专利"), QStringLiteral("实用新型"),
                              QStringLiteral("外观设计"), QStringLiteral("国外专利")})}});

    const std::vector<std::pair<const char16_t*, const char16_t*>> paperCounts = {
        {u"txt2", u"5"},  {u"txt3", u"4"},  {u"txt4", u"3"}, {u"txt5", u"3"},
        {u"Text1", u"2"}, {u"Text2", u"1"}, {u"txt6", u"9"}};
    for (const auto& [control, value] : paperCounts)
        e.add(u"Form6", control, s(value));
    // Ten publication rows: only row 0's journal has quotes, angle brackets and an ampersand,
    // volumes read 第31卷第2期 onward, and dates start 2008-02-29 and run 47 days apart.
    e.rows(u"Form6", 10,
           {{u"txtName", numbered(QStringLiteral("近岸海域赤潮生消过程研究（%1）"))},
            {u"txtGB",
             [](int r) {
                 // Rows from 1 put r itself, not r + 1, into the issue, so they read 第1辑 to 第9辑.
                 return r == 0 ? QStringLiteral("《海洋与湖沼》<增刊> & \"专辑\"")
                               : QStringLiteral("《海洋学报》第%1辑").arg(r);
             }},
            {u"txtNo", numbered(QStringLiteral("第3%1卷第2期"))},
            {u"txtDate", dates(QDate(2008, 2, 29), 47)}});

    // 1 + 2 + 3 + 4 trained people and 2 + 3 + 4 promotions.
    e.rows(u"Form7", 4, {{u"txtRC_1", numbers({1, 2, 3, 4})}});
    // Each count is its own one-column list, so these controls are txtJS_1_0 to txtJS_1_2 holding
    // 2, 3 and 4.
    e.rows(u"Form7", 3, {{u"txtJS_1", numbers({2, 3, 4})}});
    // Ten people: each of the ten names is used once, numbers run 24 to 33, and dates start
    // 2007-06-30 and run 61 days apart, so row 1 gets 2007-08-30.
    e.rows(
        u"Form7", 10,
        {{u"txtName", cycle({QStringLiteral("王海"), QStringLiteral("李珊"), QStringLiteral("张潮"),
                             QStringLiteral("刘洋"), QStringLiteral("赵澜"), QStringLiteral("孙波"),
                             QStringLiteral("周汐"), QStringLiteral("吴涛"), QStringLiteral("郑屿"),
                             QStringLiteral("冯渚")})},
         {u"txtNo", [](int r) { return QString::number(24 + r); }},
         {u"txtDate", dates(QDate(2007, 6, 30), 61)},
         {u"txtGB", numbered(QStringLiteral("澄湾大学海洋学院%1班"))},
         {u"cmbQtxw",
          cycle({QStringLiteral("博士后"), QStringLiteral("博士"), QStringLiteral("硕士"),
                 QStringLiteral("学士"), QStringLiteral("其他")})}});

    e.add(u"Form8", u"txtCGZS", QStringLiteral("7"));
    e.rows(u"Form8", 10,
           {// Surrounding blanks are part of the name as typed.
            {u"txtName",
             [](int r) {
                 // Only row 1 has the blanks; the other rows read 第1版, 第3版 and so on from r + 1,
                 // while dates step back 29 days, row 1 getting 2009-06-01.
                 return r == 1 ? QStringLiteral("  带空格的鉴定成果  ")
                               : QStringLiteral("赤潮预警模型第%1版").arg(r + 1);
             }},
            {u"txtNo", numbered(QStringLiteral("澄湾市科学技术局（%1）"))},
            {u"txtDate", dates(QDate(2009, 6, 30), -29)}});

    // These names already end in their row, so they are added one by one with the suffix written
    // out.
    e.add(u"Form9", u"txtCG1_0", QStringLiteral("1"));
    e.add(u"Form9", u"txtCG1_1", QStringLiteral("2"));
    e.add(u"Form9", u"txtCG1_2", QStringLiteral("3"));
    // Ten award rows: each of the ten levels is used once, and dates step back 53 days, row 1
    // getting 2009-11-16.
    e.rows(u"Form9", 10,
           {{u"txtName", numbered(QStringLiteral("海洋监测获奖成果%1"))},
            {u"txtNo", numbered(QStringLiteral("澄湾市科学技术进步奖（%1）"))},
            {u"cmb1", cycle({QStringLiteral("国家级特等奖"), QStringLiteral("国家级一等奖"),
                             QStringLiteral("国家级二等奖"), QStringLiteral("省部级一等奖"),
                             QStringLiteral("省部级二等奖"), QStringLiteral("省部级三等奖"),
                             QStringLiteral("市级一等奖"), QStringLiteral("市级二等奖"),
                             QStringLiteral("市级三等奖"), QStringLiteral("其他")})},
            {u"txtDate", dates(QDate(2010, 1, 8), -53)}});

    e.add(u"Form10", u"txtDoc",
          QStringLiteral(
              "建成覆盖近岸海域的赤潮监测网络；\n形成预警业务化运行能力；\n发表论文12篇。"));

    // Budget 283.5, received 257.25 of which city finance 18.75.
    e.rows(u"Form11", 7,
           {{u"txtYuS", [](int r) { return QStringLiteral("%1.5").arg(10 * (r + 1)); }},
            {u"txtPiZH", numbered(QStringLiteral("%1.25"))},
            {u"txtShiJ", [](int r) { return QStringLiteral("%1.75").arg(9 * (r + 1)); }}});

    // Budget total within the sources' budget; spending leaves both balances above zero.
    e.rows(plan.expenditurePage, plan.expenditureRows,
           {{u"txtYuS", numbered(QStringLiteral("%1.5"))},
            {u"txtShiJZ", [](int r) { return QStringLiteral("%1.25").arg(2 * (r + 1)); }},
            {u"txtHD", numbered(QStringLiteral("%1.1"))},
            {u"txtPiZH", numbered(QStringLiteral("0.%1"))},
            {u"txtShiJ", numbered(QStringLiteral("1.%1"))}});

    // The expenditure budgets above run 1.5, 2.5 and on, totalling 97.5 over 13 rows or 49.5 over
    // 9. Both stay below the 283.5 that Form11's 10.5 to 70.5 add up to.
    e.add(u"Form13", u"txtDoc",
          QStringLiteral("经费按预算执行；\n市财政拨款主要用于设备购置与外协试验。"));

    e.add(u"Form14", u"txt1", QStringLiteral("486.5"));
    e.add(u"Form14", u"txt2", QStringLiteral("55"));
    // Ten equipment rows: models read WQ-1000 to WQ-10000, dates run 17 days apart from
    // 2008-11-20, and prices run 5, 8.5, 11.5 up to 32.5.
    e.rows(u"Form14", 10,
           {{u"txtName", numbered(QStringLiteral("多参数水质分析仪（%1）"))},
            {u"txtSize", numbered(QStringLiteral("WQ-%1000"))},
            {u"txtGB",
             cycle({QStringLiteral("美国"), QStringLiteral("德国"), QStringLiteral("中国")})},
            {u"txtCJ", numbered(QStringLiteral("澄湾海洋仪器厂（%1）"))},
            {u"txtDate", dates(QDate(2008, 11, 20), 17)},
            // 5 is the lowest price the page takes.
            {u"txtDJ",
             [](int r) {
                 return r == 0 ? QStringLiteral("5") : QStringLiteral("%1.5").arg(5 + 3 * r);
             }},
            {u"txtNum", numbered(QStringLiteral("%1"))},
            {u"txtAddr", numbered(QStringLiteral("监测中心%1号实验室"))}});

    // The first unit is the main one of the first page, as the main window copies it.
    e.rows(u"Form15", 4,
           {{u"txtDW",
             fixed({kUnit, QStringLiteral("澄湾大学海洋学院"), QStringLiteral("澄湾市气象台"),
                    QStringLiteral("澄湾海洋仪器有限公司")})},
            {u"txtDM", fixed({kUnitCode, QStringLiteral("45678901-2"), QStringLiteral("13579246-8"),
                              QStringLiteral("24681357-9")})},
            {u"txtWORK", numbered(QStringLiteral("监测网络建设第%1部分"))}});
    // Each breakdown adds up to the same 30 people.
    e.rows(u"Form15", 5, {{u"txtZS_1", numbers({6, 8, 9, 5, 2})}});
    // Each breakdown is a separate one-column list: 6+8+9+5+2, 7+9+10+4 and 11+12+4+2+1 each make
    // 30.
    e.rows(u"Form15", 4, {{u"txtZS_2", numbers({7, 9, 10, 4})}});
    e.rows(u"Form15", 5, {{u"txtZS_3", numbers({11, 12, 4, 2, 1})}});

    // Row 0 is the leader of the first page, as the main window copies it.
    e.rows(u"Form16", 12,
           {{u"txtName",
             [](int r) {
                 static const QStringList others = {
                     QStringLiteral("林涛"), QStringLiteral("高岚"), QStringLiteral("何澈"),
                     QStringLiteral("许帆"), QStringLiteral("邓川"), QStringLiteral("曹沫"),
                     QStringLiteral("彭湾"), QStringLiteral("蒋汀"), QStringLiteral("韩渊"),
                     QStringLiteral("唐泓"), QStringLiteral("冯滢")};
                 return r == 0 ? kLeader : others[r - 1];
             }},
            {u"txtNo",
             [](int r) {
                 // Built from the row: row 1 gives 370202 followed by 19710202 and 1017, row 11 by
                 // 19811212 and 1187.
                 return QStringLiteral("370202%1%2").arg(19700101 + 10101 * r).arg(1000 + 17 * r);
             }},
            {u"cmbZW",
             cycle({QStringLiteral("课题组长"), QStringLiteral("副组长"), QStringLiteral("主任"),
                    QStringLiteral("室主任"), QStringLiteral("技术骨干")})},
            {u"cmbZC", cycle({QStringLiteral("研究员"), QStringLiteral("教授级高级工程师"),
                              QStringLiteral("副研究员"), QStringLiteral("高级工程师"),
                              QStringLiteral("助理研究员"), QStringLiteral("工程师")})},
            {u"txtSzdw",
             [](int r) { return r % 2 == 0 ? kUnit : QStringLiteral("澄湾大学海洋学院"); }},
            {u"txtGZ", numbered(QStringLiteral("数据采集与处理第%1项"))}});
    return e.list;
}

// The plan's expenditure page sits between Form11 and Form13, giving eighteen pages for either
// plan.
QStringList reportPages(const Plan& plan) {
    QStringList pages;
    for (const char16_t* name :
         {u"Form1", u"Form2", u"Form3", u"Form4", u"Form4_1", u"Form4_2", u"Form5", u"Form6",
          u"Form7", u"Form8", u"Form9", u"Form10", u"Form11", plan.expenditurePage, u"Form13",
          u"Form14", u"Form15", u"Form16"})
        pages << s(name);
    return pages;
}

// Joined with line breaks into a std::string for gtest failure messages.
std::string lines(const QStringList& list) {
    return list.join(u'\n').toStdString();
}

std::string texts(const std::vector<SeenMessage>& seen) {
    QStringList shown;
    for (const SeenMessage& m : seen)
        shown << m.text;
    return lines(shown);
}

// Types or chooses one value and checks that the control took it as given.
void enter(shell::frmMain& w, const Entry& e) {
    // Page and control, such as Form5/txtName_3, label every failure of this entry.
    const std::string where = (e.page + u'/' + e.control).toStdString();
    // Searches the shown page widget by object name; a missing control fails and nothing is
    // entered.
    QWidget* control = w.page(e.page)->findChild<QWidget*>(e.control);
    if (!control) {
        ADD_FAILURE() << "no control " << where;
        return;
    }
    QString taken;
    // Typed key by key after clearing, so anything the edit refuses or alters shows up as a
    // difference in taken.
    if (auto* box = qobject_cast<QLineEdit*>(control)) {
        box->clear();
        testing_support::typeText(box, e.value);
        taken = box->text();
    } else if (auto* text = qobject_cast<QPlainTextEdit*>(control)) {
        text->clear();
        typeLines(text, e.value);
        taken = text->toPlainText();
    } else if (auto* list = qobject_cast<QComboBox*>(control)) {
        // A value that is not an exact, case-sensitive item gives index -1, leaving currentText
        // empty and failing the check.
        list->setCurrentIndex(list->findText(e.value, Qt::MatchExactly | Qt::MatchCaseSensitive));
        taken = list->currentText();
    } else if (auto* picker = qobject_cast<QDateEdit*>(control)) {
        // The date is read back in ISO form, so one the picker refuses or changes fails the
        // comparison.
        picker->setDate(QDate::fromString(e.value, Qt::ISODate));
        taken = picker->date().toString(Qt::ISODate);
    }
    // A control of none of these types leaves taken empty, which fails for any non-empty value.
    EXPECT_EQ(taken, e.value) << where;
}

// Clicks the button named cmdButton_<index> inside answerMessages and returns the boxes it saw.
std::vector<SeenMessage> click(shell::frmMain& w, int index, const QStringList& answers) {
    return answerMessages(
        [&] {
            QTest::mouseClick(w.findChild<QPushButton*>(QStringLiteral("cmdButton_%1").arg(index)),
                              Qt::LeftButton);
        },
        answers);
}

int buttonOf(const QString& page) {
    // Both expenditure pages are reached through the one button.
    const QString name = page == u"Form12_1" ? QStringLiteral("Form12") : page;
    // Takes the first column entry whose form name matches; entries without a form name are
    // skipped.
    for (const shell::ButtonSpec& b : shell::buttonColumn())
        if (b.formName && name == QString::fromUtf16(b.formName))
            return b.index;
    ADD_FAILURE() << "no button for " << page.toStdString();
    return 0;
}

// Goes through the report pages in the order of the button column, as the user does; each
// switch saves the page left, the last one by going on to the submit page. `onPage` runs on
// each page while it is shown.
void visitEveryPage(shell::frmMain& w, const Plan& plan,
                    const std::function<void(const QString&)>& onPage) {
    // Form17 is appended so that the last report page is also left, and so saved, within the loop.
    const QStringList pages = reportPages(plan) << QStringLiteral("Form17");
    QString left;
    for (const QString& page : pages) {
        const auto seen = click(w, buttonOf(page), {QStringLiteral("是(&Y)")});
        // Only the funding page asks, to confirm its totals.
        EXPECT_EQ(seen.size(), left == u"Form11" ? 1u : 0u)
            << "leaving " << left.toStdString() << ": " << texts(seen);
        // Fatal: after a refused switch the remaining pages are not visited.
        ASSERT_EQ(w.currentPage(), page) << "refused to leave " << left.toStdString();
        if (onPage)
            onPage(page);
        left = page;
    }
}

void fillWholeReport(shell::frmMain& w, const Plan& plan) {
    // Built once; the callback filters them by the page just shown.
    const std::vector<Entry> entries = wholeReport(plan);
    visitEveryPage(w, plan, [&](const QString& page) {
        const auto seen = testing_support::answerMessages([&] {
            for (const Entry& e : entries)
                if (e.page == page)
                    enter(w, e);
        });
        // Any box shown while entering is collected and fails this check.
        EXPECT_TRUE(seen.empty()) << "filling " << page.toStdString() << ": " << texts(seen);
    });
}

} // namespace filling
