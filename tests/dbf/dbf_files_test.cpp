#include "lib/dbf/dbf_files.h"

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "lib/general/file_ops.h"
#include "platform/dbf/dbf_table.h"
#include "platform/runtime/clock.h"
#include "tests/support/cwd_guard.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;

TEST(DefaultDbfDir, IsSetFromTheWorkingFolderAndComparedExactly) {
    resetDefaultDbfDirForTests();
    const fs::path data = test::tempDir() / "DATA";
    fs::create_directories(data / "SUB");
    test::CwdGuard cwd(data);

    EXPECT_EQ(DefaultDbfDir(), "");
    EXPECT_FALSE(IsDefaultDbfDir());

    const std::string expected = data.string() + "/";
    EXPECT_EQ(DefaultDbfDir(false), expected);
    EXPECT_TRUE(IsDefaultDbfDir());

    fs::current_path(data / "SUB");
    EXPECT_FALSE(IsDefaultDbfDir());
    EXPECT_EQ(DefaultDbfDir(), expected);  // reading does not move it
    EXPECT_EQ(DefaultDbfDir(true), expected + "SUB/");
    EXPECT_TRUE(IsDefaultDbfDir());
}

struct StatusCase {
    const char* label;
    const char* file;  // written into the temp folder; nullptr: absent
    std::string content;
    const char* memo;      // memo file written beside it, or nullptr
    const char* expected;  // with {} for the file path given
};

