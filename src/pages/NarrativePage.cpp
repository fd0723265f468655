/*
 * Holds the length-limited text box and the four free-text pages built on it. LimitedTextEdit
 * marks typing, input-method text, pastes and drops as user edits with a flag. It records where
 * each document change ended. On the following textChanged, it cuts any text past the limit from
 * just before that end, inside the same undo step. NarrativePage is built from a static table with
 * one entry per page. create() picks the entry by form name. The constructor then lays out the
 * boxes with their counters and notes, binds each box to a string field of "jxbgdoc", and sets the
 * tab order.
 */
#include "NarrativePage.h"

#include "store/ReportDoc.h"
#include "store/TextUtil.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace pages {

LimitedTextEdit::LimitedTextEdit(int maxLength, QWidget* parent)
    : QPlainTextEdit(parent), maxLength_(maxLength) {
    // Tab leaves the box for the next control instead of typing a tab, as on the other pages.
    setTabChangesFocus(true);
    // Every document change moves insertionEnd_, so enforceLimit knows where the latest insertion
    // stopped.
    connect(document(), &QTextDocument::contentsChange, this, &LimitedTextEdit::noteChange);
    // Cutting waits for textChanged: the document must not be edited while it reports a change.
    connect(this, &QPlainTextEdit::textChanged, this, &LimitedTextEdit::enforceLimit);
}

// An empty box has a characterCount of 1, so its length is 0.
int LimitedTextEdit::length() const {
    // The document counts one more character than its text: the closing paragraph mark.
    return document()->characterCount() - 1;
}

QLabel* LimitedTextEdit::makeCounter(QWidget* parent, int asked) {
    // A zero or negative asked count falls back to the box's own limit.
    if (asked <= 0)
        asked = maxLength_;
    auto* counter = new QLabel(parent);
    counter->setObjectName(QStringLiteral("lblCount_") + objectName());
    counter->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Runs on each textChanged and once at creation, so the counter reads 0 before anything is
    // typed. Example: Form2 boxes have a limit of 310 and an asked count of 300. At 305 characters
    // the caption turns red, yet the box still accepts five more.
    const auto show = [this, counter, asked] {
        const int count = length();
        counter->setText(QStringLiteral("已输入 %1 字，限%2字").arg(count).arg(asked));
        // An empty style sheet restores the default colour once the count drops back to the asked
        // count or below.
        counter->setStyleSheet(count > asked ? QStringLiteral("color: red;") : QString());
    };
    connect(this, &QPlainTextEdit::textChanged, counter, show);
    show();
    return counter;
}

// Restores the previous flag instead of clearing it. A nested user edit, such as a paste shortcut
// running insertFromMimeData inside keyPressEvent, would otherwise end the outer edit's user
// status too early.
template <class F> void LimitedTextEdit::asUserEdit(F&& edit) {
    const bool outer = userEdit_;
    userEdit_ = true;
    edit();
    userEdit_ = outer;
}

void LimitedTextEdit::keyPressEvent(QKeyEvent* event) {
    asUserEdit([&] { QPlainTextEdit::keyPressEvent(event); });
}

void LimitedTextEdit::inputMethodEvent(QInputMethodEvent* event) {
    asUserEdit([&] { QPlainTextEdit::inputMethodEvent(event); });
}

void LimitedTextEdit::insertFromMimeData(const QMimeData* source) {
    asUserEdit([&] { QPlainTextEdit::insertFromMimeData(source); });
}

// Only the end of the latest change is kept; a pure deletion at position p leaves insertionEnd_ at
// p.
void LimitedTextEdit::noteChange(int position, int, int charsAdded) {
    insertionEnd_ = position + charsAdded;
}

void LimitedTextEdit::enforceLimit() {
    // Text set from code, such as a loaded report, arrives outside asUserEdit and is never cut.
    if (!userEdit_)
        return;
    QTextDocument* doc = document();
    const int length = this->length();
    const int excess = length - maxLength_;
    if (excess <= 0)
        return;
    // qBound keeps end between excess and length, so start never goes below 0 and the cut stays
    // inside the text. Example: the limit is 310 and the box holds 305. Pasting 10 characters at
    // position 100 gives length 315, excess 5 and end 110. Characters 105 to 109 are removed and
    // the text after them stays.
    const int end = qBound(excess, insertionEnd_, length);
    int start = end - excess;
    // Never leave half of a surrogate pair behind.
    if (start > 0 && doc->characterAt(start).isLowSurrogate())
        --start;
    QTextCursor cut(doc);
    // Part of the insertion's own undo step, so one undo brings back the text before it.
    cut.joinPreviousEditBlock();
    cut.setPosition(start);
    cut.setPosition(end, QTextCursor::KeepAnchor);
    // The removal triggers textChanged again while userEdit_ is still true. By then length equals
    // the limit, so that nested call returns at the excess check.
    cut.removeSelectedText();
    cut.endEditBlock();
}

