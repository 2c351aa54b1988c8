/*
 * Converts the end record and the central and local headers of a ZIP archive between bytes and
 * structs, and checks text for valid UTF-8. Each decode() and encode() pair uses the same offsets,
 * so a change to one must be made in the other. No signature is checked: decode() takes what the
 * bytes hold, and fields beyond the span become 0, so judging the result is up to the caller.
 * Names, extra fields and comments are not handled here, only their lengths.
 */
#include "platform/zipdll/zip_records.h"

#include "platform/zipdll/zip_bytes.h"

namespace zorv::zipdll {

EndRecord EndRecord::decode(std::span<const uint8_t> b) {
    EndRecord r;
    r.signature = readU32(b, 0);
    r.thisDisk = readU16(b, 4);
    r.centralDirDisk = readU16(b, 6);
    r.entriesOnDisk = readU16(b, 8);
    r.totalEntries = readU16(b, 10);
    r.centralDirSize = readU32(b, 12);
    r.centralDirOffset = readU32(b, 16);
    r.commentLength = readU16(b, 20);
    return r;
}

std::array<uint8_t, kEndRecordSize> EndRecord::encode() const {
    std::array<uint8_t, kEndRecordSize> b{};
    writeU32(b, 0, signature);
    writeU16(b, 4, thisDisk);
    writeU16(b, 6, centralDirDisk);
    writeU16(b, 8, entriesOnDisk);
    writeU16(b, 10, totalEntries);
    writeU32(b, 12, centralDirSize);
    writeU32(b, 16, centralDirOffset);
    writeU16(b, 20, commentLength);
    return b;
}

// ZIP64 archives fill a field with ones when its real value stands in a ZIP64 record. One such
// field is enough, so a plain archive with exactly 65,535 entries also gives true.
bool EndRecord::hasZip64Markers() const {
    return thisDisk == 0xFFFF || centralDirDisk == 0xFFFF || entriesOnDisk == 0xFFFF ||
           totalEntries == 0xFFFF || centralDirSize == 0xFFFFFFFF || centralDirOffset == 0xFFFFFFFF;
}

CentralHeader CentralHeader::decode(std::span<const uint8_t> b) {
    CentralHeader h;
    h.signature = readU32(b, 0);
    // Single bytes have no reader with a bounds check, so the size is tested here.
    h.madeByVersion = b.size() > 4 ? b[4] : 0;
    h.hostSystem = b.size() > 5 ? b[5] : 0;
    h.versionNeeded = readU16(b, 6);
    h.flags = readU16(b, 8);
    h.method = readU16(b, 10);
    h.time = readU16(b, 12);
    h.date = readU16(b, 14);
    h.crc32 = readU32(b, 16);
    h.compressedSize = readU32(b, 20);
    h.uncompressedSize = readU32(b, 24);
    h.nameLength = readU16(b, 28);
    h.extraLength = readU16(b, 30);
    h.commentLength = readU16(b, 32);
    h.startDisk = readU16(b, 34);
    h.internalAttributes = readU16(b, 36);
    h.externalAttributes = readU32(b, 38);
    h.localHeaderOffset = readU32(b, 42);
    return h;
}

std::array<uint8_t, kCentralHeaderSize> CentralHeader::encode() const {
    std::array<uint8_t, kCentralHeaderSize> b{};
    writeU32(b, 0, signature);
    b[4] = madeByVersion;
    b[5] = hostSystem;
    writeU16(b, 6, versionNeeded);
    writeU16(b, 8, flags);
    writeU16(b, 10, method);
    writeU16(b, 12, time);
    writeU16(b, 14, date);
    writeU32(b, 16, crc32);
    writeU32(b, 20, compressedSize);
    writeU32(b, 24, uncompressedSize);
    writeU16(b, 28, nameLength);
    writeU16(b, 30, extraLength);
    writeU16(b, 32, commentLength);
    writeU16(b, 34, startDisk);
    writeU16(b, 36, internalAttributes);
    writeU32(b, 38, externalAttributes);
    writeU32(b, 42, localHeaderOffset);
    return b;
}

// From the flags on, offsets are two lower than in the central header, as there is no made-by
// field.
LocalHeader LocalHeader::decode(std::span<const uint8_t> b) {
    LocalHeader h;
    h.signature = readU32(b, 0);
    h.versionNeeded = readU16(b, 4);
    h.flags = readU16(b, 6);
    h.method = readU16(b, 8);
    h.time = readU16(b, 10);
    h.date = readU16(b, 12);
    h.crc32 = readU32(b, 14);
    h.compressedSize = readU32(b, 18);
    h.uncompressedSize = readU32(b, 22);
    h.nameLength = readU16(b, 26);
    h.extraLength = readU16(b, 28);
    return h;
}

std::array<uint8_t, kLocalHeaderSize> LocalHeader::encode() const {
    std::array<uint8_t, kLocalHeaderSize> b{};
    writeU32(b, 0, signature);
    writeU16(b, 4, versionNeeded);
    writeU16(b, 6, flags);
    writeU16(b, 8, method);
    writeU16(b, 10, time);
    writeU16(b, 12, date);
    writeU32(b, 14, crc32);
    writeU32(b, 18, compressedSize);
    writeU32(b, 22, uncompressedSize);
    writeU16(b, 26, nameLength);
    writeU16(b, 28, extraLength);
    return b;
}

bool validUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t n = 0;
        char32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            n = 1;
            cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            n = 2;
            cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            n = 3;
            cp = c & 0x07;
        } else {
            return false;
        }
        // The lead byte needs n more: for E2 82 two bytes are left and n is 2, so it fails here
        // instead of reading past the end.
        if (s.size() - i <= n) return false;
        for (size_t k = 1; k <= n; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return false;
            cp = cp << 6 | (d & 0x3F);
        }
        // The smallest code point for each count of following bytes. C0 AF decodes to 0x2F, below
        // 0x80, and is refused as overlong; E2 82 AC gives 0x20AC and passes. Surrogates are
        // refused too.
        static constexpr char32_t kMin[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kMin[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

}  // namespace zorv::zipdll
