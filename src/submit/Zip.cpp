#include "Zip.h"

#include "report/ReportBinding.h"
#include "store/ErrorLog.h"
#include "store/FileError.h"
#include "store/SafeFile.h"
#include "store/XmlDocument.h"
#include "store/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <algorithm>

namespace submit {
namespace {

using store::ZipError;
using store::ZipReader;

constexpr char kDataEntry[] = "Data.xml";
// Far beyond any real report document; a larger one in an old package counts as unreadable.
constexpr qint64 kMaxDataBytes = qint64(16) * 1024 * 1024;
constexpr auto kNewFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                     QFileDevice::ReadUser | QFileDevice::WriteUser |
                                     QFileDevice::ReadGroup | QFileDevice::ReadOther;

void logTechnical(const QString& archivePath, const QString& technicalText) {
    store::appendErrorLog(
        technicalText + QStringLiteral(" (") + QDir::toNativeSeparators(archivePath) + u')',
        store::kErrFileAccess, QStringLiteral("Data_MOD"), QStringLiteral("ZipData"));
}

ArchiveWrittenHook& writtenHook() {
    static ArchiveWrittenHook hook;
    return hook;
}

// The contract number a report document names, "" when it names none or does not parse.
QString contractNumber(const QByteArray& dataXml) {
    store::XmlDocument doc;
    if (!doc.loadBytes(dataXml))
        return {};
    try {
        return store::XmlDocument::text(
                   doc.selectSingleNode(QStringLiteral("//Form[@Name='jxbg']/Field[@Name='HTBH']")))
            .trimmed();
    } catch (const store::XmlError&) {
        return {};
    }
}

// Whether the archive at path is a package of the same report as the staged document: both
// name the same contract number.
bool sameReport(const QString& path, const QByteArray& stagedData) {
    const QString ours = contractNumber(stagedData);
    if (ours.isEmpty())
        return false;
    ZipReader archive = ZipReader::openFile(path);
    if (!archive)
        return false;
    const qint64 index = archive.indexOf(QString::fromLatin1(kDataEntry));
    if (index < 0)
        return false;
    const std::optional<QByteArray> theirs = archive.readAll(index, kMaxDataBytes);
    return theirs && contractNumber(*theirs) == ours;
}

struct Unreadable {
    QString technical; // for error.log; empty when all is well
    QString entry;     // the entry that did not read back, "" for the archive itself
    QString cause;     // in Chinese
};

// Every entry of the archive at path read whole, its CRC checked.
Unreadable readWhole(const QString& path) {
    ZipReader archive = ZipReader::openFile(path, {}, ZipReader::Check::Strict);
    if (!archive)
        return {archive.error().technical, QString(), archive.error().cause};
    for (qint64 i = 0; i < archive.count(); ++i) {
        if (!archive.read(i, [](const char*, qint64) { return true; })) {
            const ZipError error = archive.error();
            const QString name = archive.name(i).value_or(QString::number(i));
            return {QStringLiteral("entry %1: %2").arg(name, error.technical), name, error.cause};
        }
    }
    return {};
}

// Reads the written archive back: every entry whole with its CRC checked, every listed file
// present with its size, and the report document byte for byte. Returns what is wrong.
Unreadable verifyArchive(const QString& path, const QStringList& sources,
                         const QByteArray& stagedData) {
    if (Unreadable whole = readWhole(path); !whole.technical.isEmpty())
        return whole;
    ZipReader archive = ZipReader::openFile(path);
    if (!archive)
        return {archive.error().technical, QString(), archive.error().cause};
    for (const QString& source : sources) {
        const QFileInfo info(source);
        const qint64 index = archive.indexOf(info.fileName());
        if (index < 0 || archive.declaredSize(index) != info.size())
            return {QStringLiteral("%1 missing or of another size").arg(info.fileName()),
                    info.fileName(), QStringLiteral("内容与原文件不一致")};
    }
    if (!stagedData.isEmpty()) {
        const qint64 index = archive.indexOf(QString::fromLatin1(kDataEntry));
        const std::optional<QByteArray> archived =
            index < 0 ? std::nullopt : archive.readAll(index, stagedData.size());
        if (!archived || *archived != stagedData)
            return {QStringLiteral("Data.xml differs from the staged one"),
                    QString::fromLatin1(kDataEntry), QStringLiteral("内容与原文件不一致")};
    }
    return {};
}

// Only the last component counts: packers differ in separators, and a drive letter or a
// leading "/" or ".." must never reach outside the destination.
QString bareName(const QString& entryName) {
    const qsizetype cut = std::max(
        {entryName.lastIndexOf(u'/'), entryName.lastIndexOf(u'\\'), entryName.lastIndexOf(u':')});
    const QString name = entryName.mid(cut + 1);
    if (name == u"." || name == u"..")
        return {};
    return name;
}

// A dangling symbolic link counts as taken: writing through it would land elsewhere.
bool occupied(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Moves a finished file to its name only if that name is free. QFile::rename never replaces
// an existing file (on Linux it asks the kernel not to, with no window in between).
bool renameNoReplace(const QString& from, const QString& to) {
    return !occupied(to) && QFile::rename(from, to);
}

} // namespace

QStringList packageFiles(const QString& stagingFolder) {
    const QDir dir(stagingFolder);
    QStringList files{dir.filePath(QStringLiteral("1.doc")),
                      dir.filePath(QStringLiteral("Data.xml"))};
    for (const QString& optional : {QStringLiteral("2.doc"), QStringLiteral("gzbg.doc"),
                                    QStringLiteral("jsbg.doc"), report::bindingFileName()}) {
        const QString path = dir.filePath(optional);
        if (QFileInfo(path).isFile())
            files << path;
    }
    return files;
}

ZipResult ZipData(const QString& archivePath, const QStringList& files,
                  const ZipProgress& progress) {
    ZipResult result;
    const auto fail = [&](const QString& reason) {
        result.message = QStringLiteral("无法写入上报文件 %1：%2")
                             .arg(QDir::toNativeSeparators(archivePath), reason);
        return result;
    };
    const auto failWith = [&](const ZipError& error) {
        logTechnical(archivePath, error.technical);
        return fail(error.cause + u'。');
    };

    QStringList names;
    QStringList sources;
    QString stagedData;
    for (const QString& file : files) {
        const QFileInfo info(file);
        if (names.contains(info.fileName()))
            return fail(QStringLiteral("文件 %1 已在压缩列表中。").arg(info.fileName()));
        names << info.fileName();
        if (info.isFile()) {
            sources << file;
            if (info.fileName() == QLatin1String(kDataEntry))
                stagedData = file;
        } else {
            result.skipped << file;
        }
    }
    // libzip would delete the target rather than write an archive without entries.
    if (sources.isEmpty())
        return fail(QStringLiteral("没有可写入的文件。"));
    QByteArray stagedDataBytes;
    if (!stagedData.isEmpty()) {
        const QString why = store::readWholeFile(stagedData, &stagedDataBytes);
        if (!why.isEmpty())
            return fail(why);
    }
    const QFileInfo target(archivePath);
    if (target.isDir())
        return fail(QStringLiteral("是文件夹。"));
    if (!QFileInfo(target.absolutePath()).isDir())
        return fail(QStringLiteral("文件夹 %1 不存在。")
                        .arg(QDir::toNativeSeparators(target.absolutePath())));

    // Entries not listed this time are kept only from an earlier package of the same report;
    // without a report document in the list there is nothing the two could disagree on.
    result.updatedInPlace =
        target.isFile() && (stagedData.isEmpty() ? isZipArchive(archivePath)
                                                 : sameReport(archivePath, stagedDataBytes));
    // A damaged entry carried over would fail the read-back at every save, and the fault is
    // the earlier file's, not this write's.
    if (result.updatedInPlace) {
        const Unreadable earlier = readWhole(archivePath);
        if (!earlier.technical.isEmpty()) {
            logTechnical(archivePath, earlier.technical);
            result.updatedInPlace = false;
            result.earlierDamaged = true;
            result.earlierDamagedMessage =
                QStringLiteral("原有的上报文件 %1 已损坏（%2%3），无法在其中更新；"
                               "已重新写入完整的上报文件。")
                    .arg(QDir::toNativeSeparators(archivePath),
                         earlier.entry.isEmpty()
                             ? QString()
                             : QStringLiteral("其中的 %1 无法读取：").arg(earlier.entry),
                         earlier.cause);
        }
    }
    // What a run killed while writing into this folder left there.
    store::removeWritingLeftovers(target.absolutePath());

    // The new archive is made beside the target and checked before it takes the target's
    // place, so a failed or damaged write leaves the earlier package as it was.
    store::ZipWriter archive =
        store::ZipWriter::toTemporaryFile(archivePath, QString::fromLatin1(kTemporaryPrefix),
                                          result.updatedInPlace ? archivePath : QString());
    if (!archive)
        return failWith(archive.error());
    for (const QString& source : sources) {
        // Documents that are compressed already are stored: deflating them again takes most
        // of the time and gains next to nothing.
        if (!archive.addFile(QFileInfo(source).fileName(), source, store::ZipCompression::Auto))
            return failWith(archive.error());
    }
    if (progress)
        archive.setProgress(progress);
    if (!archive.commit())
        return failWith(archive.error());

    if (writtenHook())
        writtenHook()(archive.temporaryPath());
    const Unreadable unreadable = verifyArchive(archive.temporaryPath(), sources, stagedDataBytes);
    if (!unreadable.technical.isEmpty()) {
        logTechnical(archivePath, unreadable.technical);
        return fail(QStringLiteral("写入后读回校验失败（%1%2），原来的文件没有改变。")
                        .arg(unreadable.entry.isEmpty()
                                 ? QString()
                                 : QStringLiteral("其中的 %1：").arg(unreadable.entry),
                             unreadable.cause));
    }
    QFile::setPermissions(archive.temporaryPath(),
                          target.isFile() ? target.permissions() : kNewFilePermissions);
    const QString replaced = archive.moveTo(archivePath);
    if (!replaced.isEmpty())
        return fail(replaced);
    result.ok = true;
    return result;
}

void setArchiveWrittenHook(ArchiveWrittenHook hook) {
    writtenHook() = std::move(hook);
}

ExtractResult extractPackage(const QString& archivePath, const QString& destFolder,
                             const ExtractLimits& limits) {
    ExtractResult result;
    const QString shown = QDir::toNativeSeparators(archivePath);
    const auto note = [&](const QString& message) {
        if (result.message.isEmpty())
            result.message = message;
    };
    // What ended the extraction matters more than an entry skipped before.
    const auto stop = [&](const QString& reason, ExtractResult::Stop why) {
        result.message = QStringLiteral("无法解压上报文件 %1：%2").arg(shown, reason);
        result.ok = false;
        result.stop = why;
        return result;
    };
    const auto writeFailed = [&](const QString& technical, const QString& cause) {
        result.systemText = technical;
        result.cause = cause;
        return stop(cause + u'。', ExtractResult::Stop::WriteFailed);
    };
    using Stop = ExtractResult::Stop;
    const QString tooLarge =
        QStringLiteral("解压后的内容超过 %1 字节的上限。").arg(limits.maxTotalBytes);

    const QDir dest(destFolder);
    if (!QFileInfo(destFolder).isDir())
        return writeFailed(QStringLiteral("no folder %1").arg(destFolder),
                           QStringLiteral("文件夹不存在"));
    store::ZipLimits readLimits;
    readLimits.maxEntries = limits.maxEntries;
    readLimits.maxTotalBytes = limits.maxTotalBytes;
    ZipReader archive = ZipReader::openFile(archivePath, readLimits);
    if (!archive)
        return stop(archive.error().cause + u'。',
                    archive.error().kind == ZipError::Kind::TooManyEntries ? Stop::TooLarge
                                                                           : Stop::NotAnArchive);
    // Honest headers let an oversized archive be refused before anything is written; lying
    // ones are caught while streaming.
    if (archive.declaredTotal() > limits.maxTotalBytes)
        return stop(tooLarge, Stop::TooLarge);

    bool failed = false;
    const auto entryFailed = [&](const QString& entry, const QString& reason) {
        note(QStringLiteral("上报文件 %1 中的 %2 无法解压：%3").arg(shown, entry, reason));
        failed = true;
    };
    for (qint64 i = 0; i < archive.count(); ++i) {
        const std::optional<QString> entry = archive.name(i);
        if (!entry) {
            entryFailed(QString::number(i), archive.error().cause);
            continue;
        }
        const QString name = bareName(*entry); // empty for directory entries
        if (name.isEmpty() || occupied(dest.filePath(name)))
            continue;

        QTemporaryFile out(dest.filePath(QStringLiteral(".extract-XXXXXX")));
        if (!out.open())
            return writeFailed(
                out.errorString(),
                store::fileFailureCause(out.error(), out.fileTemplate(), store::FileAccess::Write));
        QString technical;
        QString cause;
        const bool readable = archive.read(i, [&](const char* data, qint64 n) {
            cause = store::writeAllTo(out, QByteArray::fromRawData(data, qsizetype(n)), &technical);
            return cause.isEmpty();
        });
        if (!cause.isEmpty())
            return writeFailed(technical, cause);
        if (archive.error().kind == ZipError::Kind::TooLarge)
            return stop(tooLarge, Stop::TooLarge);
        if (!readable) {
            entryFailed(*entry, archive.error().cause);
            continue;
        }
        out.close();
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                           QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadGroup |
                           QFileDevice::ReadOther);
        if (!renameNoReplace(out.fileName(), dest.filePath(name))) {
            // Someone took the name meanwhile: that file is left alone like any other.
            if (!occupied(dest.filePath(name)))
                entryFailed(*entry, QStringLiteral("无法写入 %1").arg(name));
            continue;
        }
        out.setAutoRemove(false);
        result.extracted << name;
    }
    result.ok = !failed;
    return result;
}

bool isZipArchive(const QString& path) {
    return bool(ZipReader::openFile(path));
}

} // namespace submit
