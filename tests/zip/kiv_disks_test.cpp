// Drives and disks: the Linux volume service over an injected mount table and
// sysfs, and the disk functions over the fake service.

#include "lib/zip/kiv_disks.h"

#include <gtest/gtest.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <filesystem>

#include "platform/runtime/cp1252.h"
#include "platform/volumes/fake_volumes.h"
#include "platform/volumes/linux_volumes.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;

// A mountinfo line for a mount point, type and source.
std::string mountLine(int id, const std::string& point, const std::string& type,
                      const std::string& source) {
    // The order is that of /proc/self/mountinfo: id, parent, device, root, mount point, options,
    // optional fields, a lone "-", then type, source and options. The dash matters because the
    // number of optional fields varies, so type and source can be found only by looking for it.
    return std::to_string(id) + " 1 0:" + std::to_string(id) + " / " + point +
           " rw,relatime shared:1 - " + type + " " + source + " rw\n";
}

TEST(KivDisks, DriveListFromTheMountTableAndSysfs) {
    const fs::path dir = test::tempDir();
    const fs::path sys = dir / "sys";
    // The removable flag belongs to the whole disk, while the table names the partition sdb1. The
    // partition folder inside sdb lets the service get from one to the other.
    test::writeFile(sys / "block" / "sdb" / "removable", "1\n");
    test::writeFile(sys / "block" / "sdb" / "sdb1" / "partition", "1\n");
    test::writeFile(sys / "block" / "sda" / "removable", "0\n");
    test::writeFile(sys / "block" / "sda" / "sda2" / "partition", "2\n");
    test::writeFile(sys / "block" / "sr0" / "removable", "1\n");
    // The table mixes the cases that need a decision: proc and sysfs must be left out, \040 is the
    // octal escape for a space, sda3 has no sysfs entry, and /mnt/share is mounted twice.
    const std::string table =
        mountLine(1, "/", "ext4", "/dev/sda2") + mountLine(2, "/proc", "proc", "proc") +
        mountLine(3, "/media/stick\\040one", "vfat", "/dev/sdb1") +
        mountLine(4, "/mnt/share", "nfs4", "server:/export") +
        mountLine(5, "/media/cdrom", "iso9660", "/dev/sr0") +
        mountLine(6, "/run/user", "tmpfs", "tmpfs") + mountLine(7, "/sys", "sysfs", "sysfs") +
        mountLine(8, "/home", "ext4", "/dev/sda3") +
        mountLine(9, "/mnt/share", "ext4", "/dev/sdb1");
    const fs::path info = test::writeFile(dir / "mountinfo", table);
    setVolumes(std::make_unique<LinuxVolumes>(test::osPath(info), test::osPath(sys)));

    const Array list = KivGetLogicalDrivesArray(false);
    // The second mount on /mnt/share covers the first, so it appears once, in the place of the
    // first, with type 2 from the removable sdb instead of 4 for the network. The disc gives 5
    // although sr0 is marked removable too, tmpfs gives 6, and /home counts as fixed, 3, without a
    // sysfs entry.
    const std::vector<std::pair<std::string, int>> expected = {
        {"/", 3},           {"/media/stick one/", 2},
        {"/mnt/share/", 2}, {"/media/cdrom/", 5},
        {"/run/user/", 6},  {"/home/", 3}};
    ASSERT_EQ(list.size(), expected.size());
    for (size_t i = 0; i < list.size(); ++i) {
        const ArrayPtr row = list[i].asArray();
        ASSERT_TRUE(row);
        ASSERT_EQ(row->size(), 2u);
        EXPECT_EQ((*row)[0].asString(), expected[i].first);
        EXPECT_EQ((*row)[1].asInteger(), expected[i].second) << expected[i].first;
    }
    // With true a row holds the root alone; with false, or no argument, the type follows it.
    const Array names = KivGetLogicalDrivesArray(true);
    ASSERT_EQ(names.size(), expected.size());
    EXPECT_EQ(names[1].asArray()->size(), 1u);

    // An NFS mount on its own point gives 4.
    test::writeFile(
        info, mountLine(1, "/", "ext4", "/dev/sda2") + mountLine(4, "/mnt/nfs", "nfs", "srv:/x"));
    // The file was rewritten under the service already installed, so this passes only if the table
    // is read again for each list.
    EXPECT_EQ((*KivGetLogicalDrivesArray()[1].asArray())[1].asInteger(), 4);

    // The cast to a reference throws if another kind of service is installed, so a wrong set-up
    // ends the test here.
    LinuxVolumes& v = dynamic_cast<LinuxVolumes&>(volumes());
    // The root is the listed mount point above the path, with a slash added. /etc/passwd falls
    // back to "/", and a path that does not start with a slash has no root.
    EXPECT_EQ(v.driveRoot("/mnt/nfs/deep/file.zip"), "/mnt/nfs/");
    EXPECT_EQ(v.driveRoot("/etc/passwd"), "/");
    EXPECT_EQ(v.driveRoot("C:\\x"), "");
    // The same NFS mount is listed as 4, but driveType answers 3, fixed.
    EXPECT_EQ(v.driveType("/mnt/nfs/deep"), 3u) << "split sets work everywhere";
}

