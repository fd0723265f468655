/*
 * Reads and writes ZIP archives through libzip and reports failures as ZipError values holding a
 * kind, a technical text and a user-facing cause. A ZipReader opens a file or a byte array and
 * refuses archives with more entries than its limits allow. It streams entries in chunks to a sink
 * and counts every decompressed byte against maxTotalBytes. A ZipWriter builds an archive in
 * memory or in a temporary file beside its target and adds entries whose compression is given or
 * chosen by trial-deflating samples. commit() writes everything; after that come bytes() or
 * moveTo(). Most methods dereference d_, so they need an object that opened successfully.
 */
#include "ZipArchive.h"

#include "FileError.h"
#include "SafeFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryFile>

#include <zip.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <vector>

namespace store {
namespace {

constexpr qint64 kChunk = 64 * 1024;

// Deflating a few samples tells already compressed data from the rest; below three samples'
// worth trying costs about as much as deflating everything.
constexpr qint64 kSample = 64 * 1024;
constexpr int kSamples = 3;
// Storing what deflate would shrink by less than this costs that much size and saves most of
// the time.
constexpr double kMinSaving = 0.02;

// zip_discard frees the archive without writing it, so a writer dropped before commit leaves its
// changes unwritten.
struct DiscardArchive {
    void operator()(zip_t* za) const { zip_discard(za); }
};
using Archive = std::unique_ptr<zip_t, DiscardArchive>;

struct CloseEntry {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};

struct FreeSource {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};
using Source = std::unique_ptr<zip_source_t, FreeSource>;

// ZIP_ER_NOENT reuses the system wording for a missing file; codes not listed get the generic
// unknown cause.
QString zipCause(int code, FileAccess access) {
    switch (code) {
    case ZIP_ER_NOZIP:
        return QStringLiteral("不是 ZIP 压缩文件");
    case ZIP_ER_INCONS:
    case ZIP_ER_EOF:
        return QStringLiteral("压缩文件不完整或已损坏");
    case ZIP_ER_CRC:
    case ZIP_ER_ZLIB:
        return QStringLiteral("压缩文件的内容已损坏");
    case ZIP_ER_COMPNOTSUPP:
        return QStringLiteral("压缩文件使用了不支持的压缩方法");
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return QStringLiteral("压缩文件已加密");
    case ZIP_ER_MEMORY:
        return QStringLiteral("内存不足");
    case ZIP_ER_NOENT:
        return fileFailureCause(ENOENT, access);
    case ZIP_ER_EXISTS:
        return QStringLiteral("文件已存在");
    default:
        return unknownFileFailureCause();
    }
}

// Encryption and unsupported methods count as Damaged, since the content cannot be read; every
// code not listed is a File error.
ZipError::Kind kindOf(int code) {
    switch (code) {
    case ZIP_ER_NOZIP:
        return ZipError::Kind::NotAnArchive;
    case ZIP_ER_INCONS:
    case ZIP_ER_EOF:
    case ZIP_ER_CRC:
    case ZIP_ER_ZLIB:
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP:
    case ZIP_ER_NOPASSWD:
    case ZIP_ER_WRONGPASSWD:
        return ZipError::Kind::Damaged;
    default:
        return ZipError::Kind::File;
    }
}

ZipError errorOf(zip_error_t* error, FileAccess access = FileAccess::Write) {
    ZipError e;
    const int code = zip_error_code_zip(error);
    e.kind = kindOf(code);
    e.technical = QString::fromLocal8Bit(zip_error_strerror(error));
    // The system's error number names the cause better than libzip's code.
    e.cause = zip_error_system_type(error) == ZIP_ET_SYS
                  ? fileFailureCause(zip_error_code_system(error), access)
                  : zipCause(code, access);
    return e;
}

// Wraps a bare code, as zip_open reports it, in a zip_error_t so errorOf can word it, and frees it
// afterwards.
ZipError errorOfCode(int code, FileAccess access = FileAccess::Write) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    ZipError e = errorOf(&error, access);
    zip_error_fini(&error);
    return e;
}

ZipError systemError(const QFileDevice& file, FileAccess access) {
    return {ZipError::Kind::File, file.errorString(), fileFailureCause(file, access)};
}

ZipError tooLarge(qint64 limit) {
    return {ZipError::Kind::TooLarge, QStringLiteral("more than %1 bytes").arg(limit),
            QStringLiteral("解压后的内容超过 %1 字节的上限").arg(limit)};
}

// The bytes deflate saves on data, as a fraction of its size.
double deflateSaving(const std::vector<QByteArray>& samples) {
    // Negative window bits give raw deflate without a header, as ZIP entries hold it. The output
    // buffer holds a whole sample's worst case plus a margin, so one Z_FINISH call ends each
    // stream; any other outcome returns 1.0, which makes judge choose Deflate.
    z_stream z{};
    // As libzip sets it up, so the trial predicts what the entry gets.
    if (deflateInit2(&z, kZipDeflateLevel, Z_DEFLATED, -MAX_WBITS, MAX_MEM_LEVEL,
                     Z_DEFAULT_STRATEGY) != Z_OK)
        return 1.0;
    std::vector<Bytef> out(deflateBound(&z, uLong(kSample)) + 64);
    qint64 in = 0;
    qint64 written = 0;
    for (const QByteArray& s : samples) {
        // Each sample is a stream of its own and deflateReset zeroes total_out, so written sums
        // per sample. Example: three 65536-byte samples, 196608 bytes, deflating to 194000 save
        // about 0.013, below kMinSaving, so the entry is stored.
        deflateReset(&z);
        z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(s.constData()));
        z.avail_in = uInt(s.size());
        z.next_out = out.data();
        z.avail_out = uInt(out.size());
        if (deflate(&z, Z_FINISH) != Z_STREAM_END) {
            deflateEnd(&z);
            return 1.0;
        }
        in += s.size();
        written += qint64(z.total_out);
    }
    deflateEnd(&z);
    return in == 0 ? 0.0 : 1.0 - double(written) / double(in);
}

