/*
 * Compares the runtime's text functions with literal results, for the larger sets from tables of
 * cases run through one loop. One group counts positions from 1 and clips what falls outside the
 * text. Another works on names, where one character may take several bytes behind a mark, and so
 * has its own counting, cutting and mask matching. Text is held as Windows-1252 bytes, which is
 * why letters above 0x7F are written as hex escapes.
 */
#include "platform/runtime/text.h"

#include <gtest/gtest.h>

#include "platform/runtime/name_chars.h"

using namespace zorv;

TEST(RuntimeText, PositionsCountFromOne) {
    EXPECT_EQ(At("C", "ABC"), 3u);
    EXPECT_EQ(At("X", "ABC"), 0u);
    EXPECT_EQ(At("", "ABC"), 0u);
    EXPECT_EQ(RAt("\\", "a\\b\\c"), 4u);
    EXPECT_EQ(SubStr("ABCDEF", 2, 3), "BCD");
    EXPECT_EQ(SubStr("ABCDEF", 5), "EF");
    EXPECT_EQ(SubStr("ABCDEF", 7), "");
    // Start 0 acts as start 1, while a negative start counts back from the end: -2 in six
    // characters begins at E. A length past the end is cut to what is there.
    EXPECT_EQ(SubStr("ABCDEF", 0, 2), "AB");
    EXPECT_EQ(SubStr("ABCDEF", -2), "EF");
    EXPECT_EQ(SubStr("ABCDEF", 4, 99), "DEF");
    EXPECT_EQ(Left("ABC", 5), "ABC");
    EXPECT_EQ(Left("ABC", -1), "");
    EXPECT_EQ(Right("ABC", 2), "BC");
    EXPECT_EQ(Right("ABC", 0), "");
}

TEST(RuntimeText, TrimsOnlyBlanks) {
    EXPECT_EQ(Trim("  a b  "), "  a b");
    EXPECT_EQ(LTrim("  a b  "), "a b  ");
    EXPECT_EQ(AllTrim("  a b  "), "a b");
    // A tab is no blank to these functions, so text that begins and ends with one comes back
    // whole.
    EXPECT_EQ(AllTrim("\ta\t"), "\ta\t");
}

TEST(RuntimeText, CaseCoversWindows1252Letters) {
    // 0xFF and 0x9A fold to 0x9F and 0x8A, so a fixed distance of 0x20 between small and capital,
    // right for 0xE9 and 0xC9, does not cover the table.
    EXPECT_EQ(Upper("abc\xE9\xFF\x9A"), "ABC\xC9\x9F\x8A");
    EXPECT_EQ(Lower("ABC\xC9\x9F\x8A"), "abc\xE9\xFF\x9A");
    EXPECT_EQ(Upper("\xF7\xDF"), "\xF7\xDF");  // division sign and sharp s stay
}

