#pragma once
// Little-endian fields of the archive structures, read from and written to
// byte spans.  A field that does not fit in the span reads as 0 and is not
// written.

#include <cstddef>
#include <cstdint>
#include <span>

namespace zorv::zipdll {

inline uint16_t readU16(std::span<const uint8_t> b, size_t at) {
    if (at > b.size() || b.size() - at < 2) return 0;
    return static_cast<uint16_t>(b[at] | b[at + 1] << 8);
}

inline uint32_t readU32(std::span<const uint8_t> b, size_t at) {
    if (at > b.size() || b.size() - at < 4) return 0;
    return uint32_t{b[at]} | uint32_t{b[at + 1]} << 8 | uint32_t{b[at + 2]} << 16 |
           uint32_t{b[at + 3]} << 24;
}

inline void writeU16(std::span<uint8_t> b, size_t at, uint16_t v) {
    if (at > b.size() || b.size() - at < 2) return;
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
}

inline void writeU32(std::span<uint8_t> b, size_t at, uint32_t v) {
    if (at > b.size() || b.size() - at < 4) return;
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace zorv::zipdll