// Empty data is stored; data of at most 196608 bytes is deflated without trial. Larger data is
// sampled at the start, middle and end: for 1000000 bytes at 0, 467232 and 934464. A short sample
// means Deflate.
ZipCompression judge(qint64 size, const std::function<QByteArray(qint64 at)>& sampleAt) {
    if (size == 0)
        return ZipCompression::Store;
    if (size <= kSamples * kSample)
        return ZipCompression::Deflate;
    std::vector<QByteArray> samples;
    for (const qint64 at : {qint64(0), (size - kSample) / 2, size - kSample}) {
        QByteArray sample = sampleAt(at);
        if (sample.size() != kSample)
            return ZipCompression::Deflate;
        samples.push_back(std::move(sample));
    }
    return deflateSaving(samples) < kMinSaving ? ZipCompression::Store : ZipCompression::Deflate;
}

} // namespace

ZipCompression chooseCompression(const QByteArray& bytes) {
    return judge(bytes.size(), [&](qint64 at) { return bytes.mid(at, kSample); });
}

// A file that cannot be opened, or a failed seek giving an empty sample, is deflated.
ZipCompression chooseCompression(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ZipCompression::Deflate;
    return judge(file.size(),
                 [&](qint64 at) { return file.seek(at) ? file.read(kSample) : QByteArray(); });
}

// ---------------------------------------------------------------------------------------
// Reader

struct ZipReader::Impl {
    QByteArray bytes; // kept alive for an archive read from memory
    Archive za;
    ZipLimits limits;
    // Decompressed bytes handed out by this reader so far, over all entries and calls.
    qint64 total = 0;
};

ZipReader::ZipReader() = default;
ZipReader::~ZipReader() = default;
ZipReader::ZipReader(ZipReader&&) noexcept = default;
ZipReader& ZipReader::operator=(ZipReader&&) noexcept = default;

