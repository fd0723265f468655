#pragma once

#include "Page.h"

#include <QPlainTextEdit>
#include <QStringList>

#include <utility>
#include <vector>

class QPushButton;

class QLabel;

namespace pages {

// A multi-line text box with a length limit, as the Windows edit box has one: whatever would
// pass the limit is cut from the text just inserted, whether it was typed, pasted, dropped or
// set from code, so the text around it stays and the caret stays where the insertion ended.
// A line break counts as one character.
class LimitedTextEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit LimitedTextEdit(int maxLength, QWidget* parent = nullptr);
    int maxLength() const { return maxLength_; }
    // The characters the box holds, counted as the limit counts them.
    int length() const;
    // A caption that counts as the user types against the count the page asks for,
    // "已输入 286 字，限300字", named "lblCount_<box>"; red past that count. The box's own
    // limit is a little larger, so the asked count is never the one that cuts; without an
    // asked count the box's limit is the one read against.
    QLabel* makeCounter(QWidget* parent, int asked = 0);

protected:
    // The limit holds for what the user types, pastes or drops. Text set from code (a loaded
    // report) is kept whole, so nothing stored is lost by opening and saving it again.
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    template <class F> void asUserEdit(F&& edit);
    void noteChange(int position, int charsRemoved, int charsAdded);
    void enforceLimit();

    int maxLength_;
    // Where the last insertion ended; the cut is made there.
    int insertionEnd_ = 0;
    bool userEdit_ = false;
};

// The pages of free text: Form2, Form3, Form10 and Form13. Each writes its boxes, line breaks
// removed, into fields of the report document's Form "jxbgdoc" and never refuses to save.
class NarrativePage : public Page {
    Q_OBJECT
public:
    // The form names this class serves, in page order.
    static QStringList formNames();
    // The page of one of formNames(); nullptr for any other name.
    static NarrativePage* create(PageHost& host, const QString& formName,
                                 QWidget* parent = nullptr);

    // Form2 and Form3 have the contract box and the achieved box; Form10 and Form13 have
    // txtDoc. The boxes a page does not have stay null.
    LimitedTextEdit* txtHtgd = nullptr;
    LimitedTextEdit* txtSjwc = nullptr;
    LimitedTextEdit* txtDoc = nullptr;
    QPushButton* cmdSave = nullptr;
    QPushButton* cmdPrevious = nullptr;
    QPushButton* cmdNext = nullptr;

    // One page of the family; the table of them lives with the implementation.
    struct Member;

private:
    NarrativePage(PageHost& host, const Member& member, QWidget* parent);
    void Form_Load();

    const Member& member_;
    // The boxes in tab order.
    std::vector<LimitedTextEdit*> fields_;
};

} // namespace pages
