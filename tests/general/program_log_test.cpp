/*
 * Checks how SchrijfExeLog adds text to a log in the program folder, and what is left when that
 * fails. SetUp points the program folder at a fresh "prog" folder, and single tests move it to
 * /proc to force the state folder. FileSizeLimit makes writes fail halfway by means of a limit of
 * the operating system.
 */
#include "lib/general/program_log.h"

#include <sys/resource.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>

#include "lib/general/program_folder.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;

// Files may not grow beyond `bytes` while this lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it
        // turns into a write error that the log code can report.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit small = saved_;
        // Only the soft limit goes down. The hard limit stays, so the destructor may raise the
        // soft one again without special rights.
        small.rlim_cur = bytes;
        EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    }
    ~FileSizeLimit() { setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

class ProgramLog : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = test::tempDir() / "prog";
        fs::create_directories(dir_);
        setProgramDirForTests(dir_.string());
    }
    void TearDown() override { setProgramDirForTests(std::nullopt); }
    fs::path dir_;
};

TEST_F(ProgramLog, AppendsWithMarkupAndNoLineBreakBetween) {
    // The markup <.> becomes a CR LF pair and <9> a tab.
    EXPECT_TRUE(SchrijfExeLog("Errors.log", "a<.>"));
    EXPECT_TRUE(SchrijfExeLog("Errors.log", "b<9>caf\xE9"));
    EXPECT_EQ(test::readFile(dir_ / "Errors.log"), "a\r\nb\tcaf\xE9");
}

TEST_F(ProgramLog, FallsBackToTheStateFolder) {
    setProgramDirForTests("/proc");
    const fs::path state = fs::path(std::getenv("XDG_STATE_HOME")) / "zorv";
    EXPECT_TRUE(SchrijfExeLog("Errors.log", "x"));
    EXPECT_EQ(test::readFile(state / "Errors.log"), "x");
}

TEST_F(ProgramLog, NoUsableFolderAnswersFalse) {
    setProgramDirForTests("/proc");
    const std::string saved = std::getenv("XDG_STATE_HOME");
    test::writeFile(test::tempDir() / "plain", "x");
    // XDG_STATE_HOME now names an ordinary file, so no zorv folder can be made below it.
    setenv("XDG_STATE_HOME", (test::tempDir() / "plain").c_str(), 1);
    EXPECT_FALSE(SchrijfExeLog("Errors.log", "x"));
    setenv("XDG_STATE_HOME", saved.c_str(), 1);
}

TEST_F(ProgramLog, AFailedWriteKeepsTheOldContent) {
    const std::string old(100, 'o');
    test::writeFile(dir_ / "Errors.log", old);
    bool ok;
    {
        // The limit holds for the whole process, so the block ends it before the results are
        // checked.
        FileSizeLimit limit(50);  // every write to this log fails now
        ok = SchrijfExeLog("Errors.log", "nieuw");
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(test::readFile(dir_ / "Errors.log"), old);
}

TEST_F(ProgramLog, APartWrittenTextIsTakenOff) {
    test::writeFile(dir_ / "Errors.log", std::string(40, 'o'));
    bool ok;
    {
        FileSizeLimit limit(50);  // the first 10 bytes fit, the rest fails
        // 40 bytes plus 30 would make 70. The log reaches 50, the write stops, and the log must be
        // cut back to 40.
        ok = SchrijfExeLog("Errors.log", std::string(30, 'n'));
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(test::readFile(dir_ / "Errors.log"), std::string(40, 'o'));
}

}  // namespace
}  // namespace zorv