namespace {

// Refuses an archive with more entries than allowed; the archive stays open otherwise.
ZipError checkCount(zip_t* za, const ZipLimits& limits) {
    const zip_int64_t count = zip_get_num_entries(za, 0);
    if (count < 0)
        return errorOf(zip_get_error(za), FileAccess::Read);
    if (count > limits.maxEntries)
        return {ZipError::Kind::TooManyEntries,
                QStringLiteral("%1 entries, at most %2").arg(count).arg(limits.maxEntries),
                QStringLiteral("条目数 %1 超过 %2 的上限").arg(count).arg(limits.maxEntries)};
    return {};
}

} // namespace

ZipReader ZipReader::openFile(const QString& path, const ZipLimits& limits, Check check) {
    ZipReader r;
    const QFileInfo info(path);
    // A zero-length regular file is reported as not a ZIP archive before libzip sees it.
    if (info.isFile() && info.size() == 0) {
        r.error_ = errorOfCode(ZIP_ER_NOZIP, FileAccess::Read);
        return r;
    }
    int code = ZIP_ER_OK;
    Archive za(zip_open(QFile::encodeName(path).constData(),
                        ZIP_RDONLY | (check == Check::Strict ? ZIP_CHECKCONS : 0), &code));
    if (!za) {
        r.error_ = errorOfCode(code, FileAccess::Read);
        return r;
    }
    r.error_ = checkCount(za.get(), limits);
    // On too many entries za discards the archive and d_ stays null, so count() gives 0.
    if (r.error_)
        return r;
    r.d_ = std::make_unique<Impl>();
    r.d_->za = std::move(za);
    r.d_->limits = limits;
    return r;
}

ZipReader ZipReader::openBytes(const QByteArray& bytes, const ZipLimits& limits) {
    ZipReader r;
    auto d = std::make_unique<Impl>();
    // The reader holds its own reference to the bytes because the buffer source reads them in
    // place, without freeing them, for as long as the archive exists.
    d->bytes = bytes;
    d->limits = limits;
    zip_error_t zerr;
    zip_error_init(&zerr);
    Source src(
        zip_source_buffer_create(d->bytes.constData(), zip_uint64_t(d->bytes.size()), 0, &zerr));
    if (src)
        d->za.reset(zip_open_from_source(src.get(), ZIP_RDONLY, &zerr));
    if (!d->za) {
        r.error_ = errorOf(&zerr, FileAccess::Read);
        zip_error_fini(&zerr);
        return r;
    }
    zip_error_fini(&zerr);
    (void)src.release(); // the archive owns it now
    r.error_ = checkCount(d->za.get(), limits);
    if (!r.error_)
        r.d_ = std::move(d);
    return r;
}

// 0 without an open archive, and also when libzip reports an error for the count.
qint64 ZipReader::count() const {
    return d_ ? std::max<qint64>(0, zip_get_num_entries(d_->za.get(), 0)) : 0;
}

std::optional<QString> ZipReader::name(qint64 index) {
    // libzip guesses the stored name's encoding and returns UTF-8; an index out of range sets
    // error_ and gives nullopt.
    const char* raw = zip_get_name(d_->za.get(), zip_uint64_t(index), ZIP_FL_ENC_GUESS);
    if (!raw) {
        error_ = errorOf(zip_get_error(d_->za.get()), FileAccess::Read);
        return std::nullopt;
    }
    return QString::fromUtf8(raw);
}

qint64 ZipReader::indexOf(const QString& name) const {
    return zip_name_locate(d_->za.get(), name.toUtf8().constData(), 0);
}

// The size the archive declares, known before anything is decompressed; -1 when unknown, clamped
// to qint64's maximum.
qint64 ZipReader::declaredSize(qint64 index) const {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(d_->za.get(), zip_uint64_t(index), 0, &st) != 0 ||
        !(st.valid & ZIP_STAT_SIZE))
        return -1;
    return qint64(std::min<zip_uint64_t>(st.size, std::numeric_limits<qint64>::max()));
}

