#include "platform/runtime/text.h"

#include <gtest/gtest.h>

using namespace zorv;

TEST(RuntimeText, PositionsCountFromOne)
{
    EXPECT_EQ(At("C", "ABC"), 3u);
    EXPECT_EQ(At("X", "ABC"), 0u);
    EXPECT_EQ(At("", "ABC"), 0u);
    EXPECT_EQ(RAt("\\", "a\\b\\c"), 4u);
    EXPECT_EQ(SubStr("ABCDEF", 2, 3), "BCD");
    EXPECT_EQ(SubStr("ABCDEF", 5), "EF");
    EXPECT_EQ(SubStr("ABCDEF", 7), "");
    EXPECT_EQ(SubStr("ABCDEF", 0, 2), "AB");
    EXPECT_EQ(SubStr("ABCDEF", -2), "EF");
    EXPECT_EQ(SubStr("ABCDEF", 4, 99), "DEF");
    EXPECT_EQ(Left("ABC", 5), "ABC");
    EXPECT_EQ(Left("ABC", -1), "");
    EXPECT_EQ(Right("ABC", 2), "BC");
    EXPECT_EQ(Right("ABC", 0), "");
}

TEST(RuntimeText, TrimsOnlyBlanks)
{
    EXPECT_EQ(Trim("  a b  "), "  a b");
    EXPECT_EQ(LTrim("  a b  "), "a b  ");
    EXPECT_EQ(AllTrim("  a b  "), "a b");
    EXPECT_EQ(AllTrim("\ta\t"), "\ta\t");
}

TEST(RuntimeText, CaseCoversWindows1252Letters)
{
    EXPECT_EQ(Upper("abc\xE9\xFF\x9A"), "ABC\xC9\x9F\x8A");
    EXPECT_EQ(Lower("ABC\xC9\x9F\x8A"), "abc\xE9\xFF\x9A");
    EXPECT_EQ(Upper("\xF7\xDF"), "\xF7\xDF");  // division sign and sharp s stay
}

TEST(RuntimeText, ReplacesAndRepeats)
{
    EXPECT_EQ(StrTran("a<.>b<.>", "<.>", "\r\n"), "a\r\nb\r\n");
    EXPECT_EQ(StrTran("aaa", "aa", "b"), "ba");
    EXPECT_EQ(StrTran("abc", "", "x"), "abc");
    EXPECT_EQ(Replicate("ab", 3), "ababab");
    EXPECT_EQ(Replicate("ab", -1), "");
    EXPECT_EQ(Space(3), "   ");
}
