// The top-level handler writes the report on a fatal signal or an uncaught exception.

#include "lib/viewer/error_report.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>

#include "lib/general/program_folder.h"
#include "support/zorv_test.h"

using namespace zorv;
namespace fs = std::filesystem;

namespace {

// Runs `crash` in a child process with the handler installed; the child's wait status.
template <class F>
int crashInChild(F crash) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        installErrorReportHandler();
        [&]() noexcept { crash(); }();  // nothing may catch it on the way out
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

class ErrorReport : public ::testing::Test {
protected:
    void SetUp() override { setProgramDirForTests(test::tempDir().string()); }
    void TearDown() override { setProgramDirForTests(std::nullopt); }
};

TEST_F(ErrorReport, AFatalSignalAppendsALineAndStillEndsTheProgram) {
    for (int sig : {SIGSEGV, SIGFPE}) {
        const int status = crashInChild([sig] { ::raise(sig); });
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), sig);
    }
    const std::string text = test::readFile(test::tempDir() / errorReportFileName());
    EXPECT_NE(text.find(" UTC Grovik ended on signal 11 SIGSEGV (segmentation fault)\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Grovik ended on signal 8 SIGFPE"), std::string::npos);
    EXPECT_EQ(text.find("signal 11"), text.rfind("signal 11"));
}

TEST_F(ErrorReport, AnUncaughtExceptionIsNamedOnce) {
    const int status = crashInChild([] { throw std::runtime_error("table gone"); });
    EXPECT_TRUE(WIFSIGNALED(status));
    const std::string text = test::readFile(test::tempDir() / errorReportFileName());
    EXPECT_NE(text.find("Grovik ended on an uncaught exception: table gone\r\n"), std::string::npos)
        << text;
    EXPECT_EQ(text.find("signal"), std::string::npos);
}

}  // namespace
