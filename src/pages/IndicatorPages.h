#pragma once

#include "Page.h"

#include <array>
#include <vector>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QVBoxLayout;

namespace pages {

struct IndicatorPageSpec;

// What the contract promised beside what the project delivered: an optional row of contract
// figures above a row of actual figures (into "jxbg"), and the two explanatory texts "合同规定"
// and "实际完成" (into "jxbgdoc", line breaks kept). The three indicator pages differ only in
// their tables.
class IndicatorPage : public Page {
    Q_OBJECT
public:
    // The figure boxes in the order they are checked and written: contract row, actual row.
    const std::vector<QLineEdit*>& figures() const { return figures_; }

    QPlainTextEdit* txtGD; // what the contract required
    QPushButton* cmdSave;
    QPushButton* cmdPrevious;
    QPushButton* cmdNext;

protected:
    IndicatorPage(PageHost& host, const IndicatorPageSpec& config, QWidget* parent);

    QLineEdit* figure(const char16_t* name) const;
    // What was actually achieved ("txtWC", on ResultIndicatorsPage "TxtWC").
    QPlainTextEdit* actualText() const { return texts_[1]; }

    // Runs once a figure's change has passed clearIfNotNumeric, for typing and for text set
    // from code alike.
    virtual void figureChanged(QLineEdit* box);

private:
    void buildFigures(QVBoxLayout* layout);
    void onFigureTextChanged(QLineEdit* box);
    void Form_Load();

    const IndicatorPageSpec& spec_;
    std::vector<QLineEdit*> figures_;
    std::array<QPlainTextEdit*, 2> texts_{};
};

// "效益指标": sales revenue, profit and tax, export earnings, in decimals.
class BenefitIndicatorsPage : public IndicatorPage {
    Q_OBJECT
public:
    explicit BenefitIndicatorsPage(PageHost& host, QWidget* parent = nullptr);

    QLineEdit* const txtXs_HT;
    QLineEdit* const txtLs_HT;
    QLineEdit* const txtCK_HT;
    QLineEdit* const txtXs_SJ;
    QLineEdit* const txtLs_SJ;
    QLineEdit* const txtCK_SJ;
    QPlainTextEdit* const txtWC;
};

// "工作指标": papers, monographs, patent applications, trained people, in whole numbers.
// Three actual figures are also the totals of the patents, publications and talent pages.
class WorkIndicatorsPage : public IndicatorPage {
    Q_OBJECT
public:
    explicit WorkIndicatorsPage(PageHost& host, QWidget* parent = nullptr);

    QLineEdit* const txtFb_HT;
    QLineEdit* const txtCB_HT;
    QLineEdit* const txtSq_HT;
    QLineEdit* const txtPy_HT;
    QLineEdit* const txtFb_SJ;
    QLineEdit* const txtCb_SJ;
    QLineEdit* const txtSq_SJ;
    QLineEdit* const txtPy_SJ;
    QPlainTextEdit* const txtWC;

protected:
    void figureChanged(QLineEdit* box) override;
};

// "成果指标": the two texts only, both required.
class ResultIndicatorsPage : public IndicatorPage {
    Q_OBJECT
public:
    explicit ResultIndicatorsPage(PageHost& host, QWidget* parent = nullptr);

    QPlainTextEdit* const TxtWC;
};

} // namespace pages
