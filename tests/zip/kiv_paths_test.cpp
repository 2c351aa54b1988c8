// File-name parts and joining, with "/" as the separator of this system.

#include "lib/zip/kiv_paths.h"

#include <gtest/gtest.h>

#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

TEST(KivPaths, NameParts) {
    // Folder, name and extension put together give the path back in every row. The extension
    // starts at the last dot behind the last separator, so a dot in a folder name does not count
    // and .cfg is all extension with an empty name. A colon splits off a drive just when a single
    // letter stands before it at the start, so notes:2024 is a plain name.
    struct Case {
        const char* path;
        const char* ext;
        const char* name;
        const char* folder;
    } cases[] = {
        {"/dir.x/file", "", "file", "/dir.x/"},
        {"/a/b.txt", ".txt", "b", "/a/"},
        {"/a/archive.tar.gz", ".gz", "archive.tar", "/a/"},
        {"/a/.cfg", ".cfg", "", "/a/"},
        {"C:\\a\\b.txt", ".txt", "b", "C:\\a\\"},
        {"C:b.zip", ".zip", "b", "C:"},
        {"/tmp/a:b.zip", ".zip", "a:b", "/tmp/"},
        {"notes:2024", "", "notes:2024", ""},
        {"plain", "", "plain", ""},
        {"", "", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(KivExtractFileExt(c.path), c.ext) << c.path;
        EXPECT_EQ(KivExtractFileName(c.path), c.name) << c.path;
        EXPECT_EQ(KivExtractFilePath(c.path), c.folder) << c.path;
    }
}

TEST(KivPaths, DriveParts) {
    // A drive needs a letter, a colon and something behind them, so C: alone gives nothing. A
    // server path keeps its share as well, but only when written with backslashes.
    struct Case {
        const char* path;
        const char* drive;
    } cases[] = {{"C:", ""},
                 {"C:x", "C:"},
                 {"C:\\a\\b", "C:"},
                 {"\\\\server\\share\\dir\\f", "\\\\server\\share"},
                 {"\\\\server\\share", "\\\\server\\share"},
                 {"\\\\server", "\\\\server"},
                 {"/home/a/b.zip", ""},
                 {"//server/share", ""},
                 {"1:abc", ""}};
    for (const Case& c : cases) EXPECT_EQ(KivExtractFileDrive(c.path), c.drive) << c.path;
}

TEST(KivPaths, JoiningFolderAndName) {
    // Exactly one separator ends up between the parts, whichever side brought it, and backslashes
    // become slashes. A trailing separator is dropped except after a root: /tmp/ with no name
    // gives /tmp, while / and C:/ keep theirs.
    struct Case {
        const char* dir;
        const char* name;
        const char* joined;
    } cases[] = {
        {"/tmp/", "/a.zip", "/tmp/a.zip"},
        {"C:\\temp\\", "\\a.zip", "C:/temp/a.zip"},
        {"/tmp", "a/b", "/tmp/a/b"},
        {"C:\\temp", "a/b", "C:/temp/a/b"},
        {"", "a.zip", "a.zip"},
        {"C:\\", "", "C:/"},
        {"/", "", "/"},
        {"/tmp/", "", "/tmp"},
        {"/tmp", "/a", "/tmp/a"},
        {"/", "a", "/a"},
        {"/tmp", "sub/", "/tmp/sub"},
        {"", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KivConcatDir(c.dir, c.name), c.joined) << c.dir << " + " << c.name;
    // Goes the opposite way to the joining above, and leaves a backslash that is already there.
    EXPECT_EQ(KivReplaceForwardSlash("a/b/c\\d"), "a\\b\\c\\d");
}

TEST(KivPaths, FolderTest) {
    const auto file = test::writeFile(test::tempDir() / "f.txt", "x");
    EXPECT_TRUE(KivIsDir(test::tempDir().string()));
    EXPECT_FALSE(KivIsDir(file.string()));
    EXPECT_FALSE(KivIsDir((test::tempDir() / "none").string()));
    // An empty name must not be taken for the working folder.
    EXPECT_FALSE(KivIsDir(""));
}

}  // namespace
}  // namespace zorv
