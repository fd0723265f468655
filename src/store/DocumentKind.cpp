#include "DocumentKind.h"

#include "ZipArchive.h"

#include <QHash>

#include <algorithm>
#include <cctype>

#include <optional>
#include <vector>

namespace store {
namespace {

constexpr char kCompoundMagic[] = "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1";
constexpr quint32 kEndOfChain = 0xFFFFFFFE;
constexpr quint32 kNoEntry = 0xFFFFFFFF;
constexpr qint64 kHeaderBytes = 512;
constexpr qint64 kDirEntryBytes = 128;
constexpr quint16 kWordIdent = 0xA5EC;
constexpr quint16 kFibEncrypted = 0x0100;
constexpr qint64 kFibBaseBytes = 32;
// A report's text runs to a few megabytes at most.
constexpr qint64 kMaxMainPartBytes = qint64(64) * 1024 * 1024;

quint16 u16(const QByteArray& b, qint64 at) {
    return quint16(quint8(b[at]) | quint8(b[at + 1]) << 8);
}
quint32 u32(const QByteArray& b, qint64 at) {
    return quint32(u16(b, at)) | quint32(u16(b, at + 2)) << 16;
}

DocumentVerdict refuse(DocumentVerdict::Refusal why, const QString& technical) {
    DocumentVerdict v;
    v.refusal = why;
    v.technical = technical;
    return v;
}
DocumentVerdict accept(DocumentKind kind) {
    DocumentVerdict v;
    v.kind = kind;
    return v;
}

// Just enough of the compound file format to list the root's streams and read the start of
// one. Every sector number and size comes from the file, so each is checked against the
// file's length, and every chain is walked at most once per sector, so a looping or crafted
// file ends in a refusal, never in a hang or a read outside the bytes.
class CompoundFile {
public:
    struct Entry {
        QString name;
        quint8 type = 0; // 1 storage, 2 stream, 5 root
        quint32 left = kNoEntry, right = kNoEntry, child = kNoEntry;
        quint32 start = 0;
        quint64 size = 0;
    };

    explicit CompoundFile(const QByteArray& bytes) : b_(bytes) {}

    // "" when the header, FAT and directory hold together; otherwise what does not.
    QString open() {
        if (b_.size() < kHeaderBytes)
            return QStringLiteral("compound file shorter than its header");
        if (u16(b_, 0x1C) != 0xFFFE)
            return QStringLiteral("compound file byte order mark missing");
        major_ = u16(b_, 0x1A);
        shift_ = u16(b_, 0x1E);
        if (!((major_ == 3 && shift_ == 9) || (major_ == 4 && shift_ == 12)))
            return QStringLiteral("compound file version %1 with sector shift %2")
                .arg(major_)
                .arg(shift_);
        sectorBytes_ = qint64(1) << shift_;
        miniShift_ = u16(b_, 0x20);
        if (miniShift_ < 1 || miniShift_ > shift_)
            return QStringLiteral("mini sector shift %1").arg(miniShift_);
        miniCutoff_ = u32(b_, 0x38);
        if (b_.size() <= sectorBytes_)
            return QStringLiteral("compound file without sectors");
        sectors_ = quint32((b_.size() - sectorBytes_ + sectorBytes_ - 1) / sectorBytes_);

        const quint32 fatSectors = u32(b_, 0x2C);
        if (fatSectors == 0 || fatSectors > sectors_)
            return QStringLiteral("%1 FAT sectors in a file of %2").arg(fatSectors).arg(sectors_);
        std::vector<quint32> fatIds;
        for (qint64 i = 0; i < 109 && fatIds.size() < fatSectors; ++i)
            fatIds.push_back(u32(b_, 0x4C + 4 * i));
        quint32 difat = u32(b_, 0x44);
        const qint64 perDifat = sectorBytes_ / 4 - 1;
        for (quint32 hops = 0; fatIds.size() < fatSectors; ++hops) {
            if (hops >= sectors_ || !wholeSector(difat))
                return QStringLiteral("DIFAT chain broken at sector %1").arg(difat);
            const qint64 at = offset(difat);
            for (qint64 i = 0; i < perDifat && fatIds.size() < fatSectors; ++i)
                fatIds.push_back(u32(b_, at + 4 * i));
            difat = u32(b_, at + 4 * perDifat);
        }
        fat_.reserve(size_t(fatSectors) * size_t(sectorBytes_ / 4));
        for (quint32 id : fatIds) {
            if (!wholeSector(id))
                return QStringLiteral("FAT sector %1 outside the file").arg(id);
            for (qint64 i = 0; i < sectorBytes_ / 4; ++i)
                fat_.push_back(u32(b_, offset(id) + 4 * i));
        }

        std::vector<quint32> dirSectors;
        if (!chain(u32(b_, 0x30), &dirSectors) || dirSectors.empty())
            return QStringLiteral("directory chain broken");
        for (quint32 s : dirSectors) {
            if (!wholeSector(s))
                return QStringLiteral("directory sector %1 outside the file").arg(s);
            for (qint64 at = offset(s); at < offset(s) + sectorBytes_; at += kDirEntryBytes)
                dir_.push_back(entryAt(at));
        }
        if (dir_[0].type != 5)
            return QStringLiteral("no root entry");
        return {};
    }

