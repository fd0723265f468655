/*
 * Builds the publications page from three parts: lines of paper counts, the SCI, EI and ISTP boxes
 * whose sum fills the read-only Text3, and a grid of publications. All of them are then bound to
 * fields of the jxbg and fblz forms. Each change to an indexed count recomputes Text3 through
 * indexedCount_Change. When the user leaves txt1 or an indexed box by Tab, mouse or shortcut,
 * eventFilter runs indexedRule and shows its message if total papers fall below Text3. The tab
 * order runs through the counts, then the grid cells row by row, then the page's three buttons.
 */
#include "PublicationsPage.h"

#include "store/Rules.h"
#include "store/ui/Dialogs.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateEdit>
#include <QFocusEvent>
#include <QLineEdit>

namespace pages {
namespace {
// Column positions in the grid, in the order the column specs are given to addList below.
enum Column { Name, GB, No, Date };
} // namespace

PublicationsPage::PublicationsPage(PageHost& host, QWidget* parent)
    : ResultPage(host, QStringLiteral("Form6"), QStringLiteral("成果及成效—论著"), button::Patents,
                 button::Talents, parent) {
    // Recomputes Text3 after any of SCI, EI or ISTP changes. countBox calls it only on text that
    // passed its number check.
    const auto indexed = [this] { indexedCount_Change(); };
    txt5 = countBox(QStringLiteral("txt5"), 4, ui::KeyFilterKind::Digit, indexed);
    Text1 = countBox(QStringLiteral("Text1"), 4, ui::KeyFilterKind::Digit, indexed);
    Text2 = countBox(QStringLiteral("Text2"), 4, ui::KeyFilterKind::Digit, indexed);
    // A total box is read-only and has no length limit or key filter. It is filled by
    // indexedCount_Change and also by the loader through its QTSL binding.
    Text3 = totalBox(QStringLiteral("Text3"));
    // Read-only and computed: Tab passes it by.
    Text3->setFocusPolicy(Qt::ClickFocus);
    // These boxes take the default digit filter and no change handler. txt1 allows six digits,
    // while the others allow four.
    txt6 = countBox(QStringLiteral("txt6"), 4);
    txt2 = countBox(QStringLiteral("txt2"), 4);
    txt3 = countBox(QStringLiteral("txt3"), 4);
    txt4 = countBox(QStringLiteral("txt4"), 4);
    txt1 = countBox(QStringLiteral("txt1"), 6);
    // The totals are compared once an entry is finished, never halfway through typing it:
    // on the way from 12 to 15 the total passes through 1.
    for (QLineEdit* box : {txt1, txt5, Text1, Text2})
        box->installEventFilter(this);

    // The unit shared by the paper counts; the citation count uses its own unit.
    const QString unit = QStringLiteral("篇");
    addCountLine({{QStringLiteral("已发表论文： 总数"), txt1, unit}});
    addCountLine({{QStringLiteral("其中：国外刊物"), txt2, unit},
                  {QStringLiteral("国内刊物"), txt3, unit},
                  {QStringLiteral("会议论文"), txt4, unit}});
    addCountLine({{QStringLiteral("SCI收录"), txt5, unit},
                  {QStringLiteral("EI收录"), Text1, unit},
                  {QStringLiteral("ISTP收录"), Text2, unit}});
    addCountLine({{QStringLiteral("SCI、EI、ISTP总计"), Text3, unit},
                  {QStringLiteral("他人引用"), txt6, QStringLiteral("次")}});

    // Publication dates use this zero-padded format, e.g. 2009.01.05, unlike the yyyy-M-d of the
    // patents page.
    const QString dateFormat = QStringLiteral("yyyy.MM.dd");
    // Each spec gives heading, object-name prefix, cell kind, maximum length, key filter, date
    // format and stretch. Title and publisher stretch 4 and 3 against 2, so they take most of the
    // spare width. The date column's 0 sets no length limit.
    rows = addList(
        {{QStringLiteral("论文/专著题目"),
          QStringLiteral("txtName"),
          CellKind::Text,
          200,
          {},
          {},
          4},
         {QStringLiteral("发表刊物/出版社"),
          QStringLiteral("txtGB"),
          CellKind::Text,
          200,
          {},
          {},
          3},
         {QStringLiteral("卷（期）号"), QStringLiteral("txtNo"), CellKind::Text, 100, {}, {}, 2},
         {QStringLiteral("发表/出版日期"),
          QStringLiteral("txtDate"),
          CellKind::Date,
          0,
          {},
          dateFormat,
          2}});
    // Each cell's minimum width comes from a sample of typical content, while the column keeps its
    // stretch. The date column keeps the picker's own width.
    rows->fitColumn(Name, QStringLiteral("近岸海域赤潮生消过程"));
    rows->fitColumn(GB, QStringLiteral("《海洋与湖沼》"));
    rows->fitColumn(No, QStringLiteral("第31卷第2期"));
    // Per-row cell pointers for each column. They fill the public arrays and feed the list binding
    // below.
    txtName = columnCells<QLineEdit>(rows, Name);
    txtGB = columnCells<QLineEdit>(rows, GB);
    txtNo = columnCells<QLineEdit>(rows, No);
    txtDate = columnCells<QDateEdit>(rows, Date);

    // Each count binds to one jxbg field, and the SCI/EI/ISTP total is stored as QTSL. Each grid
    // column binds its ten cells to one fblz field, with dates going through Conv::Date.
    setBindings({
        FieldBinding{form::jxbg, field::YFBLW, store::FieldType::Int, txt1, Conv::Number},
        FieldBinding{form::jxbg, field::GWKW, store::FieldType::Int, txt2, Conv::Number},
        FieldBinding{form::jxbg, field::GNKW, store::FieldType::Int, txt3, Conv::Number},
        FieldBinding{form::jxbg, field::HYXD, store::FieldType::Int, txt4, Conv::Number},
        FieldBinding{form::jxbg, field::QTSL, store::FieldType::Int, Text3, Conv::Number},
        FieldBinding{form::jxbg, field::SCI, store::FieldType::Int, txt5, Conv::Number},
        FieldBinding{form::jxbg, field::EI, store::FieldType::Int, Text1, Conv::Number},
        FieldBinding{form::jxbg, field::ISTP, store::FieldType::Int, Text2, Conv::Number},
        FieldBinding{form::jxbg, field::TRYY, store::FieldType::Int, txt6, Conv::Number},
        ListBinding{form::fblz,
                    {{field::LWTM, store::FieldType::String, Conv::Text, cellsOf(txtName)},
                     {field::CBSH, store::FieldType::String, Conv::Text, cellsOf(txtGB)},
                     {field::JQH, store::FieldType::String, Conv::Text, cellsOf(txtNo)},
                     {field::CBRQ, store::FieldType::String, Conv::Date, cellsOf(txtDate)}}},
    });
    Form_Load();
}

void PublicationsPage::Form_Load() {
    // Counts come in reading order, then the grid's cells row by row; setTabSequence appends the
    // three buttons.
    setTabSequence(QList<QWidget*>{txt1, txt2, txt3, txt4, txt5, Text1, Text2, txt6} +
                   rows->tabSequence());
}

void PublicationsPage::indexedCount_Change() {
    // Sums the three indexed counts, e.g. 3 + 2 + 0 shows "5". plainNumber keeps whole sums free
    // of decimals.
    Text3->setText(plainNumber(numericValue(txt5) + numericValue(Text1) + numericValue(Text2)));
}

QString PublicationsPage::indexedRule() const {
    // The rule fails only when total papers are fewer than the indexed total, e.g. txt1 = 4
    // against Text3 = 5. Equal counts pass.
    if (numericValue(txt1) < numericValue(Text3))
        return store::rules::indexedPapersMessage();
    return {};
}

bool PublicationsPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut) {
        // Only the user moving on within the page; a message box taking the focus, or a
        // button that saves and so checks anyway, must not raise the message twice.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Qt makes the new widget the focus widget before it sends FocusOut, so this tests where
        // the focus went.
        const bool toButton = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        if (!toButton && (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                          reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason)) {
            const QString message = indexedRule();
            if (!message.isEmpty())
                ui::inform(this, message);
        }
    }
    // The event is only observed, never consumed, so focus handling goes on through the base
    // class.
    return ResultPage::eventFilter(watched, event);
}

} // namespace pages
