#include "lib/zip/kiv_zip_dir_entry.h"

#include <algorithm>
#include <cmath>

#include "lib/zip/kiv_dates.h"
#include "platform/zipdll/zip_bytes.h"

namespace zorv {

using zipdll::readU16;
using zipdll::readU32;

KivZipDirEntry::KivZipDirEntry(std::span<const uint8_t> h, std::string name, std::string comment)
    : name_(std::move(name)), comment_(std::move(comment)) {
    // Offsets below are those of the full header minus its 4-byte signature.
    version_ = readU16(h, 2);
    flag_ = readU16(h, 4);
    method_ = readU16(h, 6);
    dateTime_ = readU32(h, 8);
    crc_ = readU32(h, 12);
    compressed_ = readU32(h, 16);
    uncompressed_ = readU32(h, 20);
    nameLength_ = readU16(h, 24);
    extraLength_ = readU16(h, 26);
    commentLength_ = readU16(h, 28);
    startDisk_ = readU16(h, 30);
    intAttrib_ = readU16(h, 32);
    extAttrib_ = readU32(h, 34);
    localOffset_ = readU32(h, 38);
}

std::string KivZipDirEntry::FileTime() const {
    return KivPackedWord2Time(static_cast<uint16_t>(dateTime_));
}

Date KivZipDirEntry::FileDate() const {
    return KivPackedWord2Date(static_cast<uint16_t>(dateTime_ >> 16));
}

int32_t KivZipDirEntry::Ratio() const {
    const double compressed = static_cast<int32_t>(compressed_);
    const double whole = std::max<double>(static_cast<int32_t>(uncompressed_), 1.0);
    return static_cast<int32_t>(std::trunc((1.0 - compressed / whole) * 100.0));
}

std::string KivZipDirEntry::Attributes() const {
    std::string out;
    if (extAttrib_ & 0x01) out += 'R';
    if (extAttrib_ & 0x02) out += 'H';
    if (extAttrib_ & 0x04) out += 'S';
    if (extAttrib_ & 0x20) out += 'A';
    return out;
}

}  // namespace zorv
