// Numbers and dates as the table viewer writes them.

#include "lib/viewer/value_text.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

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
        std::string text;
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
        // from the shortest digits, not the double's binary expansion
        {1e23, "100000000000000000000000"},
        {1e308, "1" + std::string(308, '0')},
        {-1e-300, "-0." + std::string(299, '0') + "1"},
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
    EXPECT_EQ(isoDateText(Date::fromYmd(9999, 12, 31)), "9999-12-31");
    EXPECT_EQ(isoDateText(Date::fromYmd(987, 10, 5)), "0987-10-05");
    EXPECT_EQ(isoDateText(Date::fromYmd(1, 1, 1)), "0001-01-01");
    EXPECT_EQ(isoDateText(Date()), "");
}

// Numbers read from decimal text are written from the same digits: no binary noise, no lost
// rounding.
TEST(ValueText, DeclaredLayoutsUseTheDigitsTheFileHolds) {
    struct Case {
        double n;
        int length, decimals;
        std::string text;
    } cases[] = {
        {1234567890.12, 24, 15, "1234567890.1200000000000"},  // 13 decimals fit
        {1.005, 6, 2, "  1.01"},
        {-0.004, 6, 2, "  0.00"},
        {9.995, 6, 2, " 10.00"},
        {99.5, 3, 0, "100"},
        {1e308, 20, 2, "1" + std::string(308, '0')},
        {1e23, 29, 2, "  100000000000000000000000.00"},
        {1e-300, 8, 2, "    0.00"},
        {-1e-300, 6, 0, "     0"},
        {2.5e-300, 20, 2, "                0.00"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(declaredNumberText(c.n, c.length, c.decimals), c.text) << c.n;
}

// Stored digits are written as they stand only where formatting them would
// give the same text (and, up to 15 digits, formatting their value):
// checked against the formatters over every short digit string and a table
// of near misses.
TEST(ValueText, StoredDigitsAreKeptOnlyWhereFormattingGivesTheSameText) {
    auto sameAsFormatted = [](const std::string& t, int length, int decimals) {
        const std::string aligned = std::string(static_cast<size_t>(length) - t.size(), ' ') + t;
        if (t.size() <= 16 &&
            aligned != declaredNumberText(std::strtod(t.c_str(), nullptr), length, decimals))
            return false;
        return aligned == declaredNumberText(std::string_view(t), length, decimals);
    };
    // Every text of up to five characters from "-0159." in layouts 5,0 5,2 6,1.
    const std::string alphabet = "-0159.";
    std::vector<std::string> texts{""};
    for (size_t len = 0; len < 5; ++len) {
        const size_t from = texts.size();
        for (size_t i = 0; i < from; ++i)
            if (texts[i].size() == len)
                for (char c : alphabet) texts.push_back(texts[i] + c);
    }
    int kept = 0;
    for (const std::string& t : texts)
        for (auto [length, decimals] : {std::pair{5, 0}, {5, 2}, {6, 1}})
            if (keepsDeclaredLayout(t, length, decimals)) {
                ++kept;
                EXPECT_TRUE(sameAsFormatted(t, length, decimals))
                    << "'" << t << "' " << length << "," << decimals;
            }
    EXPECT_GT(kept, 100);  // the fast road is taken for ordinary numbers

    struct Case {
        const char* text;
        int length, decimals;
        bool kept;
    } cases[] = {
        {"12.50", 8, 2, true},
        {"-3", 4, 0, true},
        {"0.00", 5, 2, true},
        {"123456789012345", 20, 0, true},
        {"12345678901234567890", 20, 0, true},  // written from the digits, not a double
        {"-0.00", 5, 2, false},                 // written without the minus
        {"007", 5, 0, false},                   // leading zeros go
        {".5", 5, 1, false},                    // a zero goes in front
        {"12.5", 8, 2, false},                  // one decimal short
        {"12.500", 8, 2, false},                // one too many: rounded
        {"12", 8, 2, false},
        {"123456", 5, 0, false},  // wider than the column
        {"1e5", 5, 0, false},
        {"", 5, 0, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keepsDeclaredLayout(c.text, c.length, c.decimals), c.kept) << c.text;
        if (c.kept) {
            EXPECT_TRUE(sameAsFormatted(c.text, c.length, c.decimals)) << c.text;
        }
    }
}

// A number stored as text is laid out from its own digits, however many:
// rounding carries through them, an exponent form is written out, and a text
// that is no number gives nothing (the caller then formats the value).
TEST(ValueText, StoredTextsAreLaidOutFromEveryDigit) {
    const struct {
        const char* stored;
        int length, decimals;
        const char* declared;  // declaredNumberText
        const char* plain;     // storedNumberText
    } cases[] = {
        {"99999999999999999999", 20, 0, "99999999999999999999", "99999999999999999999"},
        {"12345678901234567", 20, 0, "   12345678901234567", "12345678901234567"},
        {"5078427004.57367978", 20, 8, " 5078427004.57367978", "5078427004.57367978"},
        {"5078427004.573679785", 20, 8, " 5078427004.57367979", "5078427004.573679785"},
        {"9999999999999999.999", 20, 2, "10000000000000000.00", "9999999999999999.999"},
        {"-0.000000000000000001", 20, 8, "          0.00000000", "-0.000000000000000001"},
        {"1.234567890123456e3", 20, 8, "       1234.56789012", "1234.567890123456"},
        {"-1.5E+17", 20, 0, " -150000000000000000", "-150000000000000000"},
        {"+12.50", 8, 2, "   12.50", "12.5"},
        {"007.50", 8, 1, "     7.5", "7.5"},
        {"-0.00", 6, 2, "  0.00", "0"},
        {"12345678901234567890", 10, 2, "12345678901234567890", "12345678901234567890"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        EXPECT_EQ(declaredNumberText(std::string_view(c.stored), c.length, c.decimals), c.declared);
        EXPECT_EQ(storedNumberText(c.stored), c.plain);
    }
    for (const char* junk :
         {"", "-", ".", "1e", "1e+-3", "1e999", "12a", "1.2.3", "0x10", "inf", "nan"}) {
        SCOPED_TRACE(junk);
        EXPECT_EQ(declaredNumberText(std::string_view(junk), 10, 2), "");
        EXPECT_EQ(storedNumberText(junk), "");
    }
}
