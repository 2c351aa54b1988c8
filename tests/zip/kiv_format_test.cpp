// The text formatter: conversions, padding, escapes and the leading-number reader.

#include "lib/zip/kiv_format.h"

#include <gtest/gtest.h>

#include <random>

namespace zorv {
namespace {

TEST(KivFormat, ConversionsAndFitting) {
    // Plain %d keeps 16 bits, so 70000 prints as 70000 - 65536 = 4464, while %ld prints it whole.
    // %u stays signed and only %lu turns -1 into 4294967295. Zero padding goes in front of the
    // sign, giving 00-42. Precision cuts text but not numbers. %o and %b print nothing yet still
    // use up a value, so the next conversion takes the one after. A conversion without a value
    // prints NIL.
    struct Case {
        const char* format;
        Array args;
        std::string expected;
    } cases[] = {
        {"Drive %s is NOT defined", {Value("A:")}, "Drive A: is NOT defined"},
        {"Please insert disk volume %.1d of %.1d",
         {Value(12), Value(15)},
         "Please insert disk volume 12 of 15"},
        {"Please insert disk volume %.1d of %.1d",
         {Value(3), Value(5)},
         "Please insert disk volume 3 of 5"},
        {"%5d", {Value(42)}, "   42"},
        {"%-5d|", {Value(42)}, "42   |"},
        {"%05d", {Value(42)}, "00042"},
        {"%05d", {Value(-42)}, "00-42"},
        {"%d", {Value(70000)}, "4464"},
        {"%ld", {Value(70000)}, "70000"},
        {"%i", {Value(-1)}, "-1"},
        {"%lu", {Value(-1)}, "4294967295"},
        {"%u", {Value(-1)}, "-1"},
        {"%x", {Value(255)}, "ff"},
        {"%#x", {Value(255)}, "0xff"},
        {"%#X", {Value(255)}, "0XFF"},
        {"%x", {Value(0)}, "0"},
        {"%08X", {Value(-1)}, "FFFFFFFF"},
        {"%#6x", {Value(10)}, "   0xa"},
        {"%.3s", {Value("abcdef")}, "abc"},
        {"%.9s", {Value("abc")}, "abc"},
        {"%3.1d", {Value(12345)}, "12345"},
        {"%-4s|", {Value("ab")}, "ab  |"},
        {"%c", {Value("xyz")}, "x"},
        {"%s", {Value(12)}, "12"},
        {"%d", {Value(3.9)}, "3"},
        {"%o and %d", {Value(8), Value(9)}, " and 9"},
        {"%b%s", {Value(1), Value("x")}, "x"},
        {"50%% done", {Value(1)}, "50% done"},
        {"end %", {Value(1)}, "end "},
        {"%s %s", {Value("one")}, "one NIL"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KivFormatCString(c.format, c.args), c.expected) << c.format;
}

TEST(KivFormat, Escapes) {
    // One value is passed although no format here uses it, because an empty array would return the
    // format with its escapes untouched.
    const Array any{Value(0)};
    // \n becomes two characters, CR and LF, and \a vanishes. An unknown escape such as \q and a
    // lone backslash at the end stay as written.
    struct Case {
        const char* format;
        std::string expected;
    } cases[] = {
        {"a\\nb", "a\r\nb"},
        {"a\\qb", "a\\qb"},
        {"\\a", ""},
        {"\\b\\f\\r\\t\\v", "\b\f\r\t\v"},
        {"\\\\ \\' \\\" \\?", "\\ ' \" ?"},
        {"tail\\", "tail\\"},
    };
    for (const Case& c : cases) EXPECT_EQ(KivFormatCString(c.format, any), c.expected) << c.format;
}

// With no values even %% and \n are left alone, so callers with fixed text get it back byte for
// byte.
TEST(KivFormat, WithoutValuesTheFormatStaysAsItIs) {
    for (const char* f : {"50%% done", "a\\nb %d"}) EXPECT_EQ(KivFormatCString(f, {}), f);
}

TEST(KivFormat, LeadingNumbers) {
    // Blanks and one sign may come first, and reading stops at the first character that is no
    // digit, so 7.5 gives 7. Text without a leading number gives 0, and values out of range are
    // held at the 32-bit limits instead of wrapping.
    struct Case {
        const char* text;
        int32_t expected;
    } cases[] = {{"12ab", 12},
                 {"-7", -7},
                 {"5-", 5},
                 {"x1", 0},
                 {"", 0},
                 {"  42  ", 42},
                 {"+3", 3},
                 {"--3", 0},
                 {"7.5", 7},
                 {"99999999999", 2147483647},
                 {"-99999999999", -2147483647 - 1}};
    for (const Case& c : cases) EXPECT_EQ(Kivatoi(c.text), c.expected) << c.text;
}

TEST(KivFormat, DamagedFormatsNeverFailOrBlowUp) {
    // The fixed seed makes a failing format come up again on the next run.
    std::mt19937 rng(20240501);
    const std::string alphabet = "%-#0123456789.lsdiuxXcob\\nqa ";
    const Array args{Value(1), Value("two"), Value(-3), Value(4.5)};
    for (int round = 0; round < 3000; ++round) {
        std::string f;
        const size_t n = rng() % 24;
        // About four characters in five come from the alphabet of format signs, the rest are
        // arbitrary bytes, NUL and negative char values among them.
        for (size_t i = 0; i < n; ++i)
            f += rng() % 5 ? alphabet[rng() % alphabet.size()] : static_cast<char>(rng());
        const std::string out = KivFormatCString(f, args);
        // A conversion with a five-digit width takes seven characters, so a format of at most 23
        // has room for three of them, which stays below this bound of four full widths.
        EXPECT_LE(out.size(), 4 * (65535 + 64)) << f;
    }
    EXPECT_EQ(KivFormatCString("%999999999d", {Value(1)}).size(), 65535u)
        << "widths are held at 65,535";
}

}  // namespace
}  // namespace zorv
