#pragma once
// The archive structures the engine reads and writes itself: the end of
// central directory record, the central file header and the local file
// header, in their 32-bit form, with their signatures and fixed sizes.

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

namespace zorv::zipdll {

constexpr uint32_t kEndRecordSignature = 0x06054b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
/// Also the signature of a data descriptor.
constexpr uint32_t kSpanMarker = 0x08074b50;
constexpr uint32_t kZip64EndRecordSignature = 0x06064b50;
constexpr uint32_t kZip64LocatorSignature = 0x07064b50;

/// General purpose flag: name and comment are UTF-8.
constexpr uint16_t kUtf8Flag = 0x0800;
/// The host system of the version-made-by field that separates names with "/" only.
constexpr uint8_t kHostUnix = 3;

/// Whether `text` is well-formed UTF-8 (what the UTF-8 flag promises).
bool validUtf8(std::string_view text);

constexpr uint32_t kEndRecordSize = 22;
constexpr uint32_t kCentralHeaderSize = 46;
constexpr uint32_t kLocalHeaderSize = 30;
constexpr uint32_t kDataDescriptorSize = 16;
/// The 64-bit end record without its extensible data, and its locator.
constexpr uint32_t kZip64EndRecordSize = 56;
constexpr uint32_t kZip64LocatorSize = 20;
/// The end record lies within this many bytes of the end of a file.
constexpr uint32_t kEndRecordSearch = kEndRecordSize + 0xFFFF;

/// End of central directory record (22 bytes, then the archive comment).
struct EndRecord {
    uint32_t signature = 0;
    uint16_t thisDisk = 0;
    uint16_t centralDirDisk = 0;
    uint16_t entriesOnDisk = 0;
    uint16_t totalEntries = 0;
    uint32_t centralDirSize = 0;
    uint32_t centralDirOffset = 0;
    uint16_t commentLength = 0;

    /// From 22 bytes (a shorter span leaves the missing fields 0).
    static EndRecord decode(std::span<const uint8_t> bytes);
    /// The 22 bytes.
    std::array<uint8_t, kEndRecordSize> encode() const;
    bool hasSignature() const { return signature == kEndRecordSignature; }
    /// Whether a field holds the marker of a 64-bit record (all bits set).
    bool hasZip64Markers() const;
};

/// Central file header (46 bytes, then name, extra field and comment).
struct CentralHeader {
    uint32_t signature = 0;
    uint8_t madeByVersion = 0;
    uint8_t hostSystem = 0;
    uint16_t versionNeeded = 0;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint16_t time = 0;
    uint16_t date = 0;
    uint32_t crc32 = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint16_t nameLength = 0;
    uint16_t extraLength = 0;
    uint16_t commentLength = 0;
    uint16_t startDisk = 0;
    uint16_t internalAttributes = 0;
    uint32_t externalAttributes = 0;
    uint32_t localHeaderOffset = 0;

    /// From 46 bytes (a shorter span leaves the missing fields 0).
    static CentralHeader decode(std::span<const uint8_t> bytes);
    std::array<uint8_t, kCentralHeaderSize> encode() const;
    bool hasSignature() const { return signature == kCentralHeaderSignature; }
    /// Bytes of the header with its variable part.
    uint32_t totalSize() const {
        return kCentralHeaderSize + nameLength + extraLength + commentLength;
    }
};

/// Local file header (30 bytes, then name and extra field).
struct LocalHeader {
    uint32_t signature = 0;
    uint16_t versionNeeded = 0;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint16_t time = 0;
    uint16_t date = 0;
    uint32_t crc32 = 0;
    uint32_t compressedSize = 0;
    uint32_t uncompressedSize = 0;
    uint16_t nameLength = 0;
    uint16_t extraLength = 0;

    static LocalHeader decode(std::span<const uint8_t> bytes);
    std::array<uint8_t, kLocalHeaderSize> encode() const;
    bool hasSignature() const { return signature == kLocalHeaderSignature; }
};

}  // namespace zorv::zipdll
