/*
 * Numbers are formatted into fixed-width or blank-free text and read back from the start of a
 * string. Fixed cases cover the edges, a sweep compares Str with printf, and a locale with a
 * decimal comma shows that the point is kept.
 */
#include "platform/runtime/numbers.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdio>

using namespace zorv;

// Halves round away from zero, so -2.5 gives -3. A result that rounds to zero loses its minus
// sign, and a number wider than its field fills it with asterisks.
TEST(RuntimeNumbers, StrRightAlignsAndRounds) {
    struct Case {
        double n;
        int width, decimals;
        const char* text;
    } cases[] = {
        {5, 20, 6, "            5.000000"},
        {1.5, 8, 2, "    1.50"},
        {0, 8, 2, "    0.00"},
        {2.005, 6, 2, "  2.01"},
        {-2.5, 4, 0, "  -3"},
        {-0.001, 6, 2, "  0.00"},
        {12345, 3, 0, "***"},
        {7, 1, 0, "7"},
    };
    for (const auto& c : cases) EXPECT_EQ(Str(c.n, c.width, c.decimals), c.text) << c.n;
}

TEST(RuntimeNumbers, StrAgreesWithPrintfOfTheRoundedValue) {
    // Short numbers take a path of their own; long ones the general one.
    for (int d = 0; d <= 6; ++d) {
        const double scale = std::pow(10.0, d);
        for (double n : {-999.995, -0.5, 0.125, 1.005, 2.675, 1e14 + 0.5, 9.87654321e13,
                         123456789012345.6, -4.5e15, 1e20}) {
            // Small steps vary the digits after the point around each starting value.
            for (int i = 0; i < 50; ++i) {
                const double v = n + i * 0.0137;
                double r = std::round(v * scale) / scale;
                // Turns negative zero into plain zero: -0.4863 with no decimals rounds to -0,
                // which printf would write with a minus sign.
                if (r == 0) r = 0;
                char expected[400];
                std::snprintf(expected, sizeof expected, "%40.*f", d, r);
                EXPECT_EQ(Str(v, 40, d), expected) << v << " " << d;
            }
        }
    }
}

TEST(RuntimeNumbers, NTrimWritesWithoutBlanks) {
    EXPECT_EQ(NTrim(5), "5");
    EXPECT_EQ(NTrim(-12), "-12");
    EXPECT_EQ(NTrim(1.25), "1.25");
    EXPECT_EQ(NTrim(0), "0");
}

TEST(RuntimeNumbers, ValReadsTheLeadingNumber) {
    struct Case {
        const char* text;
        double value;
    } cases[] = {
        {"010", 10}, {"  12.5abc", 12.5}, {"-3", -3},  {"+4", 4},  {"abc", 0},
        {"", 0},     {"1,5", 1},          {".5", 0.5}, {"SU ", 0}, {"7-", 7},
    };
    // Reading stops at the first character that can't continue the number: "1,5" gives 1 and "7-"
    // gives 7. A leading zero doesn't mean octal, and text without a number gives 0.
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(Val(c.text), c.value) << c.text;
}

TEST(RuntimeNumbers, DecimalPointWhateverTheLocale) {
    // QApplication has taken the locale from the environment; force a decimal comma.
    if (!std::setlocale(LC_NUMERIC, "nl_NL.UTF-8"))
        GTEST_SKIP()
            << "SKIPPED: the nl_NL.UTF-8 locale is not installed (setup/install.sh makes it)";
    EXPECT_EQ(Str(1.5, 4, 1), " 1.5");
    EXPECT_EQ(NTrim(0.25), "0.25");
    EXPECT_DOUBLE_EQ(Val("1.5"), 1.5);
    // The locale belongs to the whole process; left in place, it would make snprintf in other
    // tests write a comma.
    std::setlocale(LC_NUMERIC, "C");
}
