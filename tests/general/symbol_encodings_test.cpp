/*
 * Pins down how numbers become digit text and back: in bases up to 95, as counters kept in text,
 * and as letters. Apart from the letters, trouble shows as a trace next to a fallback result, so
 * tables pair an expected value with the expected traces. The trace list grows during a test,
 * which is why loops compare its length before and after a call. Round trips feed the output of
 * one direction into the other.
 */
#include "lib/general/symbol_encodings.h"

#include <gtest/gtest.h>

#include "platform/runtime/text.h"
#include "tests/general/developer_traces.h"

using namespace zorv;

namespace {

using SymbolEncodingsTest = test::TracingTest;

// The text of digit values in one of AscCijfer's systems.
std::string digits(std::initializer_list<int> values, bool kort) {
    std::string out;
    // A digit is its value plus an offset: with kort, 0 to 85 become the characters 40 to 125, and
    // otherwise 0 to 229 become the bytes 20 to 249. The cast keeps the byte, also where a signed
    // char shows it as negative.
    for (int v : values) out += static_cast<char>(v + (kort ? 40 : 20));
    return out;
}

}  // namespace

// The result has exactly width characters. Short numbers get leading zeros, and a number that does
// not fit gives stars and a trace: 999 fits three decimal places, 1000 becomes ***. Digits run
// through 0 to 9, a to z and A to Z before the punctuation, so 35 is z, 61 is Z and 94 is the last
// one.
TEST_F(SymbolEncodingsTest, Dword2AscWritesFixedWidthDigits) {
    struct Case {
        uint32_t number, base, width;
        const char* text;
        size_t traces;
    };
    const Case cases[] = {
        {255, 16, 4, "00ff", 0},
        {0, 10, 3, "000", 0},
        {999, 10, 3, "999", 0},
        {1000, 10, 3, "***", 1},
        {35, 36, 1, "z", 0},
        {36, 36, 2, "10", 0},
        {61, 62, 1, "Z", 0},
        {62, 95, 1, "~", 0},
        {94, 95, 1, "'", 0},
        {95, 95, 2, "10", 0},
        {94, 100, 1, "'", 1},  // base 100 works as 95 after a trace
        {4294967295u, 16, 8, "ffffffff", 0},
        {4294967295u, 2, 32, "11111111111111111111111111111111", 0},
        {4294967295u, 2, 31, "*******************************", 1},
        {0, 10, 0, "", 0},
        {1, 10, 0, "", 1},
        // Positions whose factor needs more than 32 bits get a zero digit and a trace.
        {255, 16, 9, "0000000ff", 1},
        {4294967295u, 10, 11, "04294967295", 1},
        // Base 1 holds only the zero; base 0 holds nothing.
        {0, 1, 3, "000", 0},
        {1, 1, 3, "***", 1},
        {0, 0, 2, "**", 1},
    };
    for (const auto& c : cases) {
        const size_t before = traceCount();
        EXPECT_EQ(Dword2Asc(c.number, c.base, c.width), c.text) << c.number << " base " << c.base;
        EXPECT_EQ(traceCount() - before, c.traces) << c.number << " base " << c.base;
    }
    Dword2Asc(1000, 10, 3);
    EXPECT_EQ(lastTrace(),
              "Getal 1000 is te groot om in 3 posities om te zetten met een stelsel basis van 10");
    Dword2Asc(5, 100, 2);
    EXPECT_EQ(lastTrace(),
              "Maximale stelsel lengte is 95 nu wordt 100 gevraagd.\r\n95 wordt aangehouden.");
    // 16**8 is 4294967296, one more than 32 bits hold, so the ninth position from the right has no
    // usable factor.
    Dword2Asc(255, 16, 9);
    EXPECT_EQ(lastTrace(), "Faktor wordt te groot bij 16**8");
}

// A character outside the base is skipped with a trace of its own and the digits around it close
// up: 1x2 reads as 12, and FF in base 16 gives 0 with two traces. Overflow gives 0 with one trace,
// but leading zeros do not count towards it.
TEST_F(SymbolEncodingsTest, Asc2DwordReadsDigitsAndPassesOverOthers) {
    struct Case {
        const char* text;
        uint32_t base;
        uint32_t number;
        size_t traces;
    };
    const Case cases[] = {
        {"00ff", 16, 255, 0},
        {"ff", 16, 255, 0},
        {"FF", 16, 0, 2},  // upper case is not in base 16
        {"1x2", 10, 12, 1},
        {"", 10, 0, 0},
        {"zz", 36, 1295, 0},
        {"~", 95, 62, 0},
        {"'", 95, 94, 0},
        {"'", 100, 94, 1},
        {"ffffffff", 16, 4294967295u, 0},
        {"0000000000000ffffffff", 16, 4294967295u, 0},
        {"100000000", 16, 0, 1},  // beyond 32 bits: 0 with a trace
        {"4294967296", 10, 0, 1},
        {"000", 1, 0, 0},
        {"12", 0, 0, 2},
    };
    for (const auto& c : cases) {
        const size_t before = traceCount();
        EXPECT_EQ(Asc2Dword(c.text, c.base), c.number) << c.text << " base " << c.base;
        EXPECT_EQ(traceCount() - before, c.traces) << c.text << " base " << c.base;
    }
    Asc2Dword("1x2", 10);
    EXPECT_EQ(lastTrace(),
              "In 1x2 zit op plaats 2 een karakter >>x<< dat niet voorkomt in 0123456789");
    Asc2Dword("4294967296", 10);
    EXPECT_EQ(lastTrace(), "Waarde van >>4294967296<< past niet in 32 bits.");
}

