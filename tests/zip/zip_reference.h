#pragma once
// Archives made at test time by independent tools (the zip command and
// python's zipfile), and what python's zipfile reports about them.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace zorv::test {

/// Runs python3 with `script` and `args`; true when it exited with 0.
bool runPython(const std::string& script, const std::vector<std::string>& args);

/// One entry as python's zipfile reads it, with the name and comment as the
/// engine is to list them (Windows-1252, "\" between folders).
struct ReferenceEntry {
    std::string name;
    std::string comment;
    uint16_t version = 0, flag = 0, method = 0;
    uint32_t dateTime = 0, crc = 0, compressed = 0, uncompressed = 0, external = 0;
    uint16_t internal = 0;
    int ratio = 0;
};

/// The entries of `archive` in directory order; empty when python failed.
std::vector<ReferenceEntry> referenceListing(const std::filesystem::path& archive);

}  // namespace zorv::test
