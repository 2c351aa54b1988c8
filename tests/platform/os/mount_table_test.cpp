/*
 * Checks that mount points read from a mountinfo table come back in table order, with their file
 * system type and with the names the file system itself uses.
 */
#include "platform/os/mount_table.h"

#include <gtest/gtest.h>

#include "platform/runtime/cp1252.h"
#include "tests/support/outside_ascii.h"
#include "tests/support/zorv_test.h"

using namespace zorv;

TEST(OsMountTable, MountPointsKeepTheirNames) {
    const struct {
        const char* written;  // as mountinfo escapes it
        std::string point;    // as the file system spells it
    } cases[] = {
        {"/media/a\\040b", "/media/a b"},
        {"/media/café", std::string("/media/") + test::kLatinName},
        {"/media/кириллица", std::string("/media/") + test::kCyrillicName},
    };
    std::string table;
    int id = 1;
    for (const auto& c : cases) {
        const std::string n = std::to_string(id++);
        // The first entry becomes "1 1 0:1 / /media/a\040b rw,relatime shared:1 - ext4 /dev/sdb1
        // rw". The type is the field after the lone dash.
        table += n + " 1 0:" + n + " / " + c.written + " rw,relatime shared:1 - ext4 /dev/sdb" + n +
                 " rw\n";
    }
    const auto info = test::writeFile(test::tempDir() / "mountinfo", table);
    const std::vector<MountEntry> mounts = readMountTable(test::osPath(info));
    // The loop below uses one index for both lists, so their sizes must agree first.
    ASSERT_EQ(mounts.size(), std::size(cases));
    for (size_t i = 0; i < mounts.size(); ++i) {
        SCOPED_TRACE(cases[i].written);
        EXPECT_EQ(pathToUtf8(mounts[i].point).bytes(), cases[i].point);
        EXPECT_EQ(mounts[i].type, "ext4");
    }
}