// Unknown sizes count as 0, and the sum saturates: once past qint64's maximum, that maximum is
// returned.
qint64 ZipReader::declaredTotal() const {
    quint64 total = 0;
    for (qint64 i = 0; i < count(); ++i) {
        total += quint64(std::max<qint64>(0, declaredSize(i)));
        if (total > quint64(std::numeric_limits<qint64>::max()))
            return std::numeric_limits<qint64>::max();
    }
    return qint64(total);
}

// Auto is returned when the method is unknown or is neither stored nor deflated.
ZipCompression ZipReader::compression(qint64 index) const {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(d_->za.get(), zip_uint64_t(index), 0, &st) != 0 ||
        !(st.valid & ZIP_STAT_COMP_METHOD))
        return ZipCompression::Auto;
    if (st.comp_method == ZIP_CM_STORE)
        return ZipCompression::Store;
    return st.comp_method == ZIP_CM_DEFLATE ? ZipCompression::Deflate : ZipCompression::Auto;
}

bool ZipReader::read(qint64 index, const std::function<bool(const char*, qint64)>& sink) {
    // error_ is cleared per call but total is not, so maxTotalBytes bounds everything this reader
    // decompresses; the check runs before each chunk reaches the sink.
    error_ = {};
    std::unique_ptr<zip_file_t, CloseEntry> in(
        zip_fopen_index(d_->za.get(), zip_uint64_t(index), 0));
    if (!in) {
        error_ = errorOf(zip_get_error(d_->za.get()), FileAccess::Read);
        return false;
    }
    std::vector<char> buffer(kChunk);
    for (;;) {
        const zip_int64_t n = zip_fread(in.get(), buffer.data(), buffer.size());
        if (n < 0) {
            error_ = errorOf(zip_file_get_error(in.get()), FileAccess::Read);
            return false;
        }
        if (n == 0)
            return true;
        d_->total += n;
        if (d_->total > d_->limits.maxTotalBytes) {
            error_ = tooLarge(d_->limits.maxTotalBytes);
            return false;
        }
        if (!sink(buffer.data(), n)) {
            error_ = {ZipError::Kind::Stopped, QStringLiteral("stopped"), QString()};
            return false;
        }
    }
}

// cap bounds this entry alone. Example: cap 100 with 64-byte chunks; the second would make 128, so
// the sink refuses it and read's Stopped error is replaced by tooLarge(100). The refused chunk has
// already been added to total.
std::optional<QByteArray> ZipReader::readAll(qint64 index, qint64 cap) {
    QByteArray out;
    bool beyond = false;
    const bool done = read(index, [&](const char* data, qint64 n) {
        if (out.size() + n > cap) {
            beyond = true;
            return false;
        }
        out.append(data, qsizetype(n));
        return true;
    });
    if (beyond)
        error_ = tooLarge(cap);
    if (!done)
        return std::nullopt;
    return out;
}

// ---------------------------------------------------------------------------------------
// Writer

struct ZipWriter::Impl {
    Archive za;
    Source memory; // the archive's bytes when written to memory
    QByteArray bytes;
    QString tempPath; // removed at the end unless moved to its target
    // Copies of the bytes given to addBytes; buffer sources read them in place until commit.
    std::vector<QByteArray> kept;
    std::optional<time_t> mtime;
    std::function<void(double)> progress;
    std::unique_ptr<WritingLock> lock; // from before the temporary file exists until it is gone

    // The archive is discarded before the temporary file is removed; moveTo clears tempPath so a
    // moved file stays.
    ~Impl() {
        za.reset();
        if (!tempPath.isEmpty())
            QFile::remove(tempPath);
    }
};

ZipWriter::ZipWriter() = default;
ZipWriter::~ZipWriter() = default;
ZipWriter::ZipWriter(ZipWriter&&) noexcept = default;
ZipWriter& ZipWriter::operator=(ZipWriter&&) noexcept = default;

