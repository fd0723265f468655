/*
 * Provides the shared behaviour of report pages and the host's typed page lookups. The PageHost
 * accessors fetch a page by form name and cast it to its class. Page saves and loads through its
 * bindings. It checks by writing itself into a copy of the report and running the report rules on
 * that copy. saveFun goes through check, confirmation, write and afterSave in that order. Values
 * the page keeps without showing are listed in a note and in tooltips. buildFrame gives each page
 * its title, parts, hint and three buttons. The free helpers make those buttons and the page font.
 */
#include "Page.h"

#include "BasicsPage.h"
#include "ExpenditurePage.h"
#include "FundingSourcesPage.h"
#include "IndicatorPages.h"
#include "MembersPage.h"
#include "PatentsPage.h"
#include "PublicationsPage.h"
#include "TalentsPage.h"
#include "UnitsPage.h"
#include "store/ReportDoc.h"
#include "store/Rules.h"
#include "store/ui/Dialogs.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <QVariant>
#include <utility>

namespace pages {

namespace {

// qobject_cast yields nullptr when no page has that name or the page is of another class.
template <class P> P* pageAs(PageHost& host, const char16_t* formName) {
    return qobject_cast<P*>(host.page(QString::fromUtf16(formName)));
}

} // namespace

WorkIndicatorsPage* PageHost::workIndicatorsPage() {
    return pageAs<WorkIndicatorsPage>(*this, u"Form4_1");
}
BasicsPage* PageHost::basicsPage() {
    return pageAs<BasicsPage>(*this, u"Form1");
}
PatentsPage* PageHost::patentsPage() {
    return pageAs<PatentsPage>(*this, u"Form5");
}
PublicationsPage* PageHost::publicationsPage() {
    return pageAs<PublicationsPage>(*this, u"Form6");
}
TalentsPage* PageHost::talentsPage() {
    return pageAs<TalentsPage>(*this, u"Form7");
}
FundingSourcesPage* PageHost::fundingSourcesPage() {
    return pageAs<FundingSourcesPage>(*this, u"Form11");
}
ExpenditurePage* PageHost::expenditurePage() {
    // Without a first page, the plan category is an empty string, and versionFor decides the
    // version from that.
    const BasicsPage* basics = basicsPage();
    return expenditurePage(
        ExpenditurePage::versionFor(basics ? basics->planCategory() : QString()));
}
ExpenditurePage* PageHost::expenditurePage(ExpenditureVersion version) {
    return qobject_cast<ExpenditurePage*>(page(ExpenditurePage::formNameOf(version)));
}
UnitsPage* PageHost::unitsPage() {
    return pageAs<UnitsPage>(*this, u"Form15");
}
MembersPage* PageHost::membersPage() {
    return pageAs<MembersPage>(*this, u"Form16");
}

Page::Page(PageHost& host, const QString& formName, QWidget* parent)
    : QWidget(parent), host_(host) {
    // formName() reads this name back, so a page's object name must stay its form name.
    setObjectName(formName);
}

void Page::save(store::Report& report) const {
    // A plain save keeps filled rows; during saveCopy, copying_ carries the rows the caller asked
    // for.
    write(report, bindings_, copying_.value_or(Rows::Filled));
}

void Page::load(const store::Report& report) {
    read(report, bindings_);
    // Loading changes which stored values are kept, so the note and tooltips are rebuilt.
    showKeptValues();
}

// save() is const, and bindings_ and copying_ are mutable, so the copy can be written through
// them. The bindings as they were are swapped back in. The ones the copy write left are returned,
// so a finding on the copy can be traced to its box.
Bindings Page::saveCopy(store::Report& copy, Rows rows) const {
    Bindings before = bindings_;
    copying_ = rows;
    save(copy);
    copying_.reset();
    return std::exchange(bindings_, std::move(before));
}

QList<Problem> Page::check() const {
    // Pages without rules return no problems and make no copy of the report.
    if (!store::rules::pagesWithRules().contains(formName()))
        return {};
    store::Report current = store::copyOfReport();
    // Rows::All writes every row, including unfilled ones. A finding on any row can then be mapped
    // to a box through the returned bindings.
    const Bindings written = saveCopy(current, Rows::All);
    QList<Problem> problems;
    for (const store::rules::Finding& f : store::rules::pageProblems(current, formName()))
        problems.push_back(
            {f.message,
             f.place ? controlAt(written, f.place->form, f.place->field, f.place->row) : nullptr});
    return problems;
}

void Page::forgetStored() {
    forget(bindings_);
    showKeptValues();
}

std::vector<KeptValue> Page::keptValues() const {
    return pages::keptValues(bindings_);
}

QString Page::saveFun() {
    const QList<Problem> problems = check();
    // Only the first problem is reported and focused. The rest wait for the next save.
    if (!problems.isEmpty()) {
        if (QWidget* box = problems.front().control)
            box->setFocus(Qt::OtherFocusReason);
        return problems.front().message;
    }
    if (!confirmSave())
        return QStringLiteral("用户取消");
    const QString result = store::save::withReport([this](store::Report& report) { save(report); });
    // An empty result means the write succeeded; afterSave runs only then.
    if (result.isEmpty())
        afterSave();
    // Runs whether or not the write succeeded, so the notes match the bindings after the attempt.
    showKeptValues();
    return result;
}

void Page::showKeptValues() {
    // Each box's own tooltip is kept in a property while the note stands in for it.
    static const char* const kOwnTip = "jxbgOwnToolTip";
    // Puts back the tooltips of boxes noted last time; QPointer skips boxes that were deleted
    // since.
    for (const QPointer<QWidget>& box : std::as_const(noted_))
        if (box) {
            box->setToolTip(box->property(kOwnTip).toString());
            box->setProperty(kOwnTip, QVariant());
        }
    noted_.clear();

    const std::vector<KeptValue> kept = keptValues();
    QStringList notes;
    for (const KeptValue& value : kept) {
        notes << value.note;
        // A box named by several kept values stores its own tooltip once and shows the first note.
        // Restoring then gives back the real tooltip, not a note.
        if (value.control && !value.control->property(kOwnTip).isValid()) {
            value.control->setProperty(kOwnTip, value.control->toolTip());
            value.control->setToolTip(value.note);
            noted_.push_back(value.control);
        }
    }
    // The label is made lazily, only once something is kept and the page's layout is a box layout.
    // It goes below the title that buildFrame puts first.
    if (!keptNote_) {
        if (kept.empty())
            return;
        auto* box = qobject_cast<QBoxLayout*>(layout());
        if (!box)
            return;
        keptNote_ = new QLabel(this);
        keptNote_->setObjectName(QStringLiteral("lblKeptNote"));
        keptNote_->setWordWrap(true);
        keptNote_->setStyleSheet(QStringLiteral("color: #9a5b00;"));
        box->insertWidget(box->count() > 1 ? 1 : 0, keptNote_);
    }
    // Example: five notes show the first three joined by "；", followed by "……另有 2 项（见“全面检查”）".
    constexpr qsizetype kListed = 3;
    QString text = notes.mid(0, kListed).join(u'；');
    if (notes.size() > kListed)
        text += QStringLiteral("；……另有 %1 项（见“全面检查”）").arg(notes.size() - kListed);
    keptNote_->setText(text);
    // An existing label is hidden rather than removed once nothing is kept.
    keptNote_->setVisible(!notes.isEmpty());
}

Page::Frame Page::buildFrame(const QString& title, int previousIndex, int nextIndex,
                             std::function<void()> beforeEachButton, Fill fill) {
    auto* caption = new QLabel(title, this);
    caption->setObjectName(QStringLiteral("lblTitle"));
    caption->setFont(songFont(12));
    caption->setAlignment(Qt::AlignCenter);
    Frame frame{new QVBoxLayout, nullptr, nullptr, nullptr};
    std::tie(frame.save, frame.previous, frame.next) = pageButtons(this);

    // Passing this installs the layout on the page itself.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(caption);
    layout->addLayout(frame.parts, fill == Fill::Parts ? 1 : 0);
    layout->addWidget(saveHint(this));
    layout->addLayout(buttonRow({frame.save, frame.previous, frame.next}));
    if (fill == Fill::Stretch)
        layout->addStretch();

    // An empty beforeEachButton is skipped, so pages without one need not pass anything.
    const auto before = [beforeEachButton] {
        if (beforeEachButton)
            beforeEachButton();
    };
    connect(frame.save, &QPushButton::clicked, this, [this, before] {
        before();
        saveAndPackage();
    });
    // A page switch saves this page; the shared document is made ready for it first.
    for (auto [button, index] : {std::pair{frame.previous, previousIndex}, {frame.next, nextIndex}})
        connect(button, &QPushButton::clicked, this, [this, before, index = index] {
            before();
            store::getReport();
            host_.cmdButton_Click(index);
        });
    return frame;
}

void Page::saveAndPackage() {
    const QString message = saveFun();
    // Any non-empty message, including "用户取消", is shown; then the signal and the package save are
    // skipped.
    if (!message.isEmpty()) {
        ui::inform(this, QStringLiteral("保存出错,") + message);
        return;
    }
    // Emitted before savePackage, so listeners see the page's own save as done.
    emit saved();
    host_.savePackage();
}

QLabel* saveHint(QWidget* parent) {
    return new QLabel(QStringLiteral("请您点击“保存”或“下一步”，保存您填写的信息。"), parent);
}

std::tuple<QPushButton*, QPushButton*, QPushButton*> pageButtons(QWidget* parent) {
    return {namedButton(parent, QStringLiteral("保存(&S)"), QStringLiteral("cmdSave")),
            namedButton(parent, QStringLiteral("上一步(&P)"), QStringLiteral("cmdPrevious")),
            namedButton(parent, QStringLiteral("下一步(&N)"), QStringLiteral("cmdNext"))};
}

QPushButton* namedButton(QWidget* parent, const QString& caption, const QString& name) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    return button;
}

// Stretches on both sides centre the buttons.
QHBoxLayout* buttonRow(std::initializer_list<QWidget*> buttons) {
    auto* row = new QHBoxLayout;
    row->addStretch();
    for (QWidget* b : buttons)
        row->addWidget(b);
    row->addStretch();
    return row;
}

QFont songFont(int pointSize, bool bold) {
    QFont font;
    // Qt takes the first family the system has, so SimSun wins where it is present.
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"),
                      QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace pages
