/*
 * Checks the system queries against what uname() and geteuid() report, and the box that
 * EjectUSBDrive() shows for a path that is not a removable drive.
 */
#include "lib/general/system_info.h"

#include <gtest/gtest.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>

#include "tests/support/zorv_test.h"

using namespace zorv;

TEST(SystemInfo, VersionAndRights) {
    utsname u{};
    ASSERT_EQ(uname(&u), 0);
    // atoi() stops at the first character that is not a digit, so a release 5.15.0 compares as 5.
    EXPECT_EQ(OsVersionMajor(), std::atoi(u.release));
    EXPECT_GT(OsVersionMajor(), 0);
    if (geteuid() == 0) {
        EXPECT_TRUE(IsUserAnAdmin());
    }
}

TEST(SystemInfo, EjectOfWhatIsNoRemovableDrive) {
    struct Case {
        const char* drive;
        const char* root;
    } cases[] = {
        {"E", "E:\\"},
        {"E:\\", "E:\\"},
        {"E:", "E::\\"},
        {"/", "/"},
        {"/no/such/mount", "/no/such/mount"},
    };
    for (const auto& c : cases) {
        // Clearing drops the box of the previous row, without which the count of one below would
        // fail from the second row on.
        test::ui().clear();
        test::ui().answerBox(IDOK);
        EXPECT_TRUE(EjectUSBDrive(c.drive)) << c.drive;
        ASSERT_EQ(test::ui().boxes().size(), 1u) << c.drive;
        EXPECT_EQ(test::ui().boxes()[0].text,
                  std::string(c.root) + " is not a USB removable drive..");
        EXPECT_EQ(test::ui().boxes()[0].owner, nullptr);
    }
}
