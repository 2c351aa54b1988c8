/*
 * Checks the shell-style codes for opening and printing when a viewer runs, is missing or cannot
 * be executed, and when PATH holds no desktop helper.
 */
#include "platform/os/desktop.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>

#include "tests/support/zorv_test.h"

using namespace zorv;

TEST(OsDesktop, ProgramsThatCannotStartGiveTheShellsCodes) {
    EXPECT_EQ(desktopOpenWith("/no/such/viewer", "x"), 2);
    const auto plain = test::writeFile(test::tempDir() / "viewer", "no program");
    ::chmod(plain.c_str(), 0644);
    // The file exists but mode 0644 has no execute bit, which gives 11 instead of the 2 for a
    // missing path.
    EXPECT_EQ(desktopOpenWith(plain.string(), "x"), 11);
    EXPECT_EQ(desktopOpenWith("true", "x"), kShellOk);
}

TEST(OsDesktop, WithoutTheDesktopHelpersNothingIsAssociated) {
    const std::string oldPath = std::getenv("PATH");
    setenv("PATH", test::tempDir().c_str(), 1);
    EXPECT_EQ(desktopOpen("/etc/hostname"), 31);
    EXPECT_EQ(desktopPrint("/etc/hostname"), 31);
    setenv("PATH", oldPath.c_str(), 1);
}
