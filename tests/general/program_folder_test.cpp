/*
 * Checks which folder the program takes as its own and which one it uses for the files it writes.
 * The tests replace the real folder through setProgramDirForTests and then compare what LeesExeDir
 * and programFilesDir answer. The override and the test mode are set outside the fixture object,
 * so TearDown puts both back before the next test.
 */
#include "lib/general/program_folder.h"

#include <cstdlib>
#include <filesystem>

#include "lib/general/message.h"
#include "tests/general/folder_guard.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;

class ProgramFolder : public ::testing::Test {
protected:
    void TearDown() override {
        setProgramDirForTests(std::nullopt);
        TestVersie(false);
    }
};

TEST_F(ProgramFolder, LeesExeDirIsTheExecutablesFolder) {
    const std::string expected = fs::read_symlink("/proc/self/exe").parent_path().string();
    EXPECT_EQ(LeesExeDir(), expected);
    EXPECT_NE(LeesExeDir().back(), '/');
}

TEST_F(ProgramFolder, MissingProgramFolderGivesNothing) {
    TestVersie(true);
    // This path is not created, so the override names a folder that does not exist.
    const std::string missing = (test::tempDir() / "weg").string();
    setProgramDirForTests(missing);
    EXPECT_EQ(LeesExeDir(), "");
    ASSERT_EQ(test::ui().traces().size(), 1u);
    EXPECT_NE(test::ui().traces()[0].text.find(missing + "  bestaat niet als ExeDir !!"),
              std::string::npos);
}

TEST_F(ProgramFolder, BlanksAndAccentsInTheProgramFolder) {
    const fs::path dir = test::tempDir() / "Program Files" / "caf\xC3\xA9";
    fs::create_directories(dir);
    // The folder is made with é as the two bytes C3 A9, but named here with the single byte E9.
    // The lookup has to match both forms and still answer in the single-byte one.
    const std::string ansi = (test::tempDir() / "Program Files").string() + "/caf\xE9";
    setProgramDirForTests(ansi);
    EXPECT_EQ(LeesExeDir(), ansi);
}

TEST_F(ProgramFolder, FilesGoToTheProgramFolderWhenItIsWritable) {
    const std::string dir = test::tempDir().string();
    setProgramDirForTests(dir);
    EXPECT_EQ(LeesExeDir(), dir);
    EXPECT_EQ(programFilesDir(), dir);
    EXPECT_TRUE(fs::is_empty(dir));  // the probe is gone
}

TEST_F(ProgramFolder, FilesGoToTheStateFolderOtherwise) {
    // Nobody, root neither, can create files in /proc.
    setProgramDirForTests("/proc");
    const std::string state = std::string(std::getenv("XDG_STATE_HOME")) + "/zorv";
    // Removing the folder first means that the directory check below proves programFilesDir made
    // it.
    fs::remove_all(state);
    EXPECT_EQ(programFilesDir(), state);
    EXPECT_TRUE(fs::is_directory(state));
}

}  // namespace
}  // namespace zorv
