/*
 * Tables of inputs and exact outputs pin down how texts become numbers, how numbers are laid out
 * in a fixed width and how identifiers count upwards. The rows go through one loop per test, and
 * most loops print the input so that a failing row can be found. Results alone don't tell the
 * whole story: the fixture's trace count and last trace show whether a call also reported a
 * problem. The locale test changes state of the whole process and has to put it back before it
 * compares anything.
 */
#include "lib/general/number_texts.h"

#include <gtest/gtest.h>

#include <clocale>

#include "tests/general/developer_traces.h"

using namespace zorv;

namespace {
using NumberTextsTest = test::TracingTest;
}  // namespace

// The part before a comma is read as a plain number and the digits directly after the comma are
// added as its fraction, with the sign of the text. That sign can't come from the whole part's
// value: in "-0,5" the whole part is zero, yet the result is -0.5.
TEST_F(NumberTextsTest, String2RealTakesEitherSeparator) {
    struct Case {
        const char* text;
        double value;
    };
    const Case cases[] = {
        {"12,5", 12.5},
        {"12.5", 12.5},
        {"12,05", 12.05},
        {"12.05", 12.05},
        {"1234,50", 1234.5},
        {"1.234,5", 1.234},  // both separators: the plain reading of the whole text
        {"1,234.5", 1},
        {"42", 42},
        {"", 0},
        {"abc", 0},
        {",5", 0.5},
        {"12,", 12},
        {"12,0", 12},
        {"  7,25", 7.25},
        // The fraction takes the sign of the whole part.
        {"-12,5", -12.5},
        {"-0,5", -0.5},
        {"-0.05", -0.05},
        // What follows the fraction's digits is not part of it.
        {"12,5 ", 12.5},
        {"12,50 EUR", 12.5},
        {"1.2.3", 1.2},
        {"12,-5", 12},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(String2Real(c.text), c.value) << '"' << c.text << '"';
    // Unreadable texts such as "abc" give 0 without a trace, so a caller can't tell them from a
    // real zero.
    EXPECT_EQ(traceCount(), 0u);
}

// The single mark stands before the last three whole digits, so 1234567 becomes 1234.567. It
// appears only if the marked text fits: 1234.5 with one decimal needs seven places for 1.234.5,
// and in six it falls back to 1234.5. A number that doesn't fit even without the mark fills the
// width with stars.
TEST_F(NumberTextsTest, FormatGetalSetsOneThousandsMark) {
    struct Case {
        double value;
        // The width counts every character: sign, mark, point and decimals.
        uint32_t width, decimals;
        // AllTrim is recognised in either case and between bars, and drops the padding on the
        // left.
        const char* options;
        const char* text;
    };
    const Case cases[] = {
        {1234.5, 10, 2, "", "  1.234.50"},
        {999, 8, 0, "", "     999"},
        {-123, 8, 0, "", "    -123"},
        {-1234, 8, 0, "", "  -1.234"},
        {1000, 8, 0, "", "   1.000"},
        {999.996, 10, 2, "", "  1.000.00"},  // rounding carries into the thousands
        {1234567, 10, 0, "", "  1234.567"},
        {1234567, 7, 0, "", "1234567"},  // too narrow for the mark
        {1234, 5, 0, "", "1.234"},       // the narrowest width with a mark
        {1234, 4, 0, "", "1234"},        // below it: plain formatting
        {12345, 5, 0, "", "12345"},      // no room for the mark
        {1234.5, 6, 1, "", "1234.5"},    // width below decimals + 6
        {1234.5, 7, 1, "", "1.234.5"},
        {1234.5, 8, 1, "", " 1.234.5"},
        {123456, 5, 0, "", "*****"},  // does not fit at all
        {0, 6, 0, "", "     0"},
        {1234.5, 10, 2, "AllTrim", "1.234.50"},
        {1234.5, 10, 2, "alltrim", "1.234.50"},
        {-123, 8, 0, "|ALLTRIM|", "-123"},
        {5, 0, 0, "", ""},
        {5, 1, 0, "", "5"},
        {5, 2, 3, "", "**"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatGetal(c.value, c.width, c.decimals, c.options), c.text)
            << c.value << " in " << c.width << "," << c.decimals;
    EXPECT_EQ(FormatDword(1234567, 10), "  1234.567");
    // The largest 32-bit value must not turn negative on its way through the layout.
    EXPECT_EQ(FormatDword(4294967295u, 14, "AllTrim"), "4294967.295");
    EXPECT_EQ(FormatDword(42, 6), "    42");
}

TEST_F(NumberTextsTest, FormatGetalIgnoresTheLocale) {
    // The name is copied into a string because a later setlocale call may overwrite the text
    // behind the returned pointer.
    const std::string before = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "nl_NL.UTF-8") && !std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "SKIPPED: no locale with a decimal comma is installed";
    // Both results are taken while the comma locale is active, and compared after the old one is
    // back.
    const std::string text = FormatGetal(1234.5, 10, 2);
    const double value = String2Real("12.5");
    std::setlocale(LC_ALL, before.c_str());
    EXPECT_EQ(text, "  1.234.50");
    EXPECT_DOUBLE_EQ(value, 12.5);
}

TEST_F(NumberTextsTest, FormatGetalWithManyDecimalsStaysWithinItsWidth) {
    // 301 digits, the mark, the point and 150 decimals, right-aligned in 500.
    const std::string text = FormatGetal(1e300, 500, 150);
    ASSERT_EQ(text.size(), 500u);
    EXPECT_EQ(text.find_first_not_of(" 0123456789."), std::string::npos);
    EXPECT_EQ(text.substr(349), "." + std::string(150, '0'));
    // The 453 characters leave 47 spaces, so the number starts at index 47; 298 digits later the
    // mark stands at 345 and the point at 349.
    EXPECT_EQ(text[345], '.');
    EXPECT_EQ(text.substr(44, 4), "   1");
    const std::string wide = FormatGetal(1.5, 700, 400, "AllTrim");
    EXPECT_EQ(wide.substr(0, 4), "1.50");
    // One digit, the point and 400 decimals make 402.
    EXPECT_EQ(wide.size(), 402u);
}

// Digits count up and are padded with zeros until the length is full of nines; then letters take
// over, with z followed by A. Letters carry like an odometer: in azZZ both Z's return to a and the
// z moves on to A, giving aAaa. A short letter base is first filled with a on the left, so ZZ in
// three places counts on from aZZ to baa.
TEST_F(NumberTextsTest, NextIdentifierCountsThenSpellsLetters) {
    struct Case {
        const char* base;
        uint32_t length;
        const char* next;
        // Null means that the call must leave the trace count as it was.
        const char* trace;
    };
    const Case cases[] = {
        {"", 4, "0001", nullptr},
        {"   ", 4, "0001", nullptr},
        {"0001", 4, "0002", nullptr},
        {"99", 4, "0100", nullptr},
        {"999", 4, "1000", nullptr},
        {"9998", 4, "9999", nullptr},
        {"9999", 4, "aaaa", nullptr},
        {"9", 1, "a", nullptr},
        {"aaaa", 4, "aaab", nullptr},
        {"aaaz", 4, "aaaA", nullptr},
        {"aaaZ", 4, "aaba", nullptr},
        {"azZZ", 4, "aAaa", nullptr},
        {"ZZ", 3, "baa", nullptr},
        {"b", 3, "aac", nullptr},
        {"ZZZY", 4, "ZZZZ", nullptr},
        {"aa-a", 4, "aa-b", nullptr},
        {"aaa-", 4, "aaaa", nullptr},  // a character outside the alphabet becomes "a"
        {"a", 1, "b", nullptr},
        {"ZZZZ", 4, "", "De basiswaarde ZZZZ is niet verder naar boven bij te stellen."},
        {"Z", 1, "", "De basiswaarde Z is niet verder naar boven bij te stellen."},
        {"12345", 4, "", "De basiswaarde 12345 is langer dan de maximum lengte 4"},
        {"abcde", 4, "", "De basiswaarde abcde is langer dan de maximum lengte 4"},
        {"", 0, "", nullptr},
        {"x", 0, "", "De basiswaarde x is langer dan de maximum lengte 0"},
    };
    for (const auto& c : cases) {
        const size_t before = traceCount();
        EXPECT_EQ(LeesVolgendeId(c.base, c.length), c.next) << c.base << " / " << c.length;
        if (c.trace) {
            EXPECT_EQ(lastTrace(), c.trace);
        } else {
            EXPECT_EQ(traceCount(), before) << c.base << " / " << c.length;
        }
    }
}

TEST_F(NumberTextsTest, NextIdentifierWalksTheWholeSequence) {
    // Length 1: the digits 1 to 9, then a to z and A to Z, then the end.
    std::string id;
    std::string seen;
    // The 62nd call returns the empty text that ends the walk; the limit of 100 stops a sequence
    // that would never end.
    for (int i = 0; i < 100; ++i) {
        id = LeesVolgendeId(id, 1);
        if (id.empty()) break;
        seen += id;
    }
    EXPECT_EQ(seen, "123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");
}

// The minus sign takes one place of the width and stands before the zeros, the fraction is cut off
// instead of rounded, and a number that is too wide becomes stars.
TEST_F(NumberTextsTest, ZeroPaddedWholeNumbers) {
    struct Case {
        double n;
        uint32_t width;
        const char* text;
    };
    const Case cases[] = {
        {1, 4, "0001"}, {0, 3, "000"},    {1234, 4, "1234"}, {12345, 4, "****"},
        {-4, 3, "-04"}, {-400, 3, "***"}, {7.9, 2, "07"},    {1, 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(zeroPadded(c.n, c.width), c.text) << c.n;
}
