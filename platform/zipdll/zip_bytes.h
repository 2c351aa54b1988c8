#pragma once
// Little-endian fields of the archive structures, read from and written to
// byte spans.  A field that does not fit in the span reads as 0 and is not
// written.

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/runtime/byte_order.h"

namespace zorv::zipdll {

inline uint16_t readU16(std::span<const uint8_t> b, size_t at) {
    if (at > b.size() || b.size() - at < 2) return 0;
    return readLe16(b.data() + at);
}

inline uint32_t readU32(std::span<const uint8_t> b, size_t at) {
    if (at > b.size() || b.size() - at < 4) return 0;
    return readLe32(b.data() + at);
}

inline void writeU16(std::span<uint8_t> b, size_t at, uint16_t v) {
    if (at > b.size() || b.size() - at < 2) return;
    writeLe16(b.data() + at, v);
}

inline void writeU32(std::span<uint8_t> b, size_t at, uint32_t v) {
    if (at > b.size() || b.size() - at < 4) return;
    writeLe32(b.data() + at, v);
}

}  // namespace zorv::zipdll
