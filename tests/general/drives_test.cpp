/*
 * Tests drive functions on a system where a drive is a mount point and "/" is the first of them.
 * Since these calls deal with the working folder of the whole process, the tests enter a temporary
 * folder and check where they end up. Arguments that are not mount points, such as "C" or an
 * ordinary folder, must get an empty or false answer.
 */
#include "lib/general/drives.h"

#include <filesystem>

#include "lib/general/directory_stack.h"
#include "platform/runtime/text.h"
#include "tests/general/folder_guard.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;
using test::FolderGuard;

TEST(Drives, AllDrivesListsMountPointsAndLeavesTheFolder) {
    FolderGuard guard;
    FolderGuard::enter(test::tempDir());
    const auto drives = AllDrives();
    ASSERT_FALSE(drives.empty());
    EXPECT_EQ(drives.front(), std::make_pair(std::string("/"), std::string("/")));
    for (const auto& [text, drive] : drives) {
        EXPECT_EQ(text, drive);
        EXPECT_NE(drive, "/proc");  // kernel file systems are no drives
        EXPECT_NE(drive, "/sys");
    }
    // Strictly less, so the order ignores case and a mount point listed twice fails as well.
    for (size_t i = 1; i < drives.size(); ++i)
        EXPECT_LT(Upper(drives[i - 1].first), Upper(drives[i].first));
    EXPECT_EQ(FolderGuard::cwd(), test::tempDir().string());
}

TEST(Drives, CurDirectory) {
    FolderGuard guard;
    FolderGuard::enter(test::tempDir());
    // Without an argument the answer is the working folder; with one, the text must name a mount
    // point.
    EXPECT_EQ(CurDirectory(), test::tempDir().string());
    FolderGuard::enter("/");
    EXPECT_EQ(CurDirectory(), "/");
    EXPECT_EQ(CurDirectory(std::string_view("/")), "/");
    EXPECT_EQ(CurDirectory(std::string_view("C")), "");
    EXPECT_EQ(CurDirectory(std::string_view("/tmp/not-a-mount-point-here")), "");
}

TEST(Drives, RestDirectory) {
    FolderGuard guard;
    const fs::path dir = test::tempDir();
    fs::create_directories(dir / "sub");
    FolderGuard::enter(dir);
    // Only an absolute local path is accepted. The folder sub does exist, but its relative name is
    // refused, and a double slash at the front is refused although it starts with "/".
    for (const char* bad : {"sub", "C:\\DATA", "//server/share", "\\\\server\\share", ""}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(RestDirectory(bad));
        EXPECT_EQ(FolderGuard::cwd(), dir.string());
    }
    EXPECT_FALSE(RestDirectory((dir / "missing").string()));
    EXPECT_TRUE(RestDirectory((dir / "sub").string()));
    EXPECT_EQ(FolderGuard::cwd(), (dir / "sub").string());
}

TEST(Drives, IsDriveReadyKeepsTheFolder) {
    FolderGuard guard;
    FolderGuard::enter(test::tempDir());
    EXPECT_TRUE(IsDriveReady("/"));
    EXPECT_FALSE(IsDriveReady("C"));
    // An existing folder is not a drive unless something is mounted on it.
    EXPECT_FALSE(IsDriveReady(test::tempDir().string()));
    EXPECT_EQ(FolderGuard::cwd(), test::tempDir().string());
    // The check may not leave a saved folder behind for a later "<" to return to.
    EXPECT_EQ(dirStackDepth(), 0u);
}

TEST(Drives, IsDriveNetwork) {
    // Expects a root file system on a local disk.
    EXPECT_FALSE(IsDriveNetwork("/"));
    EXPECT_FALSE(IsDriveNetwork("C:\\"));
    EXPECT_FALSE(IsDriveNetwork("/not/mounted"));
}

}  // namespace
}  // namespace zorv
