// The format dialog over the fake volume service and over the Linux one.

#include "lib/zip/kiv_format_dialog.h"

#include <gtest/gtest.h>

#include "platform/volumes/fake_volumes.h"
#include "platform/volumes/linux_volumes.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

// Replaces the installed volume service with a fake that holds one drive of each of four types.
// The reference is taken before ownership moves into setVolumes, so it can be used only while that
// fake stays installed.
FakeVolumes& installFake() {
    auto fake = std::make_unique<FakeVolumes>();
    FakeVolumes& f = *fake;
    f.addDrive("A:\\", DRIVE_REMOVABLE);
    f.addDrive("C:\\", DRIVE_FIXED);
    f.addDrive("D:\\", DRIVE_CDROM);
    f.addDrive("E:\\", DRIVE_REMOTE);
    setVolumes(std::move(fake));
    return f;
}

TEST(KivFormatDialog, DriveNumbersAndOptions) {
    FakeVolumes& f = installFake();
    // The number counts drive letters from zero, so A is 0 and C is 2 in either case, with or
    // without colon and backslash. Options are 1 for neither switch, 2 for System alone and 0
    // whenever QuickFormat is set, even with System on.
    struct Case {
        const char* drive;
        bool quick, system;
        int number;
        uint32_t options;
    } cases[] = {{"c:\\", false, false, 2, 1},
                 {"A", true, false, 0, 0},
                 {"a:", false, true, 0, 2},
                 {"C", true, true, 2, 0}};
    for (const Case& c : cases) {
        KivFormatDialog d({}, Value(c.drive));
        d.QuickFormat = c.quick;
        d.System = c.system;
        f.answerFormat(0);
        EXPECT_TRUE(d.Show()) << c.drive;
        // Stops the test here, since back() on an empty list would be undefined.
        ASSERT_FALSE(f.formatCalls().empty());
        EXPECT_EQ(f.formatCalls().back().number, c.number) << c.drive;
        EXPECT_EQ(f.formatCalls().back().options, c.options) << c.drive;
    }
    EXPECT_EQ(KivFormatDialog({}, Value(5)).Drive, "A") << "a drive that is no text";
}

TEST(KivFormatDialog, UnsuitableDrivesAskNothing) {
    FakeVolumes& f = installFake();
    KivFormatDialog d({}, Value("C"));
    // Leaves 0x1234 behind as the last return code. The refused drives below must not disturb it,
    // which shows that they end before any format call.
    f.answerFormat(0x1234);
    EXPECT_TRUE(d.Show());
    // In turn a CD-ROM, a network drive, a letter that was never added and no letter at all.
    for (const char* drive : {"D", "e:\\", "Z", ""}) {
        d.Drive = drive;
        EXPECT_FALSE(d.Show()) << drive;
        EXPECT_EQ(d.LastReturnCode(), 0x1234u) << drive;
    }
    EXPECT_EQ(f.formatCalls().size(), 1u);
}

TEST(KivFormatDialog, SuccessOfEachAnswer) {
    // The sign alone does not decide success, because 0x10000 is positive and still fails while 7
    // passes. The code is the same 32 bits read as unsigned, so -2 becomes 4294967294.
    struct Case {
        int32_t answer;
        bool success;
        uint32_t code;
    } cases[] = {{0, true, 0},
                 {7, true, 7},
                 {-1, false, 4294967295u},
                 {-2, false, 4294967294u},
                 {-3, false, 4294967293u},
                 {0x10000, false, 0x10000},
                 {static_cast<int32_t>(0x80000001u), false, 0x80000001u}};
    for (const Case& c : cases) {
        FakeVolumes& f = installFake();
        KivFormatDialog d({}, Value("A"));
        // A dialog that was never shown counts as successful, so a caller can't use Success to
        // learn whether Show ran.
        EXPECT_TRUE(d.Success()) << "before the first Show";
        f.answerFormat(c.answer);
        EXPECT_EQ(d.Show(), c.success) << c.answer;
        EXPECT_EQ(d.Success(), c.success) << c.answer;
        EXPECT_EQ(d.LastReturnCode(), c.code) << c.answer;
    }
}

TEST(KivFormatDialog, NothingIsFormattedOnLinux) {
    const auto dir = test::tempDir();
    test::writeFile(dir / "sys" / "block" / "sdb" / "removable", "1\n");
    const auto info = test::writeFile(dir / "mountinfo",
                                      "1 0 8:1 / / rw - ext4 /dev/sda1 rw\n"
                                      "2 1 8:17 / /media/stick rw - vfat /dev/sdb rw\n");
    setVolumes(std::make_unique<LinuxVolumes>(test::osPath(info), test::osPath(dir / "sys")));
    // Two mounted folders, one on a device marked removable, and two drive names. Even the
    // removable one is refused.
    for (const char* drive : {"/", "/media/stick", "A", "C:\\"}) {
        KivFormatDialog d({}, Value(drive));
        EXPECT_FALSE(d.Show()) << drive;
    }
    KivFormatDialog d({}, Value("/"));
    d.Show();
    // 4294967293 is -3 read as unsigned, one of the failing codes in the table above.
    EXPECT_EQ(d.LastReturnCode(), 4294967293u) << "cannot format";
}

}  // namespace
}  // namespace zorv
