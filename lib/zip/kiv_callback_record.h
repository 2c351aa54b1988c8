#pragma once
// The record the zip and unzip libraries hand to the progress callback: the
// byte offsets of the fields the callbacks read, all little-endian.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace zorv {

namespace KivCallbackRecord {
/// The owner's window handle (32 bits); 0 means no owner.
constexpr size_t WindowHandle = 4;
/// The action code (32 bits), see KivCallbackAction.
constexpr size_t ActionCode = 16;
/// The error code (signed 32 bits), with action 4.
constexpr size_t ErrorCode = 20;
/// Size or count (32 bits), with actions 1, 2, 5 and 6.
constexpr size_t SizeOrCount = 24;
/// The text, zero-terminated, stored inside the record, with actions 1 and 4.
constexpr size_t Text = 28;
}  // namespace KivCallbackRecord

/// Action codes of the callback record.
enum KivCallbackAction : uint32_t {
    KIV_CB_NEW_FILE = 1,
    KIV_CB_UPDATE = 2,
    KIV_CB_END = 3,
    KIV_CB_MESSAGE = 4,
    KIV_CB_TOTAL_FILES = 5,
    KIV_CB_TOTAL_SIZE = 6,
};

/// A 32-bit little-endian field of the record; 0 when the record is too short for it.
inline uint32_t kivRecordField(std::span<const uint8_t> record, size_t offset) {
    if (record.size() < offset + 4) return 0;
    return uint32_t{record[offset]} | uint32_t{record[offset + 1]} << 8 |
           uint32_t{record[offset + 2]} << 16 | uint32_t{record[offset + 3]} << 24;
}

/// The zero-terminated text at `offset` (up to the record's end when no zero follows).
inline std::string kivRecordText(std::span<const uint8_t> record, size_t offset) {
    std::string out;
    for (size_t i = offset; i < record.size() && record[i] != 0; ++i)
        out += static_cast<char>(record[i]);
    return out;
}

}  // namespace zorv
