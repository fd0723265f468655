#include "Zip.h"

#include "store/ErrorLog.h"
#include "store/FileError.h"
#include "store/SafeFile.h"
#include "store/XmlDocument.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <limits>
#include <memory>
#include <vector>

namespace submit {
namespace {

struct DiscardArchive {
    void operator()(zip_t* za) const { zip_discard(za); }
};
using Archive = std::unique_ptr<zip_t, DiscardArchive>;

struct CloseEntry {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

constexpr zip_int64_t kToEnd = 0; // zip_source_file length: the whole file
// zlib's own default; libzip's default of 9 takes three times as long for a 2% smaller file.
constexpr zip_uint32_t kDeflateLevel = 6;
constexpr qint64 kChunk = 64 * 1024;
constexpr char kDataEntry[] = "Data.xml";
// Far beyond any real report document; a larger one in an old package counts as unreadable.
constexpr qint64 kMaxDataBytes = qint64(16) * 1024 * 1024;
constexpr auto kNewFilePermissions = QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                     QFileDevice::ReadUser | QFileDevice::WriteUser |
                                     QFileDevice::ReadGroup | QFileDevice::ReadOther;

QString codeText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

QString archiveText(zip_t* za) {
    return QString::fromLocal8Bit(zip_error_strerror(zip_get_error(za)));
}

// libzip reads a zero-length file as an empty archive; nobody hands that in on purpose.
Archive openForReading(const QString& path, QString* why) {
    const QFileInfo info(path);
    if (info.isFile() && info.size() == 0) {
        *why = codeText(ZIP_ER_NOZIP);
        return {};
    }
    int code = ZIP_ER_OK;
    Archive za(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY, &code));
    if (!za)
        *why = codeText(code);
    return za;
}

// Opens the temporary copy of the earlier package to update it, or a fresh archive.
Archive openForWriting(const QString& path, bool update, QString* why) {
    int code = ZIP_ER_OK;
    Archive za(zip_open(QFile::encodeName(path).constData(),
                        update ? ZIP_CHECKCONS : ZIP_CREATE | ZIP_TRUNCATE, &code));
    if (!za)
        *why = codeText(code);
    return za;
}

void logTechnical(const QString& archivePath, const QString& technicalText) {
    store::appendErrorLog(
        technicalText + QStringLiteral(" (") + QDir::toNativeSeparators(archivePath) + u')',
        store::kErrFileAccess, QStringLiteral("Data_MOD"), QStringLiteral("ZipData"));
}

ArchiveWrittenHook& writtenHook() {
    static ArchiveWrittenHook hook;
    return hook;
}

// Reads an entry whole, up to limit bytes; reading to the end makes libzip check its CRC.
// Returns an empty text on success.
QString readEntry(zip_t* za, zip_uint64_t index, qint64 limit, QByteArray* out) {
    std::unique_ptr<zip_file_t, CloseEntry> in(zip_fopen_index(za, index, 0));
    if (!in)
        return archiveText(za);
    std::vector<char> buffer(kChunk);
    for (;;) {
        const zip_int64_t n = zip_fread(in.get(), buffer.data(), buffer.size());
        if (n < 0)
            return QString::fromLocal8Bit(zip_error_strerror(zip_file_get_error(in.get())));
        if (n == 0)
            return {};
        if (out) {
            if (out->size() + n > limit)
                return QStringLiteral("entry larger than %1 bytes").arg(limit);
            out->append(buffer.data(), qsizetype(n));
        }
    }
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
    QString why;
    Archive za = openForReading(path, &why);
    if (!za)
        return false;
    const zip_int64_t index = zip_name_locate(za.get(), kDataEntry, 0);
    QByteArray theirs;
    if (index < 0 || !readEntry(za.get(), zip_uint64_t(index), kMaxDataBytes, &theirs).isEmpty())
        return false;
    return contractNumber(theirs) == ours;
}

bool isZip(const QString& path) {
    QString why;
    return bool(openForReading(path, &why));
}

// Copies the file at from into the open temporary file, checking that all of it arrived.
QString copyInto(const QString& from, QFile& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    std::vector<char> buffer(kChunk);
    for (;;) {
        const qint64 n = in.read(buffer.data(), qint64(buffer.size()));
        if (n < 0)
            return in.errorString();
        if (n == 0)
            break;
        QString why;
        if (!store::writeAllTo(to, QByteArray::fromRawData(buffer.data(), n), &why).isEmpty())
            return why;
    }
    if (to.size() != in.size())
        return QStringLiteral("%1 of %2 bytes copied").arg(to.size()).arg(in.size());
    return {};
}

// Reads the written archive back: every entry whole with its CRC checked, every listed file
// present with its size, and the report document byte for byte. Returns what is wrong.
QString verifyArchive(const QString& path, const QStringList& sources,
                      const QByteArray& stagedData) {
    int code = ZIP_ER_OK;
    Archive za(zip_open(QFile::encodeName(path).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code));
    if (!za)
        return codeText(code);
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    if (count < 0)
        return archiveText(za.get());
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString why = readEntry(za.get(), zip_uint64_t(i), 0, nullptr);
        if (!why.isEmpty())
            return QStringLiteral("entry %1: %2").arg(i).arg(why);
    }
    for (const QString& source : sources) {
        const QFileInfo info(source);
        const QByteArray name = info.fileName().toUtf8();
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat(za.get(), name.constData(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE) ||
            qint64(st.size) != info.size())
            return QStringLiteral("%1 missing or of another size").arg(info.fileName());
    }
    if (!stagedData.isEmpty()) {
        const zip_int64_t index = zip_name_locate(za.get(), kDataEntry, 0);
        QByteArray archived;
        if (index < 0 ||
            !readEntry(za.get(), zip_uint64_t(index), stagedData.size(), &archived).isEmpty() ||
            archived != stagedData)
            return QStringLiteral("Data.xml differs from the staged one");
    }
    return {};
}

void reportProgress(zip_t*, double done, void* state) {
    // An exception must not unwind through the C library.
    try {
        (*static_cast<const ZipProgress*>(state))(done);
    } catch (...) {
    }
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

qint64 declaredTotal(zip_t* za, zip_int64_t count) {
    quint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, zip_uint64_t(i), 0, &st) == 0 && (st.valid & ZIP_STAT_SIZE))
            total += std::min<quint64>(st.size, std::numeric_limits<qint64>::max());
        if (total > quint64(std::numeric_limits<qint64>::max()))
            return std::numeric_limits<qint64>::max();
    }
    return qint64(total);
}

} // namespace

