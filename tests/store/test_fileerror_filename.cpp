/*
 * Checks the store's file helpers against real file-system conditions: cleaning user-typed file
 * names, turning write and read failures into Chinese cause texts that name the path, reading
 * user-chosen files only up to a size cap, and refusing to write the error log without a work
 * folder. Cases that depend on permission checks are skipped when
 * store::platform::permissionsIgnored() reports true.
 */
#include "FileSizeLimit.h"
#include "store/ErrorLog.h"
#include "store/FileError.h"
#include "store/FileName.h"
#include "store/Paths.h"
#include "store/Platform.h"
#include "store/SafeFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

// Separators, the characters Windows forbids and control characters such as tab, newline and 0x7f
// each become one underscore. Surrounding blanks and trailing dots are trimmed, and a leading dot
// becomes an underscore. " .. " trims to nothing, so it gets the same fallback as an empty name.
TEST(SafeFileName, ReplacesWhatNoFileSystemAccepts) {
    const struct {
        QString typed;
        QString expected;
    } cases[] = {
        {QStringLiteral("张三CW2023-15"), QStringLiteral("张三CW2023-15")},
        {QStringLiteral("张三CW/2023/15"), QStringLiteral("张三CW_2023_15")},
        {QStringLiteral("a\\b:c*d?e\"f<g>h|i"), QStringLiteral("a_b_c_d_e_f_g_h_i")},
        {QStringLiteral("张三\tCW\n15\x7f"), QStringLiteral("张三_CW_15_")},
        // Full-width signs are ordinary characters.
        {QStringLiteral("张三CW／2023："), QStringLiteral("张三CW／2023：")},
        // Windows drops trailing dots and blanks; a leading dot hides the file.
        {QStringLiteral("张三CW15. . "), QStringLiteral("张三CW15")},
        {QStringLiteral(".15"), QStringLiteral("_15")},
        {QStringLiteral(" 张三 "), QStringLiteral("张三")},
        // Nothing left: the fallback.
        {QString(), QStringLiteral("结项报告")},
        {QStringLiteral(" .. "), QStringLiteral("结项报告")},
    };
    // Streaming the typed name shows which case failed.
    for (const auto& c : cases)
        EXPECT_EQ(store::safeFileName(c.typed), c.expected) << c.typed.toStdString();
}