TEST_F(SymbolEncodingsTest, Dword2AscAndAsc2DwordRoundTrip) {
    const uint32_t numbers[] = {0, 1, 94, 95, 12345, 65535, 4294967295u, 2147483648u};
    // Base 1 is left out because it holds nothing but 0, and the width loop below would not end
    // with a factor of 1.
    for (uint32_t base = 2; base <= 95; ++base) {
        for (uint32_t n : numbers) {
            // The fewest digits that hold n ("*" is a digit of the larger bases).
            uint32_t width = 1;
            // The limit needs 64 bits, as it must pass 4294967295 to stop the loop. For n 95 in
            // base 95 the first limit equals n, so the width becomes 2 and the text 10.
            for (uint64_t limit = base; limit <= n; limit *= base) ++width;
            const std::string text = Dword2Asc(n, base, width);
            // The size alone does not prove success, since a number that does not fit also gives
            // width characters; reading the text back does.
            ASSERT_EQ(text.size(), width);
            EXPECT_EQ(Asc2Dword(text, base), n) << n << " base " << base << " as " << text;
        }
    }
}

// Counts in base 86 with KORT and in base 230 without, highest digit first, with an empty text as
// zero. Borrows run through the positions: {1, 0, 5} is 7401, less 10 is 7391, which is 85 * 86 +
// 81. A result below zero or beyond the width gives an empty text and a trace.
TEST_F(SymbolEncodingsTest, AscCijferCounts) {
    struct Case {
        std::string text;
        int32_t add;
        uint32_t width;
        bool kort;
        std::string result;
        const char* trace;
    };
    const Case cases[] = {
        {"", 1, 3, true, digits({0, 0, 1}, true), nullptr},
        {"", 0, 3, true, digits({0, 0, 0}, true), nullptr},
        {"", 1, 3, false, digits({0, 0, 1}, false), nullptr},
        {digits({0, 85}, true), 1, 2, true, digits({1, 0}, true), nullptr},
        {digits({85}, true), 1, 3, true, digits({0, 1, 0}, true), nullptr},
        {digits({229}, false), 1, 2, false, digits({1, 0}, false), nullptr},
        {digits({1, 0}, true), -1, 2, true, digits({0, 85}, true), nullptr},
        {digits({1, 0, 5}, true), -10, 3, true, digits({0, 85, 81}, true), nullptr},
        {digits({2, 0, 0}, true), -86 * 86 - 1, 3, true, digits({0, 85, 85}, true), nullptr},
        {digits({0, 5}, true), -6, 2, true, "", "Waarde op positie 1 te klein"},
        {digits({85, 85}, true), 1, 2, true, "", "Waarde op positie 1 te groot"},
        {"", 86 * 86, 2, true, "", "Waarde op positie 1 te groot"},
        {"", 86 * 86 - 1, 2, true, digits({85, 85}, true), nullptr},
        {"", -1, 1, true, "", "Waarde op positie 1 te klein"},
        {"", INT32_MAX, 4, false, digits({176, 115, 35, 97}, false), nullptr},
    };
    for (const auto& c : cases) {
        const size_t before = traceCount();
        const Value result = AscCijfer(c.text, c.add, c.width, c.kort ? "KORT" : "");
        // An empty text with add 0 belongs here too: it gives zero digits as text, not the number
        // 0.
        ASSERT_TRUE(result.isString()) << c.add;
        EXPECT_EQ(result.asString(), c.result) << c.add;
        if (c.trace)
            EXPECT_EQ(lastTrace(), c.trace) << c.add;
        else
            EXPECT_EQ(traceCount(), before) << c.add;
    }
}

