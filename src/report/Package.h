#pragma once

// The ZIP container of a WordprocessingML document, held in memory part by part.

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace report {

struct PackagePart {
    QString name; // as stored in the archive, without a leading '/'
    QByteArray bytes;
};

class Package {
public:
    // Refuses archives beyond these, so a hostile file cannot exhaust memory.
    static constexpr qint64 kMaxTotalBytes = qint64(256) * 1024 * 1024;
    static constexpr qint64 kMaxParts = 10000;

    // Reads every part of a ZIP archive. Returns nothing and sets error when the bytes are
    // no readable archive.
    static std::optional<Package> fromZip(const QByteArray& zip, QString* error);
    // The archive, "[Content_Types].xml" first as word processors expect, the other parts in
    // their order. Empty with error set on failure.
    QByteArray toZip(QString* error) const;

    // Part names compare without regard to case, as the packaging rules say.
    const PackagePart* find(const QString& name) const;
    bool contains(const QString& name) const { return find(name) != nullptr; }
    // Replaces the part's bytes, or adds the part at the end.
    void set(const QString& name, const QByteArray& bytes);
    const std::vector<PackagePart>& parts() const { return parts_; }

private:
    std::vector<PackagePart> parts_;
};

// Where the relationships of a part are stored: "word/document.xml" ->
// "word/_rels/document.xml.rels".
QString relationshipsPartName(const QString& partName);
// A relationship target resolved against the folder of the part that holds it.
QString resolvePartName(const QString& sourcePart, const QString& target);

} // namespace report
