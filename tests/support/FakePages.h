#pragma once

#include "pages/FundingTotals.h"
#include "pages/Page.h"

#include <QLineEdit>

namespace testing_support {

// A page whose save answers what the test wants and counts its calls; it can carry
// named boxes that other parts of the program fill.
class FakePage : public pages::Page {
    Q_OBJECT
public:
    FakePage(pages::PageHost& host, const QString& formName, const QStringList& boxes = {})
        : Page(host, formName) {
        for (const QString& name : boxes) {
            auto* box = new QLineEdit(this);
            box->setObjectName(name);
        }
    }
    QString saveFun() override {
        ++saves;
        return answer;
    }

    QString answer;
    int saves = 0;
};

// A host that records what pages ask of the main window.
class FakeHost : public pages::PageHost {
public:
    void cmdButton_Click(int index) override { clicks.push_back(index); }
    pages::Page* page(const QString&) override { return nullptr; }
    QString reportBaseName() const override { return baseName; }
    void setReportBaseName(const QString& name) override { baseName = name; }
    void savePackage() override { ++packages; }
    pages::FundingTotals& fundingTotals() override { return totals; }

    std::vector<int> clicks;
    QString baseName;
    int packages = 0;
    pages::FundingTotals totals;
};

} // namespace testing_support
