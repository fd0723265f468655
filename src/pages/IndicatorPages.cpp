/*
 * Builds the three indicator pages, each from its own spec: an optional grid of contract and
 * actual figures, followed by two length-limited texts, all bound into the report document. The
 * spec tables are function-local statics, so spec_ can hold a reference that outlives
 * construction. Derived pages fetch their named boxes by object name once the base constructor has
 * built them. The work indicators page overrides figureChanged to pass each checked figure on
 * through shareFigure.
 */
#include "IndicatorPages.h"

#include "CrossPageRules.h"

#include "NarrativePage.h"
#include "PatentsPage.h"
#include "PublicationsPage.h"
#include "TalentsPage.h"
#include "store/Number.h"
#include "store/ReportDoc.h"
#include "store/ui/Common.h"
#include "store/ui/KeyFilters.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace pages {

// Object name of one figure box and the field it is bound to.
struct IndicatorFigure {
    const char16_t* name;
    store::FieldName field;
};

// Object name, group caption and field of one explanatory text.
struct IndicatorText {
    const char16_t* name;
    const char16_t* caption;
    store::FieldName field;
};

// figures holds leads.size() boxes per row, contract row first; with only two row heads,
// figures.size() may be at most twice leads.size().
struct IndicatorPageSpec {
    const char16_t* formName;
    const char16_t* title;
    int previousPage;
    int nextPage;
    // Each row of figures reads as a sentence: "合同规定：" or "实际完成：", then a lead
    // before every box and a unit after the last one.
    const char16_t* figureFrame;
    std::vector<IndicatorFigure> figures; // contract row, then actual row
    std::vector<const char16_t*> leads;
    const char16_t* lastUnit;
    int figureLength;
    ui::KeyFilterKind figureKeys;
    store::FieldType figureType;
    std::array<IndicatorText, 2> texts; // contract, actual
    int textLength;
};

namespace {

// Six decimal figures of up to 8 characters, stored as Float; each lead carries the unit of the
// box before it, and 万美元 closes the row.
const IndicatorPageSpec& form4Spec() {
    static const IndicatorPageSpec config{
        u"Form4",
        u"效益指标",
        button::Goals,
        button::WorkIndicators,
        u"效益指标",
        {
            {u"txtXs_HT", field::HTXSSR},
            {u"txtLs_HT", field::HTLSHJ},
            {u"txtCK_HT", field::HTCKCH},
            {u"txtXs_SJ", field::XSSR},
            {u"txtLs_SJ", field::LSHJ},
            {u"txtCK_SJ", field::CKCH},
        },
        {u"销售收入", u"万元；利税合计", u"万元；出口创汇"},
        u"万美元",
        8,
        ui::KeyFilterKind::Decimal,
        store::FieldType::Float,
        {{{u"txtGD", u"合同规定", field::xyzb_HT}, {u"txtWC", u"实际完成", field::xyzb_WC}}},
        810,
    };
    return config;
}

// Eight whole-number figures of up to 4 characters, stored as Int, with 人 closing each row.
const IndicatorPageSpec& form4_1Spec() {
    static const IndicatorPageSpec config{
        u"Form4_1",
        u"工作指标",
        button::Benefits,
        button::ResultIndicators,
        u"工作指标",
        {
            {u"txtFb_HT", field::HTFBLW},
            {u"txtCB_HT", field::HTCBZZ},
            {u"txtSq_HT", field::HTSQZL},
            {u"txtPy_HT", field::HTPYRC},
            {u"txtFb_SJ", field::FBLW},
            {u"txtCb_SJ", field::CBZZ},
            {u"txtSq_SJ", field::SQZL},
            {u"txtPy_SJ", field::PYRC},
        },
        {u"发表论文", u"篇， 出版专著", u"部， 申请专利", u"项， 培养人才"},
        u"人",
        4,
        ui::KeyFilterKind::Digit,
        store::FieldType::Int,
        {{{u"txtGD", u"合同规定", field::gzzb_HT}, {u"txtWC", u"实际完成", field::gzzb_WC}}},
        810,
    };
    return config;
}

// No figures: figures and leads are empty, so buildFigures returns at once and figureFrame,
// lastUnit, figureLength, figureKeys and figureType go unused; the actual text is named "TxtWC"
// here.
const IndicatorPageSpec& form4_2Spec() {
    static const IndicatorPageSpec config{
        u"Form4_2",
        u"成果指标",
        button::WorkIndicators,
        button::Patents,
        nullptr,
        {},
        {},
        nullptr,
        0,
        ui::KeyFilterKind::EnterMovesOn,
        store::FieldType::String, // no figures
        {{{u"txtGD", u"合同规定", field::cgzb_HT}, {u"TxtWC", u"实际完成", field::cgzb_WC}}},
        200,
    };
    return config;
}

QString text(const char16_t* s) {
    return QString::fromUtf16(s);
}

} // namespace