ZipWriter ZipWriter::inMemory() {
    ZipWriter w;
    auto d = std::make_unique<Impl>();
    zip_error_t zerr;
    zip_error_init(&zerr);
    // An empty buffer source opened with ZIP_TRUNCATE starts an archive with no entries.
    d->memory.reset(zip_source_buffer_create(nullptr, 0, 0, &zerr));
    if (d->memory)
        d->za.reset(zip_open_from_source(d->memory.get(), ZIP_TRUNCATE, &zerr));
    if (!d->za) {
        w.error_ = errorOf(&zerr);
        zip_error_fini(&zerr);
        return w;
    }
    zip_error_fini(&zerr);
    zip_source_keep(d->memory.get()); // the bytes are read from it after zip_close
    w.d_ = std::move(d);
    return w;
}

namespace {

// Copies the file at from into the open file to, checking that all of it arrived.
ZipError copyInto(const QString& from, QFile& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return systemError(in, FileAccess::Read);
    std::vector<char> buffer(kChunk);
    for (;;) {
        const qint64 n = in.read(buffer.data(), qint64(buffer.size()));
        if (n < 0)
            return systemError(in, FileAccess::Read);
        if (n == 0)
            break;
        QString technical;
        const QString cause = writeAllTo(to, QByteArray::fromRawData(buffer.data(), n), &technical);
        if (!cause.isEmpty())
            return {ZipError::Kind::File, technical, cause};
    }
    if (to.size() != in.size())
        return {ZipError::Kind::File,
                QStringLiteral("%1 of %2 bytes copied").arg(to.size()).arg(in.size()),
                fileFailureCause(EIO)};
    return {};
}

} // namespace

ZipWriter ZipWriter::toTemporaryFile(const QString& target, const QString& prefix,
                                     const QString& startFrom) {
    ZipWriter w;
    auto d = std::make_unique<Impl>();
    d->lock = std::make_unique<WritingLock>(QFileInfo(target).absolutePath());
    QTemporaryFile temp(QFileInfo(target).absolutePath() + u'/' + prefix +
                        QStringLiteral("XXXXXX"));
    if (!temp.open()) {
        w.error_ = {ZipError::Kind::File, temp.errorString(),
                    fileFailureCause(temp.error(), temp.fileTemplate(), FileAccess::Write)};
        return w;
    }
    // Auto-removal is off so the file outlives temp; Impl's destructor removes it instead, also on
    // every failure below, when d is destroyed.
    temp.setAutoRemove(false);
    d->tempPath = temp.fileName();
    if (!startFrom.isEmpty()) {
        w.error_ = copyInto(startFrom, temp);
        if (w.error_)
            return w;
    }
    // Closed so that libzip opens the file by its path alone.
    temp.close();
    int code = ZIP_ER_OK;
    // An archive carried over is checked whole, so a damaged entry is not passed on unseen.
    d->za.reset(zip_open(QFile::encodeName(d->tempPath).constData(),
                         startFrom.isEmpty() ? ZIP_CREATE | ZIP_TRUNCATE : ZIP_CHECKCONS, &code));
    // Without ZIP_CREATE, a copied file that is no valid archive fails here; a new archive starts
    // empty through ZIP_CREATE and ZIP_TRUNCATE.
    if (!d->za) {
        w.error_ = errorOfCode(code);
        return w;
    }
    w.d_ = std::move(d);
    return w;
}

void ZipWriter::setModificationTime(qint64 secondsSinceEpoch) {
    d_->mtime = time_t(secondsSinceEpoch);
}

