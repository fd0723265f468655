// A whole report typed into every page, saved as a submission file, thrown away by New and
// opened again must come back control for control.
#include "ReportFilling.h"
#include "TestSupport.h"
#include "pages/NarrativePage.h"
#include "shell/MainWindow.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <vector>

using testing_support::answerFileDialog;
using testing_support::answerMessages;
using testing_support::SeenMessage;
using testing_support::TempProgramFolder;

using namespace filling;

namespace {

// The value a control keeps in the report document, as text: a year-month picker keeps
// only its year and month.
QString storedValue(const QWidget* control) {
    if (auto* box = qobject_cast<const QLineEdit*>(control))
        return box->text();
    if (auto* text = qobject_cast<const QPlainTextEdit*>(control))
        return text->toPlainText();
    if (auto* list = qobject_cast<const QComboBox*>(control))
        return list->currentText();
    if (auto* picker = qobject_cast<const QDateEdit*>(control))
        return picker->date().toString(picker->displayFormat().contains(u'd')
                                           ? QStringLiteral("yyyy-MM-dd")
                                           : QStringLiteral("yyyy-MM"));
    if (auto* caption = qobject_cast<const QLabel*>(control))
        return caption->text();
    return {};
}

bool isMoneyCaption(const QString& key) {
    return key.contains(u"/lblKM_");
}

bool isCompared(const QWidget* w) {
    // The editors inside lists and date pickers belong to those controls.
    if (qobject_cast<const QComboBox*>(w->parentWidget()) ||
        qobject_cast<const QAbstractSpinBox*>(w->parentWidget()))
        return false;
    // Hidden companion of cmbJhlb holding the category codes: it follows cmbJhlb, which is
    // compared, and New leaves it alone by design.
    if (w->objectName() == u"cmbJhlb_code")
        return false;
    // The row captions of the money tables are labels, but the document stores them.
    if (qobject_cast<const QLabel*>(w))
        return w->objectName().startsWith(u"lblKM_");
    return qobject_cast<const QLineEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QDateEdit*>(w);
}

using Snapshot = std::map<QString, QString>; // "Form5/txtName_0" -> stored value

Snapshot snapshot(shell::frmMain& w, const QStringList& pages) {
    Snapshot shot;
    for (const QString& name : pages) {
        for (const QWidget* control : w.page(name)->findChildren<QWidget*>()) {
            if (!isCompared(control))
                continue;
            EXPECT_FALSE(control->objectName().isEmpty())
                << "unnamed control on " << name.toStdString();
            const QString key = name + u'/' + control->objectName();
            EXPECT_TRUE(shot.emplace(key, storedValue(control)).second)
                << "two controls named " << key.toStdString();
        }
    }
    // The funding totals the expenditure page reckons with.
    shot[QStringLiteral("frmMain/received")] = w.fundingTotals().received();
    shot[QStringLiteral("frmMain/cityReceived")] = w.fundingTotals().cityReceived();
    return shot;
}

void saveEveryPage(shell::frmMain& w, const QStringList& pages) {
    for (const QString& name : pages) {
        QString result;
        const auto seen =
            answerMessages([&] { result = w.page(name)->saveFun(); }, {QStringLiteral("是(&Y)")});
        EXPECT_EQ(result, QString()) << name.toStdString();
        // Only the funding page asks, to confirm its totals.
        EXPECT_EQ(seen.size(), name == u"Form11" ? 1u : 0u)
            << name.toStdString() << ": " << texts(seen);
    }
}

// What the reopened pages must show: what was filled, except that the narrative pages keep
// their texts as one paragraph.
Snapshot expectedAfterReopening(Snapshot filled) {
    const QStringList narrative = pages::NarrativePage::formNames();
    for (auto& [key, value] : filled)
        if (narrative.contains(key.section(u'/', 0, 0)))
            value.remove(u'\n');
    return filled;
}

QStringList differences(const Snapshot& expected, const Snapshot& actual) {
    QStringList diff;
    for (const auto& [key, value] : expected) {
        const auto it = actual.find(key);
        if (it == actual.end())
            diff << key + QStringLiteral(": gone after reopening");
        else if (it->second != value)
            diff << QStringLiteral("%1: filled «%2», reopened «%3»").arg(key, value, it->second);
    }
    for (const auto& [key, value] : actual)
        if (!expected.count(key))
            diff << key + QStringLiteral(": not there when filled");
    return diff;
}

void roundTrip(const Plan& plan) {
    const QDate today(2024, 6, 15);
    const FixedToday clock(today);
    TempProgramFolder folder;
    QTemporaryDir outside;
    shell::frmMain w;
    click(w, 0);
    const QStringList pages = reportPages(plan);

    const auto whileFilling = answerMessages([&] {
        for (const Entry& e : wholeReport(plan))
            enter(w, e);
    });
    EXPECT_TRUE(whileFilling.empty()) << texts(whileFilling);
    const Snapshot filled = snapshot(w, pages);
    // Every control holds a value of its own, so nothing below passes by being empty.
    QStringList unfilled;
    for (const auto& [key, value] : filled)
        if (value.isEmpty() || value == u"0" || value == today.toString(Qt::ISODate))
            unfilled << key;
    EXPECT_TRUE(unfilled.isEmpty()) << "left unfilled:\n" << lines(unfilled);

    saveEveryPage(w, pages);
    const QString package = outside.filePath(kLeader + kContract + QStringLiteral(".esp"));
    std::vector<SeenMessage> saved;
    answerFileDialog([&] { saved = answerMessages([&] { w.savePackage(); }); }, package);
    ASSERT_EQ(saved.size(), 1u);
    ASSERT_EQ(saved[0].text, QStringLiteral("保存成功！"));

    ASSERT_EQ(click(w, 17, {QStringLiteral("是(&Y)")}).size(), 1u);
    const Snapshot cleared = snapshot(w, pages);
    QStringList survivors;
    for (const auto& [key, value] : filled)
        if (!isMoneyCaption(key) && cleared.at(key) == value) // New leaves labels alone
            survivors << key;
    EXPECT_TRUE(survivors.isEmpty()) << "New kept:\n" << lines(survivors);

    std::vector<SeenMessage> opened;
    answerFileDialog([&] { opened = click(w, 18); }, package);
    EXPECT_TRUE(opened.empty()) << texts(opened);
    const QStringList diff = differences(expectedAfterReopening(filled), snapshot(w, pages));
    EXPECT_TRUE(diff.isEmpty()) << diff.size() << " controls differ:\n" << lines(diff);
    EXPECT_EQ(w.reportBaseName(), kLeader + kContract);

    // The reopened report passes every page's checks again.
    saveEveryPage(w, pages);
}

} // namespace

TEST(RoundTrip, OrdinaryPlanComesBackOnEveryPage) {
    roundTrip(kOrdinaryPlan);
}

TEST(RoundTrip, InnovationFundComesBackOnEveryPage) {
    roundTrip(kInnovationFund);
}