QStringList packageFiles(const QString& stagingFolder) {
    const QDir dir(stagingFolder);
    QStringList files{dir.filePath(QStringLiteral("1.doc")),
                      dir.filePath(QStringLiteral("Data.xml"))};
    for (const QString& optional :
         {QStringLiteral("2.doc"), QStringLiteral("gzbg.doc"), QStringLiteral("jsbg.doc")}) {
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
    const auto failWith = [&](const QString& technicalText) {
        logTechnical(archivePath, technicalText);
        return fail(store::fileFailureCause(technicalText) + u'。');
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
        return fail(QStringLiteral("这是一个文件夹，不是文件。"));
    if (!QFileInfo(target.absolutePath()).isDir())
        return fail(QStringLiteral("文件夹 %1 不存在。")
                        .arg(QDir::toNativeSeparators(target.absolutePath())));

    // The new archive is made beside the target and checked before it takes the target's
    // place, so a failed or damaged write leaves the earlier package as it was.
    QTemporaryFile temp(target.absolutePath() + u'/' + QString::fromLatin1(kTemporaryPrefix) +
                        QStringLiteral("XXXXXX"));
    if (!temp.open())
        return failWith(temp.errorString());
    const QString tempPath = temp.fileName();
    struct RemoveAtEnd {
        QString path;
        ~RemoveAtEnd() {
            if (!path.isEmpty())
                QFile::remove(path);
        }
    } removeTemp{tempPath};
    temp.setAutoRemove(false);

    // Entries not listed this time are kept only from an earlier package of the same report;
    // without a report document in the list there is nothing the two could disagree on.
    result.updatedInPlace =
        target.isFile() &&
        (stagedData.isEmpty() ? isZip(archivePath) : sameReport(archivePath, stagedDataBytes));
    if (result.updatedInPlace) {
        const QString why = copyInto(archivePath, temp);
        if (!why.isEmpty())
            return failWith(why);
    }
    temp.close();

    {
        QString why;
        Archive za = openForWriting(tempPath, result.updatedInPlace, &why);
        if (!za)
            return failWith(why);
        for (const QString& source : sources) {
            zip_source_t* data =
                zip_source_file(za.get(), QFile::encodeName(source).constData(), 0, kToEnd);
            if (!data)
                return failWith(archiveText(za.get()));
            const QByteArray name = QFileInfo(source).fileName().toUtf8();
            const zip_int64_t index =
                zip_file_add(za.get(), name.constData(), data, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
            if (index < 0) {
                zip_source_free(data);
                return failWith(archiveText(za.get()));
            }
            const int compression = zip_set_file_compression(za.get(), zip_uint64_t(index),
                                                             ZIP_CM_DEFLATE, kDeflateLevel);
            if (compression < 0)
                return failWith(archiveText(za.get()));
        }
        if (progress &&
            zip_register_progress_callback_with_state(za.get(), 0.01, reportProgress, nullptr,
                                                      const_cast<ZipProgress*>(&progress)) < 0)
            return failWith(archiveText(za.get()));
        if (zip_close(za.get()) < 0)
            return failWith(archiveText(za.get()));
        (void)za.release(); // zip_close freed it
    }

    if (writtenHook())
        writtenHook()(tempPath);
    const QString unreadable = verifyArchive(tempPath, sources, stagedDataBytes);
    if (!unreadable.isEmpty()) {
        logTechnical(archivePath, unreadable);
        return fail(QStringLiteral("写入的文件读回校验失败，原来的文件没有改变。"));
    }
    QFile::setPermissions(tempPath, target.isFile() ? target.permissions() : kNewFilePermissions);
    const QString replaced = store::replaceFile(tempPath, archivePath);
    if (!replaced.isEmpty())
        return fail(replaced);
    removeTemp.path.clear();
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
        if (why == ExtractResult::Stop::WriteFailed)
            result.systemText = reason;
        return result;
    };
    using Stop = ExtractResult::Stop;
    const QString tooLarge =
        QStringLiteral("解压后的内容超过 %1 字节的上限。").arg(limits.maxTotalBytes);

    const QDir dest(destFolder);
    if (!QFileInfo(destFolder).isDir())
        return stop(QStringLiteral("文件夹 %1 不存在。").arg(QDir::toNativeSeparators(destFolder)),
                    Stop::WriteFailed);
    QString why;
    Archive za = openForReading(archivePath, &why);
    if (!za)
        return stop(why, Stop::NotAnArchive);
    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    if (count < 0)
        return stop(archiveText(za.get()), Stop::NotAnArchive);
    if (count > limits.maxEntries)
        return stop(QStringLiteral("条目数 %1 超过 %2 的上限。").arg(count).arg(limits.maxEntries),
                    Stop::TooLarge);
    // Honest headers let an oversized archive be refused before anything is written; lying
    // ones are caught while streaming.
    if (declaredTotal(za.get(), count) > limits.maxTotalBytes)
        return stop(tooLarge, Stop::TooLarge);

    bool failed = false;
    const auto entryFailed = [&](const QString& entry, const QString& reason) {
        note(QStringLiteral("上报文件 %1 中的 %2 无法解压：%3").arg(shown, entry, reason));
        failed = true;
    };
    std::vector<char> buffer(kChunk);
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* rawName = zip_get_name(za.get(), zip_uint64_t(i), ZIP_FL_ENC_GUESS);
        if (!rawName) {
            entryFailed(QString::number(i), archiveText(za.get()));
            continue;
        }
        const QString entry = QString::fromUtf8(rawName);
        const QString name = bareName(entry); // empty for directory entries
        if (name.isEmpty() || occupied(dest.filePath(name)))
            continue;

        std::unique_ptr<zip_file_t, CloseEntry> in(zip_fopen_index(za.get(), zip_uint64_t(i), 0));
        if (!in) {
            entryFailed(entry, archiveText(za.get()));
            continue;
        }
        QTemporaryFile out(dest.filePath(QStringLiteral(".extract-XXXXXX")));
        if (!out.open())
            return stop(out.errorString(), Stop::WriteFailed);
        bool readable = true;
        for (;;) {
            const zip_int64_t n = zip_fread(in.get(), buffer.data(), buffer.size());
            if (n < 0) {
                entryFailed(entry, QString::fromLocal8Bit(
                                       zip_error_strerror(zip_file_get_error(in.get()))));
                readable = false;
                break;
            }
            if (n == 0)
                break;
            total += n;
            if (total > limits.maxTotalBytes)
                return stop(tooLarge, Stop::TooLarge);
            if (out.write(buffer.data(), n) != n)
                return stop(out.errorString(), Stop::WriteFailed);
        }
        if (!readable)
            continue;
        if (!out.flush())
            return stop(out.errorString(), Stop::WriteFailed);
        out.close();
        out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                           QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ReadGroup |
                           QFileDevice::ReadOther);
        if (!renameNoReplace(out.fileName(), dest.filePath(name))) {
            // Someone took the name meanwhile: that file is left alone like any other.
            if (!occupied(dest.filePath(name)))
                entryFailed(entry, QStringLiteral("无法写入 %1").arg(name));
            continue;
        }
        out.setAutoRemove(false);
        result.extracted << name;
    }
    result.ok = !failed;
    return result;
}

bool isZipArchive(const QString& path) {
    QString why;
    return bool(openForReading(path, &why));
}

} // namespace submit
