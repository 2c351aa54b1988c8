/*
 * Option texts are turned into logic values, whole numbers or strings, with a fallback for blank
 * input. The tests choose fallbacks that differ from what the other rows produce, so that a wrong
 * branch shows in the result. Only the logic conversion is expected to leave a trace on unknown
 * text; the number conversions settle for 0 or the nearest limit.
 */
#include "lib/general/option_texts.h"

#include <gtest/gtest.h>

#include "tests/general/developer_traces.h"

using namespace zorv;

namespace {
using OptionTextsTest = test::TracingTest;
}  // namespace

TEST_F(OptionTextsTest, LogicFromZeroOneOrBlank) {
    struct Case {
        const char* text;
        bool result;
        bool traced;
    };
    // The three answers are chosen so that each can be told apart:
    // "0" -> TRUE, "1" -> FALSE, blank -> TRUE; anything else FALSE with a trace.
    const Case cases[] = {
        {"0", true, false},  {"1", false, false}, {" ", true, false},  {"\t\r\n ", true, false},
        {"", false, true},   {"2", false, true},  {" 0", false, true}, {"1 ", false, true},
        {"00", false, true}, {"ja", false, true},
    };
    for (const auto& c : cases) {
        // Traces add up over the rows, so each row measures its own increase.
        const size_t before = traceCount();
        EXPECT_EQ(OptieTxt2Logic(c.text, true, false, true), c.result) << '"' << c.text << '"';
        EXPECT_EQ(traceCount() - before, c.traced ? 1u : 0u) << '"' << c.text << '"';
    }
    // Blank now answers FALSE, which shows that the last argument decides it.
    EXPECT_FALSE(OptieTxt2Logic(" ", true, true, false));
    OptieTxt2Logic("2", true, true, true);
    EXPECT_EQ(lastTrace(), "Onverwachte waarde voor cTxtVal: 2.");
}

// The default replaces blank texts only, while "abc" reads as 0. Fractions are cut towards zero
// and values outside the range stop at its edge: -1 becomes 0 as a word, and 2147483648 still fits
// a word but becomes 2147483647 as a long.
TEST_F(OptionTextsTest, WholeNumbersFromOptionTexts) {
    struct Case {
        const char* text;
        uint32_t word;
        int32_t longValue;
    };
    const Case cases[] = {
        {"", 77, -77},
        {"   ", 77, -77},
        {"\t", 77, -77},
        {"12", 12, 12},
        {"12abc", 12, 12},
        {"  42  ", 42, 42},
        {"abc", 0, 0},
        {"0", 0, 0},
        {"7.9", 7, 7},
        {"-7.9", 0, -7},
        {"-1", 0, -1},
        {"4294967295", 4294967295u, 2147483647},
        {"4294967296", 4294967295u, 2147483647},
        {"2147483648", 2147483648u, 2147483647},
        {"-2147483648", 0, INT32_MIN},
        {"-99999999999", 0, INT32_MIN},
        {"+5", 5, 5},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(OptieTxt2Word(c.text, 77), c.word) << '"' << c.text << '"';
        EXPECT_EQ(OptieTxt2Long(c.text, -77), c.longValue) << '"' << c.text << '"';
    }
}

TEST_F(OptionTextsTest, TextsAndLogicTexts) {
    EXPECT_EQ(OptieTxt2String("", "std"), "std");
    EXPECT_EQ(OptieTxt2String(" \t", "std"), "std");
    // Blanks count only in deciding whether the default applies; they are not trimmed from the
    // result.
    EXPECT_EQ(OptieTxt2String(" x ", "std"), " x ");
    EXPECT_EQ(OptieTxt2String("caf\xe9", "std"), "caf\xe9");
    EXPECT_EQ(OptieLogic2Txt(true, "Ja", "Nee"), "Ja");
    EXPECT_EQ(OptieLogic2Txt(false, "Ja", "Nee"), "Nee");
    EXPECT_EQ(traceCount(), 0u);
}