// A text with add 0 is read as a number. One shorter than the width is read as it stands, so the
// digit 1 is worth 1 in width 1 and in width 4.
TEST_F(SymbolEncodingsTest, AscCijferReads) {
    struct Case {
        std::string text;
        uint32_t width;
        bool kort;
        int32_t value;
    };
    const Case cases[] = {
        {digits({85, 0}, true), 2, true, 85 * 86},
        {digits({1}, true), 1, true, 1},
        {digits({1}, true), 4, true, 1},
        {digits({85, 85, 85, 85}, true), 4, true, 86 * 86 * 86 * 86 - 1},
        {digits({229, 229, 229}, false), 3, false, 230 * 230 * 230 - 1},
        {digits({1, 0, 0, 0}, false), 4, false, 230 * 230 * 230},
        {digits({9, 0, 0, 0, 0}, true), 5, true, 9 * 86 * 86 * 86 * 86},
        {digits({0}, false), 1, false, 0},
    };
    for (const auto& c : cases) {
        const Value result = AscCijfer(c.text, 0, c.width, c.kort ? "KORT" : "");
        ASSERT_TRUE(result.isNumber());
        EXPECT_EQ(result.asInteger(), c.value) << c.value;
    }
    EXPECT_EQ(traceCount(), 0u);
}

TEST_F(SymbolEncodingsTest, AscCijferCountingAndReadingAgree) {
    for (const bool kort : {true, false}) {
        const char* options = kort ? "|KORT|" : "";
        std::string text;
        // The steps add up to 61722, below the 636056 values of three base 86 digits, so no round
        // overflows in either system.
        for (int32_t step : {1, 85, 86, 229, 7000, 54321}) {
            // The first round cannot read its start value, because an empty text with add 0 comes
            // back as text.
            const int32_t before = text.empty() ? 0 : AscCijfer(text, 0, 3, options).asInteger();
            text = AscCijfer(text, step, 3, options).asString();
            ASSERT_EQ(text.size(), 3u);
            EXPECT_EQ(AscCijfer(text, 0, 3, options).asInteger(), before + step);
        }
    }
}

// A refused count gives an empty text, a refused read the number 0, each with one trace. The
// single odd characters lie just beside the digit ranges: 126 after 125, 19 before 20 and 250
// after 249. Reading stops at the signed limit: 229 * 230**3 is 2786243000, which uint32_t could
// hold but int32_t cannot.
TEST_F(SymbolEncodingsTest, AscCijferRefusesWhatItCannotHold) {
    struct Case {
        std::string text;
        int32_t add;
        uint32_t width;
        const char* options;
        Value result;
        const char* trace;
    };
    const Case cases[] = {
        // A text longer than the width.
        {digits({1, 2, 3}, true), 1, 2, "KORT", "", "AscCijfer()*+,1,2) Onverwachte aanroep!!"},
        {digits({1, 2, 3}, true), 0, 2, "KORT", 0, "AscCijfer()*+,0,2) Onverwachte aanroep!!"},
        // Characters outside the system's digits.
        {"A!", 0, 2, "KORT", 0, "AscCijfer(A!,0,2) Onverwachte aanroep!!"},
        {"~", 1, 2, "KORT", "", "AscCijfer(~,1,2) Onverwachte aanroep!!"},
        {"\x13", 1, 2, "", "", "AscCijfer(\x13,1,2) Onverwachte aanroep!!"},
        {"\xfa", 0, 2, "", 0, "AscCijfer(\xfa,0,2) Onverwachte aanroep!!"},
        // No positions at all.
        {"", 1, 0, "", "", "AscCijfer(,1,0) Onverwachte aanroep!!"},
        // A value beyond 32 bits.
        {digits({85, 85, 85, 85, 85}, true), 0, 5, "KORT", 0,
         "Waarde van >>}}}}}<< past niet in 32 bits."},
        {digits({229, 0, 0, 0}, false), 0, 4, "", 0,
         "Waarde van >>\xf9\x14\x14\x14<< past niet in 32 bits."},
    };
    for (const auto& c : cases) {
        const size_t before = traceCount();
        EXPECT_EQ(AscCijfer(c.text, c.add, c.width, c.options), c.result) << c.text;
        EXPECT_EQ(traceCount(), before + 1) << c.text;
        EXPECT_EQ(lastTrace(), c.trace);
    }
}

TEST_F(SymbolEncodingsTest, Dword2AbcSpellsDigitsAsLetters) {
    struct Case {
        uint32_t number, width;
        const char* text;
    };
    const Case cases[] = {
        {1203, 6, "__AB_C"}, {0, 3, "___"}, {123456789, 9, "ABCDEFGHI"},
        {9, 1, "I"},         {10, 1, "*"},  {4294967295u, 10, "DBIDIFGBIE"},
        {5, 0, ""},
    };
    for (const auto& c : cases) EXPECT_EQ(Dword2Abc(c.number, c.width), c.text) << c.number;
}
