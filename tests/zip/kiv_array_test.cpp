// The cursor array: operation sequences with the cursor state after each,
// shared contents, a stale length, searching and sorting.

#include "lib/zip/kiv_array.h"

#include <gtest/gtest.h>

#include <functional>

#include "platform/runtime/exact_compare.h"

namespace zorv {
namespace {

// The expected return value and cursor after one operation. Positions count from 1. The flags are
// stored state rather than a function of pos: in the sequences below bof can be true on the last
// element.
struct State {
    Value result;
    uint32_t len, pos;
    bool bof, eof;
    Value current;
};

// The operation gets the array by reference and works on what the previous step left, so inserting
// or reordering steps changes the states expected after them.
struct Step {
    const char* what;
    std::function<Value(KivArray&)> op;
    State after;
};

// Each call builds a new array, so writes made in one test cannot show up in another.
Value abc() {
    return Value::array({Value("a"), Value("b"), Value("c")});
}

// Runs the steps in order on one array. The trace names the sequence and the step, and EXPECT lets
// the rest run after a mismatch, so the first failure reported is the one to look at; later ones
// may only follow from it.
void run(const char* name, KivArray a, const std::vector<Step>& steps) {
    for (const Step& s : steps) {
        const Value r = s.op(a);
        SCOPED_TRACE(std::string(name) + ": " + s.what);
        EXPECT_EQ(r, s.after.result);
        EXPECT_EQ(a.Len(), s.after.len);
        EXPECT_EQ(a.Pos(), s.after.pos);
        EXPECT_EQ(a.BOF(), s.after.bof);
        EXPECT_EQ(a.Eof(), s.after.eof);
        EXPECT_EQ(a.Current(), s.after.current);
    }
}

Value nil() {
    return Value();
}

TEST(KivArray, OperationSequences) {
    // On an empty array GoBottom clears eof but leaves bof set. The first Add moves the cursor
    // from 0 to 1 and clears bof; the second leaves it on the first element.
    run("new empty", KivArray(),
        {{"state", [](KivArray&) { return nil(); }, {nil(), 0, 0, true, true, nil()}},
         {"GoTop", [](KivArray& a) { return Value(a.GoTop()); }, {false, 0, 0, true, true, nil()}},
         {"GoBottom",
          [](KivArray& a) { return Value(a.GoBottom()); },
          {false, 0, 0, true, false, nil()}},
         {"Add x",
          [](KivArray& a) {
              a.Add("x");
              return nil();
          },
          {nil(), 1, 1, false, false, "x"}},
         {"Add y",
          [](KivArray& a) {
              a.Add("y");
              return nil();
          },
          {nil(), 2, 1, false, false, "x"}}});
    // Skip(-5) from 2 stops at 1, returns false and sets bof, which then stays set through
    // GoBottom and GoTo. GoTo(0) succeeds without moving and clears eof. A valid position given to
    // Get, Replace or SET also moves the cursor; Put(4) on three elements writes at the cursor
    // instead, while Replace with 4 changes nothing.
    run("three", KivArray(abc()),
        {{"state", [](KivArray&) { return nil(); }, {nil(), 3, 1, true, false, "a"}},
         {"Skip(1)", [](KivArray& a) { return Value(a.Skip(1)); }, {true, 3, 2, false, false, "b"}},
         {"Skip(-5)",
          [](KivArray& a) { return Value(a.Skip(-5)); },
          {false, 3, 1, true, false, "a"}},
         {"Skip(-1) on 1",
          [](KivArray& a) { return Value(a.Skip(-1)); },
          {false, 3, 1, true, false, "a"}},
         {"GoBottom",
          [](KivArray& a) { return Value(a.GoBottom()); },
          {true, 3, 3, true, false, "c"}},
         {"Skip(1) on last",
          [](KivArray& a) { return Value(a.Skip(1)); },
          {false, 3, 3, true, true, "c"}},
         {"GoTo(0)", [](KivArray& a) { return Value(a.GoTo(0)); }, {true, 3, 3, true, false, "c"}},
         {"GoTo(4)", [](KivArray& a) { return Value(a.GoTo(4)); }, {false, 3, 3, true, false, "c"}},
         {"GoTo(2)", [](KivArray& a) { return Value(a.GoTo(2)); }, {true, 3, 2, true, false, "b"}},
         {"Get()", [](KivArray& a) { return a.Get(); }, {"b", 3, 2, true, false, "b"}},
         {"Get(4)", [](KivArray& a) { return a.Get(4); }, {nil(), 3, 2, true, false, "b"}},
         {"Get(3)", [](KivArray& a) { return a.Get(3); }, {"c", 3, 3, true, false, "c"}},
         {"Put(4, x)", [](KivArray& a) { return a.Put(4, "x"); }, {"x", 3, 3, true, false, "x"}},
         {"Replace(y, 4)",
          [](KivArray& a) { return a.Replace("y", 4u); },
          {nil(), 3, 3, true, false, "x"}},
         {"Replace(y, 1)",
          [](KivArray& a) { return a.Replace("y", 1u); },
          {"a", 3, 1, true, false, "y"}},
         {"Replace(z)", [](KivArray& a) { return a.Replace("z"); }, {"y", 3, 1, true, false, "z"}},
         {"SET(w, 2)", [](KivArray& a) { return a.SET("w", 2); }, {"w", 3, 2, true, false, "w"}},
         {"Ins(q, 99)",
          [](KivArray& a) {
              // Position 99 becomes an append, giving z w x q. The Get(4) that proves it also
              // moves the cursor to 4, where the next steps start.
              a.Ins("q", 99);
              return a.Get(4);
          },
          {"q", 4, 4, true, false, "q"}},
         {"Ins(p, 1)",
          [](KivArray& a) {
              // The cursor keeps its number, not its element: in p z w x q, position 4 is now x
              // instead of q.
              a.Ins("p", 1);
              return nil();
          },
          {nil(), 5, 4, true, false, "x"}},
         {"Ins(o)",
          [](KivArray& a) {
              // Without a position the insert happens at the cursor, so o takes place 4 and x
              // moves to 5.
              a.Ins("o");
              return nil();
          },
          {nil(), 6, 4, true, false, "o"}},
         {"Del(1)", [](KivArray& a) { return a.Del(1); }, {"p", 5, 4, true, false, "x"}},
         {"Del()", [](KivArray& a) { return a.Del(); }, {"x", 4, 4, true, false, "q"}},
         {"Del(9)", [](KivArray& a) { return a.Del(9); }, {nil(), 4, 4, true, false, "q"}},
         {"DeleteCurrent",
          [](KivArray& a) { return a.DeleteCurrent(); },
          {"q", 3, 3, true, false, "o"}},
         {"Zap", [](KivArray& a) { return Value(a.Zap()); }, {true, 0, 0, true, true, nil()}},
         {"DeleteCurrent empty",
          [](KivArray& a) { return a.DeleteCurrent(); },
          {nil(), 0, 0, true, true, nil()}}});
    // Deleting the only element resets the cursor to 0 with both flags set. Inserting into the
    // empty array moves it to 1 but leaves both flags; Skip(0) then clears them without moving.
    run("one element", KivArray(Value::array({Value(7)})),
        {{"Del()", [](KivArray& a) { return a.Del(); }, {7, 0, 0, true, true, nil()}},
         {"Current := 1",
          [](KivArray& a) {
              a.Current(1);
              return nil();
          },
          {nil(), 0, 0, true, true, nil()}},
         {"Ins(x)",
          [](KivArray& a) {
              a.Ins("x");
              return nil();
          },
          {nil(), 1, 1, true, true, "x"}},
         {"Skip(0)",
          [](KivArray& a) { return Value(a.Skip(0)); },
          {true, 1, 1, false, false, "x"}}});
    // PastTop puts the cursor on 1 even with no elements, and GoTop then returns true where the
    // new empty array gave false. Skip brings the position back to 0.
    run("empty moves", KivArray(),
        {{"PastTop",
          [](KivArray& a) {
              a.PastTop();
              return nil();
          },
          {nil(), 0, 1, true, true, nil()}},
         {"GoTop", [](KivArray& a) { return Value(a.GoTop()); }, {true, 0, 1, true, true, nil()}},
         {"Skip", [](KivArray& a) { return Value(a.Skip()); }, {false, 0, 0, true, true, nil()}},
         {"Append",
          [](KivArray& a) {
              // The appended element is nil, the same as Current on an empty array, so the length
              // is returned to show that something was added.
              a.Append();
              return Value(a.Len());
          },
          {1, 1, 1, false, false, nil()}}});
}

TEST(KivArray, SharedContentsAreSeenFromBothSides) {
    const Value shared = abc();
    KivArray a(shared);
    KivArray b;
    // A value holding another cursor array is unwrapped to the array inside it, so a, b and shared
    // all work on the same elements.
    b.Contents(Value(std::make_shared<KivArray>(shared)));
    a.Put(2, "B");
    EXPECT_EQ((*shared.asArray())[1], Value("B"));
    EXPECT_EQ(b.Get(2), Value("B"));
    (*shared.asArray())[0] = "A";
    EXPECT_EQ(a.Get(1), Value("A"));
    EXPECT_EQ(a.Contents(), shared.asArray());
    // The length is taken when the contents are set. The real array now has four elements, yet
    // position 4 still counts as out of range and gives nil.
    shared.asArray()->push_back("d");
    EXPECT_EQ(a.Len(), 3u) << "outside changes do not update the length";
    EXPECT_EQ(a.Get(4), Value());
    // Given a value that is no array, FillUsing returns the present contents and the length stays
    // 3, not recounted to 4. Given an array, it swaps that in, returns the former one and counts
    // anew.
    EXPECT_EQ(a.FillUsing(Value(1)), shared.asArray());
    EXPECT_EQ(a.Len(), 3u);
    const ArrayPtr former = a.FillUsing(Value::array({Value(1)}));
    EXPECT_EQ(former, shared.asArray());
    EXPECT_EQ(a.Len(), 1u);
    a.Contents(Value("not an array"));
    EXPECT_EQ(a.Len(), 1u);
}

TEST(KivArray, AStaleLengthNeverReachesPastTheRealEnd) {
    const Value shared = abc();
    KivArray a(shared);
    // Leaves the cursor on 3, which still passes a check against the stale length but lies past
    // the real end after the resize.
    a.GoBottom();
    shared.asArray()->resize(1);  // shortened from outside: the length still says 3
    EXPECT_EQ(a.Len(), 3u);
    EXPECT_EQ(a.Current(), Value());
    a.Current("x");
    // Put returns its value even when nothing is stored, so only the size check further down shows
    // that the write was dropped.
    EXPECT_EQ(a.Put(3, "y"), Value("y"));
    EXPECT_EQ(a.Get(2), Value());
    EXPECT_EQ(a.Replace("z", 3u), Value());
    EXPECT_EQ(a.DeleteCurrent(), Value());
    a.Ins("w", 3);
    // ASSERT stops the test here on a wrong size, since the next line indexes the array directly.
    ASSERT_EQ(shared.asArray()->size(), 1u) << "nothing written past the end";
    EXPECT_EQ((*shared.asArray())[0], Value("a"));
    EXPECT_EQ(a.Get(1), Value("a"));
    a.Ins("v", 2);
    EXPECT_EQ(shared.asArray()->size(), 2u) << "one past the real end is an append";
}

TEST(KivArray, SearchingAndSorting) {
    KivArray a(
        Value::array({Value("abcdef"), Value(3), Value("abc"), Value(Date::fromYmd(2020, 1, 2)),
                      Value(1.5), Value(), Value(true), Value("ABC")}));
    // A position that differs from the hits of the searches, so one that moved the cursor would be
    // noticed.
    a.GoTo(5);
    // The searches run while this table is being built, before exact comparison is switched on
    // below. With it off, "abc" matches the start of "abcdef" at 1; ScanExact goes on to 3.
    // Integer 3 and 3.0 find the same element, and no match gives 0.
    struct Case {
        const char* what;
        uint32_t found;
    } cases[] = {
        {"Scan abc, exact off", a.Scan("abc")},
        {"Scan 3", a.Scan(3)},
        {"Scan 3.0", a.Scan(3.0)},
        {"ScanExact abc", a.ScanExact("abc")},
        {"Scan abc from 2", a.Scan("abc", 2)},
        {"Seek ABC", a.Seek("ABC")},
        {"Scan missing", a.Scan("zz")},
        {"Scan block", a.Scan([](const Value& v) { return v.isDate(); })},
    };
    const uint32_t expected[] = {1, 2, 2, 3, 3, 8, 0, 4};
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(cases[i].found, expected[i]) << cases[i].what;
    // The setting lives outside the array, so the former value is kept and put back for later
    // tests. EXPECT does not leave the function, so the restore is reached even after a mismatch.
    const bool was = setExactComparison(true);
    EXPECT_EQ(a.Scan("abc"), 3u) << "exact on";
    setExactComparison(was);
    EXPECT_EQ(a.Pos(), 5u) << "searches leave the cursor";

    a.Sort();
    const Array sorted = *a.Contents();
    // Kinds sort as nil, logical, number, date, string. Among strings, capitals come before small
    // letters and a prefix before the longer text.
    const Array expectedOrder{
        Value(),      Value(true),  Value(1.5),     Value(3), Value(Date::fromYmd(2020, 1, 2)),
        Value("ABC"), Value("abc"), Value("abcdef")};
    EXPECT_EQ(sorted, expectedOrder);
    EXPECT_EQ(a.Pos(), 5u);
    KivArray b(Value::array({Value(3), Value(2), Value(1)}));
    // Sorting starts at position 2: the leading 3 stays and only 2, 1 become 1, 2.
    b.Sort(2);
    EXPECT_EQ(*b.Contents(), (Array{Value(3), Value(1), Value(2)}));
}

}  // namespace
}  // namespace zorv
