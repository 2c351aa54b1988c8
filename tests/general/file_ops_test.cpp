/*
 * Runs the file calls inside a temporary folder and judges each by its return value, by what is
 * left on disk and by the recorded user interface calls. The fixture makes that folder the working
 * folder, so a bare mask such as "*.tmp" and a full name from path() reach the same files. Test
 * mode is switched on before each fixture test, so an empty trace list proves that the call itself
 * was silent. The probe tests install a hook that outlives the call that set it, so they empty it
 * again before they check their results.
 */
#include "lib/general/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>

#include "lib/general/message.h"
#include "tests/general/folder_guard.h"
#include "tests/general/folder_names.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;
using test::FolderGuard;
using test::namesIn;

class FileOps : public ::testing::Test {
protected:
    // guard_ is built before SetUp runs, so it has already stored the old working folder when
    // enter() changes it. Its destructor also ends test mode, which is why this fixture has no
    // TearDown.
    void SetUp() override {
        dir_ = test::tempDir();
        FolderGuard::enter(dir_);
        TestVersie(true);  // traces are recorded, so tests can see there were none
    }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    FolderGuard guard_;
    fs::path dir_;
};

TEST_F(FileOps, FileDelOneFile) {
    test::writeFile(dir_ / "old.txt", "x");
    EXPECT_TRUE(FileDel(path("old.txt")));
    EXPECT_FALSE(fs::exists(dir_ / "old.txt"));
    EXPECT_TRUE(FileDel(path("old.txt")));  // missing counts as deleted
    EXPECT_TRUE(FileDel("relative-missing.txt"));
    EXPECT_TRUE(test::ui().traces().empty());
}

// Three files fit the mask in different letter case. "tmp" has no dot and so does not fit, while
// "folder.tmp" fits by name but survives because it is a folder.
TEST_F(FileOps, FileDelMaskIgnoresCaseAndLeavesTheRest) {
    for (const char* n : {"a.tmp", "B.TMP", "c.Tmp", "keep.txt", "tmp"})
        test::writeFile(dir_ / n, "x");
    fs::create_directories(dir_ / "folder.tmp");
    EXPECT_TRUE(FileDel("*.tmp"));
    EXPECT_EQ(namesIn(dir_), (std::vector<std::string>{"folder.tmp", "keep.txt", "tmp"}));
    EXPECT_TRUE(test::ui().callsOf(UiCall::Kind::Status).empty());
}

// Both folders hold an x.log. Only the folder named in the mask may lose it, even though the other
// one is the working folder.
TEST_F(FileOps, FileDelMaskInAnotherFolder) {
    test::writeFile(dir_ / "other" / "x.log", "x");
    test::writeFile(dir_ / "x.log", "x");
    EXPECT_TRUE(FileDel(path("other/*.log")));
    EXPECT_FALSE(fs::exists(dir_ / "other" / "x.log"));
    EXPECT_TRUE(fs::exists(dir_ / "x.log"));
}

// A mask without matches counts as success, and no interface call of any kind may be made for it.
TEST_F(FileOps, FileDelMaskThatFitsNothing) {
    EXPECT_TRUE(FileDel("*.none"));
    EXPECT_TRUE(test::ui().calls().empty());
}

// Pins the border for progress lines: 50 files are deleted silently, 51 give a line per file. The
// first round leaves the folder empty, so the second can create the same names again.
TEST_F(FileOps, FileDelStatusLinesFromFiftyOneFiles) {
    for (int n : {50, 51}) {
        SCOPED_TRACE(n);
        // Drops the calls recorded in the previous round, so that the counts below belong to this
        // round alone.
        test::ui().clear();
        // Numbering from 1001 gives all names the same length, so alphabetical and numeric order
        // agree and the first and last status lines can be predicted.
        for (int i = 1; i <= n; ++i)
            test::writeFile(dir_ / ("f" + std::to_string(1000 + i) + ".ntx"), "x");
        EXPECT_TRUE(FileDel("*.ntx"));
        EXPECT_TRUE(namesIn(dir_).empty());
        const auto status = test::ui().callsOf(UiCall::Kind::Status);
        if (n == 50) {
            EXPECT_TRUE(status.empty());
            continue;
        }
        ASSERT_EQ(status.size(), 52u);  // one line per file, then the close
        EXPECT_EQ(status.front().caption, "Verwijderen bestanden");
        // The percentage is cut off, not rounded: 1 of 51 is 1.96%, shown as 1%. Index 50 is the
        // 51st file, which gives 51 of 51, or 100%.
        EXPECT_EQ(status.front().text, "1% f1001.ntx");
        EXPECT_EQ(status[50].text, "100% f1051.ntx");
        EXPECT_EQ(status.back().text, "");
    }
}

