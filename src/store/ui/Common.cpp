#include "Common.h"

#include "Dialogs.h"
#include "store/ErrorLog.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QToolTip>

#include <cmath>
#include <limits>

namespace ui {

void writeErrorLog(const QString& module, const QString& procedure, const QString& description,
                   int number) {
    message(nullptr, description, Buttons::Ok, Icon::Critical, QStringLiteral("错误"));
    store::appendErrorLog(description, number, module, procedure);
}

void installErrorReporter() {
    store::setErrorReporter(&writeErrorLog);
}

NumberValidator::NumberValidator(QLineEdit* box, store::NumberKind kind)
    : QValidator(box), box_(box), kind_(kind) {
    // The box undoes a refused edit by itself and reports it with the refused text still in
    // place. It reports a text cut to the box's length the same way, before validating it:
    // only the refusal of this validator counts, once. Text set from code (no modification)
    // is left to the change handling.
    connect(box, &QLineEdit::inputRejected, this, [this] {
        const bool mine = !refusedText_.isEmpty() && box_->text() == refusedText_;
        refusedText_.clear();
        if (mine && box_->isModified())
            emit refused();
    });
    connect(this, &NumberValidator::refused, this, [this] {
        QApplication::beep();
        // A whole number box says why at once: "1.5" must not quietly become 15.
        if (kind_ == store::NumberKind::Whole)
            showHint(box_, wholeNumbersOnly());
    });
    box->setAcceptDrops(false);
    box->installEventFilter(this);
}

QValidator::State NumberValidator::validate(QString& input, int&) const {
    // A partial entry is as acceptable as a complete one: the box must behave as a plain
    // box for Enter and leaving (returnPressed, editingFinished) whatever is typed so far.
    if (store::classifyEntry(input, kind_) != store::Entry::Invalid)
        return Acceptable;
    refusedText_ = input;
    return Invalid;
}

bool NumberValidator::refusePaste(const QString& pasted) {
    if (box_->isReadOnly())
        return false;
    const QString text = box_->text();
    const int from = box_->hasSelectedText() ? box_->selectionStart() : box_->cursorPosition();
    const int to = box_->hasSelectedText() ? box_->selectionEnd() : from;
    const QString result = text.left(from) + pasted + text.mid(to);
    if (result.size() <= box_->maxLength() &&
        store::classifyEntry(result, kind_) != store::Entry::Invalid)
        return false;
    emit refused();
    return true;
}

bool NumberValidator::refuseTyped(const QKeyEvent& key) {
    const bool typesText = !key.text().isEmpty() && key.text().at(0).isPrint() &&
                           (key.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == 0;
    if (kind_ != store::NumberKind::Whole || box_->isReadOnly() || !typesText) {
        fractionRefused_ = false; // a key that moves, deletes or commands ends the fraction
        return false;
    }
    const int from = box_->hasSelectedText() ? box_->selectionStart() : box_->cursorPosition();
    const int to = box_->hasSelectedText() ? box_->selectionEnd() : from;
    const QString result = box_->text().left(from) + key.text() + box_->text().mid(to);
    const bool whole =
        store::classifyEntry(result, store::NumberKind::Whole) != store::Entry::Invalid;
    // The digits after a refused point belong to the fraction: taking them would turn
    // "1.5" into 15.
    if (whole && !fractionRefused_)
        return false;
    if (!whole) {
        static const QString points = QStringLiteral(".。．");
        fractionRefused_ = key.text().size() == 1 && points.contains(key.text());
    }
    QApplication::beep();
    showHint(box_, wholeNumbersOnly());
    return true;
}

void NumberValidator::showContextMenu(const QPoint& at) {
    QMenu* menu = box_->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Qt names the action only in later versions; before that, its own caption tells it.
    const QString caption = QCoreApplication::translate("QLineEdit", "&Paste");
    for (QAction* action : menu->actions()) {
        if (action->objectName() != u"edit-paste" && !action->text().startsWith(caption))
            continue;
        disconnect(action, &QAction::triggered, nullptr, nullptr);
        connect(action, &QAction::triggered, box_, [this] {
            if (!refusePaste(QGuiApplication::clipboard()->text()))
                box_->paste();
        });
    }
    menu->popup(at);
}

bool NumberValidator::eventFilter(QObject* watched, QEvent* event) {
    if (watched != box_)
        return false;
    switch (event->type()) {
    case QEvent::FocusIn: {
        // Entering a number box selects what it holds, so a typed figure replaces the "0"
        // instead of joining it. A click places the caret on its press, so the click's
        // release selects, unless the user dragged a selection of their own.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        selectOnRelease_ = reason == Qt::MouseFocusReason;
        if (reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason &&
            reason != Qt::ActiveWindowFocusReason)
            box_->selectAll();
        return false;
    }
    case QEvent::FocusOut:
        selectOnRelease_ = false;
        fractionRefused_ = false;
        return false;
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Paste))
            return refusePaste(QGuiApplication::clipboard()->text());
        return refuseTyped(*key);
    }
    case QEvent::MouseButtonPress:
        fractionRefused_ = false;
        return false;
    case QEvent::MouseButtonRelease:
        if (selectOnRelease_) {
            selectOnRelease_ = false;
            if (!box_->hasSelectedText())
                box_->selectAll();
        }
        // Pasting the selection with the middle button, where the platform has one.
        if (static_cast<QMouseEvent*>(event)->button() == Qt::MiddleButton &&
            QGuiApplication::clipboard()->supportsSelection())
            return refusePaste(QGuiApplication::clipboard()->text(QClipboard::Selection));
        return false;
    case QEvent::ContextMenu:
        if (box_->contextMenuPolicy() != Qt::DefaultContextMenu)
            return false;
        showContextMenu(static_cast<QContextMenuEvent*>(event)->globalPos());
        return true;
    default:
        return false;
    }
}

QString wholeNumbersOnly() {
    return QStringLiteral("只能填写整数");
}

void showHint(QWidget* box, const QString& text) {
    // Below the box, so it does not hide what was typed.
    QToolTip::showText(box->mapToGlobal(QPoint(0, box->height())), text, box, {}, 4000);
}

void acceptNumbers(QLineEdit* box, store::NumberKind kind) {
    const auto* current = qobject_cast<const NumberValidator*>(box->validator());
    if (current && current->kind() == kind)
        return;
    delete current;
    box->setValidator(new NumberValidator(box, kind));
}

void clearIfNotNumeric(QLineEdit* box) {
    if (!store::holdsNumber(box->text()))
        box->setText(QString());
}

int indexOfItemData(const QComboBox* list, const QString& text) {
    // Any number converts, "3.0" or "1e1" as well as "03", and rounds like a conversion
    // to a whole number; one beyond the range of item data is a failure like a non-number.
    const std::optional<store::Decimal> parsed = store::Decimal::parse(text);
    const double number = parsed ? std::nearbyint(parsed->toDouble()) : 0.0;
    if (!parsed || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max())
        return -1;
    const int value = static_cast<int>(number);
    for (int i = 0; i < list->count(); ++i) {
        if (list->itemData(i).toInt() == value)
            return i;
    }
    return 0;
}

} // namespace ui
