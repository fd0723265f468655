/*
 * Builds the page of completing units and participant counts: four unit rows of name, organisation
 * code and main work, a read-only participant total, and breakdowns of it by title, degree and
 * education. Each breakdown change sets the total to that group's sum, so the total follows the
 * group edited last. saveFun refuses a blank or zero total and any group whose rounded sum differs
 * from it. It then replaces the cddw list in the report document with the unit rows and writes
 * each count as a summary field. The buttons save and package, or move to the equipment or members
 * page.
 */
#include "Form15.h"

#include "Money.h"
#include "RowGrid.h"
#include "store/ReportDoc.h"
#include "store/ui/Common.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace pages {
namespace {

// Caption shown before a count box, and the report field that count is saved under.
struct Count {
    const char16_t* caption;
    const char* field;
};

// One breakdown: the object-name stem of its boxes, its heading, the message for a sum that misses
// the total, and its counts in display order.
struct Breakdown {
    const char* control;
    const char16_t* heading;
    const char16_t* mismatch;
    std::vector<Count> counts;
};

// Groups of five, four and five counts; breakdowns_ is filled in this order, so saveFun pairs box
// i of group g with counts[i].field.
const Breakdown kBreakdowns[] = {
    {"txtZS_1",
     u"按职称分",
     u"按职称各项之和与参与项目研发人员总数不相符",
     {{u"正高级", "ZHCH_ZHG"},
      {u"副高级", "CYYF_FG"},
      {u"中级", "CYYF_ZHJ"},
      {u"初级", "CYYF_CHJ"},
      {u"无职称", "CYYF_WU"}}},
    {"txtZS_2",
     u"按学位分",
     u"按学位各项之和与参与项目研发人员总数不相符",
     {{u"博士", "XW_BSH"}, {u"硕士", "XW_SSH"}, {u"学士", "XW_XSH"}, {u"其他", "XW_QT"}}},
    {"txtZS_3",
     u"按学历分",
     u"按学历各项之和与参与项目研发人员总数不相符",
     {{u"研究生", "XL_YJSH"},
      {u"大学", "XL_DX"},
      {u"大专", "XL_DZH"},
      {u"中专", "XL_ZHZH"},
      {u"其他", "XL_QT"}}},
};

// Captions of the four unit rows, indexed by row.
const char16_t* const kUnitLabels[Form15::kUnits] = {u"主承担单位", u"第二承担单位",
                                                     u"第三承担单位", u"第四承担单位"};

// The units list is rebuilt as a new Form in the old one's place, so nothing of the old
// element survives, not even stray attributes.
void replaceUnitsForm(store::XmlDocument& doc) {
    store::XmlNode data = store::save::dataElement(doc);
    // An existing cddw Form is replaced where it stands among its siblings; without one, the new
    // Form is appended to the data element.
    store::XmlNode old =
        store::XmlDocument::selectSingleNode(data, QStringLiteral("Form[@Name='cddw']"));
    store::XmlNode fresh;
    if (old) {
        // The new element goes in first, because the old node marks the place it is inserted
        // before.
        fresh = data.insert_child_before("Form", old);
        store::XmlDocument::removeChild(data, old);
    } else {
        fresh = store::XmlDocument::appendElement(data, QStringLiteral("Form"));
    }
    store::XmlDocument::setAttribute(fresh, QStringLiteral("Name"), QStringLiteral("cddw"));
}

} // namespace

