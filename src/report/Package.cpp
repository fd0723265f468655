#include "Package.h"

#include <QDir>

#include <zip.h>

#include <memory>

namespace report {
namespace {

struct DiscardArchive {
    void operator()(zip_t* za) const { zip_discard(za); }
};
using Archive = std::unique_ptr<zip_t, DiscardArchive>;

struct CloseEntry {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using Entry = std::unique_ptr<zip_file_t, CloseEntry>;

struct FreeSource {
    void operator()(zip_source_t* s) const { zip_source_free(s); }
};
using Source = std::unique_ptr<zip_source_t, FreeSource>;

QString errorText(zip_error_t* error) {
    return QString::fromLocal8Bit(zip_error_strerror(error));
}

QString codeText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = errorText(&error);
    zip_error_fini(&error);
    return text;
}

// Word and LibreOffice both use this time for packages they build; it keeps builds of the
// templates byte for byte the same.
constexpr time_t kFixedTime = 315532800; // 1980-01-01

bool readAll(zip_source_t* src, QByteArray& out) {
    if (zip_source_open(src) < 0)
        return false;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(src, &st) < 0 || !(st.valid & ZIP_STAT_SIZE)) {
        zip_source_close(src);
        return false;
    }
    out.resize(static_cast<qsizetype>(st.size));
    const zip_int64_t n = zip_source_read(src, out.data(), st.size);
    zip_source_close(src);
    return n == static_cast<zip_int64_t>(st.size);
}

} // namespace

std::optional<Package> Package::fromZip(const QByteArray& zip, QString* error) {
    zip_error_t zerr;
    zip_error_init(&zerr);
    Source src(
        zip_source_buffer_create(zip.constData(), static_cast<zip_uint64_t>(zip.size()), 0, &zerr));
    if (!src) {
        *error = errorText(&zerr);
        zip_error_fini(&zerr);
        return std::nullopt;
    }
    Archive za(zip_open_from_source(src.get(), ZIP_RDONLY, &zerr));
    if (!za) {
        *error = errorText(&zerr);
        zip_error_fini(&zerr);
        return std::nullopt;
    }
    zip_error_fini(&zerr);
    (void)src.release(); // the archive owns it now

    const zip_int64_t count = zip_get_num_entries(za.get(), 0);
    if (count > kMaxParts) {
        *error = QStringLiteral("文档包含的部件过多");
        return std::nullopt;
    }
    Package pkg;
    qint64 total = 0;
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* rawName =
            zip_get_name(za.get(), static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!rawName) {
            *error = QString::fromLocal8Bit(zip_strerror(za.get()));
            return std::nullopt;
        }
        const QString name = QString::fromUtf8(rawName);
        if (name.endsWith(u'/'))
            continue;
        Entry file(zip_fopen_index(za.get(), static_cast<zip_uint64_t>(i), 0));
        if (!file) {
            *error = QString::fromLocal8Bit(zip_strerror(za.get()));
            return std::nullopt;
        }
        // Sizes in the directory may lie; count what actually comes out.
        QByteArray bytes;
        char buffer[64 * 1024];
        for (;;) {
            const zip_int64_t n = zip_fread(file.get(), buffer, sizeof buffer);
            if (n < 0) {
                *error = QString::fromLocal8Bit(zip_file_strerror(file.get()));
                return std::nullopt;
            }
            if (n == 0)
                break;
            total += n;
            if (total > kMaxTotalBytes) {
                *error = QStringLiteral("文档过大");
                return std::nullopt;
            }
            bytes.append(buffer, static_cast<qsizetype>(n));
        }
        pkg.parts_.push_back({name, bytes});
    }
    return pkg;
}

QByteArray Package::toZip(QString* error) const {
    zip_error_t zerr;
    zip_error_init(&zerr);
    Source src(zip_source_buffer_create(nullptr, 0, 0, &zerr));
    if (!src) {
        *error = errorText(&zerr);
        zip_error_fini(&zerr);
        return {};
    }
    Archive za(zip_open_from_source(src.get(), ZIP_TRUNCATE, &zerr));
    if (!za) {
        *error = errorText(&zerr);
        zip_error_fini(&zerr);
        return {};
    }
    zip_error_fini(&zerr);
    zip_source_keep(src.get()); // the bytes are read from it after zip_close

    std::vector<const PackagePart*> ordered;
    const PackagePart* types = find(QStringLiteral("[Content_Types].xml"));
    if (types)
        ordered.push_back(types);
    for (const PackagePart& p : parts_)
        if (&p != types)
            ordered.push_back(&p);

    for (const PackagePart* p : ordered) {
        zip_source_t* data = zip_source_buffer(za.get(), p->bytes.constData(),
                                               static_cast<zip_uint64_t>(p->bytes.size()), 0);
        if (!data) {
            *error = QString::fromLocal8Bit(zip_strerror(za.get()));
            return {};
        }
        const zip_int64_t index =
            zip_file_add(za.get(), p->name.toUtf8().constData(), data, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(data);
            *error = QString::fromLocal8Bit(zip_strerror(za.get()));
            return {};
        }
        const auto i = static_cast<zip_uint64_t>(index);
        if (zip_set_file_compression(za.get(), i, ZIP_CM_DEFLATE, 6) < 0 ||
            zip_file_set_mtime(za.get(), i, kFixedTime, 0) < 0) {
            *error = QString::fromLocal8Bit(zip_strerror(za.get()));
            return {};
        }
    }
    if (zip_close(za.get()) < 0) {
        *error = QString::fromLocal8Bit(zip_strerror(za.get()));
        return {};
    }
    (void)za.release(); // zip_close freed it

    QByteArray out;
    if (!readAll(src.get(), out)) {
        *error = codeText(ZIP_ER_READ);
        return {};
    }
    return out;
}

const PackagePart* Package::find(const QString& name) const {
    for (const PackagePart& p : parts_)
        if (p.name.compare(name, Qt::CaseInsensitive) == 0)
            return &p;
    return nullptr;
}

void Package::set(const QString& name, const QByteArray& bytes) {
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
    const QString folder = slash < 0 ? QString() : partName.left(slash + 1);
    return folder + QStringLiteral("_rels/") + partName.mid(slash + 1) + QStringLiteral(".rels");
}

QString resolvePartName(const QString& sourcePart, const QString& target) {
    QString path = target;
    if (!path.startsWith(u'/')) {
        const qsizetype slash = sourcePart.lastIndexOf(u'/');
        path = u'/' + (slash < 0 ? QString() : sourcePart.left(slash + 1)) + target;
    }
    path = QDir::cleanPath(path);
    while (path.startsWith(u'/'))
        path.remove(0, 1);
    return path;
}

} // namespace report
