#include "SafeFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace store {

QString writeFileAtomically(const QString& path, const QByteArray& bytes) {
    const QFileInfo info(path);
    const QString shown = QDir::toNativeSeparators(path);
    if (info.exists()) {
        if (info.isDir())
            return QStringLiteral("无法写入文件 %1：这是一个文件夹。").arg(shown);
        const auto writeBits = QFileDevice::WriteOwner |
                               QFileDevice::WriteGroup | QFileDevice::WriteOther;
        if (!(info.permissions() & writeBits))
            return QStringLiteral("无法写入文件 %1：文件是只读的。").arg(shown);
    }
    QSaveFile file(path);
    // Without this a read-only folder would make QSaveFile write in place.
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return QStringLiteral("无法写入文件 %1：%2").arg(shown, file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return QStringLiteral("无法写入文件 %1：%2").arg(shown, reason);
    }
    if (!file.commit())
        return QStringLiteral("无法写入文件 %1：%2").arg(shown, file.errorString());
    return {};
}

} // namespace store
