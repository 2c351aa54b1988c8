#pragma once
// Puts the working folder, the folder stack and test mode back as they were.

#include <unistd.h>

#include <filesystem>

#include "lib/general/directory_stack.h"
#include "lib/general/message.h"

namespace zorv::test {

class FolderGuard {
public:
    FolderGuard() : saved_(std::filesystem::current_path()) { resetDirStackForTests(); }
    ~FolderGuard() {
        std::filesystem::current_path(saved_);
        resetDirStackForTests();
        TestVersie(false);
    }
    FolderGuard(const FolderGuard&) = delete;
    FolderGuard& operator=(const FolderGuard&) = delete;

    /// Makes `dir` the working folder.
    static void enter(const std::filesystem::path& dir) { std::filesystem::current_path(dir); }
    static std::string cwd() { return std::filesystem::current_path().string(); }

private:
    std::filesystem::path saved_;
};

}  // namespace zorv::test
