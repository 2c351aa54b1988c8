// Folder and file names outside ASCII that the OS hands to the library (the
// working folder, listings, environment folders) keep every letter, so later
// calls find the same files.

#include <filesystem>

#include "lib/general/dir_listing.h"
#include "lib/general/directory_rows.h"
#include "lib/general/directory_stack.h"
#include "lib/general/drives.h"
#include "lib/general/file_ops.h"
#include "lib/general/paths.h"
#include "lib/general/program_folder.h"
#include "lib/general/program_log.h"
#include "lib/general/shell_folders.h"
#include "platform/os/file_spec.h"
#include "platform/os/recent_documents.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/private_files.h"
#include "platform/settings/settings.h"
#include "tests/general/folder_guard.h"
#include "tests/general/folder_names.h"
#include "tests/general/home_guard.h"
#include "tests/support/outside_ascii.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;
using test::EnvGuard;
using test::FolderGuard;
using test::namesIn;

// The library keeps paths in its own encoding, so results are turned back into UTF-8 before they
// are compared with the name on disk. A letter lost on the way in or out makes the two differ.
TEST(OutsideAsciiNames, TheWorkingFolderKeepsItsName) {
    for (const char* name : test::kOutsideAsciiNames) {
        SCOPED_TRACE(name);
        FolderGuard guard;
        const fs::path dir = test::tempDir() / name;
        test::writeFile(dir / "data.txt", "x");
        FolderGuard::enter(dir);
        EXPECT_EQ(pathToUtf8(CurDriveDir()).bytes(), dir.string() + "/");
        // A relative name is found only if the working folder itself can be reached.
        EXPECT_TRUE(FileCurDir("data.txt"));
        const FileSpec spec("data.txt");
        // The full path has to be built from the working folder, so this catches a folder name
        // damaged inside FileSpec as well.
        EXPECT_EQ(pathToUtf8(spec.FullPath()).bytes(), (dir / "data.txt").string());
        EXPECT_TRUE(spec.Exists());
        EXPECT_EQ(spec.Size(), 1);
    }
}

// Going back depends on the remembered folder name being usable again. If a letter were lost, the
// program would stay in the subfolder and later relative writes would end up there.
TEST(OutsideAsciiNames, FolderStackAndDriveCheckComeBackToTheFolder) {
    for (const char* name : test::kOutsideAsciiNames) {
        SCOPED_TRACE(name);
        FolderGuard guard;
        const fs::path dir = test::tempDir() / name;
        fs::create_directories(dir / "sub");
        FolderGuard::enter(dir);
        EXPECT_TRUE(DirChangeStatic("sub"));
        // The "<" returns to the folder that was current before the previous change.
        EXPECT_TRUE(DirChangeStatic("<"));
        EXPECT_EQ(FolderGuard::cwd(), dir.string());
        // The next output file lands beside, not in the subfolder.
        EXPECT_TRUE(writeWholeFile("out.txt", "y"));
        EXPECT_EQ(namesIn(dir), (std::vector<std::string>{"out.txt", "sub"}));
        EXPECT_TRUE(fs::is_empty(dir / "sub"));

        // The drive check must leave the working folder as it was, which the next line confirms.
        EXPECT_TRUE(IsDriveReady("/"));
        EXPECT_EQ(FolderGuard::cwd(), dir.string());
        // Every folder that was remembered has been taken off again, so nothing is left for the
        // next name.
        EXPECT_EQ(dirStackDepth(), 0u);
    }
}

TEST(OutsideAsciiNames, ListedFilesAreFoundAgain) {
    for (const char* name : test::kOutsideAsciiNames) {
        SCOPED_TRACE(name);
        const fs::path dir = test::tempDir() / name;
        const std::string file = std::string(name) + ".txt";
        test::writeFile(dir / file, "x");
        // This file falls outside the mask and must survive the deletion.
        test::writeFile(dir / "keep.dat", "k");
        // The folder is converted to the library's encoding before the pattern is added, because
        // the whole mask has to be in one encoding.
        const std::string mask = pathFromUtf8(dir.string()) + "/*.txt";
        const std::vector<DirRow> rows = Directory(mask);
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(pathToUtf8(rows[0].name).bytes(), file);
        EXPECT_EQ(rows[0].size, 1u);
        // Listing and deleting get the same mask, so a file that can be seen must also be
        // reachable for removal.
        EXPECT_TRUE(DelFiles(mask));
        EXPECT_EQ(namesIn(dir), std::vector<std::string>{"keep.dat"});
    }
}

// Each block sets one variable and lets its guard end with the block, so the folders don't
// influence each other. The expected paths are built from the name on disk, not from the library's
// own result.
TEST(OutsideAsciiNames, FoldersFromTheEnvironmentKeepTheirNames) {
    for (const char* name : test::kOutsideAsciiNames) {
        SCOPED_TRACE(name);
        const fs::path root = test::tempDir() / name;
        fs::create_directories(root);
        {
            // The program folder cannot be written: files go to the state folder.
            EnvGuard state("XDG_STATE_HOME", (root / "state").string());
            // No files can be created in /proc, not even by root, so the fallback is certain to be
            // used.
            setProgramDirForTests("/proc");
            EXPECT_EQ(pathToUtf8(programFilesDir()).bytes(), (root / "state" / "zorv").string());
            EXPECT_TRUE(SchrijfExeLog("Errors.log", "x"));
            // The override is lifted before the next blocks run, since it isn't tied to a scope.
            setProgramDirForTests(std::nullopt);
            // Reading through the real name on disk shows that the log landed in that folder and
            // not in one with a changed name.
            EXPECT_EQ(test::readFile(root / "state" / "zorv" / "Errors.log"), "x");
        }
        {
            EnvGuard cache("XDG_CACHE_HOME", (root / "cache").string());
            // If no folder comes back, the reason collected here is printed with the failure.
            std::string why;
            const std::string folder = privateCacheFolder(&why);
            EXPECT_EQ(pathToUtf8(folder).bytes(), (root / "cache" / "zorv").string()) << why;
        }
        {
            EnvGuard data("XDG_DATA_HOME", (root / "data").string());
            EXPECT_EQ(pathToUtf8(recentDocumentsFile()).bytes(),
                      (root / "data" / "recently-used.xbel").string());
        }
        {
            EnvGuard config("XDG_CONFIG_HOME", (root / "config").string());
            EXPECT_EQ(pathToUtf8(Settings::configDir()).bytes(),
                      (root / "config" / "zorv").string());
        }
        {
            const fs::path home = root / "home";
            test::HomeGuard guard(home);
            // The folder has to exist on disk before it is asked for; the answer then ends in a
            // slash, unlike the other folders here.
            fs::create_directories(home / "Documents");
            EXPECT_EQ(pathToUtf8(GetMyDocuments()).bytes(), (home / "Documents").string() + "/");
        }
        // Nothing was made outside the folders named.
        EXPECT_EQ(namesIn(root), (std::vector<std::string>{"cache", "home", "state"}));
    }
}

}  // namespace
}  // namespace zorv