IndicatorPage::IndicatorPage(PageHost& host, const IndicatorPageSpec& config, QWidget* parent)
    : Page(host, text(config.formName), parent), spec_(config) {
    const Frame frame =
        buildFrame(text(config.title), config.previousPage, config.nextPage, {}, Fill::Parts);
    cmdSave = frame.save;
    cmdPrevious = frame.previous;
    cmdNext = frame.next;
    QVBoxLayout* layout = frame.parts;

    buildFigures(layout);

    // texts_ and config.texts match by index, 0 the contract text and 1 the actual one; stretch 1
    // on each group lets the two texts share the leftover height.
    for (size_t i = 0; i < texts_.size(); ++i) {
        const IndicatorText& t = config.texts[i];
        auto* frame = new QGroupBox(text(t.caption), this);
        auto* box = new LimitedTextEdit(config.textLength, frame);
        box->setObjectName(text(t.name));
        box->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        auto* inner = new QVBoxLayout(frame);
        inner->addWidget(box);
        inner->addWidget(box->makeCounter(frame));
        layout->addWidget(frame, 1);
        texts_[i] = box;
    }
    txtGD = texts_[0];

    // Figures go in as typed, a figure left on the way to a number completed ("12." as 12);
    // unlike the narrative pages, the texts keep their line breaks.
    Bindings bindings;
    // figures_ was filled in the order of config.figures, so index i pairs each box with its
    // field.
    for (size_t i = 0; i < figures_.size(); ++i)
        bindings.push_back(FieldBinding{form::jxbg, config.figures[i].field, config.figureType,
                                        figures_[i], Conv::Figure});
    for (size_t i = 0; i < texts_.size(); ++i)
        bindings.push_back(FieldBinding{form::jxbgdoc, config.texts[i].field,
                                        store::FieldType::String, texts_[i], Conv::Text});
    setBindings(std::move(bindings));

    Form_Load();
}

void IndicatorPage::buildFigures(QVBoxLayout* layout) {
    if (spec_.figures.empty())
        return;
    auto* frame = new QGroupBox(text(spec_.figureFrame), this);
    auto* grid = new QGridLayout(frame);
    const char16_t* rowHeads[] = {u"合同规定：", u"实际完成："};
    // Worked example for Form4: perRow = 3 and unitColumn = 7; figure 4 (txtLs_SJ) gets row 1,
    // place 1 and column 3, so its lead sits at (1,3) and its box at (1,4). Column 0 holds the row
    // head, placed only at place 0.
    const size_t perRow = spec_.leads.size();
    const int unitColumn = 1 + 2 * static_cast<int>(perRow);
    for (size_t i = 0; i < spec_.figures.size(); ++i) {
        const int row = static_cast<int>(i / perRow);
        const size_t place = i % perRow;
        const int column = 1 + 2 * static_cast<int>(place);
        if (place == 0)
            grid->addWidget(new QLabel(text(rowHeads[row]), frame), row, 0);

        auto* box = new QLineEdit(frame);
        box->setObjectName(text(spec_.figures[i].name));
        box->setMaxLength(spec_.figureLength);
        // Room for figureLength + 1 eights plus 16 pixels, so a full-length figure shows whole.
        box->setFixedWidth(
            box->fontMetrics().horizontalAdvance(QString(spec_.figureLength + 1, u'8')) + 16);
        ui::KeyFilter::attach(box, spec_.figureKeys);
        // textChanged fires for typing and for text set from code alike, so both pass through the
        // numeric check.
        connect(box, &QLineEdit::textChanged, this, [this, box] { onFigureTextChanged(box); });
        figures_.push_back(box);

        auto* lead = new QLabel(text(spec_.leads[place]), frame);
        lead->setBuddy(box);
        grid->addWidget(lead, row, column, Qt::AlignRight);
        grid->addWidget(box, row, column + 1);
        // The unit label follows the last box of each row; the column after it takes all the
        // stretch, which keeps the rows packed to the left.
        if (place + 1 == perRow)
            grid->addWidget(new QLabel(text(spec_.lastUnit), frame), row, unitColumn);
    }
    grid->setColumnStretch(unitColumn + 1, 1);
    layout->addWidget(frame);
}