TEST_F(FileOps, FileDelStrictLeavesNothing) {
    test::writeFile(dir_ / "secret.txt", "geheim");
    EXPECT_TRUE(FileDelStrict(path("secret.txt")));
    EXPECT_FALSE(fs::exists(dir_ / "secret.txt"));
}

// A missing source counts as success but must not create the target. When both exist, the target
// ends up with the source's content and the source name is gone.
TEST_F(FileOps, FileRenReplacesTheTarget) {
    EXPECT_TRUE(FileRen(path("missing"), path("new")));
    EXPECT_FALSE(fs::exists(dir_ / "new"));
    test::writeFile(dir_ / "old", "old");
    test::writeFile(dir_ / "new", "new");
    EXPECT_TRUE(FileRen(path("old"), path("new")));
    EXPECT_EQ(test::readFile(dir_ / "new"), "old");
    EXPECT_FALSE(fs::exists(dir_ / "old"));
}

TEST_F(FileOps, FileRenThatFailsKeepsTheTarget) {
    // A rename across file systems fails; the target must survive it.
    const fs::path shm = "/dev/shm";
    struct stat a {
    }, b{};
    // Equal device numbers mean one file system, where the rename would simply succeed and the
    // test would prove nothing.
    if (::stat(shm.c_str(), &a) != 0 || ::stat(dir_.c_str(), &b) != 0 || a.st_dev == b.st_dev)
        GTEST_SKIP() << "SKIPPED: needs /dev/shm on another file system than the test folder";
    // /dev/shm is shared by the whole machine, so the process id keeps test runs that overlap from
    // using the same file.
    const fs::path old = shm / ("zorv-ren-" + std::to_string(::getpid()));
    test::writeFile(old, "old");
    test::writeFile(dir_ / "target", "keep me");
    EXPECT_FALSE(FileRen(old.string(), path("target")));
    EXPECT_EQ(test::readFile(dir_ / "target"), "keep me");
    EXPECT_EQ(test::readFile(old), "old");
    ASSERT_EQ(test::ui().traces().size(), 1u);
    EXPECT_NE(test::ui().traces()[0].text.find(" is niet gelukt om te hernoemen."),
              std::string::npos);
    // This file lies outside the test folder, so the test has to remove it by hand.
    fs::remove(old);
}

// The time is accepted with and without a colon, and FileTime reports it with seconds added:
// "0930" comes back as "09:30:00".
TEST_F(FileOps, FileTouchThenDateAndTime) {
    test::writeFile(dir_ / "f.txt", "x");
    const Date d = Date::fromYmd(2021, 3, 14);
    for (const char* time : {"09:30", "0930"}) {
        SCOPED_TRACE(time);
        ASSERT_TRUE(FileTouch(path("f.txt"), d, time));
        EXPECT_EQ(FileDate(path("f.txt")), d);
        EXPECT_EQ(FileTime(path("f.txt")), "09:30:00");
        // Reads the time stamp straight from the system as well. If FileTouch and FileTime shared
        // the same error, such as using UTC for local time, comparing them with each other would
        // not show it.
        struct stat st {};
        ASSERT_EQ(::stat(path("f.txt").c_str(), &st), 0);
        std::tm tm{};
        localtime_r(&st.st_mtime, &tm);
        EXPECT_EQ(tm.tm_hour, 9);
        EXPECT_EQ(tm.tm_min, 30);
    }
    // An absent file, an empty date and an impossible hour are each refused. The check after them
    // shows that touching a missing name does not create it.
    EXPECT_FALSE(FileTouch(path("missing"), d, "09:30"));
    EXPECT_FALSE(FileTouch(path("f.txt"), Date(), "09:30"));
    EXPECT_FALSE(FileTouch(path("f.txt"), d, "25:00"));
    EXPECT_FALSE(fs::exists(dir_ / "missing"));
}

// Asking for the date or time of a missing file is an ordinary question with an empty answer.
// FileSize differs here: it does leave a trace for a missing file.
TEST_F(FileOps, FileDateOfAMissingFileIsEmptyWithoutTrace) {
    EXPECT_TRUE(FileDate(path("missing")).isNull());
    EXPECT_EQ(FileTime(path("missing")), "");
    EXPECT_TRUE(test::ui().traces().empty());
}

