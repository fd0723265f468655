#include "CrossPageRules.h"

#include "BasicsPage.h"
#include "ExpenditurePage.h"
#include "FundingSourcesPage.h"
#include "FundingTotals.h"
#include "IndicatorPages.h"
#include "MembersPage.h"
#include "PatentsPage.h"
#include "PublicationsPage.h"
#include "TalentsPage.h"
#include "store/Paths.h"
#include "store/ReportReader.h"

#include <QLineEdit>

namespace pages {

using store::Decimal;

namespace {

struct ShareRule {
    QLineEdit* const WorkIndicatorsPage::*indicator;
    QLineEdit* (*total)(PageHost& host);
    const char16_t* name;
    const char16_t* pageTitle;
};

const ShareRule kShared[] = {
    {&WorkIndicatorsPage::txtSq_SJ,
     [](PageHost& h) -> QLineEdit* {
         PatentsPage* p = h.patentsPage();
         return p ? p->txtZls1 : nullptr;
     },
     u"申请专利", u"成果及成效—专利"},
    {&WorkIndicatorsPage::txtFb_SJ,
     [](PageHost& h) -> QLineEdit* {
         PublicationsPage* p = h.publicationsPage();
         return p ? p->txt1 : nullptr;
     },
     u"发表论文", u"成果及成效—论著"},
    {&WorkIndicatorsPage::txtPy_SJ,
     [](PageHost& h) -> QLineEdit* {
         TalentsPage* p = h.talentsPage();
         return p ? p->txtRC : nullptr;
     },
     u"培养人才", u"成果及成效—人才"},
};

} // namespace

std::vector<SharedFigure> sharedFigures(PageHost& host) {
    std::vector<SharedFigure> pairs;
    WorkIndicatorsPage* work = host.workIndicatorsPage();
    if (!work)
        return pairs;
    for (const ShareRule& rule : kShared)
        if (QLineEdit* total = rule.total(host))
            pairs.push_back({work->*rule.indicator, total, rule.name, rule.pageTitle});
    return pairs;
}

// Runs on every change of an indicator figure, so the totals follow keystroke by keystroke,
// and also when the loader or a new report sets it; writing the total raises that page's own
// change handling.
void shareFigure(PageHost& host, const WorkIndicatorsPage& work, const QLineEdit* indicator) {
    for (const ShareRule& rule : kShared)
        if (work.*rule.indicator == indicator)
            if (QLineEdit* total = rule.total(host))
                total->setText(indicator->text());
}

Balances balances(const FundingTotals& received, const QString& spent, const QString& citySpent) {
    return {Decimal::valueOf(received.received()) - Decimal::valueOf(spent),
            Decimal::valueOf(received.cityReceived()) - Decimal::valueOf(citySpent)};
}

QList<Finding> crossPageProblems(PageHost& host) {
    QList<Finding> findings;
    const QString workForm = QStringLiteral("Form4_1");
    for (const SharedFigure& pair : sharedFigures(host)) {
        const Decimal indicator = store::numberValue(pair.indicator->text());
        const Decimal total = store::numberValue(pair.total->text());
        if (indicator != total)
            findings.push_back({workForm,
                                {QStringLiteral("实际完成%1数（%2）与“%3”页的总数（%4）不一致")
                                     .arg(QString::fromUtf16(pair.name), indicator.toPlainText(),
                                          QString::fromUtf16(pair.pageTitle), total.toPlainText()),
                                 pair.indicator}});
    }

    if (ExpenditurePage* expenditure = host.expenditurePage()) {
        const Balances left = balances(host.fundingTotals(), expenditure->totals().spent,
                                       expenditure->totals().citySpent);
        const QString form = expenditure->formName();
        if (left.total < Decimal())
            findings.push_back({form,
                                {QStringLiteral("实际支出总额超出实际到位资金%1万元")
                                     .arg((Decimal() - left.total).toPlainText()),
                                 expenditure->txtShiJZ(0)}});
        if (left.city < Decimal())
            findings.push_back({form,
                                {QStringLiteral("市财政拨款实际支出超出市财政拨款到位数%1万元")
                                     .arg((Decimal() - left.city).toPlainText()),
                                 expenditure->txtShiJ(0)}});
    }

    BasicsPage* basics = host.basicsPage();
    MembersPage* members = host.membersPage();
    if (basics && members) {
        const QString leader = basics->leader().trimmed();
        if (!leader.isEmpty() && members->txtName(0)->text().trimmed() != leader)
            findings.push_back(
                {members->formName(),
                 {QStringLiteral("项目组主要成员的第一行应为项目负责人“%1”").arg(leader),
                  members->txtName(0)}});
    }
    return findings;
}

QList<Finding> completenessProblems(const store::Report& saved) {
    struct Required {
        store::FormName form;
        const char16_t* page;
        const char16_t* message;
    };
    static const Required required[] = {
        {store::form::jxbg, u"Form1", u"尚未保存项目基本情况页：请打开该页填写并点击保存"},
        {store::form::sqzl, u"Form5", u"尚未保存专利页：没有专利时请打开该页并点击保存"},
        {store::form::fblz, u"Form6", u"尚未保存论著页：没有论著时请打开该页并点击保存"},
        {store::form::rcpy, u"Form7", u"尚未保存人才页：没有培养人才时请打开该页并点击保存"},
        {store::form::jdcg, u"Form8", u"尚未保存成果页：没有鉴定成果时请打开该页并点击保存"},
    };
    QList<Finding> findings;
    for (const Required& r : required)
        if (!saved.has(r.form))
            findings.push_back(
                {QString::fromUtf16(r.page), {QString::fromUtf16(r.message), nullptr}});
    return findings;
}

QList<Finding> keptValueNotices(PageHost& host) {
    QList<Finding> findings;
    for (Page* page : host.reportPages())
        for (const KeptValue& kept : page->keptValues())
            findings.push_back({page->formName(), {kept.note, kept.control}, true});
    return findings;
}

QList<Finding> pageProblems(PageHost& host) {
    QList<Finding> findings;
    for (Page* page : host.reportPages())
        for (const Problem& problem : page->check())
            findings.push_back({page->formName(), problem});
    return findings + crossPageProblems(host);
}

QList<Finding> checkReport(PageHost& host) {
    return pageProblems(host) +
           completenessProblems(store::ReportReader::readFile(store::dataFilePath())) +
           keptValueNotices(host);
}

} // namespace pages
