#include "lib/general/processes.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "lib/general/message.h"
#include "platform/os/process.h"
#include "tests/support/eventually.h"
#include "tests/support/zorv_test.h"

using namespace zorv;
using namespace std::chrono_literals;

namespace {

// An executable shell script in the test's folder.
std::filesystem::path script(const std::string& name, const std::string& body) {
    const auto path = test::writeFile(test::tempDir() / name, "#!/bin/sh\n" + body);
    ::chmod(path.c_str(), 0755);
    return path;
}

bool alive(pid_t pid) {
    // A zombie still answers kill(); look at its state instead.
    const std::string stat = test::readFile("/proc/" + std::to_string(pid) + "/stat");
    if (stat.empty()) return false;
    const size_t close = stat.rfind(')');
    return close != std::string::npos && stat.size() > close + 2 && stat[close + 2] != 'Z';
}

struct ProcessesTest : ::testing::Test {
    void SetUp() override { TestVersie(true); }
    void TearDown() override {
        setSteadyClock({});
        TestVersie(false);
    }
};

}  // namespace

TEST_F(ProcessesTest, ArgumentReachesTheProgramUnchanged) {
    const auto out = test::tempDir() / "args.txt";
    const auto prog =
        script("show args.sh", "printf '%s|' \"$#\" \"$@\" > '" + out.string() + "'\n");
    const std::string argument = "a b \"quoted\" ; echo pwned > x 'single' $HOME `id` caf\xE9";
    EXPECT_TRUE(WaitForProcess(prog.string(), argument, 5));
    EXPECT_EQ(test::readFile(out),
              "1|a b \"quoted\" ; echo pwned > x 'single' $HOME `id` caf\xC3\xA9|");
    EXPECT_FALSE(std::filesystem::exists(test::tempDir() / "x"));
    EXPECT_TRUE(test::ui().traces().empty());

    // No parameters: no argument; a list: each one its own argument.
    EXPECT_TRUE(WaitForProcess(prog.string(), "", 5));
    EXPECT_EQ(test::readFile(out), "0|");
    EXPECT_TRUE(WaitForProcess(prog.string(), std::vector<std::string>{"-a", "b c"}, 5));
    EXPECT_EQ(test::readFile(out), "2|-a|b c|");
}

TEST_F(ProcessesTest, ProgramOnThePathAndOneThatEndsBadlyStillEnded) {
    EXPECT_TRUE(WaitForProcess("true", "", 5));
    EXPECT_TRUE(WaitForProcess("false", "", 5))
        << "it ended in time; its exit code is not the question";
}

TEST_F(ProcessesTest, ProgramThatCannotStart) {
    EXPECT_FALSE(WaitForProcess("/no/such/dir/tool.exe", "x y", 1));
    ASSERT_EQ(test::ui().traces().size(), 1u);
    EXPECT_EQ(test::ui().traces()[0].text.rfind("tool.exe Failed to Start\r\nParameters: x y", 0),
              0u);

    const auto notExecutable = test::writeFile(test::tempDir() / "plain.txt", "text");
    EXPECT_FALSE(WaitForProcess(notExecutable.string(), "", 1));
    EXPECT_EQ(test::ui().traces().size(), 2u);
}

TEST_F(ProcessesTest, TimeOutLeavesTheProgramRunningAndItIsReapedLater) {
    const auto pidFile = test::tempDir() / "pid";
    const auto prog = script("slow.sh", "echo $$ > '" + pidFile.string() + "'\nexec sleep 30\n");
    // The clock counts the time the wait asked to sleep, so a loaded machine does not add to it.
    SteadyClock::duration waited{};
    setSteadyClock([&] { return SteadyClock::time_point{} + waited; },
                   [&](SteadyClock::duration d) {
                       std::this_thread::sleep_for(d);
                       waited += d;
                   });
    EXPECT_FALSE(WaitForProcess(prog.string(), "job 1", 0));
    setSteadyClock({});
    EXPECT_EQ(waited, 500ms);
    ASSERT_EQ(test::ui().traces().size(), 1u);
    EXPECT_EQ(test::ui().traces()[0].text.rfind(
                  "slow.sh taking too long - aborting\r\nWas trying TO process job 1", 0),
              0u);

    // Still running, not ended by the wait.
    pid_t pid = 0;
    test::eventually([&] { return (pid = std::atoi(test::readFile(pidFile).c_str())) > 0; });
    ASSERT_GT(pid, 0);
    EXPECT_TRUE(alive(pid));
    EXPECT_EQ(leftChildren(), 1u);

    // Once it ends it is reaped, and leaves no zombie.
    ::kill(pid, SIGTERM);
    test::eventually([] {
        reapLeftChildren();
        return leftChildren() == 0;
    });
    EXPECT_EQ(leftChildren(), 0u);
    EXPECT_FALSE(std::filesystem::exists("/proc/" + std::to_string(pid)));
}

TEST_F(ProcessesTest, ZeroSecondsStillWaitsOneHalfSecond) {
    // The program ends 100 ms into the wait on a counting clock: it runs until
    // the clock lets it go, and the clock goes on once it has ended.
    const auto go = test::tempDir() / "go";
    const auto pidFile = test::tempDir() / "pid";
    const auto prog = script("quick.sh", "echo $$ > '" + pidFile.string() + "'\nwhile [ ! -e '" +
                                             go.string() + "' ]; do sleep 0.01; done\n");
    SteadyClock::duration counted{};
    setSteadyClock([&] { return SteadyClock::time_point{} + counted; },
                   [&](SteadyClock::duration d) {
                       counted += d;
                       if (counted < 100ms || std::filesystem::exists(go)) return;
                       test::writeFile(go, "");
                       test::eventually([&] {
                           const pid_t pid = std::atoi(test::readFile(pidFile).c_str());
                           return pid > 0 && !alive(pid);
                       });
                   });
    EXPECT_TRUE(WaitForProcess(prog.string(), "", 0));
    setSteadyClock({});
    EXPECT_GE(counted, 100ms);
    EXPECT_TRUE(test::ui().traces().empty());
}

TEST_F(ProcessesTest, AFailedWaitIsNoSuccess) {
    // A child reaped behind the wait's back: the wait fails, so no TRUE.
    setSteadyClock({}, [](SteadyClock::duration) {
        int status = 0;
        ::waitpid(-1, &status, 0);
    });
    const auto prog = script("child.sh", "sleep 0.05\n");
    EXPECT_FALSE(WaitForProcess(prog.string(), "p", 2));
    setSteadyClock({});
    ASSERT_EQ(test::ui().traces().size(), 1u);
    EXPECT_EQ(test::ui().traces()[0].text.rfind("child.sh Failed to Wait\r\nParameters: p", 0), 0u);
}