TEST(DbfFileStatus, ComplainsAboutMissingForeignAndMemoLessFiles) {
    const fs::path dir = test::tempDir();
    const std::string h03("\x03\x7d\x01\x01", 4), h83("\x83\x7d\x01\x01", 4),
        hF5("\xF5\x7d\x01\x01", 4);
    const StatusCase cases[] = {
        {"missing", nullptr, "", nullptr, "Kan bestand {} niet openen (bestaat niet !!)."},
        {"text file", "LEESMIJ.DBF", "ABC", nullptr, "Bestand {} is geen DBF file."},
        {"empty file", "LEEG.DBF", "", nullptr, "Bestand {} is geen DBF file."},
        {"version 03", "KLANT03.DBF", h03, nullptr, ""},
        {"version 07", "KLANT07.DBF", std::string("\x07", 1), nullptr, ""},
        {"83 without memo", "KLANT83.DBF", h83, nullptr, "Memo-bestand {}T is niet aanwezig."},
        {"83 with memo", "MEMO83.DBF", h83, "MEMO83.DBT", ""},
        {"8B with memo", "MEMO8B.DBF", std::string("\x8B", 1), "MEMO8B.DBT", ""},
        {"F5 wants FPT", "FOX.DBF", hF5, "FOX.DBT", "Memo-bestand {}T is niet aanwezig."},
        {"F5 with FPT", "FOX2.DBF", hF5, "FOX2.FPT", ""},
        {"lower-case name", "klant.dbf", h83, "klant.dbt", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string name = c.file ? c.file : "GEEN.DBF";
        const std::string path = (dir / name).string();
        if (c.file) test::writeFile(path, c.content);
        if (c.memo) test::writeFile(dir / c.memo, "memo");
        std::string expected = c.expected;
        if (auto at = expected.find("{}"); at != std::string::npos) {
            // The memo name is the path up to "DBF" plus the new extension's letters.
            std::string shown = path;
            if (expected.find("{}T") != std::string::npos) {
                const bool fox = std::string(c.label).find("F5") != std::string::npos;
                shown = path.substr(0, path.size() - 3) + (fox ? "FP" : "DB");
            }
            expected.replace(at, 2, shown);
        }
        EXPECT_EQ(DbfFileStatus(path), expected);
    }
}

TEST(DbfFileStatus, AFolderCannotBeOpened) {
    const fs::path dir = test::tempDir() / "MAP.DBF";
    fs::create_directories(dir);
    EXPECT_EQ(DbfFileStatus(dir.string()), "Kan bestand " + dir.string() + " niet openen.");
}

TEST(DbfFileStatus, TheMemoNameComesFromTheLastPathComponent) {
    // A table with memo fields that opens, in folders whose names hold "DBF".
    const std::vector<DbfField> fields = {{"NAAM", 'C', 10, 0}, {"OPMERK", 'M', 10, 0}};
    struct Case {
        const char* label;
        const char* folder;
        const char* table;
        const char* memoOnDisk;  // the memo renamed to this, or nullptr to keep it
    };
    const Case cases[] = {
        {"folder named DBF", "DBF", "KLANT.DBF", nullptr},
        {"folder ending in .dbf", "oud.dbf/DBF2", "Klant.DBF", nullptr},
        {"memo in mixed case", "MIX", "KLANT.DBF", "Klant.Dbt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path dir = test::tempDir() / c.folder;
        fs::create_directories(dir);
        const std::string path = (dir / c.table).string();
        ASSERT_TRUE(DbfTable::create(test::osPath(path), fields).ok());
        DbfTable check;
        ASSERT_TRUE(check.open(test::osPath(path), DbfTable::OpenMode::Shared).ok());
        const std::string memo = check.memoPath().bytes();
        check.close();
        ASSERT_TRUE(fs::exists(memo));
        if (c.memoOnDisk) fs::rename(memo, dir / c.memoOnDisk);
        EXPECT_EQ(DbfFileStatus(path), "");
        fs::remove(c.memoOnDisk ? dir / c.memoOnDisk : fs::path(memo));
        EXPECT_EQ(DbfFileStatus(path),
                  "Memo-bestand " + path.substr(0, path.size() - 3) + "DBT is niet aanwezig.");
    }
}

TEST(DbfFileStatus, AFifoNamedLikeATableDoesNotHoldTheCheckUp) {
    const std::string path = (test::tempDir() / "PIJP.DBF").string();
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
    // In a child with an alarm clock, so that a hanging open ends the child, not the test.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(5);
        ::_exit(DbfFileStatus(path) == "Kan bestand " + path + " niet openen." ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the check hung on the FIFO";
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

struct TmpCase {
    const char* label;
    std::vector<int> present;  // TMPnnnnn.NTX files made beforehand
    int oldOne;                // one of them dated a week ago (0: none)
    const char* expected;
    int stillPresentUpTo;  // TMP files 1..n that remain afterwards
    std::vector<int> deleted;
};

TEST(LeesTmpIndexFileNm, TakesTheFirstFreeNameAndClearsOldOnes) {
    const TmpCase cases[] = {
        {"empty folder", {}, 0, "TMP00001.NTX", 0, {}},
        {"two recent", {1, 2}, 0, "TMP00003.NTX", 2, {}},
        {"four recent", {1, 2, 3, 4}, 0, "TMP00005.NTX", 4, {}},
        {"old first is deleted, not taken", {1}, 1, "TMP00002.NTX", 0, {1}},
        // 21 is examined because 2 exists; its old file is cleared too.
        {"far old one within the limit", {1, 2, 21}, 21, "TMP00003.NTX", 2, {21}},
        // 23 lies past the limit of 22 that file 2 gives.
        {"old one past the limit stays", {1, 2, 23}, 23, "TMP00003.NTX", 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const fs::path dir = test::tempDir() / c.label;
        fs::create_directories(dir);
        test::CwdGuard cwd(dir);
        auto nameOf = [](int n) {
            char buf[24];
            std::snprintf(buf, sizeof buf, "TMP%05d.NTX", n);
            return std::string(buf);
        };
        for (int n : c.present) test::writeFile(dir / nameOf(n), "x");
        if (c.oldOne) {
            ASSERT_TRUE(FileTouch((dir / nameOf(c.oldOne)).string(), Today().addDays(-7), "10:00"));
        }
        EXPECT_EQ(LeesTmpIndexFileNm(), c.expected);
        for (int n = 1; n <= c.stillPresentUpTo; ++n)
            if (n != c.oldOne) {
                EXPECT_TRUE(fs::exists(dir / nameOf(n))) << n;
            }
        for (int n : c.deleted) EXPECT_FALSE(fs::exists(dir / nameOf(n))) << n;
        if (c.oldOne && c.deleted.empty()) {
            EXPECT_TRUE(fs::exists(dir / nameOf(c.oldOne)));
        }
    }
}

TEST(LeesTmpIndexFileNm, PutsTheFolderPrefixInFront) {
    const fs::path dir = test::tempDir();
    fs::create_directories(dir / "IDX");
    test::CwdGuard cwd(dir);
    test::writeFile(dir / "IDX" / "TMP00001.NTX", "x");
    EXPECT_EQ(LeesTmpIndexFileNm("IDX/"), "IDX/TMP00002.NTX");
}

}  // namespace
}  // namespace zorv
