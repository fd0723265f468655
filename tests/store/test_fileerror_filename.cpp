#include "store/FileError.h"
#include "store/FileName.h"

#include <cerrno>
#include <cstring>

#include <gtest/gtest.h>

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
    for (const auto& c : cases)
        EXPECT_EQ(store::safeFileName(c.typed), c.expected) << c.typed.toStdString();
}

// Whatever the system or a library says, the user reads the cause in Chinese.
TEST(FileFailureCause, NamesTheCauseInChinese) {
    const struct {
        QString technical;
        QString cause;
    } cases[] = {
        {QString::fromLocal8Bit(std::strerror(ENOSPC)), QStringLiteral("磁盘空间不足")},
        {QStringLiteral("Failure to create temporary file: ") +
             QString::fromLocal8Bit(std::strerror(EACCES)),
         QStringLiteral("没有写入权限")},
        {QStringLiteral("Read error: ") + QString::fromLocal8Bit(std::strerror(ENOENT)),
         QStringLiteral("文件不存在")},
        // libzip's own words
        {QStringLiteral("No such file"), QStringLiteral("文件不存在")},
        {QStringLiteral("Not a zip archive"), QStringLiteral("文件已损坏")},
        {QStringLiteral("CRC error"), QStringLiteral("文件已损坏")},
        // Windows' words
        {QStringLiteral("The process cannot access the file because it is being used by another "
                        "process."),
         QStringLiteral("文件被其他程序占用")},
        {QStringLiteral("There is not enough space on the disk."), QStringLiteral("磁盘空间不足")},
        {QStringLiteral("something else"), QStringLiteral("读写文件时出错")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store::fileFailureCause(c.technical), c.cause) << c.technical.toStdString();
    EXPECT_EQ(store::fileFailureCause(EBUSY), QStringLiteral("文件被其他程序占用"));
}