void IndicatorPage::Form_Load() {
    // Tab order: figures_ in spec order (contract row, then actual row), both texts, then the
    // buttons.
    QList<QWidget*> order(figures_.begin(), figures_.end());
    order << texts_[0] << texts_[1] << cmdSave << cmdPrevious << cmdNext;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Finds a box by object name; a name missing from the spec asserts in debug builds and yields null
// otherwise.
QLineEdit* IndicatorPage::figure(const char16_t* name) const {
    const auto it = std::find_if(figures_.begin(), figures_.end(), [name](const QLineEdit* box) {
        return box->objectName() == QStringView(name);
    });
    Q_ASSERT(it != figures_.end());
    return it == figures_.end() ? nullptr : *it;
}

// Clearing comes first, so figureChanged overrides only ever see text that has passed the numeric
// rule.
void IndicatorPage::onFigureTextChanged(QLineEdit* box) {
    ui::clearIfNotNumeric(box);
    figureChanged(box);
}

// The base page does nothing more with a figure.
void IndicatorPage::figureChanged(QLineEdit*) {}

// Member initializers run after the base constructor, so figure() finds the boxes buildFigures
// made; each name here must match an entry of form4Spec.
BenefitIndicatorsPage::BenefitIndicatorsPage(PageHost& host, QWidget* parent)
    : IndicatorPage(host, form4Spec(), parent), txtXs_HT(figure(u"txtXs_HT")),
      txtLs_HT(figure(u"txtLs_HT")), txtCK_HT(figure(u"txtCK_HT")), txtXs_SJ(figure(u"txtXs_SJ")),
      txtLs_SJ(figure(u"txtLs_SJ")), txtCK_SJ(figure(u"txtCK_SJ")), txtWC(actualText()) {}

WorkIndicatorsPage::WorkIndicatorsPage(PageHost& host, QWidget* parent)
    : IndicatorPage(host, form4_1Spec(), parent), txtFb_HT(figure(u"txtFb_HT")),
      txtCB_HT(figure(u"txtCB_HT")), txtSq_HT(figure(u"txtSq_HT")), txtPy_HT(figure(u"txtPy_HT")),
      txtFb_SJ(figure(u"txtFb_SJ")), txtCb_SJ(figure(u"txtCb_SJ")), txtSq_SJ(figure(u"txtSq_SJ")),
      txtPy_SJ(figure(u"txtPy_SJ")), txtWC(actualText()) {}

// Every figure change on this page goes to shareFigure together with the host and this page.
void WorkIndicatorsPage::figureChanged(QLineEdit* box) {
    shareFigure(host(), *this, box);
}

ResultIndicatorsPage::ResultIndicatorsPage(PageHost& host, QWidget* parent)
    : IndicatorPage(host, form4_2Spec(), parent), TxtWC(actualText()) {}

} // namespace pages