TEST_F(FileOps, FileDateOfAHiddenFile) {
    test::writeFile(dir_ / ".hidden", "x");
    EXPECT_FALSE(FileDate(path(".hidden")).isNull());
}

// Sizes add up over the files that fit, ignoring case: 100 + 23 = 123 for "*.dat", and with the
// 1000 bytes of c.txt 1123 for "*.*". The folder d.dat fits both masks but adds nothing.
TEST_F(FileOps, FileSizeSumsAMask) {
    test::writeFile(dir_ / "a.dat", std::string(100, 'a'));
    test::writeFile(dir_ / "B.DAT", std::string(23, 'b'));
    test::writeFile(dir_ / "c.txt", std::string(1000, 'c'));
    fs::create_directories(dir_ / "d.dat");
    EXPECT_EQ(FileSize(path("a.dat")), 100u);
    EXPECT_EQ(FileSize("*.dat"), 123u);
    EXPECT_EQ(FileSize(path("*.*")), 1123u);
    // Has to come before the call for the missing file, since that one does leave a trace.
    EXPECT_TRUE(test::ui().traces().empty());
    EXPECT_EQ(FileSize(path("missing")), 0u);
    ASSERT_EQ(test::ui().traces().size(), 1u);
    EXPECT_NE(test::ui().traces()[0].text.find("Bestand " + path("missing") +
                                               " bestaat niet. Bestandsgrootte niet te bepalen."),
              std::string::npos);
}

// A unit holds up to and including 1024 of itself, and one byte more moves to the next: 1024 is
// "1024 B", 1025 is "1.00 KB". KB and MB show two decimals up to exactly 10 units and whole
// numbers above that, while GB keeps its decimals even at 2048.
TEST(FileSizeTxt, Borders) {
    const std::pair<uint64_t, const char*> cases[] = {
        {0, "0 B"},
        {1024, "1024 B"},
        {1025, "1.00 KB"},
        {1536, "1.50 KB"},
        {10240, "10.00 KB"},
        {10241, "10 KB"},
        {1048576, "1024 KB"},
        {1048577, "1.00 MB"},
        {10485761, "10 MB"},
        {1073741824, "1024 MB"},
        {1073741825, "1.00 GB"},
        {5368709120ull, "5.00 GB"},
        {2199023255552ull, "2048.00 GB"},  // beyond 32 bits the text still fits
    };
    for (const auto& [n, text] : cases) EXPECT_EQ(FileSizeTxt(n), text) << n;
}

TEST_F(FileOps, SchrijfNormalAttribMakesFilesWritable) {
    test::writeFile(dir_ / "ro.txt", "x");
    test::writeFile(dir_ / "rw.txt", "x");
    // Takes away the owner's write permission and leaves two read bits. The checks then show that
    // write permission is added to the existing bits: group read must still be there.
    fs::permissions(dir_ / "ro.txt", fs::perms::owner_read | fs::perms::group_read);
    EXPECT_EQ(SchrijfNormalAttrib(), "");
    EXPECT_NE(fs::status(dir_ / "ro.txt").permissions() & fs::perms::owner_write, fs::perms::none);
    EXPECT_NE(fs::status(dir_ / "ro.txt").permissions() & fs::perms::group_read, fs::perms::none);
}

// The answer comes from really creating a probe file in the folder, so the checks on the folder's
// names make sure that no probe stays behind, with or without a trailing slash.
TEST_F(FileOps, IsDirWritable) {
    EXPECT_TRUE(IsDirWritable(dir_.string()));
    EXPECT_TRUE(IsDirWritable(dir_.string() + "/"));
    EXPECT_TRUE(namesIn(dir_).empty());
    EXPECT_FALSE(IsDirWritable(path("missing")));
    test::writeFile(dir_ / "plain", "x");
    EXPECT_FALSE(IsDirWritable(path("plain")));  // a folder under a regular file cannot exist
    EXPECT_FALSE(IsDirWritable(path("plain/sub")));
    EXPECT_EQ(namesIn(dir_), std::vector<std::string>{"plain"});
}