// Causes come from error codes of real failures, with Qt's Chinese translation loaded (as in
// the program), which rewords the technical texts.
TEST(FileFailureCause, RealFailuresNameTheirCauseInChinese) {
    // Without a loaded translation, Qt's strings come back as the English source. Comparing
    // "Unknown error" with its translation therefore tells whether the Chinese catalogue is
    // loaded; without it, none of the cause checks below could match.
    ASSERT_NE(QCoreApplication::translate("QIODevice", "Unknown error"),
              QStringLiteral("Unknown error"))
        << "the test runs with Qt's Chinese translation";
    QTemporaryDir dir;
    // The folder 无 is never created, so the write fails because the parent folder is missing.
    const QString missing = dir.filePath(QStringLiteral("无/报告.xml"));
    // An existing folder used as the target, so the write runs into a directory.
    const QString folder = dir.filePath(QStringLiteral("folder"));
    QDir().mkpath(folder);
    const QString locked = dir.filePath(QStringLiteral("locked"));
    QDir().mkpath(locked);
    // Owner read and execute only: the folder can be entered, but nothing can be created inside
    // it.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::ExeOwner);

    struct Case {
        QString path;
        QString cause;
        bool needsPermissions;
    };
    const Case writes[] = {
        {missing, QStringLiteral("文件夹不存在"), false},
        {folder, QStringLiteral("是文件夹"), false},
        {locked + QStringLiteral("/Data.xml"), QStringLiteral("没有写入权限"), true},
    };
    for (const Case& c : writes) {
        if (c.needsPermissions && store::platform::permissionsIgnored())
            continue; // root writes anywhere
        // The returned message must contain both the cause and the path in the platform's native
        // separators.
        const QString message = store::writeFileAtomically(c.path, "x");
        EXPECT_TRUE(message.contains(c.cause)) << message.toStdString();
        EXPECT_TRUE(message.contains(QDir::toNativeSeparators(c.path))) << message.toStdString();
    }

    // /dev/full opens for writing, but every write to it fails for lack of space. Where it cannot
    // be opened, this check is skipped.
    QFile full(QStringLiteral("/dev/full"));
    if (full.open(QIODevice::WriteOnly)) {
        QString technical;
        EXPECT_EQ(store::writeAllTo(full, "x", &technical), QStringLiteral("磁盘空间不足"));
    }
    // Gives the owner write permission back before QTemporaryDir removes the folder at the end of
    // the scope.
    QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// Whatever the user names is read only when it is a regular file, and never without end.
TEST(UserFile, OnlyARegularFileIsReadAndNeverBeyondItsCap) {
    QTemporaryDir dir;
    const QString small = dir.filePath(QStringLiteral("报告.doc"));
    {
        QFile f(small);
        f.open(QIODevice::WriteOnly);
        f.write("0123456789");
    }
    const QString zero = dir.filePath(QStringLiteral("zero.doc"));
    // A symbolic link to /dev/zero, which would yield bytes without end if read. The expected
    // cause shows it is refused as not a regular file rather than read up to the cap.
    QFile::link(QStringLiteral("/dev/zero"), zero);
    const QString fifo = dir.filePath(QStringLiteral("fifo.doc"));
    // makeFifo's result decides whether the fifo case runs.
    const bool hasFifo = testing_support::makeFifo(fifo);
    const QString unreadable = dir.filePath(QStringLiteral("secret.doc"));
    {
        QFile f(unreadable);
        f.open(QIODevice::WriteOnly);
    }
    // Write-only for the owner, so opening the file for reading is denied.
    QFile::setPermissions(unreadable, QFileDevice::WriteOwner);

    // cap is the largest accepted size in bytes. The 10-byte file passes with cap 10 and fails
    // with cap 9, so a size equal to the cap is allowed. An empty cause means success.
    struct Case {
        QString path;
        qint64 cap;
        QString cause;
    } cases[] = {
        {small, 10, QString()},
        {small, 9, QStringLiteral("文件过大")},
        {dir.filePath(QStringLiteral("没有.doc")), 10, QStringLiteral("文件不存在")},
        {dir.path(), 10, QStringLiteral("是文件夹")},
        {zero, 10, QStringLiteral("不是普通文件（设备、管道或套接字）")},
        {fifo, 10, QStringLiteral("不是普通文件（设备、管道或套接字）")},
        {unreadable, 10, QStringLiteral("没有读取权限")},
    };
    for (const Case& c : cases) {
        if ((c.path == fifo && !hasFifo) ||
            (c.path == unreadable && store::platform::permissionsIgnored()))
            continue;
        QByteArray bytes;
        EXPECT_EQ(store::readUserFile(c.path, c.cap, &bytes), c.cause) << c.path.toStdString();
        // The bytes are compared only on success.
        if (c.cause.isEmpty()) {
            EXPECT_EQ(bytes, QByteArray("0123456789"));
        }
    }
}

// Without a work folder the error log would land wherever the process runs: it refuses.
TEST(ErrorLog, IsWrittenOnlyIntoTheWorkFolder) {
    // Empty folder paths leave no work folder, so appendErrorLog must refuse and return a
    // non-empty message.
    store::setFolders(QString(), QString());
    const QDir here = QDir::current();
    const bool before = here.exists(QStringLiteral("error.log"));
    EXPECT_FALSE(
        store::appendErrorLog(QStringLiteral("x"), 75, QStringLiteral("m"), QStringLiteral("p"))
            .isEmpty());
    // Comparing with the state before the call keeps the check valid even when an error.log was
    // already in the current directory.
    EXPECT_EQ(here.exists(QStringLiteral("error.log")), before);
    // The log must not appear at the file-system root either.
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("/error.log")));
}
