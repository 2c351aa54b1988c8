#pragma once
// A small archive of stored entries written byte by byte: each entry's name,
// host system and UTF-8 flag stand as given, whatever they promise.

#include <cstdint>
#include <string>
#include <vector>

namespace zorv::test {

struct RawEntry {
    std::string name;  ///< the stored bytes
    uint8_t host = 3;  ///< 0 DOS, 3 Unix
    bool utf8 = false;
    std::string data;
};

inline uint32_t crc32Of(const std::string& data) {
    uint32_t crc = 0xFFFFFFFFu;
    for (const char c : data) {
        crc ^= static_cast<uint8_t>(c);
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
    }
    return ~crc;
}

/// The bytes of the archive of `entries`, in their order, dated 2024-01-01.
inline std::string rawArchive(const std::vector<RawEntry>& entries) {
    const auto put = [](std::string& out, uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i));
    };
    const uint32_t date = (2024 - 1980) << 9 | 1 << 5 | 1;
    std::string out, central;
    for (const RawEntry& e : entries) {
        const uint32_t offset = static_cast<uint32_t>(out.size());
        const uint32_t flags = e.utf8 ? 0x0800 : 0;
        const uint32_t crc = crc32Of(e.data);
        const auto size = static_cast<uint32_t>(e.data.size());
        const auto nameLength = static_cast<uint32_t>(e.name.size());
        // from the version needed to the name length, alike in both headers
        const auto common = [&](std::string& header) {
            put(header, 10, 2);
            put(header, flags, 2);
            put(header, 0, 2);  // stored
            put(header, 0, 2);
            put(header, date, 2);
            put(header, crc, 4);
            put(header, size, 4);
            put(header, size, 4);
            put(header, nameLength, 2);
        };
        put(out, 0x04034b50, 4);
        common(out);
        put(out, 0, 2);
        out += e.name + e.data;
        put(central, 0x02014b50, 4);
        put(central, 30, 1);
        put(central, e.host, 1);
        common(central);
        put(central, 0, 2);  // extra field
        put(central, 0, 2);  // comment
        put(central, 0, 2);  // disk
        put(central, 0, 2);  // internal attributes
        put(central, e.host == 3 ? 0100644u << 16 : 0x20u, 4);
        put(central, offset, 4);
        central += e.name;
    }
    const auto count = static_cast<uint32_t>(entries.size());
    const auto start = static_cast<uint32_t>(out.size());
    out += central;
    put(out, 0x06054b50, 4);
    put(out, 0, 4);
    put(out, count, 2);
    put(out, count, 2);
    put(out, static_cast<uint32_t>(central.size()), 4);
    put(out, start, 4);
    put(out, 0, 2);
    return out;
}

}  // namespace zorv::test
