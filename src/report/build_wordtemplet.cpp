// Build tool: packs a Word template from its layout description and the fixed parts shared
// by all templates.  build_wordtemplet LAYOUT PARTS_FOLDER OUTPUT

#include "Package.h"
#include "TemplateLayout.h"
#include "WordDocument.h"
#include "store/SafeFile.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>

namespace {

// Prints the message on stderr after the tool's name and returns 1, so main can return the call
// directly as its exit status.
int fail(const QString& message) {
    std::fprintf(stderr, "build_wordtemplet: %s\n", message.toLocal8Bit().constData());
    return 1;
}

// The sources are indented and commented for people; the package gets them compact.
bool compact(QByteArray& bytes) {
    // parse_declaration keeps the source's XML declaration as a node, and parse_ws_pcdata_single
    // keeps text made only of whitespace when it is an element's sole child (a run holding one
    // space), while whitespace between elements is dropped.
    pugi::xml_document doc;
    if (!doc.load_buffer(bytes.constData(), static_cast<size_t>(bytes.size()),
                         pugi::parse_default | pugi::parse_declaration |
                             pugi::parse_ws_pcdata_single))
        return false;
    struct Writer : pugi::xml_writer {
        QByteArray out;
        void write(const void* data, size_t size) override {
            out.append(static_cast<const char*>(data), static_cast<qsizetype>(size));
        }
    } writer;
    // format_raw writes no indentation or line breaks; format_no_declaration stops pugixml from
    // adding a declaration of its own, so only a parsed one is written.
    doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    bytes = writer.out;
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4)
        return fail(QStringLiteral("usage: build_wordtemplet LAYOUT PARTS_FOLDER OUTPUT"));
    const QString layout = QString::fromLocal8Bit(argv[1]);
    const QString partsFolder = QString::fromLocal8Bit(argv[2]);
    const QString output = QString::fromLocal8Bit(argv[3]);

    QString error;
    const auto built = report::templet::buildDocument(layout, &error);
    if (!built)
        return fail(error);

    QStringList files;
    // Hidden includes files whose names start with a dot, and the paths are made relative so they
    // become part names such as "word/styles.xml".
    QDirIterator it(partsFolder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        files.append(QDir(partsFolder).relativeFilePath(it.next()));
    // Sorting fixes the order in which parts are added, whatever order the file system lists them
    // in.
    std::sort(files.begin(), files.end());

    report::Package package;
    for (const QString& name : files) {
        QFile file(QDir(partsFolder).filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            return fail(QStringLiteral("cannot read %1").arg(file.fileName()));
        QByteArray bytes = file.readAll();
        // Only XML and relationship parts are compacted; other files go in byte for byte, and one
        // malformed source stops the build.
        if ((name.endsWith(u".xml") || name.endsWith(u".rels")) && !compact(bytes))
            return fail(QStringLiteral("%1 is not well-formed").arg(file.fileName()));
        package.set(name, bytes);
    }
    package.set(QStringLiteral("word/document.xml"), built->documentXml);
    const QByteArray zip = package.toZip(&error);
    // An empty result counts as failure, with toZip having filled error.
    if (zip.isEmpty())
        return fail(error);

    // The engine must see exactly the fields the layout declares.
    report::WordDocument check;
    if (!check.openBytes(zip))
        return fail(check.errorString());
    // QStringList equality compares order and duplicates too, so the same names in another order
    // also fail the build.
    if (check.formFieldNames() != built->formFields)
        return fail(QStringLiteral("the engine reads other form fields than the layout declares"));

    // The mkpath result is not checked; writeFileAtomically reports a folder that could not be
    // made.
    QDir().mkpath(QFileInfo(output).path());
    error = store::writeFileAtomically(output, zip);
    return error.isEmpty() ? 0 : fail(error);
}
