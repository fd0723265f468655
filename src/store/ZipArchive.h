#pragma once

// The program's one door to the ZIP library: reading with limits, writing to memory or to a
// temporary file that the caller checks before it takes the target's place.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <limits>
#include <memory>
#include <optional>

struct zip_source;

namespace store {

struct ZipError {
    enum class Kind {
        None,
        NotAnArchive,   // no ZIP archive the reader can open
        TooManyEntries, // beyond ZipLimits::maxEntries
        TooLarge,       // beyond ZipLimits::maxTotalBytes or an entry's cap
        Damaged,        // the archive opened, but an entry does not read back (CRC, data)
        File,           // the file system refused (see technical)
        Stopped,        // the caller's sink asked to stop
    };
    Kind kind = Kind::None;
    QString technical; // the library's or the system's own words, for error.log
    QString cause;     // the same for the user, in Chinese, without a full stop
    explicit operator bool() const { return kind != Kind::None; }
};

enum class ZipCompression { Store, Deflate, Auto };

// zlib's own default; libzip's default of 9 takes three times as long for a 2% smaller file.
constexpr int kZipDeflateLevel = 6;

// Whether deflating pays for its time. Empty data is stored; small data is deflated; larger
// data is judged by deflating a few samples from its start, middle and end: documents that
// are already compressed (Word 2007 packages, PDF, pictures) are stored, which makes writing
// them many times faster and the archive hardly larger. Returns Store or Deflate.
ZipCompression chooseCompression(const QByteArray& bytes);
// The same for a file, read in samples; a file that cannot be read is given Deflate, and
// adding it reports the failure.
ZipCompression chooseCompression(const QString& path);

struct ZipLimits {
    qint64 maxEntries = std::numeric_limits<qint64>::max();
    // Uncompressed bytes, counted as they stream out over all reads, so headers that lie
    // about sizes do not matter.
    qint64 maxTotalBytes = std::numeric_limits<qint64>::max();
};

class ZipReader {
public:
    enum class Check {
        Quick,
        Strict, // also compare every local header with the central directory
    };

    ZipReader();
    ~ZipReader();
    ZipReader(ZipReader&&) noexcept;
    ZipReader& operator=(ZipReader&&) noexcept;

    // An empty file is no archive, though libzip would read it as an empty one. More entries
    // than the limits allow refuse the archive.
    static ZipReader openFile(const QString& path, const ZipLimits& limits = {},
                              Check check = Check::Quick);
    static ZipReader openBytes(const QByteArray& bytes, const ZipLimits& limits = {});

    explicit operator bool() const { return bool(d_); }
    const ZipError& error() const { return error_; }

    // The calls below are for an open reader only.
    qint64 count() const;
    // The stored name (UTF-8, or guessed when not flagged); nothing with error() set on
    // failure.
    std::optional<QString> name(qint64 index);
    // Exact name as stored; -1 when missing.
    qint64 indexOf(const QString& name) const;
    // What the directory claims, -1 when it claims nothing.
    qint64 declaredSize(qint64 index) const;
    // The sum of declaredSize over all entries, saturating.
    qint64 declaredTotal() const;
    // Store or Deflate as written; Auto for any other method.
    ZipCompression compression(qint64 index) const;

    // Streams the entry's data to sink in chunks; reading to the end checks the CRC. A sink
    // returning false stops the read with Kind::Stopped.
    bool read(qint64 index, const std::function<bool(const char* data, qint64 size)>& sink);
    // The whole entry, refused beyond cap bytes.
    std::optional<QByteArray> readAll(qint64 index,
                                      qint64 cap = std::numeric_limits<qint64>::max());

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
    ZipError error_;
};

class ZipWriter {
public:
    ZipWriter();
    ~ZipWriter(); // discards what was not committed, removes a temporary file not moved
    ZipWriter(ZipWriter&&) noexcept;
    ZipWriter& operator=(ZipWriter&&) noexcept;

    static ZipWriter inMemory();
    // Writes into a new temporary file beside target, named prefix and six random characters.
    // With startFrom the temporary file begins as a copy of that archive, whose entries stay
    // unless added again.
    static ZipWriter toTemporaryFile(const QString& target, const QString& prefix,
                                     const QString& startFrom = {});

    // The calls below are for an open writer only.
    explicit operator bool() const { return bool(d_); }
    const ZipError& error() const { return error_; }

    // Entry times for what is added next, in seconds since 1970; libzip takes the file's
    // time or the present otherwise.
    void setModificationTime(qint64 secondsSinceEpoch);
    // The bytes are shared, not copied, until commit. An entry of the same name is replaced.
    bool addBytes(const QString& name, const QByteArray& bytes, ZipCompression compression);
    bool addFile(const QString& name, const QString& path, ZipCompression compression);
    // Called while committing with the fraction done (0 to 1).
    void setProgress(std::function<void(double)> progress);

    // Writes the archive. In memory, bytes() then holds it; otherwise the temporary file.
    bool commit();
    QByteArray bytes() const;
    QString temporaryPath() const;
    // Renames the committed temporary file over target. Returns an empty text or the user's
    // message.
    QString moveTo(const QString& target);

private:
    bool add(const QString& name, zip_source* data, ZipCompression compression);

    struct Impl;
    std::unique_ptr<Impl> d_;
    ZipError error_;
};

} // namespace store
