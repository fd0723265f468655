#pragma once

#include <QByteArray>
#include <QString>

namespace store {

// The bytes of "sctg.xml" describing one file of the submission package.
// extension is given with its point (".doc").
QByteArray manifestBytes(const QString& packageCode, const QString& extension,
                         const QString& fileName, qint64 size);

// Rewrites "sctg.xml" in the work folder. A failure is reported and gives false.
bool writeManifest(const QString& packageCode, const QString& extension, const QString& fileName,
                   qint64 size);

} // namespace store
