// Volume names of split sets in both forms.

#include "platform/zipdll/split_volume_names.h"

#include <gtest/gtest.h>

#include "tests/support/zorv_test.h"

namespace zorv::zipdll {
namespace {

TEST(SplitVolumeNames, PathOfVolumeN) {
    struct Case {
        const char* path;
        uint32_t n;
        bool last;
        const char* expected;
    };
    // Three digits at the end of the name select the numbered form; other names get .z01, .z02 and
    // so on, with .zip for the last. The extension's case is kept, .z99 is followed by .z100, and
    // dots in folder names do not count as extensions.
    const Case cases[] = {
        {"C:\\ARC\\DATA003.ZIP", 2, false, "C:\\ARC\\DATA002.ZIP"},
        {"C:\\ARC\\DATA003.ZIP", 3, true, "C:\\ARC\\DATA003.ZIP"},
        {"/srv/a.b/DATA001.ZIP", 12, false, "/srv/a.b/DATA012.ZIP"},
        {"/srv/set.zip", 1, false, "/srv/set.z01"},
        {"/srv/set.zip", 3, true, "/srv/set.zip"},
        {"/srv/set.z02", 3, true, "/srv/set.zip"},
        {"/srv/set.z02", 1, false, "/srv/set.z01"},
        {"/srv/SET.Z09", 10, false, "/srv/SET.Z10"},
        {"/srv/SET.Z09", 11, true, "/srv/SET.ZIP"},
        {"/srv/set.z99", 100, false, "/srv/set.z100"},
        {"/srv/noext", 2, false, "/srv/noext.z02"},
        {"/srv.d/x", 1, false, "/srv.d/x.z01"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(splitVolumePath(c.path, c.n, c.last), c.expected) << c.path << " " << c.n;
}

TEST(SplitVolumeNames, NumberedNameWithTheOtherFormBeside) {
    // backup123.zip is the last volume of a set of the second form when backup123.z01 is there.
    const auto dir = test::tempDir();
    // The answer depends on the disk: the same call gives backup001.zip at first and backup123.z01
    // once that file exists. The first check must therefore run before the write.
    const std::string last = (dir / "backup123.zip").string();
    EXPECT_EQ(splitVolumePath(last, 1, false), (dir / "backup001.zip").string());
    test::writeFile(dir / "backup123.z01", "volume");
    EXPECT_EQ(splitVolumePath(last, 1, false), (dir / "backup123.z01").string());
}

TEST(SplitVolumeNames, NumberOfAVolume) {
    // 0 means that the name carries no volume number. Digits in a folder name do not count, and
    // .z1 is one digit short.
    const std::pair<const char*, uint32_t> cases[] = {
        {"C:\\ARC\\DATA002.ZIP", 2},
        {"set.z07", 7},
        {"SET.Z12", 12},
        {"set.zip", 0},
        {"DATA.ZIP", 0},
        {"x.zed", 0},
        {"dir.003/file", 0},
        {"set.z1", 0},
    };
    for (const auto& [path, n] : cases) EXPECT_EQ(splitVolumeNumber(path), n) << path;
}

}  // namespace
}  // namespace zorv::zipdll
