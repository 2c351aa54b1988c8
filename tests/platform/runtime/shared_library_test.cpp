/*
 * Loads the system's maths library through a list of candidate names and binds one of its
 * functions to a typed pointer, then checks that failures name what was missing.
 */
#include "platform/runtime/shared_library.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

TEST(SharedLibrary, FirstNameThatLoadsGivesCallableFunctions) {
    // The absent first name has to be passed over, and its failure must not linger in error() once
    // libm.so.6 has loaded.
    SharedLibrary m({"libzorv-absent.so.0", "libm.so.6"});
    ASSERT_TRUE(m.loaded()) << m.error();
    double (*cosine)(double) = nullptr;
    ASSERT_TRUE(m.bind(cosine, "cos"));
    EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
    EXPECT_TRUE(m.error().empty());
}

TEST(SharedLibrary, MissingLibraryAndSymbolAreExplained) {
    SharedLibrary absent({"libzorv-absent.so.0"});
    EXPECT_FALSE(absent.loaded());
    EXPECT_NE(absent.error().find("libzorv-absent.so.0"), std::string::npos) << absent.error();
    EXPECT_EQ(absent.symbol("cos"), nullptr);

    SharedLibrary m({"libm.so.6"});
    void (*none)() = nullptr;
    EXPECT_FALSE(m.bind(none, "zorv_no_such_function"));
    EXPECT_EQ(none, nullptr);
    EXPECT_NE(m.error().find("zorv_no_such_function"), std::string::npos) << m.error();
}

}  // namespace
}  // namespace zorv
