/*
 * Checks a child process from start to end: start errors, exit codes, timed waits, and children
 * left behind when their object goes away.
 */
#include "platform/os/process.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "tests/support/eventually.h"
#include "tests/support/zorv_test.h"

using namespace zorv;
using namespace std::chrono_literals;

TEST(OsProcess, ExitCodesAndStartErrors) {
    Process p;
    ASSERT_TRUE(p.start({"sh", "-c", "exit 7"}));
    EXPECT_TRUE(p.isRunning());
    EXPECT_EQ(p.waitFor(5s), Process::WaitResult::Ended);
    EXPECT_EQ(p.exitCode(), 7);
    EXPECT_FALSE(p.isRunning());
    // Nothing left to wait for.
    EXPECT_EQ(p.waitFor(1s), Process::WaitResult::Failed);

    // The shell kills itself by signal, so there is no exit code to give and -1 stands in for it.
    ASSERT_TRUE(p.start({"sh", "-c", "kill -9 $$"}));
    EXPECT_EQ(p.waitFor(5s), Process::WaitResult::Ended);
    EXPECT_EQ(p.exitCode(), -1);

    EXPECT_FALSE(p.start({"zorv-no-such-program"}));
    EXPECT_EQ(p.error(), ENOENT);
    EXPECT_FALSE(p.start({}));
    const auto plain = test::writeFile(test::tempDir() / "plain", "no program");
    ::chmod(plain.c_str(), 0644);
    EXPECT_FALSE(p.start({plain.string()}));
    EXPECT_EQ(p.error(), EACCES);
}

TEST(OsProcess, ChildrenOutlivingTheirObjectAreReaped) {
    {
        Process p;
        ASSERT_TRUE(p.start({"sleep", "0.2"}));
        // The wait of 10 ms ends long before the 0.2 s sleep. A timeout leaves the child running,
        // so it can still be moved.
        EXPECT_EQ(p.waitFor(10ms), Process::WaitResult::TimedOut);
        Process moved = std::move(p);
        EXPECT_FALSE(p.isRunning());
        EXPECT_TRUE(moved.isRunning());
    }
    EXPECT_EQ(leftChildren(), 1u);
    // The child may still be asleep when the scope ends, so reaping is tried until it has gone.
    test::eventually([] {
        reapLeftChildren();
        return leftChildren() == 0;
    });
    EXPECT_EQ(leftChildren(), 0u);
}
