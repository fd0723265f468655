/*
 * Reads a ZIP archive into an ordered list of named parts, lets callers look up and replace parts
 * by a name compared without case, and writes the list back as a deflated archive. fromZip passes
 * the part-count and total-size caps to the reader and gives the two limit errors messages of its
 * own; every other reader error passes its cause through. toZip puts the content-types part first
 * and stamps every entry with one fixed time. The two free functions turn a part name into the
 * name of its relationships part, and resolve a relationship target into a stored part name.
 */
#include "Package.h"

#include "store/ZipArchive.h"

#include <QDir>

namespace report {
namespace {

// Word and LibreOffice both use this time for packages they build; it keeps builds of the
// templates byte for byte the same.
constexpr qint64 kFixedTime = 315532800; // 1980-01-01

} // namespace

std::optional<Package> Package::fromZip(const QByteArray& zip, QString* error) {
    store::ZipLimits limits;
    limits.maxEntries = kMaxParts;
    limits.maxTotalBytes = kMaxTotalBytes;
    store::ZipReader archive = store::ZipReader::openBytes(zip, limits);
    // Each failure path writes *error, so error must not be null, and then returns an empty
    // optional.
    const auto failed = [&](const store::ZipError& why) {
        switch (why.kind) {
        case store::ZipError::Kind::TooManyEntries:
            *error = QStringLiteral("文档包含的部件过多");
            break;
        case store::ZipError::Kind::TooLarge:
            *error = QStringLiteral("文档过大");
            break;
        default:
            *error = why.cause;
        }
        return std::nullopt;
    };
    if (!archive)
        return failed(archive.error());

    Package pkg;
    for (qint64 i = 0; i < archive.count(); ++i) {
        const std::optional<QString> name = archive.name(i);
        if (!name)
            return failed(archive.error());
        // Directory entries carry no data and are not kept as parts.
        if (name->endsWith(u'/'))
            continue;
        // Sizes in the directory may lie; the reader counts what actually comes out.
        std::optional<QByteArray> bytes = archive.readAll(i);
        if (!bytes)
            return failed(archive.error());
        // Parts keep the archive's order and spelling. Two entries whose names differ only in case
        // are both kept, and find returns the first of them.
        pkg.parts_.push_back({*name, *bytes});
    }
    return pkg;
}

QByteArray Package::toZip(QString* error) const {
    store::ZipWriter archive = store::ZipWriter::inMemory();
    if (!archive) {
        *error = archive.error().cause;
        return {};
    }
    archive.setModificationTime(kFixedTime);

    // The pointers stay valid because this const method never changes parts_.
    std::vector<const PackagePart*> ordered;
    const PackagePart* types = find(QStringLiteral("[Content_Types].xml"));
    if (types)
        ordered.push_back(types);
    for (const PackagePart& p : parts_)
        if (&p != types)
            ordered.push_back(&p);

    for (const PackagePart* p : ordered) {
        if (!archive.addBytes(p->name, p->bytes, store::ZipCompression::Deflate)) {
            *error = archive.error().cause;
            return {};
        }
    }
    if (!archive.commit()) {
        *error = archive.error().cause;
        return {};
    }
    return archive.bytes();
}

const PackagePart* Package::find(const QString& name) const {
    for (const PackagePart& p : parts_)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

void Package::set(const QString& name, const QByteArray& bytes) {
    // Replacing in place keeps the part's position and its stored spelling of the name.
    for (PackagePart& p : parts_) {
        if (p.name.compare(name, Qt::CaseInsensitive) == 0) {
            p.bytes = bytes;
            return;
        }
    }
    parts_.push_back({name, bytes});
}

QString relationshipsPartName(const QString& partName) {
    const qsizetype slash = partName.lastIndexOf(u'/');
    // A name without a slash has no folder: "a.xml" gives slash -1, folder "", and then
    // "_rels/a.xml.rels".
    const QString folder = slash < 0 ? QString() : partName.left(slash + 1);
    return folder + QStringLiteral("_rels/") + partName.mid(slash + 1) + QStringLiteral(".rels");
}

QString resolvePartName(const QString& sourcePart, const QString& target) {
    QString path = target;
    // Source "word/document.xml" with target "../media/x.png" gives "/word/../media/x.png".
    // cleanPath turns that into "/media/x.png", and the result is "media/x.png".
    if (!path.startsWith(u'/')) {
        const qsizetype slash = sourcePart.lastIndexOf(u'/');
        path = u'/' + (slash < 0 ? QString() : sourcePart.left(slash + 1)) + target;
    }
    path = QDir::cleanPath(path);
    // Leading slashes are stripped so the result matches stored part names, which have none.
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    return path;
}

} // namespace report