// Takes ownership of data: a null source, from a failed creation, gives -1 and the archive's
// error, and a source the archive did not take is freed by owned. An entry of the same name is
// replaced, and names are marked UTF-8.
bool ZipWriter::add(const QString& name, zip_source* data, ZipCompression compression) {
    zip_t* za = d_->za.get();
    Source owned(data);
    const zip_int64_t index = data ? zip_file_add(za, name.toUtf8().constData(), data,
                                                  ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8)
                                   : -1;
    if (index < 0) {
        error_ = errorOf(zip_get_error(za));
        return false;
    }
    (void)owned.release(); // the archive owns it now
    const auto i = zip_uint64_t(index);
    // Anything but Deflate is stored; addBytes and addFile resolve Auto before calling.
    const bool deflate = compression == ZipCompression::Deflate;
    if (zip_set_file_compression(za, i, deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                 deflate ? kZipDeflateLevel : 0) < 0 ||
        (d_->mtime && zip_file_set_mtime(za, i, *d_->mtime, 0) < 0)) {
        error_ = errorOf(zip_get_error(za));
        return false;
    }
    return true;
}

bool ZipWriter::addBytes(const QString& name, const QByteArray& bytes, ZipCompression compression) {
    if (compression == ZipCompression::Auto)
        compression = chooseCompression(bytes);
    // Vector growth moves QByteArray handles but not their data, so pointers given to earlier
    // sources stay valid.
    d_->kept.push_back(bytes);
    const QByteArray& held = d_->kept.back();
    return add(name,
               zip_source_buffer(d_->za.get(), held.constData(), zip_uint64_t(held.size()), 0),
               compression);
}

bool ZipWriter::addFile(const QString& name, const QString& path, ZipCompression compression) {
    if (compression == ZipCompression::Auto)
        compression = chooseCompression(path);
    // libzip reads the file when commit writes the archive, so it must still exist then; length 0
    // means up to the end of the file.
    constexpr zip_int64_t kToEnd = 0;
    return add(name, zip_source_file(d_->za.get(), QFile::encodeName(path).constData(), 0, kToEnd),
               compression);
}

// Called during commit with the fraction written so far.
void ZipWriter::setProgress(std::function<void(double)> progress) {
    d_->progress = std::move(progress);
}

namespace {

// state is the address of Impl's progress function, which lives as long as the writer.
void reportProgress(zip_t*, double done, void* state) {
    // An exception must not unwind through the C library.
    try {
        (*static_cast<const std::function<void(double)>*>(state))(done);
    } catch (...) {
    }
}

// Reads the whole finished archive from the kept memory source; an unknown size or a short read
// fails.
bool readSource(zip_source_t* src, QByteArray& out) {
    if (zip_source_open(src) < 0)
        return false;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(src, &st) < 0 || !(st.valid & ZIP_STAT_SIZE)) {
        zip_source_close(src);
        return false;
    }
    out.resize(qsizetype(st.size));
    const zip_int64_t n = zip_source_read(src, out.data(), st.size);
    zip_source_close(src);
    return n == zip_int64_t(st.size);
}

} // namespace

bool ZipWriter::commit() {
    zip_t* za = d_->za.get();
    if (d_->progress && zip_register_progress_callback_with_state(za, 0.01, reportProgress, nullptr,
                                                                  &d_->progress) < 0) {
        error_ = errorOf(zip_get_error(za));
        return false;
    }
    // On failure za stays owned and is discarded with the writer.
    if (zip_close(za) < 0) {
        error_ = errorOf(zip_get_error(za));
        return false;
    }
    (void)d_->za.release(); // zip_close freed it
    d_->kept.clear();
    if (d_->memory && !readSource(d_->memory.get(), d_->bytes)) {
        error_ = errorOfCode(ZIP_ER_READ);
        return false;
    }
    return true;
}

QByteArray ZipWriter::bytes() const {
    return d_->bytes;
}

QString ZipWriter::temporaryPath() const {
    return d_->tempPath;
}

// Returns replaceFile's error text, "" on success. Only on success is tempPath cleared and the
// lock dropped; after a failure the temporary file is still removed when the writer is destroyed.
QString ZipWriter::moveTo(const QString& target) {
    const QString failed = replaceFile(d_->tempPath, target);
    if (failed.isEmpty()) {
        d_->tempPath.clear();
        d_->lock.reset(); // nothing of ours is left to take for a leftover
    }
    return failed;
}

} // namespace store
