#pragma once
// Writes dBASE and Visual FoxPro tables byte by byte, for fixtures the table
// core cannot make (binary fields, repeated names, NUL padding, deleted marks).

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace zorv::test {

struct RawField {
    std::string name;
    char type = 'C';
    int length = 0;
    int decimals = 0;
    /// Visual FoxPro field flags: 0x02 the field may be NULL; 0x05 the null flags field ('0').
    uint8_t flags = 0;
};

struct RawRecord {
    bool deleted = false;
    std::vector<std::string>
        values;  ///< the stored bytes of each field, padded with blanks to its length
};

/// `v` as the 8 or 4 little-endian bytes of a binary field.
inline std::string littleEndianBytes(uint64_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
    return out;
}

/// The 8 bytes of a double (B field).
inline std::string doubleBytes(double d) {
    uint64_t bits;
    std::memcpy(&bits, &d, 8);
    return littleEndianBytes(bits, 8);
}

/// The 8 bytes of a date-time (T field): Julian day number, then milliseconds since midnight.
inline std::string dateTimeBytes(int32_t julian, int32_t ms) {
    return littleEndianBytes(static_cast<uint32_t>(julian), 4) +
           littleEndianBytes(static_cast<uint32_t>(ms), 4);
}

/// Writes the table; `version` 0x03 (dBASE III) or 0x30 (Visual FoxPro, with
/// its 263-byte back link); the code page mark is Windows-1252.
inline void writeRawDbf(const std::filesystem::path& path, uint8_t version,
                        const std::vector<RawField>& fields,
                        const std::vector<RawRecord>& records) {
    int recordLength = 1;
    for (const auto& f : fields) recordLength += f.length;
    const bool fox = version == 0x30;
    const int headerLength = 32 + 32 * static_cast<int>(fields.size()) + 1 + (fox ? 263 : 0);
    std::string out(32, '\0');
    out[0] = static_cast<char>(version);
    out[1] = 124, out[2] = 5, out[3] = 17;
    const std::string count = littleEndianBytes(records.size(), 4);
    out.replace(4, 4, count);
    out.replace(8, 2, littleEndianBytes(static_cast<uint64_t>(headerLength), 2));
    out.replace(10, 2, littleEndianBytes(static_cast<uint64_t>(recordLength), 2));
    out[29] = 0x03;
    int offset = 1;
    for (const auto& f : fields) {
        std::string d(32, '\0');
        d.replace(0, f.name.size() > 10 ? 10 : f.name.size(), f.name.substr(0, 10));
        d[11] = f.type;
        d.replace(12, 4, littleEndianBytes(static_cast<uint64_t>(offset), 4));
        d[16] = static_cast<char>(f.length);
        d[17] = static_cast<char>(f.decimals);
        d[18] = static_cast<char>(f.flags);
        offset += f.length;
        out += d;
    }
    out += '\r';
    if (fox) out.append(263, '\0');
    for (const auto& r : records) {
        out += r.deleted ? '*' : ' ';
        for (size_t i = 0; i < fields.size(); ++i) {
            std::string v = i < r.values.size() ? r.values[i] : std::string();
            v.resize(static_cast<size_t>(fields[i].length), ' ');
            out += v;
        }
    }
    out += '\x1A';
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << out;
}

/// Writes a Visual FoxPro memo file (.FPT) with 64-byte blocks holding `texts`
/// from block 8 on (after the 512-byte header); `blocks` gets each text's block.
inline void writeRawFpt(const std::filesystem::path& path, const std::vector<std::string>& texts,
                        std::vector<uint32_t>& blocks) {
    auto bigEndian = [](uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16 & 0xFF),
                           static_cast<char>(v >> 8 & 0xFF), static_cast<char>(v & 0xFF)};
    };
    std::string out(512, '\0');
    for (const std::string& t : texts) {
        blocks.push_back(static_cast<uint32_t>(out.size() / 64));
        out += bigEndian(1) + bigEndian(static_cast<uint32_t>(t.size())) + t;
        out.resize((out.size() + 63) / 64 * 64, '\0');
    }
    out.replace(0, 4, bigEndian(static_cast<uint32_t>(out.size() / 64)));
    out[6] = 0, out[7] = 64;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << out;
}

}  // namespace zorv::test
