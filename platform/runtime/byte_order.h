#pragma once
// Unsigned integers stored in a fixed byte order (least significant byte
// first unless the name says Be), read from and written to raw bytes,
// whatever this machine's own byte order.

#include <cstdint>

namespace zorv {

/// The 16-bit number in the two bytes at `p`.
inline uint16_t readLe16(const void* p) {
    const auto* b = static_cast<const unsigned char*>(p);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
}

/// The 32-bit number in the four bytes at `p`.
inline uint32_t readLe32(const void* p) {
    const auto* b = static_cast<const unsigned char*>(p);
    return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
}

/// The 64-bit number in the eight bytes at `p`.
inline uint64_t readLe64(const void* p) {
    const auto* b = static_cast<const unsigned char*>(p);
    return uint64_t{readLe32(b)} | uint64_t{readLe32(b + 4)} << 32;
}

/// The 16-bit number in the two bytes at `p`, most significant byte first.
inline uint16_t readBe16(const void* p) {
    const auto* b = static_cast<const unsigned char*>(p);
    return static_cast<uint16_t>(b[0] << 8 | b[1]);
}

/// The 32-bit number in the four bytes at `p`, most significant byte first.
inline uint32_t readBe32(const void* p) {
    const auto* b = static_cast<const unsigned char*>(p);
    return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | uint32_t{b[3]};
}

/// Writes `v` into the two bytes at `p`.
inline void writeLe16(void* p, uint16_t v) {
    auto* b = static_cast<unsigned char*>(p);
    b[0] = static_cast<unsigned char>(v);
    b[1] = static_cast<unsigned char>(v >> 8);
}

/// Writes `v` into the four bytes at `p`.
inline void writeLe32(void* p, uint32_t v) {
    auto* b = static_cast<unsigned char*>(p);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
}

/// Writes `v` into the four bytes at `p`, most significant byte first.
inline void writeBe32(void* p, uint32_t v) {
    auto* b = static_cast<unsigned char*>(p);
    for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(v >> (8 * (3 - i)));
}

}  // namespace zorv
