/*
 * Runs the listing, name-check, delete and search functions on real files in a temporary folder.
 * The fixture makes that folder the working folder before each test, so relative masks are
 * resolved there. Tests write files, call a function, and compare the returned names or what is
 * left on disk. Names are UTF-8 bytes on disk but Windows-1252 text in the lists, so some tests
 * convert before they compare.
 */
#include "lib/general/dir_listing.h"

#include <algorithm>
#include <filesystem>

#include "lib/general/paths.h"
#include "platform/runtime/cp1252.h"
#include "tests/general/folder_guard.h"
#include "tests/general/folder_names.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;
using test::FolderGuard;
using Names = std::vector<std::string>;

// Joins folder and name of each row and makes the path relative to base: folder base/b/deep/ with
// name d.txt gives b/deep/d.txt. Row order is kept, because the callers check the order of the
// walk.
std::vector<std::string> found(const std::vector<FoundFile>& rows, const fs::path& base) {
    std::vector<std::string> out;
    for (const auto& r : rows)
        out.push_back(fs::relative(fs::path(r.folder) / r.name, base).string());
    return out;
}

class DirListing : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test::tempDir();
        FolderGuard::enter(dir_);
    }
    FolderGuard guard_;
    fs::path dir_;
};

TEST_F(DirListing, FileListAndSubDirList) {
    test::writeFile(dir_ / "klant.dbf", "");
    test::writeFile(dir_ / "Order.DBF", "");
    test::writeFile(dir_ / "note.txt", "");
    test::writeFile(dir_ / ".verborgen", "");
    fs::create_directories(dir_ / "data");
    fs::create_directories(dir_ / ".hidden");
    // Sorted capitals, without folders and without names that start with a dot.
    EXPECT_EQ(FileList(), (Names{"KLANT.DBF", "NOTE.TXT", "ORDER.DBF"}));
    EXPECT_EQ(FileList("*.dbf"), (Names{"KLANT.DBF", "ORDER.DBF"}));
    EXPECT_EQ(FileList("*.none"), Names{});
    test::writeFile(dir_ / "caf\xC3\xA9.txt", "");  // UTF-8 on disk, Windows-1252 in the list
    // Case is ignored in the mask too. The two bytes C3 A9 come back as the single byte C9, the
    // capital of E9.
    EXPECT_EQ(FileList("*.TXT"), (Names{"CAF\xC9.TXT", "NOTE.TXT"}));
    EXPECT_EQ(SubDirList(), (Names{"..", "DATA"}));
}

TEST(ValidFileName, Table) {
    // The 8.3 rule: at most eight characters, then at most one dot with at most three more.
    // ABCDEFGHI has nine and fails. An empty name passes, and so does an empty part before the
    // dot.
    const std::pair<const char*, bool> cases[] = {
        {"AUTOEXEC.BAT", true},
        {"readme", true},
        {".txt", true},
        {"A_~$!#.{}@", true},
        {"ABCDEFGHI", false},
        {"ABCDEFGHI.TX", false},
        {"A.TEXT", false},
        {"MY FILE.TXT", false},
        {"A.B.C", false},
        {"ABCDEFGH.TXTX", false},
        {"ABCDEFGHIJKLM", false},
        {"caf\xE9.txt", false},
        {"", true},
    };
    for (const auto& [name, valid] : cases) EXPECT_EQ(ValidFileName(name), valid) << name;
}

TEST_F(DirListing, DelFilesInAnotherFolder) {
    test::writeFile(dir_ / "other" / "a.bak", "");
    test::writeFile(dir_ / "other" / "b.BAK", "");
    test::writeFile(dir_ / "other" / "keep.txt", "");
    test::writeFile(dir_ / "a.bak", "");
    // Only the folder in the mask is touched, so a.bak in the working folder survives. The answer
    // tells whether a file was deleted: the same call is false the second time.
    EXPECT_TRUE(DelFiles("other/*.bak"));
    EXPECT_FALSE(fs::exists(dir_ / "other" / "a.bak"));
    EXPECT_FALSE(fs::exists(dir_ / "other" / "b.BAK"));
    EXPECT_TRUE(fs::exists(dir_ / "other" / "keep.txt"));
    EXPECT_TRUE(fs::exists(dir_ / "a.bak"));
    EXPECT_FALSE(DelFiles("other/*.bak"));
}

