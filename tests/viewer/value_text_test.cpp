// Numbers and dates as the table viewer writes them.

#include "lib/viewer/value_text.h"

#include <cmath>

#include "support/zorv_test.h"

using namespace zorv;

TEST(ValueText, DeclaredLayoutsDropDecimalsOrWidenButNeverWriteAsterisks) {
    struct Case {
        double n;
        int length, decimals;
        const char* text;
    } cases[] = {
        {3.5, 8, 2, "    3.50"},
        {-1, 8, 2, "   -1.00"},
        {328239523, 24, 15, "328239523.00000000000000"},  // 14 decimals fit in 24
        {12345678, 10, 4, "12345678.0"},
        {12345678, 8, 4, "12345678"},
        {123456789, 5, 2, "123456789"},  // wider than the column: written whole
        {-98765, 4, 0, "-98765"},
        {0.5, 3, 1, "0.5"},
    };
    for (const auto& c : cases) {
        const std::string text = declaredNumberText(c.n, c.length, c.decimals);
        EXPECT_EQ(text, c.text) << c.n << " " << c.length << "," << c.decimals;
        EXPECT_EQ(text.find('*'), std::string::npos);
    }
    EXPECT_EQ(declaredNumberText(std::nan(""), 8, 2), "");
}

TEST(ValueText, UndeclaredNumbersInTheirShortestExactForm) {
    struct Case {
        double n;
        const char* text;
    } cases[] = {
        {1.29, "1.29"},
        {1234567.89012345, "1234567.89012345"},
        {3.25, "3.25"},
        {3, "3"},
        {-0.0, "0"},
        {1e20, "100000000000000000000"},  // no exponent: one significant digit
        {0.000001, "0.000001"},
        {0.1 + 0.2, "0.30000000000000004"},  // 17 digits: as short as reads back
        {123456789012345.0, "123456789012345"},
        {-42.5, "-42.5"},
    };
    for (const auto& c : cases) {
        const std::string text = shortestNumberText(c.n);
        EXPECT_EQ(text, c.text) << c.n;
        EXPECT_EQ(std::stod(text), c.n) << c.text;  // reads back exactly
    }
    EXPECT_EQ(shortestNumberText(HUGE_VAL), "");
}

TEST(ValueText, DatesAsIso) {
    EXPECT_EQ(isoDateText(Date::fromYmd(2024, 2, 29)), "2024-02-29");
    EXPECT_EQ(isoDateText(Date::fromYmd(1, 1, 1)), "0001-01-01");
    EXPECT_EQ(isoDateText(Date()), "");
}

// Numbers read from decimal text are written from the same digits: no binary noise, no lost
// rounding.
TEST(ValueText, DeclaredLayoutsUseTheDigitsTheFileHolds) {
    struct Case {
        double n;
        int length, decimals;
        const char* text;
    } cases[] = {
        {1234567890.12, 24, 15, "1234567890.1200000000000"},  // 13 decimals fit
        {1.005, 6, 2, "  1.01"},
        {-0.004, 6, 2, "  0.00"},
        {9.995, 6, 2, " 10.00"},
        {99.5, 3, 0, "100"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(declaredNumberText(c.n, c.length, c.decimals), c.text) << c.n;
}