// Describes one page of the family: its form name, title, neighbour buttons, and its boxes in
// layout and tab order.
struct NarrativePage::Member {
    struct Box {
        // Pointer to the NarrativePage member that receives the created box.
        LimitedTextEdit* NarrativePage::*slot;
        const char16_t* control;
        const char16_t* frame; // caption of the frame around the box, or nullptr
        const char16_t* note;  // red note below the box, or nullptr
        int maxLength;
        int asked; // the count the caption or note asks for, which the counter reads against
        store::FieldName field;
    };
    const char16_t* formName;
    const char16_t* title;
    int previous; // page-button indices of the neighbours
    int next;
    std::vector<Box> boxes;
};

namespace {

// Built once, on first call; the entries live for the rest of the program, which keeps each page's
// member_ reference valid. The table order is the order formNames returns.
const std::vector<NarrativePage::Member>& family() {
    using P = NarrativePage;
    static const std::vector<P::Member> members = {
        {u"Form2",
         u"主要研发与建设内容",
         button::Basics,
         button::Goals,
         {{&P::txtHtgd, u"txtHtgd", u"合同规定：（300字以内）", nullptr, 310, 300, field::YFNR_HT},
          {&P::txtSjwc, u"txtSjwc", u"实际完成：（300字以内）", nullptr, 310, 300,
           field::YFNR_WC}}},
        {u"Form3",
         u"研究目标和技术指标",
         button::Content,
         button::Benefits,
         {{&P::txtHtgd, u"txtHtgd", u"合同规定：（300字以内）", nullptr, 310, 300, field::MB_HT},
          {&P::txtSjwc, u"txtSjwc", u"实际完成：（300字以内）", nullptr, 310, 300, field::MB_WC}}},
        {u"Form10",
         u"取得的成果与成效综述",
         button::Awards,
         button::FundingSources,
         {{&P::txtDoc, u"txtDoc", nullptr,
           u"    说明：具体说明项目所取得的成果，主要创新点，获得的经济、社会效益，对学科建设、"
           u"行业技术进步和新兴产业培育等方面的推动作用，典型事例等，要求600-800字。",
           900, 800, field::QDCGZS}}},
        {u"Form13",
         u"经费决算--经费支出情况说明",
         button::Expenditure,
         button::Equipment,
         {{&P::txtDoc, u"txtDoc", nullptr,
           u"    说明：对项目经费支出按科目说明具体开支情况，特别是对市财政拨款的使用情况做必要"
           u"说明。限800字。",
           810, 800, field::JFZCSM}}},
    };
    return members;
}

} // namespace

// Returns the names in table order: Form2, Form3, Form10, Form13.
QStringList NarrativePage::formNames() {
    QStringList names;
    for (const Member& m : family())
        names << QString::fromUtf16(m.formName);
    return names;
}

// Linear search over the four entries; a name not in the table yields nullptr and creates no page.
NarrativePage* NarrativePage::create(PageHost& host, const QString& formName, QWidget* parent) {
    for (const Member& m : family())
        if (formName == QString::fromUtf16(m.formName))
            return new NarrativePage(host, m, parent);
    return nullptr;
}

NarrativePage::NarrativePage(PageHost& host, const Member& member, QWidget* parent)
    : Page(host, QString::fromUtf16(member.formName), parent), member_(member) {
    // Fill::Parts gives spare height to the boxes, which are added with stretch 1.
    const Frame frame =
        buildFrame(QString::fromUtf16(member.title), member.previous, member.next, {}, Fill::Parts);
    cmdSave = frame.save;
    cmdPrevious = frame.previous;
    cmdNext = frame.next;
    QVBoxLayout* layout = frame.parts;

    Bindings bindings;
    for (const Member::Box& box : member.boxes) {
        auto* edit = new LimitedTextEdit(box.maxLength, this);
        edit->setObjectName(QString::fromUtf16(box.control));
        // Stores the box in txtHtgd, txtSjwc or txtDoc, whichever the entry names; the others stay
        // null.
        this->*box.slot = edit;
        fields_.push_back(edit);
        bindings.push_back(
            FieldBinding{form::jxbgdoc, box.field, store::FieldType::String, edit, Conv::OneLine});
        // A framed box carries its counter inside the group box, while an unframed one has it
        // below in the page layout. Either way the red note follows the counter.
        if (box.frame) {
            auto* frame = new QGroupBox(QString::fromUtf16(box.frame), this);
            auto* inner = new QVBoxLayout(frame);
            inner->addWidget(edit);
            inner->addWidget(edit->makeCounter(frame, box.asked));
            layout->addWidget(frame, 1);
        } else {
            // The one long text of a page gets a scroll bar that is always there.
            edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            layout->addWidget(edit, 1);
            layout->addWidget(edit->makeCounter(this, box.asked));
        }
        if (box.note) {
            auto* note = new QLabel(QString::fromUtf16(box.note), this);
            note->setObjectName(QStringLiteral("lblNote"));
            note->setStyleSheet(QStringLiteral("color: red;"));
            note->setWordWrap(true);
            layout->addWidget(note);
        }
    }

    setBindings(std::move(bindings));
    // Runs after every box exists, since Form_Load chains their tab order.
    Form_Load();
}

// Each adjacent pair is linked. For Form2 the order is txtHtgd, txtSjwc, cmdSave, cmdPrevious,
// cmdNext.
void NarrativePage::Form_Load() {
    QList<QWidget*> order;
    for (LimitedTextEdit* box : fields_)
        order << box;
    order << cmdSave << cmdPrevious << cmdNext;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

} // namespace pages
