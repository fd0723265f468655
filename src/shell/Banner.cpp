#include "Banner.h"

#include "pages/Page.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace shell {

Banner::Banner(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("picBanner"));
}

void Banner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(rect().topLeft(), rect().topRight());
    sky.setColorAt(0, QColor(0x0B, 0x3D, 0x7A));
    sky.setColorAt(0.6, QColor(0x1F, 0x6F, 0xB5));
    sky.setColorAt(1, QColor(0x5F, 0xA8, 0xD8));
    p.fillRect(rect(), sky);

    // A few arcs as a quiet emblem of the bay the city is named after.
    p.setPen(QPen(QColor(255, 255, 255, 70), 2));
    for (int i = 0; i < 4; ++i) {
        QPainterPath wave;
        const int y = height() - 10 - i * 8;
        wave.moveTo(width() * 0.55, y);
        wave.cubicTo(width() * 0.7, y - 18, width() * 0.85, y + 12, width(), y - 6);
        p.drawPath(wave);
    }

    p.setPen(Qt::white);
    // A window shortened for a small screen has a low banner: the title alone, smaller.
    const bool low = height() < 60;
    QFont title = pages::songFont(low ? 15 : 20, true);
    p.setFont(title);
    const QRect text = rect().adjusted(24, 0, -24, low ? 0 : -14);
    p.drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("澄湾市科技计划项目结项报告填写软件"));
    if (low)
        return;
    QFont sub = pages::songFont(9);
    p.setFont(sub);
    p.setPen(QColor(255, 255, 255, 200));
    p.drawText(rect().adjusted(26, 0, -24, -8), Qt::AlignLeft | Qt::AlignBottom,
               QStringLiteral("澄湾市科学技术局"));
}

} // namespace shell