// As in a chroot: nothing is mounted on "/", yet every absolute path has a
// drive, "/" where no listed mount point lies above it.
TEST(KivDisks, PathsUnderNoListedMountPoint) {
    const fs::path dir = test::tempDir();
    const std::string table = mountLine(1, "/proc", "proc", "proc") +
                              mountLine(2, "/sys", "sysfs", "sysfs") +
                              mountLine(3, "/work/shared/fixtures", "ext4", "/dev/vda");
    const fs::path info = test::writeFile(dir / "mountinfo", table);
    LinuxVolumes v(test::osPath(info), test::osPath(dir / "sys"));
    const struct {
        const char* path;
        const char* root;
    } cases[] = {
        {"/work/main/DATA.ZIP", "/"},
        {"/", "/"},
        {"/work/shared/fixtures/mdb/x.mdb", "/work/shared/fixtures/"},
        {"/work/shared/fixturesX/y", "/"},
        {"relative/DATA.ZIP", ""},
    };
    // A mount point matches at a folder border: fixturesX begins with the same letters as
    // fixtures, yet it lies outside it and belongs to "/". A relative path gives an empty root.
    for (const auto& c : cases) EXPECT_EQ(v.driveRoot(c.path), c.root) << c.path;
    const auto drives = v.drives();
    // "/" is added in front although the table lacks it, and proc and sysfs drop out, which leaves
    // two drives.
    ASSERT_EQ(drives.size(), 2u);
    EXPECT_EQ(drives[0].root, "/");
    EXPECT_EQ(drives[0].type, uint32_t{DRIVE_FIXED});
    EXPECT_EQ(drives[1].root, "/work/shared/fixtures/");
    // The free space of "/" is that of the file system holding it.
    struct statvfs st {};
    ASSERT_EQ(::statvfs("/", &st), 0);
    const auto space = v.space(v.driveRoot("/work/main/DATA.ZIP"));
    ASSERT_TRUE(space.has_value());
    // The total is compared and not the free space, which other processes could change between the
    // two calls. The cast makes the product 64 bits wide.
    EXPECT_EQ(space->total, uint64_t{st.f_frsize} * st.f_blocks);
}

// Mount points named outside ASCII (the table holds them in UTF-8): listed,
// found for a path under them and asked for their space by the name listed.
TEST(KivDisks, MountPointsNamedOutsideAscii) {
    const fs::path dir = test::tempDir();
    // "é" exists in code page 1252 and the Cyrillic letters do not, so the two names take
    // different ways through the conversion.
    const fs::path latin = dir / "café", cyrillic = dir / "кириллица";
    // The devices in the table are invented, but the folders must exist, because space() asks the
    // file system about them.
    fs::create_directories(latin);
    fs::create_directories(cyrillic);
    const fs::path info = test::writeFile(dir / "mountinfo",
                                          mountLine(1, "/", "ext4", "/dev/sda2") +
                                              mountLine(2, latin.string(), "ext4", "/dev/sdb1") +
                                              mountLine(3, cyrillic.string(), "ext4", "/dev/sdc1"));
    LinuxVolumes v(test::osPath(info), test::osPath(dir / "sys"));
    const auto drives = v.drives();
    ASSERT_EQ(drives.size(), 3u);
    for (const fs::path& point : {latin, cyrillic}) {
        SCOPED_TRACE(point.string());
        // Drives are listed under the converted name, not the UTF-8 bytes of the table. That same
        // converted string must work for driveRoot and space.
        const std::string root = pathFromUtf8(point.string()) + "/";
        EXPECT_TRUE(std::any_of(drives.begin(), drives.end(),
                                [&](const DriveInfo& d) { return d.root == root; }));
        EXPECT_EQ(v.driveRoot(root + "sub/a.zip"), root);
        EXPECT_TRUE(v.space(root).has_value());
    }
}

