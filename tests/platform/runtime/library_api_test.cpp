/*
 * Tables of function pointers are filled from a shared library when first asked for. Each table
 * type lists its functions and binds them, and may add a start step; LibraryApi loads the library,
 * runs these and hands out the finished table or null with a reason. Later calls return the same
 * table, even from several threads, until another library is chosen.
 */
#include "platform/runtime/library_api.h"

#include <gtest/gtest.h>
#include <math.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

// Declared only to give the absent function its type.
extern "C" float zorv_no_such_function(float);

namespace zorv {
namespace {

// One list yields both the members and their binding, so a function added here can't be declared
// without being bound.
#define TEST_MATH_FUNCTIONS(X) \
    X(cosf)                    \
    X(sqrtf)

struct MathApi {
    // The members take their types from the declarations in math.h, which is why the header is
    // included.
    TEST_MATH_FUNCTIONS(ZORV_LIBRARY_MEMBER)
    bool bind(SharedLibrary& library) { return true TEST_MATH_FUNCTIONS(ZORV_LIBRARY_BIND); }
};

#define TEST_MISSING_FUNCTIONS(X) \
    X(cosf)                       \
    X(zorv_no_such_function)

struct MissingApi {
    TEST_MISSING_FUNCTIONS(ZORV_LIBRARY_MEMBER)
    bool bind(SharedLibrary& library) { return true TEST_MISSING_FUNCTIONS(ZORV_LIBRARY_BIND); }
};

// Atomic because start may be entered from several threads if the once-only rule fails, and the
// count must still be right.
std::atomic<int> starts{0};
std::string startResult;

struct StartedApi {
    TEST_MATH_FUNCTIONS(ZORV_LIBRARY_MEMBER)
    bool bind(SharedLibrary& library) { return true TEST_MATH_FUNCTIONS(ZORV_LIBRARY_BIND); }
    std::string start() {
        ++starts;
        return startResult;
    }
};

TEST(LibraryApi, LoadsTheListedFunctionsOnFirstUse) {
    LibraryApi<MathApi> tables("libm.so.6");
    std::string error;
    const MathApi* m = tables.get(error);
    ASSERT_NE(m, nullptr) << error;
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_FLOAT_EQ(m->cosf(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(m->sqrtf(9.0f), 3.0f);
    EXPECT_EQ(tables.get(error), m);
    // loaded() gives the table that get() has already produced, without an error argument.
    EXPECT_EQ(&tables.loaded(), m);
}

TEST(LibraryApi, AMissingLibraryOrFunctionGivesItsReason) {
    std::string error;
    LibraryApi<MathApi> absent("libzorv-absent.so.0");
    EXPECT_EQ(absent.get(error), nullptr);
    EXPECT_NE(error.find("libzorv-absent.so.0"), std::string::npos) << error;

    error.clear();
    // The library itself opens and cosf is found, so only the second name can cause the failure.
    LibraryApi<MissingApi> incomplete("libm.so.6");
    EXPECT_EQ(incomplete.get(error), nullptr);
    EXPECT_NE(error.find("has no function zorv_no_such_function"), std::string::npos) << error;
}

TEST(LibraryApi, TheStartStepRunsOnceAndItsFailureIsTheReason) {
    starts = 0;
    startResult = "";
    LibraryApi<StartedApi> tables("libm.so.6");
    // Sized before the threads start, so the references they hold to its elements stay valid.
    std::vector<const StartedApi*> seen(8, nullptr);
    {
        // Leaving this block joins the threads, so the results can be read afterwards without a
        // lock.
        std::vector<std::jthread> threads;
        for (auto& s : seen)
            threads.emplace_back([&tables, &s] {
                std::string error;
                s = tables.get(error);
            });
    }
    ASSERT_NE(seen[0], nullptr);
    for (const StartedApi* s : seen) EXPECT_EQ(s, seen[0]);
    EXPECT_EQ(starts, 1);

    // Text returned by start makes get() fail and becomes the caller's error.
    startResult = "could not start";
    LibraryApi<StartedApi> failing("libm.so.6");
    std::string error;
    EXPECT_EQ(failing.get(error), nullptr);
    EXPECT_EQ(error, "could not start");
    // One run for the first table and one for the failing table.
    EXPECT_EQ(starts, 2);
}

TEST(LibraryApi, TheTestHookSwitchesAtAnyTimeAndEarlierTablesStay) {
    LibraryApi<MathApi> tables("libm.so.6");
    std::string error;
    const MathApi* first = tables.get(error);
    ASSERT_NE(first, nullptr) << error;

    tables.useLibrary("libzorv-absent.so.0");
    EXPECT_EQ(tables.get(error), nullptr);
    EXPECT_NE(error.find("libzorv-absent.so.0"), std::string::npos) << error;
    // The pointer obtained before the switch must still work, so neither its table nor its library
    // may be released.
    EXPECT_FLOAT_EQ(first->sqrtf(4.0f), 2.0f);
    // A failed load leaves the last good table in place.
    EXPECT_EQ(&tables.loaded(), first);

    error.clear();
    tables.useLibrary("");
    const MathApi* again = tables.get(error);
    ASSERT_NE(again, nullptr) << error;
    // Loading after a switch builds a new table and doesn't reuse the old one, which callers may
    // still hold.
    EXPECT_NE(again, first);
    EXPECT_FLOAT_EQ(again->cosf(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(first->cosf(0.0f), 1.0f);
}

}  // namespace
}  // namespace zorv
