#pragma once
// Shared steps of the fuzz targets: a private scratch folder and file writing.

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace zorv::fuzz {

/// A folder of this process for files made from the input, emptied on request
/// and removed when the process ends.
inline const std::filesystem::path& scratch() {
    // Never destroyed: the removal at exit still needs it.
    static const std::filesystem::path& dir = *[] {
        const char* base = std::getenv("TMPDIR");
        auto* d = new std::filesystem::path(std::filesystem::path(base && *base ? base : "/tmp") /
                                            ("zorv_fuzz_" + std::to_string(::getpid())));
        std::filesystem::create_directories(*d);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(scratch(), ignored);
        });
        // Settings and state of the library stay inside the scratch folder.
        ::setenv("XDG_CONFIG_HOME", (*d / "config").c_str(), 1);
        ::setenv("XDG_STATE_HOME", (*d / "state").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (*d / "data").c_str(), 1);
        ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
        return d;
    }();
    return dir;
}

inline void writeFile(const std::filesystem::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

/// The input cut in two at the 32-bit length in its first four bytes: a
/// table and its memo file.
inline void splitTableAndMemo(const uint8_t* data, size_t size, std::string_view& table,
                              std::string_view& memo) {
    uint32_t n = 0;
    if (size >= 4) std::memcpy(&n, data, 4);
    const std::string_view rest(reinterpret_cast<const char*>(data) + (size >= 4 ? 4 : size),
                                size >= 4 ? size - 4 : 0);
    const size_t cut = std::min<size_t>(n, rest.size());
    table = rest.substr(0, cut);
    memo = rest.substr(cut);
}

/// Writes the table (dBASE and FoxPro memo names both) and returns the table's path.
inline std::filesystem::path writeTable(std::string_view table, std::string_view memo,
                                        const char* name = "FUZZ") {
    const auto dir = scratch() / "tables";
    std::filesystem::create_directories(dir);
    const auto dbf = dir / (std::string(name) + ".DBF");
    writeFile(dbf, table);
    writeFile(dir / (std::string(name) + ".DBT"), memo);
    writeFile(dir / (std::string(name) + ".FPT"), memo);
    return dbf;
}

}  // namespace zorv::fuzz
