/*
 * Loads the golden report files and turns them into the bytes the program saves. It strips the
 * line breaks and indentation placed between tags, then encodes the rest as GB2312 behind the
 * saved declaration.
 */
#include "GoldenDocument.h"

#include "store/Codec.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace golden {

QString path(const QString& kind) {
    return QStringLiteral(JXBG_GOLDEN_DIR "/%1.xml").arg(kind);
}

QString text(const QString& kind) {
    QFile f(path(kind));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString golden = QString::fromUtf8(f.readAll());
    // Only one final line break is dropped, so a file ending in two keeps one.
    golden.chop(golden.endsWith(u'\n') ? 1 : 0);
    return golden;
}

QString compacted(const QString& golden) {
    static const QRegularExpression breaks(QStringLiteral(">\\n *<"));
    QString xml = golden;
    // Repeated because neighbouring matches share their '<' and '>'.
    for (QString before; before != xml;) {
        before = xml;
        xml.replace(breaks, QStringLiteral("><"));
    }
    return xml;
}

QByteArray savedBytes(const QString& golden) {
    QByteArray data;
    EXPECT_TRUE(store::codec::encode(compacted(golden), QStringLiteral("GB2312"), data));
    return kDeclaration + data;
}

} // namespace golden
