/*
 * Copies each regular file under the compiled-in program directory, subfolders included, into
 * folder with the same relative paths, skipping executables, Data.xml and any relative path
 * beginning with attach.
 */
#include "ProgramResources.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace bench_support {

void copyProgramResources(const QString& folder) {
    const QString from = QStringLiteral(JXBG_PROGRAM_DIR);
    const QDir target(folder);
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString src = it.next();
        const QString rel = QDir(from).relativeFilePath(src);
        if (QFileInfo(src).isExecutable() || rel == u"Data.xml" || rel.startsWith(u"attach"))
            continue;
        // The target's subfolders are made first, since QFile::copy creates no directories and
        // leaves an existing file in place.
        QDir().mkpath(QFileInfo(target.filePath(rel)).path());
        QFile::copy(src, target.filePath(rel));
    }
}

} // namespace bench_support