TEST(KivDisks, RealFolderSizesAreHeldAtTheFileRange) {
    // Removes the service an earlier test may have installed, so the figures below come from the
    // real file system.
    setVolumes(nullptr);
    const std::string root = test::tempDir().string();
    struct statvfs st {};
    ASSERT_EQ(::statvfs(root.c_str(), &st), 0);
    const uint64_t total = uint64_t{st.f_frsize} * st.f_blocks;
    // KivGetDiskSize stops at 2^31 - 1, while KivDiskSize returns the full 64-bit total. The free
    // space is only checked for its range, since it may change while the test runs.
    EXPECT_EQ(KivGetDiskSize(root), std::min<uint64_t>(total, 2147483647));
    EXPECT_LE(KivGetDiskFree(root), 2147483647u);
    EXPECT_GT(KivGetDiskFree(root), 0u);
    ASSERT_TRUE(KivDiskSize(root).has_value());
    EXPECT_EQ(*KivDiskSize(root), total) << "not held";
    // The two families fail differently: the capped functions return 0, KivDiskSize returns no
    // value.
    EXPECT_EQ(KivGetDiskFree((test::tempDir() / "none").string()), 0u);
    EXPECT_FALSE(KivDiskSize("Q:").has_value());
    EXPECT_FALSE(KivDiskSize("").has_value());
    EXPECT_FALSE(KivSetDiskLabel(root, "PKBACK# 001")) << "labels are never set";
    EXPECT_FALSE(volumes().label(root).has_value());
}

TEST(KivDisks, FakeDrivesBehindTheDiskFunctions) {
    auto fake = std::make_unique<FakeVolumes>();
    // Taken before the pointer is moved away. It stays valid only while the service is installed,
    // so setVolumes must not be called again before the last use of f.
    FakeVolumes& f = *fake;
    f.addDrive("A:\\", DRIVE_REMOVABLE, {"DISK1", DiskSpace{1457664, 1000}, true});
    f.addDrive("C:\\", DRIVE_FIXED, {"SYSTEM", DiskSpace{8000000000ull, 5000000000ull}, true});
    setVolumes(std::move(fake));
    struct Case {
        const char* root;
        uint32_t free, size;
    } cases[] = {{"A:\\", 1000, 1457664}, {"C:\\", 2147483647, 2147483647}, {"D:\\", 0, 0}};
    // DiskSpace holds the total first, then the free bytes. Both figures of C: exceed 2147483647
    // and are held there; D: was not added and gives 0.
    for (const Case& c : cases) {
        EXPECT_EQ(KivGetDiskFree(c.root), c.free) << c.root;
        EXPECT_EQ(KivGetDiskSize(c.root), c.size) << c.root;
    }
    // A bare letter in either case, or a path on the drive, leads to the same root.
    EXPECT_EQ(KivDiskSize("c"), 8000000000ull);
    EXPECT_EQ(KivDiskSize("C:\\temp"), 8000000000ull);
    EXPECT_FALSE(KivDiskSize("D").has_value());
    EXPECT_TRUE(KivSetDiskLabel("a:", "PKBACK# 002"));
    EXPECT_EQ(f.label("A:\\"), "PKBACK# 002");
    EXPECT_FALSE(KivSetDiskLabel("", "X"));
    // The drive stays but loses its label and space, as when the disk is taken out: setting a
    // label fails and the free space reads 0.
    f.swapDisk("A:\\", {std::nullopt, std::nullopt, true});
    EXPECT_FALSE(KivSetDiskLabel("A", "X")) << "no disk in the drive";
    EXPECT_EQ(KivGetDiskFree("A:\\"), 0u);
}

}  // namespace
}  // namespace zorv
