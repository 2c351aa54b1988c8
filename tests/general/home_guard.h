#pragma once
// Points HOME at a folder for one test and puts it back afterwards.

#include <cstdlib>
#include <filesystem>
#include <string>

namespace zorv::test {

class HomeGuard {
public:
    explicit HomeGuard(const std::filesystem::path& home) {
        if (const char* h = std::getenv("HOME")) saved_ = h;
        std::filesystem::create_directories(home);
        setenv("HOME", home.c_str(), 1);
    }
    ~HomeGuard() { setenv("HOME", saved_.c_str(), 1); }
    HomeGuard(const HomeGuard&) = delete;
    HomeGuard& operator=(const HomeGuard&) = delete;

private:
    std::string saved_;
};

}  // namespace zorv::test
