// Build tool: converts a UTF-8 source file into code page 936, the encoding the program's
// data files use, so the sources in the repository stay readable and diffable.
#include "store/Codec.h"

#include <QFile>

#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: encode_cp936 <utf-8 input> <output>\n");
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    QByteArray bytes;
    if (!store::codec::encode(QString::fromUtf8(in.readAll()), QStringLiteral("GBK"), bytes))
        return 1;
    if (bytes.contains("&#")) {
        std::fprintf(stderr, "%s holds characters outside code page 936\n", argv[1]);
        return 1;
    }
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
        return 1;
    return 0;
}
