/*
 * Paths are split as plain text, while questions about folders and files go to the real file
 * system. The splitting tests therefore need nothing on disk, but the others build a temporary
 * tree and move the working folder into it, with a guard object in place first. Returned folders
 * end in a separator, and an empty text means that there is no answer.
 */
#include "lib/general/paths.h"

#include <filesystem>

#include "tests/general/folder_guard.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;
using test::FolderGuard;

struct PartCase {
    const char* path;
    const char* dir;
    const char* name;
    const char* ext;
};

// The cut falls after the last slash or backslash, so folder and name joined together give the
// original path. The extension comes after the last dot of the name alone: c.tar.gz gives gz, and
// the dot in /data.oud/leesmij gives nothing.
TEST(Paths, TakesPathsApartOnEitherSeparator) {
    const PartCase cases[] = {
        {"/data/klant.dbf", "/data/", "klant.dbf", "dbf"},
        {"C:\\DATA\\KLANT.DBF", "C:\\DATA\\", "KLANT.DBF", "DBF"},
        {"KLANT.DBF", "", "KLANT.DBF", "DBF"},
        {"KLANT.dbf", "", "KLANT.dbf", "dbf"},
        {"a/b/c.tar.gz", "a/b/", "c.tar.gz", "gz"},
        {"/data.oud/leesmij", "/data.oud/", "leesmij", ""},
        {"C:\\DATA.OUD\\LEESMIJ", "C:\\DATA.OUD\\", "LEESMIJ", ""},
        {"mixed\\dir/file.TXT", "mixed\\dir/", "file.TXT", "TXT"},
        {"/data/", "/data/", "", ""},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(LeesAlleenFileDir(c.path), c.dir);
        EXPECT_EQ(LeesAlleenFileNm(c.path), c.name);
        EXPECT_EQ(LeesAlleenFileExt(c.path), c.ext);
    }
}

TEST(Paths, CurDriveDirIsTheWorkingFolderWithSlash) {
    FolderGuard guard;
    const fs::path dir = test::tempDir() / "werk map";
    fs::create_directories(dir);
    FolderGuard::enter(dir);
    EXPECT_EQ(CurDriveDir(), dir.string() + "/");
    FolderGuard::enter("/");
    // The root already ends in a slash and must not get a second one.
    EXPECT_EQ(CurDriveDir(), "/");
}

TEST(Paths, CurDriveDirWithADriveLetterGivesNothingAndStays) {
    FolderGuard guard;
    FolderGuard::enter(test::tempDir());
    const std::string before = FolderGuard::cwd();
    for (const char* drive : {"C", "C:", "Q:\\", "", "relative/dir"}) {
        SCOPED_TRACE(drive);
        // The string_view selects the version that takes a drive; none of these texts names a
        // mount point.
        EXPECT_EQ(CurDriveDir(std::string_view(drive)), "");
    }
    EXPECT_EQ(FolderGuard::cwd(), before);
}

TEST(Paths, CurDriveDirOfTheRootMountGivesItsCurrentFolder) {
    FolderGuard guard;
    FolderGuard::enter(test::tempDir());
    // The root is always a mount point; the working folder lies on it or on a mount below it.
    const std::string root = CurDriveDir(std::string_view("/"));
    // Which folder comes back depends on the machine's mounts, so only its form is checked.
    ASSERT_FALSE(root.empty());
    EXPECT_EQ(root.back(), '/');
    EXPECT_EQ(FolderGuard::cwd(), test::tempDir().string());
}

TEST(Paths, IsDirAndFileCurDir) {
    FolderGuard guard;
    const fs::path dir = test::tempDir();
    test::writeFile(dir / "klant.dbf", "x");
    fs::create_directories(dir / "sub");
    FolderGuard::enter(dir);
    EXPECT_TRUE(IsDir(dir.string()));
    EXPECT_TRUE(IsDir(dir.string() + "/"));
    EXPECT_TRUE(IsDir("sub"));
    EXPECT_FALSE(IsDir("klant.dbf"));
    EXPECT_FALSE(IsDir("missing"));
    EXPECT_FALSE(IsDir(""));
    EXPECT_FALSE(IsDir("C:"));

    EXPECT_TRUE(FileCurDir("klant.dbf"));
    EXPECT_FALSE(FileCurDir("KLANT.DBF"));  // names keep their case
    // An existing folder is not accepted as a file.
    EXPECT_FALSE(FileCurDir("sub"));
    EXPECT_FALSE(FileCurDir("missing.dbf"));
    EXPECT_FALSE(FileCurDir(""));
}

TEST(Paths, AccentedNamesCrossTheFileSystemBoundary) {
    FolderGuard guard;
    const fs::path dir = test::tempDir();
    fs::create_directories(dir / "caf\xC3\xA9");  // UTF-8 on disk
    test::writeFile(dir / "caf\xC3\xA9" / "r\xC3\xA9sum\xC3\xA9.txt", "x");
    // The same folder has one byte for é here and two on disk, so each call has to convert.
    const std::string ansiDir = dir.string() + "/caf\xE9";  // Windows-1252 inside
    EXPECT_TRUE(IsDir(ansiDir));
    FolderGuard::enter(dir / "caf\xC3\xA9");
    EXPECT_EQ(CurDriveDir(), ansiDir + "/");
    EXPECT_TRUE(FileCurDir("r\xE9sum\xE9.txt"));
}

// A slash at the end makes no difference to the parent. A folder that doesn't exist gives an empty
// text, and so does the root, which has nothing above it.
TEST(Paths, LeesHogereDir) {
    const fs::path dir = test::tempDir();
    fs::create_directories(dir / "data" / "klant");
    const std::string base = dir.string();
    EXPECT_EQ(LeesHogereDir(base + "/data/klant/"), base + "/data/");
    EXPECT_EQ(LeesHogereDir(base + "/data/klant"), base + "/data/");
    EXPECT_EQ(LeesHogereDir(base + "/missing"), "");
    EXPECT_EQ(LeesHogereDir("/tmp"), "/");
    EXPECT_EQ(LeesHogereDir("/"), "");
}

}  // namespace
}  // namespace zorv
