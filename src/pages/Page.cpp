#include "Page.h"

#include "store/ui/Dialogs.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace pages {

Page::Page(PageHost& host, const QString& formName, QWidget* parent)
    : QWidget(parent), host_(host) {
    setObjectName(formName);
}

void Page::saveAndPackage() {
    const QString message = saveFun();
    if (!message.isEmpty()) {
        ui::inform(this, QStringLiteral("保存出错,") + message);
        return;
    }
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
    font.setFamilies({QStringLiteral("SimSun"), QStringLiteral("宋体"),
                      QStringLiteral("Noto Serif CJK SC"), QStringLiteral("Noto Sans CJK SC")});
    font.setPointSize(pointSize);
    font.setBold(bold);
    return font;
}

} // namespace pages
