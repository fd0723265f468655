#include "KeyFilters.h"

#include "Common.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

namespace ui {
namespace {
bool isDigit(int key) {
    return key >= '0' && key <= '9';
}
constexpr Qt::KeyboardModifiers kCommandModifiers =
    Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;
} // namespace

KeyDecision digitKeyPress(int key) {
    if (key == kBackspace || key == kTab || key == kLineFeed || isDigit(key))
        return {key, false, false};
    if (key == kEnter)
        return {key, false, true};
    return {0, true, false};
}

KeyDecision decimalKeyPress(const QString& text, int key) {
    if (key == '.' && text.contains(u'.'))
        return {0, false, false};
    if (key == kBackspace || key == kTab || key == kLineFeed || key == '.' || isDigit(key))
        return {key, false, false};
    if (key == kEnter)
        return {key, false, true};
    return {0, false, false};
}

KeyDecision amountKeyPress(const QString& text, int cursor, int key, int totalLength,
                           int decimals) {
    const KeyDecision pass{key, false, false};
    const KeyDecision drop{0, false, false};
    if (key == kBackspace)
        return pass;
    const int pos = static_cast<int>(text.indexOf(u'.')) + 1; // 1-based, 0 when none
    const int len = static_cast<int>(text.size());
    if (key == '.' && pos > 0)
        return drop;
    if (pos == 0 && key != '.')
        return len >= totalLength - decimals ? drop : pass;
    if (pos > 0 && len > totalLength)
        return drop;
    if (pos > 0 && len - pos >= decimals)
        return cursor == len ? drop : pass;
    return pass;
}

KeyFilter* KeyFilter::attach(QWidget* widget, KeyFilterKind kind, int totalLength, int decimals) {
    return new KeyFilter(widget, kind, totalLength, decimals);
}

KeyFilter::KeyFilter(QWidget* widget, KeyFilterKind kind, int totalLength, int decimals)
    : QObject(widget), kind_(kind), totalLength_(totalLength), decimals_(decimals) {
    widget->installEventFilter(this);
    // The filters see single keys only; pasted or dropped text is checked by the box.
    if (auto* box = qobject_cast<QLineEdit*>(widget)) {
        if (kind == KeyFilterKind::Digit)
            acceptNumbers(box, store::NumberKind::Whole);
        else if (kind == KeyFilterKind::Decimal || kind == KeyFilterKind::Amount)
            acceptNumbers(box, store::NumberKind::Decimal);
        // Amounts are money, which is read right-aligned, units under units.
        if (kind == KeyFilterKind::Amount)
            box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
}

bool KeyFilter::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    auto* widget = static_cast<QWidget*>(watched);
    const Qt::KeyboardModifiers mods = keyEvent->modifiers() & kCommandModifiers;
    int key = 0;
    if (keyEvent->key() == Qt::Key_Return || keyEvent->key() == Qt::Key_Enter)
        key = kEnter;
    else if (keyEvent->key() == Qt::Key_Backspace)
        key = kBackspace;
    else if (keyEvent->key() == Qt::Key_Tab || keyEvent->key() == Qt::Key_Backtab ||
             keyEvent->key() == Qt::Key_Delete || keyEvent->text().isEmpty() ||
             mods == Qt::ControlModifier)
        // Some platforms give Delete the text "\x7f", yet it edits, not types; Ctrl shortcuts
        // such as copy and paste are the box's own and type nothing.
        return false;
    else if (mods != Qt::NoModifier && mods != (Qt::ControlModifier | Qt::AltModifier))
        return true; // Alt + key is a command; a text box would type it, past the filter
    else
        key = keyEvent->text().at(0).unicode(); // Ctrl+Alt is AltGr on some keyboards

    KeyDecision decision{key, false, key == kEnter};
    auto* box = qobject_cast<QLineEdit*>(widget);
    // What is selected goes away as the key types, so the filters judge the text without it,
    // with the caret where the selection starts: a full box can be typed over.
    QString text = box ? box->text() : QString();
    int caret = box ? box->cursorPosition() : 0;
    if (box && box->hasSelectedText()) {
        caret = box->selectionStart();
        text.remove(caret, box->selectionLength());
    }
    switch (kind_) {
    case KeyFilterKind::EnterMovesOn:
        break;
    case KeyFilterKind::Digit:
        decision = digitKeyPress(key);
        break;
    case KeyFilterKind::Decimal:
        decision = decimalKeyPress(text, key);
        break;
    case KeyFilterKind::Amount: {
        decision = decimalKeyPress(text, key);
        const KeyDecision amount =
            amountKeyPress(text, caret, decision.key, totalLength_, decimals_);
        decision.key = amount.key;
        break;
    }
    }
    if (decision.beep)
        QApplication::beep();
    if (decision.sendTab) {
        // Sent to the window: date pickers would take a Tab to step to their next section.
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QCoreApplication::sendEvent(widget->window(), &tab);
    }
    // Enter itself is never swallowed: it has already moved the focus on.
    return decision.key == 0 && key != kEnter;
}

} // namespace ui
