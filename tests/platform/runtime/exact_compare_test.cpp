// The exact-comparison setting and the one value order.

#include "platform/runtime/exact_compare.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "platform/runtime/value_order.h"

namespace zorv {
namespace {

// With the setting off, the comparison ends with the right operand, so "abcdef" equals "abc" but
// not the reverse. With it on, lengths matter except for trailing blanks, which are ignored on
// either side. Numbers compare by value in both modes, and a string never equals a number here.
TEST(ExactCompare, OrdinaryEqualityFollowsTheSetting) {
    struct Case {
        Value a, b;
        bool off, on;
    } cases[] = {
        {"abcdef", "abc", true, false}, {"abc", "abcdef", false, false},
        {"abc", "", true, false},       {"abc  ", "abc", true, true},
        {"abc", "abc  ", false, true},  {"ABC", "abc", false, false},
        {3, 3.0, true, true},           {"3", 3, false, false},
        {Value(), Value(), true, true},
    };
    EXPECT_FALSE(exactComparison()) << "off at start";
    for (const Case& c : cases)
        EXPECT_EQ(ordinaryEquals(c.a, c.b), c.off) << c.a.asString() << "|" << c.b.asString();
    // The setter returns the previous value, so this checks that it was off. The last call does
    // the same for on and leaves the setting off for later tests.
    EXPECT_FALSE(setExactComparison(true));
    for (const Case& c : cases)
        EXPECT_EQ(ordinaryEquals(c.a, c.b), c.on) << c.a.asString() << "|" << c.b.asString();
    EXPECT_TRUE(setExactComparison(false));
}

TEST(ValueOrder, GroupsThenValues) {
    Array a{Value("b"),
            Value(2),
            Value(Date::fromYmd(2001, 1, 1)),
            Value(true),
            Value(),
            Value("\xE9"),
            Value(-1.5),
            Value(false),
            Value("B"),
            Value(Date::fromYmd(1999, 1, 1)),
            Value(Symbol("X"))};
    // Values sort by kind first: null, logicals, numbers, dates, strings, then symbols. Strings go
    // by unsigned byte, so "B" (0x42) precedes "b" (0x62) and 0xE9 comes last.
    std::stable_sort(a.begin(), a.end(), valueLess);
    const Array expected{Value(),
                         Value(false),
                         Value(true),
                         Value(-1.5),
                         Value(2),
                         Value(Date::fromYmd(1999, 1, 1)),
                         Value(Date::fromYmd(2001, 1, 1)),
                         Value("B"),
                         Value("b"),
                         Value("\xE9"),
                         Value(Symbol("X"))};
    EXPECT_EQ(a, expected);
    // An integer and a double of equal value must be unordered both ways, or sorting would lack a
    // consistent order.
    EXPECT_FALSE(valueLess(Value(1), Value(1.0)));
    EXPECT_FALSE(valueLess(Value(1.0), Value(1)));
}

}  // namespace
}  // namespace zorv
