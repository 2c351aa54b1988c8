#pragma once
// The names in a folder, sorted: what a test compares after a file call.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace zorv::test {

inline std::vector<std::string> namesIn(const std::filesystem::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(dir))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace zorv::test
