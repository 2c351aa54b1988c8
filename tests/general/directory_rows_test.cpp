/*
 * Checks wildcard matching on plain strings, and then the folder listing that takes such masks, on
 * real files. The listing test makes one file or folder for each attribute and widens the
 * attribute argument step by step, so each call shows what the extra letters let in.
 */
#include "lib/general/directory_rows.h"

#include <filesystem>

#include "tests/general/folder_guard.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;
using test::FolderGuard;

// Flattens rows to "name" or "name:attributes", so that one comparison covers order, names and
// flags.
std::vector<std::string> names(const std::vector<DirRow>& rows) {
    std::vector<std::string> out;
    for (const auto& r : rows)
        out.push_back(r.name + (r.attributes.empty() ? "" : ":" + r.attributes));
    return out;
}

TEST(MaskMatches, Table) {
    // "*.*" also fits a name without a dot, "?" needs exactly one character, and the text after
    // the last star must end the name: "*a*b" fails on xxaYYbzz. Bytes E9 and C9 count as the same
    // letter.
    const struct {
        const char* mask;
        const char* name;
        bool fits;
    } cases[] = {
        {"*.*", "README", true},
        {"*.*", ".hidden", true},
        {"*", "x.y", true},
        {"*.dbf", "KLANT.DBF", true},
        {"*.DBF", "klant.dbf", true},
        {"*.dbf", "klant.dbfx", false},
        {"k?ant.*", "Klant.ntx", true},
        {"k?ant.*", "kant.ntx", false},
        {"*a*b*", "xxaYYbzz", true},
        {"*a*b", "xxaYYbzz", false},
        {"f*", "", false},
        {"caf\xE9.*", "CAF\xC9.TXT", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(maskMatches(c.mask, c.name), c.fits) << c.mask << " " << c.name;
}

TEST(Directory, SortedByNameIgnoringCaseWithAttributes) {
    FolderGuard guard;
    const fs::path dir = test::tempDir();
    test::writeFile(dir / "b.txt", "12345");
    test::writeFile(dir / "A.txt", "1");
    test::writeFile(dir / "c.TXT", "");
    test::writeFile(dir / ".hid.txt", "");
    fs::create_directories(dir / "Sub.txt");
    test::writeFile(dir / "ro.txt", "");
    fs::permissions(dir / "ro.txt", fs::perms::owner_read);
    FolderGuard::enter(dir);

    // Plain byte order would put A.txt and Sub.txt before b.txt. Without "D" or "H", folders and
    // dot files stay out, but a read-only file is listed with its flag.
    EXPECT_EQ(names(Directory("*.txt")),
              (std::vector<std::string>{"A.txt", "b.txt", "c.TXT", "ro.txt:R"}));
    EXPECT_EQ(names(Directory("*.txt", "D")),
              (std::vector<std::string>{"A.txt", "b.txt", "c.TXT", "ro.txt:R", "Sub.txt:D"}));
    EXPECT_EQ(names(Directory("*.*", "DHS")),
              (std::vector<std::string>{".:D", "..:D", ".hid.txt:H", "A.txt", "b.txt", "c.TXT",
                                        "ro.txt:R", "Sub.txt:D"}));
    const auto rows = Directory(dir.string() + "/b.txt");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].size, 5u);
    // Rebuilding the date from its own year, month and day must give the same value.
    EXPECT_EQ(rows[0].date,
              Date::fromYmd(rows[0].date.year(), rows[0].date.month(), rows[0].date.day()));
    EXPECT_FALSE(rows[0].date.isNull());
    EXPECT_EQ(rows[0].time.size(), 8u);
    EXPECT_TRUE(Directory("missing/*.*").empty());
    EXPECT_TRUE(Directory("Sub.txt").empty());    // a folder by name needs "D"
    EXPECT_EQ(Directory(".hid.txt").size(), 1u);  // a name without wildcards is found
}

}  // namespace
}  // namespace zorv
