#pragma once
// Puts the working folder, the folder stack and test mode back as they were.

#include <unistd.h>

#include <filesystem>

#include "lib/general/directory_stack.h"
#include "lib/general/message.h"
#include "tests/support/cwd_guard.h"

namespace zorv::test {

class FolderGuard {
public:
    FolderGuard() : cwd_(std::filesystem::current_path()) { resetDirStackForTests(); }
    ~FolderGuard() {
        resetDirStackForTests();
        TestVersie(false);
    }
    FolderGuard(const FolderGuard&) = delete;
    FolderGuard& operator=(const FolderGuard&) = delete;

    /// Makes `dir` the working folder.
    static void enter(const std::filesystem::path& dir) { std::filesystem::current_path(dir); }
    static std::string cwd() { return std::filesystem::current_path().string(); }

private:
    CwdGuard cwd_;  // puts the working folder back last
};

}  // namespace zorv::test
