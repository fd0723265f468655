#include "store/FileName.h"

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