// Names outside Windows-1252 and names that are not UTF-8 are held as kept
// characters: a mask never folds or splits them, so a letter that differs
// from another only in a byte that Windows-1252 would case-fold (业/上, К/Њ,
// М/Ќ, О/Ў) is never taken for it, and "?" stands for one whole character.
TEST_F(DirListing, DelFilesTouchesOnlyTheNamesItMatches) {
    struct Case {
        const char* mask;  // UTF-8, or bytes that are not UTF-8
        Names deleted;
        Names kept;
    };
    // In Windows-1252 the bytes 9A and 8A are a small and a capital letter, so folding the last
    // byte of the first name would give the second. In the "a?" row three UTF-8 bytes count as one
    // character, but FF FE count as two.
    const Case cases[] = {
        {"\xE4\xB8\x9A*.txt", {"\xE4\xB8\x9A.txt"}, {"\xE4\xB8\x8A.txt", "keep.txt"}},  // 业 / 上
        {"\xD0\x9A*.txt", {"\xD0\x9A.txt"}, {"\xD0\x8A.txt"}},                          // К / Њ
        {"\xD0\x9C*.txt", {"\xD0\x9C.txt"}, {"\xD0\x8C.txt"}},                          // М / Ќ
        {"\xD0\x9E*.txt", {"\xD0\x9E.txt"}, {"\xD0\x8E.txt"}},                          // О / Ў
        {"a?.txt", {"a\xFF.txt", "ab.txt", "a\xE4\xB8\x9A.txt"}, {"a\xFF\xFE.txt", "abcd.txt"}},
        {"caf\xE9*", {"caf\xE9.txt"}, {"caf\xC3\xA9.txt", "CAF\xC3\x89.txt"}},
        {"caf\xC3\xA9*", {"caf\xC3\xA9.txt", "CAF\xC3\x89.txt"}, {"caf\xE9.txt"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mask);
        const fs::path dir = dir_ / ("case" + std::to_string(++n));
        for (const auto& name : c.deleted) test::writeFile(dir / name, "x");
        for (const auto& name : c.kept) test::writeFile(dir / name, "x");
        Names all = c.deleted;
        all.insert(all.end(), c.kept.begin(), c.kept.end());
        std::sort(all.begin(), all.end());
        // Stops here if the file system did not store the names byte for byte; the checks after
        // the delete would then prove nothing.
        ASSERT_EQ(test::namesIn(dir), all);
        const std::string mask = pathFromUtf8(dir.string()) + "/" + pathFromUtf8(c.mask);
        EXPECT_TRUE(DelFiles(mask));
        Names kept = c.kept;
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(test::namesIn(dir), kept);
        EXPECT_FALSE(DelFiles(mask));
    }
}

// FileList shows names in capitals: the kept letters keep their own bytes.
TEST_F(DirListing, FileListShowsEveryNameOfItsOwn) {
    // Folding 9A to 8A would give the first two names the same text, so all seven must come back
    // distinct.
    const Names onDisk = {"\xE4\xB8\x9A.txt", "\xE4\xB8\x8A.txt", "\xD0\x9A.txt",   "\xD0\x8A.txt",
                          "\xE6\x97\xA5.txt", "a\xFF.txt",        "caf\xC3\xA9.txt"};
    for (const auto& name : onDisk) test::writeFile(dir_ / name, "");
    Names shown;
    for (const auto& name : FileList("*.txt")) shown.push_back(pathToUtf8(name).bytes());
    std::sort(shown.begin(), shown.end());
    Names expected = {"\xE4\xB8\x9A.TXT", "\xE4\xB8\x8A.TXT", "\xD0\x9A.TXT",   "\xD0\x8A.TXT",
                      "\xE6\x97\xA5.TXT", "A\xFF.TXT",        "CAF\xC3\x89.TXT"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(shown, expected);
}

TEST_F(DirListing, FindFilesDepthFirst) {
    test::writeFile(dir_ / "z.txt", "");
    test::writeFile(dir_ / "b" / "b1.TXT", "");
    test::writeFile(dir_ / "b" / "deep" / "d.txt", "");
    test::writeFile(dir_ / "a" / "a1.txt", "");
    test::writeFile(dir_ / "a" / "skip.dat", "");
    test::writeFile(dir_ / ".hidden" / "h.txt", "");
    // Files of a folder come before those of its subfolders, and subfolders go by name. Names keep
    // their case, unlike in FileList.
    const Names expected{"z.txt", "a/a1.txt", "b/b1.TXT", "b/deep/d.txt"};
    EXPECT_EQ(found(FindFiles("*.txt", dir_.string()), dir_), expected);
    EXPECT_EQ(found(FindFiles("*.txt", "  "), dir_), expected);  // blank start: the working folder
    // The start already ends in a slash; the folder in the row must not get a second one.
    const auto rows = FindFiles("d.txt", dir_.string() + "/");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].folder, dir_.string() + "/b/deep/");
    EXPECT_TRUE(FindFiles("*.none", dir_.string()).empty());
    EXPECT_TRUE(test::ui().callsOf(UiCall::Kind::Status).empty());
    EXPECT_GE(test::ui().pumps(), 4);
}

TEST_F(DirListing, FindFilesShowsProgressOnOneStatusLine) {
    test::writeFile(dir_ / "sub" / "x.txt", "");
    FindFiles("*.txt", dir_.string(), "PROGRESS");
    const auto status = test::ui().callsOf(UiCall::Kind::Status);
    // Two folders give one call each, and a last call with empty text closes the progress.
    ASSERT_EQ(status.size(), 3u);
    for (const auto& s : status) EXPECT_EQ(s.caption, "Zoeken *.txt");
    EXPECT_EQ(status[0].text, dir_.string() + "/");
    EXPECT_EQ(status[1].text, dir_.string() + "/sub/");
    EXPECT_EQ(status[2].text, "");
}

TEST_F(DirListing, FindFilesDoesNotFollowALinkedFolderLoop) {
    test::writeFile(dir_ / "top" / "f.txt", "");
    test::writeFile(dir_ / "top" / "inner" / "g.txt", "");
    // The link points back to top, so following it would find f.txt again as top/inner/loop/f.txt,
    // and so on.
    fs::create_directory_symlink(dir_ / "top", dir_ / "top" / "inner" / "loop");
    EXPECT_EQ(found(FindFiles("*.txt", (dir_ / "top").string()), dir_),
              (Names{"top/f.txt", "top/inner/g.txt"}));
}

}  // namespace
}  // namespace zorv
