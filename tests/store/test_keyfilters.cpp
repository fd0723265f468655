#include "store/ui/KeyFilters.h"
#include <QApplication>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

class Probe : public QObject {
public:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress) {
            auto* k = static_cast<QKeyEvent*>(e);
            printf("key %x text len %d first %x mods %x\n", k->key(), int(k->text().size()),
                   k->text().isEmpty() ? 0 : k->text().at(0).unicode(), int(k->modifiers()));
        }
        return false;
    }
};

TEST(Probe, Keys) {
    QLineEdit e;
    Probe p;
    e.installEventFilter(&p);
    for (auto k : {Qt::Key_Delete, Qt::Key_Escape, Qt::Key_Home, Qt::Key_Left, Qt::Key_Backspace, Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(&e, k);
    QTest::keyClicks(&e, QStringLiteral("1.a"));
}

TEST(Probe, DateEnter) {
    QWidget w;
    auto* l = new QVBoxLayout(&w);
    auto* d = new QDateEdit;
    d->setDisplayFormat(QStringLiteral("yyyy年MM月"));
    auto* e = new QLineEdit;
    l->addWidget(d);
    l->addWidget(e);
    ui::KeyFilter::attach(d, ui::KeyFilterKind::EnterMovesOn);
    w.show();
    QApplication::setActiveWindow(&w);
    d->setFocus();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(d, Qt::Key_Return);
    printf("focus %s\n", QApplication::focusWidget() ? QApplication::focusWidget()->metaObject()->className() : "none");
    EXPECT_EQ(QApplication::focusWidget(), e);
}

TEST(Probe, AmountSelectAll) {
    QWidget w;
    auto* l = new QVBoxLayout(&w);
    auto* a = new QLineEdit;
    auto* b = new QLineEdit(QStringLiteral("12.34"));
    l->addWidget(a);
    l->addWidget(b);
    ui::KeyFilter::attach(a, ui::KeyFilterKind::Amount);
    ui::KeyFilter::attach(b, ui::KeyFilterKind::Amount);
    w.show();
    QApplication::setActiveWindow(&w);
    a->setFocus();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
    QTest::keyClick(a, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), b);
    printf("sel '%s' cursor %d\n", qPrintable(b->selectedText()), b->cursorPosition());
    QTest::keyClicks(b, QStringLiteral("5"));
    printf("b now '%s'\n", qPrintable(b->text()));
}