// A name holds characters outside Windows-1252 as 0x81 + UTF-8 and bytes that
// are not UTF-8 as 0x8D + hex (pathFromUtf8): case folding, counting and
// cutting take each as one character and never change its bytes.
TEST(RuntimeText, KeptCharactersOfNamesAreOneUnfoldedCharacter) {
    struct Case {
        const char* what;
        std::string text, upper, lower;
        size_t count;
        std::string firstTwo;
    };
    const std::string ye = "\x81\xE4\xB8\x9A";  // 业: 0x9A would fold to 0x8A
    const std::string ka = "\x81\xD0\x9A";      // К
    const std::string ri = "\x81\xE6\x97\xA5";  // 日: 0xE6 would fold to 0xC6
    const std::string mark = "\x8D";            // a kept byte's mark
    const std::string ff = mark + "FF";         // the byte 0xFF, not UTF-8
    const Case cases[] = {
        {"Chinese", ye + "a.txt", ye + "A.TXT", ye + "a.txt", 6, ye + "a"},
        {"Cyrillic", "x" + ka + "\x9A", "X" + ka + "\x8A", "x" + ka + "\x9A", 3, "x" + ka},
        {"lead byte", ri + "\xE9", ri + "\xC9", ri + "\xE9", 2, ri + "\xE9"},
        {"byte not UTF-8", "a" + ff + "B", "A" + ff + "B", "a" + ff + "b", 3, "a" + ff},
        {"a lone marker is a byte", "\x81", "\x81", "\x81", 1, "\x81"},
        {"a marker before ASCII", mark + "ab", mark + "AB", mark + "ab", 3, mark + "a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Upper(c.text), c.upper) << c.what;
        EXPECT_EQ(Lower(c.text), c.lower) << c.what;
        EXPECT_EQ(charCount(c.text), c.count) << c.what;
        EXPECT_EQ(leftChars(c.text, 2), c.firstTwo) << c.what;
        // The counts are unsigned, so subtracting 2 from a count of 1 would wrap; such texts take
        // 0 from the right. For a count of 6 the cut is 2 and 4, and the two parts must join to
        // the same bytes.
        const size_t rest = c.count > 2 ? c.count - 2 : 0;
        EXPECT_EQ(std::string(leftChars(c.text, 2)) + std::string(rightChars(c.text, rest)), c.text)
            << c.what;
    }
}

TEST(RuntimeText, NameMasksMatchWholeCharacters) {
    struct Case {
        std::string mask, name;
        bool ignoringCase, exact;
    };
    const std::string ye = "\x81\xE4\xB8\x9A", shang = "\x81\xE4\xB8\x8A";  // 业, 上
    // 业 and 上 differ just in their last byte, 0x9A against 0x8A, which folding would make equal in
    // plain text; the mask must still tell them apart. A question mark takes one whole character,
    // four bytes for 业, and a star may match nothing.
    const Case cases[] = {
        {ye + "*", shang + ".txt", false, false},
        {ye + "*", ye + ".txt", true, true},
        {"?.txt", ye + ".txt", true, true},
        {"??.txt", ye + ".txt", false, false},
        {"a?", "a\x8D" + std::string("FF"), true, true},
        {"*.TXT", "a.txt", true, false},
        {"*", "", true, true},
        {"a*b*c", "axxbyyc", true, true},
        {"a*b*c", "axxbyy", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nameMatches(c.mask, c.name, true), c.ignoringCase) << c.mask << " " << c.name;
        EXPECT_EQ(nameMatches(c.mask, c.name, false), c.exact) << c.mask << " " << c.name;
    }
}

TEST(RuntimeText, ReplacesAndRepeats) {
    EXPECT_EQ(StrTran("a<.>b<.>", "<.>", "\r\n"), "a\r\nb\r\n");
    // The search goes left to right and does not overlap: the first two letters become b and the
    // third stays. An empty search text, below, changes nothing.
    EXPECT_EQ(StrTran("aaa", "aa", "b"), "ba");
    EXPECT_EQ(StrTran("abc", "", "x"), "abc");
    EXPECT_EQ(Replicate("ab", 3), "ababab");
    EXPECT_EQ(Replicate("ab", -1), "");
    EXPECT_EQ(Space(3), "   ");
}

TEST(RuntimeText, TrimViewsDropOnlyTheCharactersAsked) {
    using namespace std::string_view_literals;
    struct Case {
        const char* what;
        std::string_view text, chars, both, right;
    };
    // The sv suffix keeps the full length of a literal with NUL in it; a view made from a plain
    // char pointer would stop at the first NUL.
    const Case cases[] = {
        {"blanks", "  a b  ", " ", "a b", "  a b"},
        {"tabs stay by default", "\ta \t", " ", "\ta \t", "\ta \t"},
        {"only blanks", "   ", " ", "", ""},
        {"empty", "", " ", "", ""},
        {"padding of a field", "\0 ab\0 \0"sv, kBlankOrNul, "ab", "\0 ab"sv},
        {"NUL inside stays", "a\0b\0"sv, kBlankOrNul, "a\0b"sv, "a\0b"sv},
        {"line blanks", "\r\n +OK \t\r\n", " \t\r\n", "+OK", "\r\n +OK"},
        {"nothing to drop", "x", " ", "x", "x"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trimView(c.text, c.chars), c.both) << c.what;
        EXPECT_EQ(trimRightView(c.text, c.chars), c.right) << c.what;
    }
}

TEST(RuntimeText, UpperCharAgreesWithUpperForEveryByte) {
    // The counter is an int because a char could not reach 256 and the loop would not end.
    for (int i = 0; i < 256; ++i) {
        const char c = static_cast<char>(i);
        EXPECT_EQ(upperChar(c), Upper(std::string(1, c))[0]) << i;
    }
    EXPECT_EQ(upperChar('\xE9'), '\xC9');
    EXPECT_EQ(upperChar('\xF7'), '\xF7');
}

TEST(RuntimeText, PercentEncodingKeepsLettersDigitsAndTheGivenMarks) {
    using namespace std::string_view_literals;
    struct Case {
        std::string_view bytes, keep, expected;
    };
    // Bytes outside letters, digits and the keep list become % and two capital hex digits, the
    // percent sign itself included, as %25.
    const Case cases[] = {
        {"Az09", "", "Az09"},
        {"a b&c=d", "", "a%20b%26c%3Dd"},
        {"a.b-c_d~e@f", "-._~", "a.b-c_d~e%40f"},
        {"a.b-c_d~e@f", "-._~@", "a.b-c_d~e@f"},
        {"caf\xC3\xA9", ".-_", "caf%C3%A9"},  // bytes above 0x7F never pass as letters
        {"\xE9\xFF", "", "%E9%FF"},
        {"%\0\x7F"sv, "", "%25%00%7F"},
        {"", "-", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(percentEncoded(c.bytes, c.keep), c.expected) << c.bytes;
}
