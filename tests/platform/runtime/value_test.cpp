/*
 * Checks the dynamic value that carries nil, numbers, logicals, text, dates, arrays, objects and
 * symbols. The tests build values from C++ types and look at emptiness, type codes, equality and
 * the way back to a typed object. Arrays are shared between copies, and symbols compare by their
 * name in capitals.
 */
#include "platform/runtime/value.h"

#include <gtest/gtest.h>

using namespace zorv;

namespace {
// The smallest object that can be put in a Value: className() is all it overrides.
struct Thing : Object {
    std::string className() const override { return "THING"; }
};
}  // namespace

TEST(RuntimeValue, EmptinessFollowsTheRuntime) {
    // An array is empty by its length, not its contents, so one nil element makes it non-empty.
    // Text of white space alone counts as empty, tabs and line ends included.
    struct Case {
        Value v;
        bool empty;
        const char* what;
    } cases[] = {
        {Value(), true, "nil"},
        {Value(0), true, "0"},
        {Value(0.0), true, "0.0"},
        {Value(false), true, "FALSE"},
        {Value(""), true, "empty text"},
        {Value(" \t\r\n"), true, "white space"},
        {Value(Date()), true, "null date"},
        {Value(Array{}), true, "empty array"},
        {Value(ObjectPtr()), true, "null object"},
        {Value(1), false, "1"},
        {Value(-0.5), false, "-0.5"},
        {Value(true), false, "TRUE"},
        {Value(" x "), false, "text"},
        {Value(Date::fromYmd(2008, 3, 3)), false, "date"},
        {Value::array({Value()}), false, "array of nil"},
        {Value(std::make_shared<Thing>()), false, "object"},
        {Value(Symbol("new")), false, "symbol"},
    };
    for (const auto& c : cases) EXPECT_EQ(Empty(c.v), c.empty) << c.what;
}

TEST(RuntimeValue, TypesAndCodes) {
    EXPECT_EQ(Value().typeCode(), 'U');
    EXPECT_EQ(Value(true).typeCode(), 'L');
    EXPECT_EQ(Value(3).typeCode(), 'N');
    EXPECT_EQ(Value(3.5).typeCode(), 'N');
    EXPECT_EQ(Value("x").typeCode(), 'C');
    EXPECT_EQ(Value(Date::fromYmd(2000, 1, 1)).typeCode(), 'D');
    EXPECT_EQ(Value::array({1, 2}).typeCode(), 'A');
    EXPECT_EQ(Value(Symbol("x")).typeCode(), '#');
    EXPECT_EQ(Value(std::make_shared<Thing>()).typeCode(), 'O');
    // 2^40 does not fit in 32 bits; such a whole number is held as Float.
    EXPECT_EQ(Value(int64_t{1} << 40).type(), Value::Type::Float);
    EXPECT_TRUE(Value(3) == Value(3.0));
    EXPECT_FALSE(Value("3") == Value(3));
}

TEST(RuntimeValue, ArraysAreSharedLikeTheRuntimes) {
    Value a = Value::array({1, "b"});
    Value b = a;
    // The element is added through b and counted through a: copying the Value copied no elements.
    b.asArray()->emplace_back(true);
    EXPECT_EQ(a.asArray()->size(), 3u);
}

TEST(RuntimeValue, SymbolsAreInternedInCapitals) {
    EXPECT_EQ(Symbol("update"), Symbol("UPDATE"));
    EXPECT_EQ(Symbol("update").name(), "UPDATE");
    EXPECT_FALSE(Symbol("new") == Symbol("end"));
}

TEST(RuntimeValue, ObjectsComeBackAsTheirClass) {
    auto t = std::make_shared<Thing>();
    Value v(t);
    EXPECT_EQ(v.as<Thing>(), t);
    // Asking for an object from a value of another type gives null and does not throw.
    EXPECT_EQ(Value(5).as<Thing>(), nullptr);
}
