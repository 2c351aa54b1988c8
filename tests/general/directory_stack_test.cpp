/*
 * Drives DirChangeStatic through its three kinds of argument: a path changes folder and saves the
 * one it left, "." only saves, and "<" returns to the folder saved last. The saved folders live in
 * a stack that outlasts each call, so every test follows both its depth and the real working
 * folder. The tests count on an empty stack at the start.
 */
#include "lib/general/directory_stack.h"

#include <filesystem>

#include "lib/general/diagnostic_log.h"
#include "lib/general/message.h"
#include "lib/general/paths.h"
#include "tests/general/folder_guard.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;
using test::FolderGuard;

class DirectoryStack : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = test::tempDir();
        fs::create_directories(root_ / "a" / "b");
        FolderGuard::enter(root_);
    }
    FolderGuard guard_;
    fs::path root_;
};

// A return with nothing saved answers false, leaves the folder alone and produces exactly one
// developer trace.
TEST_F(DirectoryStack, ReturnOnAnEmptyStackChangesNothing) {
    TestVersie(true);
    EXPECT_FALSE(DirChangeStatic("<"));
    EXPECT_EQ(dirStackDepth(), 0u);
    EXPECT_EQ(FolderGuard::cwd(), root_.string());
    ASSERT_EQ(test::ui().traces().size(), 1u);
    EXPECT_NE(
        test::ui().traces()[0].text.find(
            "De array met vorige dirs is niet gevuld.\r\n\r\nDir kan ook niet teruggezet worden."),
        std::string::npos);
}

TEST_F(DirectoryStack, SaveOnlySavesAndAnswersFalse) {
    // False is no failure here: "." answers false although the folder was saved, so callers can't
    // use the answer as an error check.
    EXPECT_FALSE(DirChangeStatic("."));
    EXPECT_EQ(dirStackDepth(), 1u);
    EXPECT_EQ(FolderGuard::cwd(), root_.string());
    // This move bypasses the stack; "<" still goes to the saved folder, wherever the program is by
    // then.
    FolderGuard::enter(root_ / "a");
    EXPECT_TRUE(DirChangeStatic("<"));
    EXPECT_EQ(FolderGuard::cwd(), root_.string());
    EXPECT_EQ(dirStackDepth(), 0u);
}

TEST_F(DirectoryStack, NestedPairsUnwindInOrder) {
    EXPECT_TRUE(DirChangeStatic((root_ / "a").string()));
    EXPECT_TRUE(DirChangeStatic("b"));
    EXPECT_EQ(FolderGuard::cwd(), (root_ / "a" / "b").string());
    // The stack now holds root_ and then root_/a, the folders that were left, not those that were
    // entered.
    EXPECT_EQ(dirStackDepth(), 2u);
    EXPECT_TRUE(DirChangeStatic("<"));
    EXPECT_EQ(FolderGuard::cwd(), (root_ / "a").string());
    EXPECT_TRUE(DirChangeStatic("<"));
    EXPECT_EQ(FolderGuard::cwd(), root_.string());
    EXPECT_FALSE(DirChangeStatic("<"));
}

TEST_F(DirectoryStack, MissingFolderPushesNothing) {
    TestVersie(true);
    DirChangeStatic(".");
    FolderGuard::enter(root_ / "a");
    EXPECT_FALSE(DirChangeStatic("missing"));
    EXPECT_EQ(dirStackDepth(), 1u);
    ASSERT_EQ(test::ui().traces().size(), 1u);
    EXPECT_NE(test::ui().traces()[0].text.find("De Directory missing bestaat niet."),
              std::string::npos);
    // Had the failed change been pushed, this return would end in a instead of root_.
    EXPECT_TRUE(DirChangeStatic("<"));
    EXPECT_EQ(FolderGuard::cwd(), root_.string());
}

TEST_F(DirectoryStack, ParentFolderTextIsAPathNotACommand) {
    FolderGuard::enter(root_ / "a");
    EXPECT_TRUE(DirChangeStatic(".."));
    EXPECT_EQ(FolderGuard::cwd(), root_.string());
    EXPECT_TRUE(DirChangeStatic("<"));
    EXPECT_EQ(FolderGuard::cwd(), (root_ / "a").string());
}

TEST_F(DirectoryStack, ReturnIsLogged) {
    resetLogForTests();
    // This call adds the first entry itself. The two saves add none, so the return is the second
    // entry, and with two saved and one taken back it reports one left.
    LogInfo("ONOFF", "ON");
    DirChangeStatic(".");
    DirChangeStatic(".");
    DirChangeStatic("<");
    const auto& entries = LogEntries();
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[1].text, "Nu terug naar: " + root_.string() + "/ nog over: 1");
    EXPECT_EQ(entries[1].routine.substr(0, 16), "DIRCHANGESTATIC ");
    resetLogForTests();
}

TEST_F(DirectoryStack, AFolderThatVanishedLeavesTheEntryPopped) {
    FolderGuard::enter(root_ / "a");
    DirChangeStatic(".");
    FolderGuard::enter(root_);
    fs::remove_all(root_ / "a");
    // The entry is taken off before the change is known to succeed, so a second "<" would not try
    // the lost folder again.
    EXPECT_FALSE(DirChangeStatic("<"));
    EXPECT_EQ(dirStackDepth(), 0u);
    EXPECT_EQ(FolderGuard::cwd(), root_.string());
}

}  // namespace
}  // namespace zorv