    // The streams and storages directly in the root, by upper-case name (compound file
    // names compare without case).
    std::optional<QHash<QString, Entry>> rootChildren() const {
        QHash<QString, Entry> out;
        std::vector<bool> seen(dir_.size(), false);
        std::vector<quint32> pending{dir_[0].child};
        while (!pending.empty()) {
            const quint32 id = pending.back();
            pending.pop_back();
            if (id == kNoEntry)
                continue;
            if (id >= dir_.size() || seen[id])
                return std::nullopt;
            seen[id] = true;
            const Entry& e = dir_[id];
            if (e.type == 1 || e.type == 2)
                out.insert(e.name.toUpper(), e);
            pending.push_back(e.left);
            pending.push_back(e.right);
        }
        return out;
    }

    // The first `count` bytes of a stream, which must fit in its first sector.
    std::optional<QByteArray> head(const Entry& e, qint64 count) const {
        if (e.size < quint64(count))
            return std::nullopt;
        if (e.size >= miniCutoff_) {
            // The whole chain must be there for the size claimed.
            std::vector<quint32> sectors;
            if (!chain(e.start, &sectors) ||
                quint64(sectors.size()) * quint64(sectorBytes_) < e.size ||
                offset(e.start) + count > b_.size())
                return std::nullopt;
            return b_.mid(offset(e.start), count);
        }
        // A small stream lives in the mini stream, which is the root's chain of sectors.
        const qint64 miniBytes = qint64(1) << miniShift_;
        if (count > miniBytes)
            return std::nullopt;
        const quint64 at = quint64(e.start) << miniShift_;
        if (at + quint64(count) > dir_[0].size)
            return std::nullopt;
        std::vector<quint32> container;
        if (!chain(dir_[0].start, &container) ||
            at / quint64(sectorBytes_) >= quint64(container.size()))
            return std::nullopt;
        const qint64 from = offset(container[size_t(at / quint64(sectorBytes_))]) +
                            qint64(at % quint64(sectorBytes_));
        if (from + count > b_.size())
            return std::nullopt;
        return b_.mid(from, count);
    }

private:
    qint64 offset(quint32 sector) const { return (qint64(sector) + 1) << shift_; }
    bool wholeSector(quint32 sector) const {
        return sector < sectors_ && offset(sector) + sectorBytes_ <= b_.size();
    }

    // Follows the FAT from start to the end of the chain; false on a loop, a sector outside
    // the file or a chain longer than the file.
    bool chain(quint32 start, std::vector<quint32>* out) const {
        std::vector<bool> seen(sectors_, false);
        for (quint32 s = start; s != kEndOfChain; s = fat_[s]) {
            if (s >= sectors_ || s >= fat_.size() || seen[s])
                return false;
            seen[s] = true;
            out->push_back(s);
        }
        return true;
    }

