/*
 * Tests replaceText, where start counts from one, a count of -1 means no limit, and compare 1
 * matches case-insensitively. Also tests removeLineBreaks, which drops every CR and LF.
 */
#include "store/TextUtil.h"

#include <gtest/gtest.h>

TEST(TextUtil, ReplaceText) {
    struct Case {
        const char16_t *text, *find, *replacement;
        int start, count, compare;
        const char16_t* expected;
    };
    const Case cases[] = {
        {u"2008.05.01", u".", u"-", 1, -1, 0, u"2008-05-01"},
        {u"a.b.c", u".", u"-", 1, 1, 0, u"a-b.c"},
        {u"a.b.c", u".", u"-", 3, -1, 0, u"a.b-c"},
        {u"aXbxc", u"x", u"-", 1, -1, 1, u"a-b-c"},
        {u"aXbxc", u"x", u"-", 1, -1, 0, u"aXb-c"},
        {u"abc", u"z", u"-", 1, -1, 0, u"abc"},
        {u"aaa", u"a", u"aa", 1, -1, 0, u"aaaa"},
    };
    // The input text is streamed so a failing row can be identified.
    for (const Case& c : cases)
        EXPECT_EQ(store::replaceText(QString::fromUtf16(c.text), QString::fromUtf16(c.find),
                                     QString::fromUtf16(c.replacement), c.start, c.count,
                                     c.compare),
                  QString::fromUtf16(c.expected))
            << QString::fromUtf16(c.text).toStdString();
}

TEST(TextUtil, RemoveLineBreaks) {
    // Covers CRLF, a lone CR, a lone LF and LF followed by CR; each break character is removed
    // outright, none replaced by a space.
    EXPECT_EQ(store::removeLineBreaks(QStringLiteral("一\r\n二\r三\n四\n\r")),
              QStringLiteral("一二三四"));
}
