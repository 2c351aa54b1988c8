/*
 * Checks where the documents and home folders are found, and how a path below the documents folder
 * is shortened to "MyDocs/" and back. HomeGuard gives each test its own home folder, so the real
 * one plays no part. PadCompress and PadExpand depend on the documents folder being there, which
 * is why the second test creates it halfway.
 */
#include "lib/general/shell_folders.h"

#include <filesystem>

#include "tests/general/home_guard.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;

TEST(ShellFolders, MyDocumentsWithAndWithoutTheFolder) {
    const fs::path home = test::tempDir() / "home";
    test::HomeGuard guard(home);
    EXPECT_EQ(GetMyDocuments(), "/");
    EXPECT_EQ(GetShellFolder(CSIDL_PERSONAL), "");
    // Asking for the folder does not create it. Only the call with true, next, does.
    EXPECT_FALSE(fs::exists(home / "Documents"));
    EXPECT_EQ(GetShellFolder(CSIDL_PERSONAL, true), (home / "Documents").string());
    EXPECT_TRUE(fs::is_directory(home / "Documents"));
    EXPECT_EQ(GetMyDocuments(), (home / "Documents").string() + "/");
    EXPECT_EQ(GetShellFolder(CSIDL_PROFILE), home.string());
    // An unknown folder number gives an empty text.
    EXPECT_EQ(GetShellFolder(0x7777), "");
}

TEST(ShellFolders, PadCompressAndExpand) {
    const fs::path home = test::tempDir() / "home";
    test::HomeGuard guard(home);
    const std::string docs = (home / "Documents").string() + "/";
    // Without a documents folder both leave paths alone.
    EXPECT_EQ(PadCompress("/a/b.txt"), "/a/b.txt");
    EXPECT_EQ(PadExpand("MyDocs/b.txt"), "MyDocs/b.txt");

    fs::create_directories(home / "Documents");
    const std::pair<std::string, std::string> compress[] = {
        {docs + "klant/data.dbf", "MyDocs/klant/data.dbf"},
        {"/elders/data.dbf", "/elders/data.dbf"},
        {docs, "MyDocs/"},
    };
    // Each pair is tried in both directions, so shortening loses nothing.
    for (const auto& [full, shortForm] : compress) {
        EXPECT_EQ(PadCompress(full), shortForm) << full;
        EXPECT_EQ(PadExpand(shortForm), full) << shortForm;
    }
    // A backslash after MyDocs is accepted too, but the word must stand at the start and in this
    // exact case.
    EXPECT_EQ(PadExpand("MyDocs\\oud.dbf"), docs + "oud.dbf");
    EXPECT_EQ(PadExpand("/C/MyDocs/X"), "/C/MyDocs/X");
    EXPECT_EQ(PadExpand("mydocs/x"), "mydocs/x");
}

}  // namespace
}  // namespace zorv
