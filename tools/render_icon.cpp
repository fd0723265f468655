// Draws the program's SVG icon at the sizes of the desktop's icon theme:
// render_icon icon.svg name outdir size... writes outdir/<size>x<size>/apps/<name>.png.
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc < 5) {
        std::fprintf(stderr, "usage: render_icon icon.svg name outdir size...\n");
        return 2;
    }
    // QSvgRenderer parses the file when it is built, and isValid is false if the file could not be
    // read or parsed.
    QSvgRenderer svg(QString::fromLocal8Bit(argv[1]));
    if (!svg.isValid()) {
        std::fprintf(stderr, "render_icon: cannot read %s\n", argv[1]);
        return 1;
    }
    const QString name = QString::fromLocal8Bit(argv[2]);
    const QDir out(QString::fromLocal8Bit(argv[3]));
    for (int i = 4; i < argc; ++i) {
        // toInt gives 0 for text that is no number, so a bad size ends the tool with status 2,
        // after the sizes before it have already been written.
        const int size = QByteArray(argv[i]).toInt();
        if (size <= 0)
            return 2;
        // Filled with transparent first, so whatever the SVG leaves undrawn stays see-through in
        // the PNG.
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            // The painter is closed at the end of this block, before the image is saved; render
            // scales the SVG to the whole image, so size 48 draws it at 48×48.
            svg.render(&painter);
        }
        // Both %1 take the size, so 48 gives the folder "48x48/apps", made below if it is missing.
        const QString folder = QStringLiteral("%1x%1/apps").arg(size);
        const QString file = out.filePath(folder + u'/' + name + QStringLiteral(".png"));
        if (!out.mkpath(folder) || !image.save(file)) {
            std::fprintf(stderr, "render_icon: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