TEST_F(FileOps, IsDirWritableNeverTouchesAFileThatAppearsMeanwhile) {
    // Another program creates the probe name right before the probe is made.
    std::vector<std::string> probes;
    // The hook receives the full probe name just before the file is made. Creating a file there on
    // the first call forces a collision, so the function has to go on to a second name.
    setProbeHookForTests([&](const std::string& p) {
        probes.push_back(p);
        if (probes.size() == 1) test::writeFile(p, "someone else's data");
    });
    EXPECT_TRUE(IsDirWritable(dir_.string()));
    // The lambda refers to the local vector, so it must be gone before this function returns.
    setProbeHookForTests({});
    // The first name was taken and the second one worked. The foreign file keeps its content, and
    // the own probe is removed.
    ASSERT_EQ(probes.size(), 2u);
    EXPECT_EQ(test::readFile(probes[0]), "someone else's data");
    EXPECT_FALSE(fs::exists(probes[1]));
    EXPECT_EQ(namesIn(dir_).size(), 1u);
}

TEST_F(FileOps, IsDirWritableProbeNames) {
    std::vector<std::string> probes;
    setProbeHookForTests([&](const std::string& p) { probes.push_back(p); });
    for (int i = 0; i < 20; ++i) IsDirWritable(dir_.string());
    setProbeHookForTests({});
    ASSERT_EQ(probes.size(), 20u);
    for (const std::string& p : probes) {
        const std::string name = fs::path(p).filename().string();
        // Eight characters plus ".TXT" make 12. The eight may only be digits and capital letters.
        ASSERT_EQ(name.size(), 12u) << name;
        EXPECT_EQ(name.substr(8), ".TXT");
        for (char c : name.substr(0, 8))
            EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z')) << name;
    }
}

// Each call continues at the file position where the previous one stopped. The end text is part of
// the result, but a line end that closes the piece is skipped and not returned.
TEST_F(FileOps, FReadLineEolReadsConsecutivePieces) {
    test::writeFile(dir_ / "in.txt", "a|bb|c\r\nnext|\r\nlast");
    const int fd = ::open(path("in.txt").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(FReadLineEol(fd, 100, "|"), "a|");
    EXPECT_EQ(FReadLineEol(fd, 100, "|"), "bb|");
    EXPECT_EQ(FReadLineEol(fd, 100, "|"), "c");  // no end text: the whole line, past its line end
    EXPECT_EQ(FReadLineEol(fd, 100, "|"), "next|");
    // The previous call stopped right after the bar, so only CR LF was left on that line. An empty
    // result therefore does not prove the end of the file: the next call still finds "las", while
    // the last call below returns the same empty text at the real end.
    EXPECT_EQ(FReadLineEol(fd, 100, "|"), "");   // what is left of that line
    EXPECT_EQ(FReadLineEol(fd, 3, "|"), "las");  // at most the given length
    EXPECT_EQ(FReadLineEol(fd, 100, "|"), "t");
    EXPECT_EQ(FReadLineEol(fd, 100, "|"), "");
    ::close(fd);
}

// With the line feed itself as end text it stays in the result, so a blank line returns "\n" and
// can be told apart from the end of the file.
TEST_F(FileOps, FReadLineEolSplitsLinesWithBareLineFeeds) {
    test::writeFile(dir_ / "unix.txt", "een\ntwee\n\ndrie");
    const int fd = ::open(path("unix.txt").c_str(), O_RDONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(FReadLineEol(fd, 100, "\n"), "een\n");
    EXPECT_EQ(FReadLineEol(fd, 100, "\n"), "twee\n");
    EXPECT_EQ(FReadLineEol(fd, 100, "\n"), "\n");
    EXPECT_EQ(FReadLineEol(fd, 100, "\n"), "drie");
    // The four pieces take 4 + 5 + 1 + 4 = 14 bytes.
    EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 14);  // at the end
    ::close(fd);
}

TEST_F(FileOps, WholeFilesAndCreationUnderAFile) {
    // The byte E9 and the CR LF must come back unchanged, so neither the encoding nor the line
    // ends are converted on the way.
    EXPECT_TRUE(writeWholeFile(path("w.txt"), "caf\xE9\r\n"));
    std::string back;
    ASSERT_TRUE(readWholeFile(path("w.txt"), &back));
    EXPECT_EQ(back, "caf\xE9\r\n");
    // A regular file cannot act as a folder, so both calls fail whatever rights the user running
    // the test has.
    test::writeFile(dir_ / "plain", "x");
    EXPECT_FALSE(writeWholeFile(path("plain/w.txt"), "x"));
    EXPECT_FALSE(readWholeFile(path("plain/w.txt"), &back));
}

}  // namespace
}  // namespace zorv
