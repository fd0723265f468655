#pragma once

// The submission package writer and reader. Both go through store/ZipArchive, as does the
// Word report's report/Package.

#include "store/Paths.h"
#include "store/SafeFile.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

#include <functional>

namespace submit {

struct ZipResult {
    bool ok = false;
    QString message;             // why the archive was not written, for the user; empty on success
    QStringList skipped;         // listed files that did not exist and were left out
    bool updatedInPlace = false; // entries of the earlier package of the same report kept
    // The earlier package of the same report could not be read whole, so a fresh one took
    // its place; earlierDamaged says so to the user.
    bool earlierDamaged = false;
    QString earlierDamagedMessage;
};

// Temporary archives are written beside the target under the program's one prefix for
// temporary files; one left behind by an interrupted run is removed at the next write into
// that folder.
constexpr const char* kTemporaryPrefix = store::kWritingPrefix;

// Called while the archive is written with the fraction done (0 to 1), so the user interface
// can repaint during a long write.
using ZipProgress = std::function<void(double)>;

// The staged files of a package in their fixed order: "1.doc" and "Data.xml" always, then
// "2.doc", "gzbg.doc", "jsbg.doc" and the report's record (report/ReportBinding.h) when they
// exist. Full paths.
QStringList packageFiles(const QString& stagingFolder = store::attachFolder());

// Writes the ZIP archive at archivePath with one entry per listed file that exists, named by
// its bare file name, in list order. Files that deflate would hardly shrink (documents that
// are compressed already) are stored, the others deflated. An existing package of the same report
// (its "Data.xml" names the same contract number as the listed one; any existing archive when no
// "Data.xml" is listed) is updated: listed entries are replaced, the others kept. Anything
// else there is replaced by a fresh archive, so a package never mixes two reports, and so is an
// earlier package that cannot be read whole (earlierDamaged). The archive is
// written beside the target, read back whole (every entry's CRC, every listed file's size,
// "Data.xml" byte for byte) and only then renamed over the target, so on failure the previous file
// stays as it was. Fails when no listed file exists or two share a name.
ZipResult ZipData(const QString& archivePath, const QStringList& files,
                  const ZipProgress& progress = {});

// Called with the path of each written temporary archive before it is checked; tests use it
// to damage the archive as a failing disk would.
using ArchiveWrittenHook = std::function<void(const QString& temporaryArchive)>;
void setArchiveWrittenHook(ArchiveWrittenHook hook);

struct ExtractLimits {
    qint64 maxTotalBytes = qint64(200) * 1024 * 1024; // uncompressed, counted as it streams
    qint64 maxEntries = 1000;
};

struct ExtractResult {
    // What stopped the extraction, so the caller can tell the user the real reason.
    enum class Stop {
        None,         // ran to the end (entries may still have been skipped)
        NotAnArchive, // no ZIP archive the reader can open
        TooLarge,     // beyond the limits
        WriteFailed,  // the destination could not be written (see systemText)
    };
    bool ok = false;
    Stop stop = Stop::None;
    QString systemText;    // the system's own words for a failed write, for the error log
    QString cause;         // a failed write's cause for the user, in Chinese
    QString message;       // what stopped it, else the first entry skipped; empty on success
    QStringList extracted; // bare names written into the destination, in archive order
};

// Extracts every entry of the archive into destFolder under its bare name (the part after the
// last '/', '\\' or ':'). Directory entries and names that reduce to "", "." or ".." are
// skipped, and so is an entry whose name already exists in destFolder: nothing is ever
// overwritten or written outside destFolder. Each file appears complete or not at all.
// An entry that cannot be read is skipped and reported; an archive beyond the limits stops
// the extraction (the files completed so far stay).
ExtractResult extractPackage(const QString& archivePath, const QString& destFolder,
                             const ExtractLimits& limits = {});

// True when path is a ZIP archive the reader can open; an empty file is not one.
bool isZipArchive(const QString& path);

} // namespace submit