    Entry entryAt(qint64 at) const {
        Entry e;
        // The stored length counts bytes, with the terminating zero.
        const int chars = qBound(0, int(u16(b_, at + 0x40)) / 2 - 1, 31);
        for (int i = 0; i < chars; ++i) {
            const quint16 c = u16(b_, at + 2 * i);
            if (c == 0)
                break;
            e.name.append(QChar(c));
        }
        e.type = quint8(b_[at + 0x42]);
        e.left = u32(b_, at + 0x44);
        e.right = u32(b_, at + 0x48);
        e.child = u32(b_, at + 0x4C);
        e.start = u32(b_, at + 0x74);
        e.size = u32(b_, at + 0x78);
        // Version 3 files may carry rubbish in the high half.
        if (major_ == 4)
            e.size |= quint64(u32(b_, at + 0x7C)) << 32;
        return e;
    }

    const QByteArray& b_;
    quint16 major_ = 3;
    int shift_ = 9;
    int miniShift_ = 6;
    qint64 sectorBytes_ = 512;
    quint32 sectors_ = 0;
    quint32 miniCutoff_ = 4096;
    std::vector<quint32> fat_;
    std::vector<Entry> dir_;
};

DocumentVerdict judgeCompound(const QByteArray& bytes) {
    using R = DocumentVerdict::Refusal;
    CompoundFile file(bytes);
    const QString broken = file.open();
    if (!broken.isEmpty())
        return refuse(R::Damaged, broken);
    const auto children = file.rootChildren();
    if (!children)
        return refuse(R::Damaged, QStringLiteral("directory tree loops or points outside"));
    if (children->contains(QStringLiteral("ENCRYPTIONINFO")) ||
        children->contains(QStringLiteral("ENCRYPTEDPACKAGE")))
        return refuse(R::Encrypted, QStringLiteral("compound file with an encrypted package"));
    const auto word = children->constFind(QStringLiteral("WORDDOCUMENT"));
    if (word == children->cend() || word->type != 2)
        return refuse(R::NotADocument, QStringLiteral("compound file without WordDocument"));
    const auto fib = file.head(*word, kFibBaseBytes);
    if (!fib)
        return refuse(R::Damaged, QStringLiteral("WordDocument stream cannot be read"));
    if (u16(*fib, 0) != kWordIdent)
        return refuse(R::NotADocument, QStringLiteral("WordDocument without the Word ident"));
    if (u16(*fib, 0x0A) & kFibEncrypted)
        return refuse(R::Encrypted, QStringLiteral("Word file marked encrypted"));
    return accept(DocumentKind::Word97);
}

DocumentVerdict judgeZip(const QByteArray& bytes) {
    using R = DocumentVerdict::Refusal;
    ZipLimits limits;
    limits.maxEntries = 10000;
    const ZipReader zip = ZipReader::openBytes(bytes, limits);
    if (!zip)
        return refuse(R::Damaged, zip.error().technical);
    const qint64 main = zip.indexOf(QStringLiteral("word/document.xml"));
    if (main < 0)
        return refuse(R::NotADocument, QStringLiteral("ZIP without word/document.xml"));
    // The main part must read whole, its checksum right, within a bound: a part that swells
    // beyond any real document's text is a bomb, not a report.
    ZipReader reader = ZipReader::openBytes(bytes, limits);
    qint64 seen = 0;
    QByteArray start;
    const bool read = reader.read(main, [&](const char* data, qint64 size) {
        if (start.size() < 1024)
            start.append(data, qsizetype(std::min<qint64>(size, 1024 - start.size())));
        seen += size;
        return seen <= kMaxMainPartBytes;
    });
    if (seen > kMaxMainPartBytes)
        return refuse(R::Damaged,
                      QStringLiteral("word/document.xml beyond %1 bytes").arg(kMaxMainPartBytes));
    if (!read)
        return refuse(R::Damaged, reader.error().technical);
    if (!start.contains("<") || !start.contains("document"))
        return refuse(R::Damaged, QStringLiteral("word/document.xml is no WordprocessingML"));
    return accept(DocumentKind::WordXml);
}

// Where "startxref" near the end points: a cross-reference table followed by its trailer, or
// a cross-reference stream object. Readers repair a wrong offset from a table or stream found
// elsewhere, so either one anywhere will do.
bool hasCrossReference(const QByteArray& bytes) {
    const QByteArray tail = bytes.right(1024);
    const qsizetype marker = tail.lastIndexOf("startxref");
    if (marker < 0)
        return false;
    qsizetype at = marker + 9;
    while (at < tail.size() && std::isspace(static_cast<unsigned char>(tail[at])))
        ++at;
    qsizetype end = at;
    while (end < tail.size() && std::isdigit(static_cast<unsigned char>(tail[end])))
        ++end;
    bool ok = false;
    const qint64 offset = tail.mid(at, end - at).toLongLong(&ok);
    if (!ok || offset <= 0 || offset >= bytes.size())
        return false;
    const bool table = bytes.contains("xref") && bytes.contains("trailer");
    const bool stream = bytes.contains("/XRef");
    return table || stream;
}

bool pdfDelimiter(char c) {
    return QByteArrayView("\0\t\n\f\r ()<>[]{}/%", 16).contains(c);
}

DocumentVerdict judgePdf(const QByteArray& bytes) {
    // The /Encrypt key sits in the trailer or the cross-reference stream's dictionary,
    // neither of which is ever compressed or encrypted.
    const QByteArray key("/Encrypt");
    for (qsizetype at = bytes.indexOf(key); at >= 0; at = bytes.indexOf(key, at + 1)) {
        const qsizetype after = at + key.size();
        if (after == bytes.size() || pdfDelimiter(bytes[after]))
            return refuse(DocumentVerdict::Refusal::Encrypted,
                          QStringLiteral("PDF with an /Encrypt entry"));
    }
    // Readers look for the end marker in the last 1024 bytes; without it the file was cut
    // short, typically an interrupted download.
    if (!bytes.right(1024).contains("%%EOF"))
        return refuse(DocumentVerdict::Refusal::Damaged,
                      QStringLiteral("PDF without %%EOF near its end"));
    // Without a cross-reference and its trailer no reader finds a page.
    if (!hasCrossReference(bytes))
        return refuse(DocumentVerdict::Refusal::Damaged,
                      QStringLiteral("PDF without a cross-reference and trailer"));
    return accept(DocumentKind::Pdf);
}

} // namespace

QString DocumentVerdict::message() const {
    switch (refusal) {
    case Refusal::None:
        return {};
    case Refusal::Empty:
        return QStringLiteral("所选文件是空文件");
    case Refusal::NotADocument:
        return QStringLiteral("所选文件不是Word或PDF文档");
    case Refusal::Damaged:
        return QStringLiteral("所选文件已损坏，无法识别为Word或PDF文档");
    case Refusal::Encrypted:
        return QStringLiteral("所选文件设有密码，请去掉密码后重新上传");
    }
    return {};
}

DocumentVerdict judgeDocument(const QByteArray& bytes) {
    using R = DocumentVerdict::Refusal;
    if (bytes.isEmpty())
        return refuse(R::Empty, QStringLiteral("empty file"));
    if (bytes.startsWith(QByteArrayView(kCompoundMagic, 8)))
        return judgeCompound(bytes);
    if (bytes.startsWith("PK\x03\x04"))
        return judgeZip(bytes);
    if (bytes.left(1024).contains("%PDF-"))
        return judgePdf(bytes);
    // Word opens a document it saved as RTF whatever its name says.
    if (bytes.startsWith("{\\rtf"))
        return bytes.trimmed().endsWith('}')
                   ? accept(DocumentKind::Rtf)
                   : refuse(R::Damaged, QStringLiteral("RTF without its closing brace"));
    return refuse(R::NotADocument, QStringLiteral("neither compound file, ZIP nor PDF"));
}

} // namespace store