Form15::Form15(PageHost& host, QWidget* parent) : Page(host, QStringLiteral("Form15"), parent) {
    auto* title = new QLabel(QStringLiteral("项目（课题）完成单位及参加人数情况"), this);
    title->setFont(songFont(12));
    title->setAlignment(Qt::AlignCenter);

    auto* unitFrame = new QGroupBox(QStringLiteral("完成单位"), this);
    units_ = new RowGrid(
        {{QString(), QStringLiteral("lblDW"), CellKind::Label, 0, {}, {}, 1},
         {QStringLiteral("单位名称"),
          QStringLiteral("txtDW"),
          CellKind::Text,
          100,
          ui::KeyFilterKind::EnterMovesOn,
          {},
          3},
         {QStringLiteral("组织机构代码"), QStringLiteral("txtDM"), CellKind::Text, 100, {}, {}, 2},
         {QStringLiteral("主要完成工作"),
          QStringLiteral("txtWORK"),
          CellKind::Text,
          100,
          {},
          {},
          3}},
        kUnits, unitFrame);
    // The first, label column names each row's role, from main unit down to fourth unit.
    for (int r = 0; r < kUnits; ++r)
        units_->label(r, 0)->setText(QString::fromUtf16(kUnitLabels[r]));
    (new QVBoxLayout(unitFrame))->addWidget(units_);

    auto* countFrame = new QGroupBox(this);
    auto* counts = new QGridLayout(countFrame);
    txtZS = new QLineEdit(countFrame);
    txtZS->setObjectName(QStringLiteral("txtZS"));
    txtZS->setReadOnly(true);
    QPalette grey = txtZS->palette();
    grey.setColor(QPalette::Base, QColor(0xE0, 0xE0, 0xE0));
    txtZS->setPalette(grey);
    // No length limit: the total is never typed, and a sum longer than four characters
    // must not be cut.
    counts->addWidget(new QLabel(QStringLiteral("参与项目研发人员总数"), countFrame), 0, 0);
    counts->addWidget(txtZS, 0, 1);
    counts->addWidget(new QLabel(QStringLiteral("人,其中："), countFrame), 0, 2, 1, 3);
    for (int g = 0; g < 3; ++g) {
        const Breakdown& kind = kBreakdowns[g];
        counts->addWidget(new QLabel(QString::fromUtf16(kind.heading), countFrame), g + 1, 0);
        auto* line = new QHBoxLayout;
        for (size_t i = 0; i < kind.counts.size(); ++i) {
            auto* box = new QLineEdit(countFrame);
            // Stem plus index, e.g. txtZS_2_0 for the doctorate box of the degree group.
            box->setObjectName(
                QStringLiteral("%1_%2").arg(QString::fromLatin1(kind.control)).arg(i));
            // At most four characters of whole numbers per count.
            box->setMaxLength(4);
            box->setMaximumWidth(60);
            ui::acceptNumbers(box, store::NumberKind::Whole);
            line->addWidget(new QLabel(QString::fromUtf16(kind.counts[i].caption), countFrame));
            line->addWidget(box);
            line->addWidget(new QLabel(QStringLiteral("人"), countFrame));
            breakdowns_[static_cast<size_t>(g)].push_back(box);
            // g is captured so that a change sums only its own group.
            connect(box, &QLineEdit::textChanged, this,
                    [this, g, box] { breakdownChanged(g, box); });
        }
        line->addStretch();
        counts->addLayout(line, g + 1, 1, 1, 4);
    }
    // The total is read-only but is still cleared if its computed text is not a number.
    connect(txtZS, &QLineEdit::textChanged, this, [this] { ui::clearIfNotNumeric(txtZS); });

    auto* hint = saveHint(this);
    std::tie(cmdSave, cmdPrevious, cmdNext) = pageButtons(this);
    auto* buttons = buttonRow({cmdSave, cmdPrevious, cmdNext});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(unitFrame);
    layout->addWidget(countFrame);
    layout->addWidget(hint);
    layout->addLayout(buttons);
    layout->addStretch();

    connect(cmdSave, &QPushButton::clicked, this, [this] { saveAndPackage(); });
    connect(cmdPrevious, &QPushButton::clicked, this,
            [this] { this->host().cmdButton_Click(button::Equipment); });
    // Next calls store::getReportDoc, discarding its result, before moving to the members page.
    connect(cmdNext, &QPushButton::clicked, this, [this] {
        store::getReportDoc();
        this->host().cmdButton_Click(button::Members);
    });

    // Unit cells, then the total, the breakdown boxes group by group, and finally the buttons.
    QList<QWidget*> order = units_->tabSequence();
    order << txtZS;
    for (const auto& group : breakdowns_)
        for (QLineEdit* box : group)
            order << box;
    order << cmdSave << cmdPrevious << cmdNext;
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
}

QLineEdit* Form15::txtDW(int row) const {
    return units_->text(row, 1);
}
QLineEdit* Form15::txtDM(int row) const {
    return units_->text(row, 2);
}
QLineEdit* Form15::txtWORK(int row) const {
    return units_->text(row, 3);
}

void Form15::breakdownChanged(int group, QLineEdit* box) {
    ui::clearIfNotNumeric(box);
    const auto& boxes = breakdowns_[static_cast<size_t>(group)];
    // For example, title counts of 3 and 2 set the total to 5; typing into the degree group then
    // overwrites it with that group's sum.
    txtZS->setText(sumOf(QList<QLineEdit*>(boxes.begin(), boxes.end())).toPlainText());
}

// Every group is compared with the same total; when several differ, the message of the last one in
// kBreakdowns order wins, and an empty result means all agree.
QString Form15::checkParticipantSums() const {
    const Decimal total = store::numberValue(txtZS->text());
    QString result;
    for (size_t g = 0; g < breakdowns_.size(); ++g) {
        const auto& boxes = breakdowns_[g];
        const Decimal sum = sumOf(QList<QLineEdit*>(boxes.begin(), boxes.end()))
                                .rounded(0, Decimal::Rounding::HalfEven);
        if (sum != total)
            result = QString::fromUtf16(kBreakdowns[g].mismatch);
    }
    return result;
}

QString Form15::saveFun() {
    const QString total = txtZS->text().trimmed();
    // The text is trimmed first, so blanks alone count as missing.
    if (total.isEmpty() || total == u"0")
        return QStringLiteral("参与研发人员信息必须填写，参与研发人员总数不能为 \"0\"。");
    // A mismatch is returned before the report document is touched.
    if (const QString message = checkParticipantSums(); !message.isEmpty())
        return message;

    // All four rows are gathered, empty ones too; the Raw first-column test in recordList decides
    // which become records.
    std::vector<QStringList> rows;
    for (int r = 0; r < kUnits; ++r)
        rows.push_back({txtDW(r)->text(), txtDM(r)->text(), txtWORK(r)->text()});
    std::vector<std::pair<QString, QString>> countFields = {
        {QStringLiteral("CYYF_ZSH"), store::storedNumber(txtZS->text())}};
    for (size_t g = 0; g < breakdowns_.size(); ++g)
        for (size_t i = 0; i < breakdowns_[g].size(); ++i)
            countFields.emplace_back(QString::fromLatin1(kBreakdowns[g].counts[i].field),
                                     store::storedNumber(breakdowns_[g][i]->text()));
    const QString string = QStringLiteral("String");
    // saveFun returns whatever withReportDoc returns.
    return store::save::withReportDoc([&](store::XmlDocument& doc) {
        replaceUnitsForm(doc);
        // Unit names count as given: a name of blanks is a filled row.
        store::save::recordList(doc, QStringLiteral("cddw"), QStringLiteral("dwqk"),
                                {{QStringLiteral("DWMC"), string},
                                 {QStringLiteral("DWDM"), string},
                                 {QStringLiteral("WCGZ"), string}},
                                rows, store::save::FirstColumnTest::Raw);
        for (const auto& [name, value] : countFields)
            store::save::setSummaryField(doc, name, value);
    });
}

} // namespace pages
