// Temporary files and folders, configured folders, the wait cursor and percentages.

#include "lib/zip/kiv_system.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "lib/zip/kiv_private_temp_dir.h"
#include "platform/runtime/cp1252.h"
#include "platform/settings/settings.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;

TEST(KivSystem, TempFilesAreNewPrivateAndKept) {
    const fs::path dir = test::tempDir();
    std::string first, second;
    // The prefix is longer than three letters and is cut to zip, as the pattern below expects for
    // both files.
    ASSERT_TRUE(KivGetTempFile(first, "zipper", dir.string()));
    // A folder with a trailing slash must work too, without changing the parent path.
    ASSERT_TRUE(KivGetTempFile(second, "zip", dir.string() + "/"));
    EXPECT_NE(first, second);
    for (const std::string& name : {first, second}) {
        EXPECT_EQ(fs::path(name).parent_path(), dir);
        EXPECT_TRUE(std::regex_match(fs::path(name).filename().string(),
                                     std::regex("zip[0-9A-F]{1,4}\\.TMP")))
            << name;
        struct stat st {};
        // lstat looks at the name itself, so a link to a regular file would not pass the next
        // check.
        ASSERT_EQ(::lstat(name.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        // Access for the owner alone, and the file is empty but already there, which keeps the
        // name taken.
        EXPECT_EQ(st.st_mode & 0777, 0600u) << name;
        EXPECT_EQ(st.st_size, 0);
    }
    // The old content shows that a failed call leaves the output string alone.
    std::string missing = "untouched";
    EXPECT_FALSE(KivGetTempFile(missing, "Kiv", (dir / "no" / "such").string()));
    EXPECT_EQ(missing, "untouched");
}

TEST(KivSystem, TakenNamesAndLinksAreSkipped) {
    // The first name is a file, the second a link planted to a file elsewhere.
    const fs::path dir = test::tempDir() / "tmp";
    const fs::path target = test::writeFile(test::tempDir() / "victim", "keep");
    // Written before the links, because symlink creates no folder and this write is what puts tmp
    // in place.
    test::writeFile(dir / "KivFFFF.TMP", "taken");
    ASSERT_EQ(::symlink(target.c_str(), (dir / "Kiv0.TMP").c_str()), 0);
    // An existence test that follows links would call this name free, and a plain create would
    // then make the file nowhere.
    ASSERT_EQ(::symlink((dir / "nowhere").c_str(), (dir / "Kiv1.TMP").c_str()), 0);
    std::string got;
    // The search starts at 0xFFFF and wraps to 0 after it. FFFF, 0 and 1 are taken, so the fourth
    // try, 2, is the first that can be created.
    ASSERT_TRUE(kivCreateTempFile(got, "Kiv", dir.string(), 0xFFFF));
    EXPECT_EQ(fs::path(got).filename(), "Kiv2.TMP");
    EXPECT_EQ(test::readFile(target), "keep");
    EXPECT_EQ(test::readFile(dir / "KivFFFF.TMP"), "taken");
    EXPECT_FALSE(fs::exists(dir / "nowhere")) << "a dangling link is not followed either";
}

TEST(KivSystem, TempPathAndConfiguredFolders) {
    const char* old = std::getenv("TMPDIR");
    // The text is copied at once, because setenv and unsetenv may invalidate the pointer from
    // getenv. Later on the pointer serves just to tell an unset variable from an empty one.
    const std::string saved = old ? old : "";
    setenv("TMPDIR", "/var/tmp", 1);
    std::string p;
    EXPECT_TRUE(KivGetTempPath(p));
    EXPECT_EQ(p, "/var/tmp/");
    unsetenv("TMPDIR");
    EXPECT_TRUE(KivGetTempPath(p));
    EXPECT_EQ(p, "/tmp/");
    // A folder name of 301 characters is refused, and the result of the previous call must stay in
    // p.
    setenv("TMPDIR", ("/" + std::string(300, 'x')).c_str(), 1);
    EXPECT_FALSE(KivGetTempPath(p));
    EXPECT_EQ(p, "/tmp/") << "left alone";
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");

    // Without an entry in the settings both folders are empty, not guessed.
    EXPECT_EQ(KivGetWindowsDir(), "");
    EXPECT_EQ(KivGetSystemDir(), "");
    test::writeFile(fs::path(Settings::configDir()) / "zorv.ini",
                    "[Zip]\nWindowsFolder=/opt/win\nSystemFolder=/opt/win/system32\n");
    // The file was written after the settings were first read, so the new entries are seen only
    // once they are loaded again.
    Settings::instance().reload();
    EXPECT_EQ(KivGetWindowsDir(), "/opt/win");
    EXPECT_EQ(KivGetSystemDir(), "/opt/win/system32");
    // Removing the file and loading again takes the two folders out of the settings for the tests
    // that follow.
    fs::remove(fs::path(Settings::configDir()) / "zorv.ini");
    Settings::instance().reload();

    EXPECT_EQ(KivGetCurrentDir(), fs::current_path().string());
}

// TMPDIR, a parent folder and the working folder named outside ASCII: the
// temporary path, files and private folders land in that folder, the names
// handed back open it, and removing a private folder leaves the rest as it was.
TEST(KivSystem, TempFoldersNamedOutsideAscii) {
    const char* old = std::getenv("TMPDIR");
    const std::string saved = old ? old : "";
    // The first name fits code page 1252 and the second has letters outside it, so both kinds of
    // conversion are covered.
    for (const char* folder : {"café", "кириллица"}) {
        SCOPED_TRACE(folder);
        const fs::path os = test::tempDir() / folder;
        fs::create_directories(os);
        // The same folder in the form the library hands out. Names from the library are compared
        // with this one, and go through pathToUtf8 before they reach the file system.
        const std::string lib = pathFromUtf8(os.string());
        test::writeFile(os / "keep.txt", "keep");
        setenv("TMPDIR", os.c_str(), 1);
        std::string p;
        ASSERT_TRUE(KivGetTempPath(p));
        EXPECT_EQ(p, lib + "/");
        std::string file;
        // An empty folder argument means the temporary path, which is TMPDIR here.
        ASSERT_TRUE(KivGetTempFile(file, "zip", ""));
        EXPECT_TRUE(fs::is_regular_file(pathToUtf8(file).bytes())) << file;
        EXPECT_EQ(fs::path(pathToUtf8(file).bytes()).parent_path(), os);
        // Taken away so that the listing at the end of the round finds nothing but keep.txt.
        fs::remove(pathToUtf8(file).bytes());

        // An empty parent falls back to TMPDIR and the other names the same folder outright, so
        // both must land in os.
        for (const std::string& parent : {std::string(), lib}) {
            KivPrivateTempDir dir;
            ASSERT_TRUE(dir.Create(parent));
            const fs::path made = pathToUtf8(dir.Path()).bytes();
            EXPECT_EQ(made.parent_path(), os);
            ASSERT_TRUE(fs::is_directory(made)) << dir.Path();
            std::string inside;
            // Puts a file into the private folder, so that Remove has to deal with one that is not
            // empty.
            ASSERT_TRUE(KivGetTempFile(inside, "zip", dir.Path()));
            dir.Remove();
            EXPECT_FALSE(fs::exists(made));
        }
        // Removal must stop at the private folder. The neighbouring file left in place shows that
        // it did not climb to the parent.
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(os)) left.push_back(e.path().filename());
        EXPECT_EQ(left, std::vector<std::string>{"keep.txt"});

        // The working folder belongs to the whole process, so it is kept and set back before the
        // next round.
        const fs::path previous = fs::current_path();
        fs::current_path(os);
        EXPECT_EQ(KivGetCurrentDir(), lib);
        fs::current_path(previous);
    }
    if (old)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
}

TEST(KivSystem, WaitCursorGoesThroughTheUiService) {
    // The return value is the shape before the call, so the first gives the arrow and the second
    // the wait cursor that the first one set.
    EXPECT_EQ(KivCursorWait(), CursorShape::Arrow);
    EXPECT_EQ(KivCursorWait(), CursorShape::Wait);
    EXPECT_EQ(test::ui().cursor(), CursorShape::Wait);
    // The second call is passed on as well, although the cursor already has that shape.
    ASSERT_EQ(test::ui().callsOf(UiCall::Kind::Cursor).size(), 2u);
    EXPECT_EQ(test::ui().callsOf(UiCall::Kind::Cursor)[0].text, "wait");
}

TEST(KivSystem, Percentages) {
    // 80000000 times 100 is 8,000,000,000 and does not fit 32 bits, so the large cases fail if the
    // product is formed in that width. A total of 0 gives 0 instead of a division by zero, and 1
    // of 3 is cut down to 33.
    struct Case {
        uint32_t part, total, percent;
    } cases[] = {{50, 200, 25},
                 {0, 0, 0},
                 {80000000, 160000000, 50},
                 {10000000, 20000000, 50},
                 {4294967295u, 4294967295u, 100},
                 {7, 0, 0},
                 {1, 3, 33}};
    for (const Case& c : cases)
        EXPECT_EQ(KivGetPercent(c.part, c.total), c.percent) << c.part << "/" << c.total;
}

TEST(KivSystem, ByteCopies) {
    char target[8] = "xxxxxxx";
    EXPECT_EQ(KivPszCopy(target, "abc"), target);
    EXPECT_STREQ(target, "abc");
    // Five dashes and the closing zero. The copy writes the two letters without a terminator, so
    // the remaining dashes stay and the old zero still ends the text.
    char raw[6] = "-----";
    KivMemCopyString(raw, "ab");
    EXPECT_STREQ(raw, "ab---");
    // The offset counts bytes, whatever type the pointer has.
    EXPECT_EQ(reinterpret_cast<const char*>(KivAdd2Ptr(raw, 2)), raw + 2);
}

}  // namespace
}  // namespace zorv
