#pragma once
// One entry of an archive's central directory as the listing found it.

#include <cstdint>
#include <span>
#include <string>

#include "platform/runtime/date.h"
#include "platform/runtime/value.h"

namespace zorv {

class KivZipDirEntry : public Object {
public:
    /// From the 42 header bytes after the signature (header offsets 4 to 45)
    /// and the name and comment, already converted.  Missing bytes count as 0.
    KivZipDirEntry(std::span<const uint8_t> header, std::string name, std::string comment);

    std::string className() const override { return "KIVZIPDIRENTRY"; }

    uint16_t Version() const { return version_; }
    uint16_t Flag() const { return flag_; }
    uint16_t CompressionMethod() const { return method_; }
    /// Time word low, date word high.
    int32_t DateTime() const { return static_cast<int32_t>(dateTime_); }
    int32_t CRC32() const { return static_cast<int32_t>(crc_); }
    int32_t CompressedSize() const { return static_cast<int32_t>(compressed_); }
    int32_t UncompressedSize() const { return static_cast<int32_t>(uncompressed_); }
    uint16_t FileNameLength() const { return nameLength_; }
    uint16_t ExtraFieldLength() const { return extraLength_; }
    uint16_t nCommentLength() const { return commentLength_; }
    uint16_t StartOnDisk() const { return startDisk_; }
    uint16_t IntFileAttrib() const { return intAttrib_; }
    uint32_t ExtFileAttrib() const { return extAttrib_; }
    uint32_t nLocalOffset() const { return localOffset_; }
    /// With "\" between folders.
    const std::string& FileName() const { return name_; }
    const std::string& FileComment() const { return comment_; }

    /// "hh:mm:ss" of the time word.
    std::string FileTime() const;
    /// The date word as a date.
    Date FileDate() const;
    /// Whole percent saved; negative when the entry grew.
    int32_t Ratio() const;
    bool Crypted() const { return (flag_ & 1) != 0; }
    /// "R", "H", "S", "A" for the attribute bits 0x01, 0x02, 0x04, 0x20.
    std::string Attributes() const;

private:
    uint16_t version_ = 0, flag_ = 0, method_ = 0;
    uint32_t dateTime_ = 0, crc_ = 0, compressed_ = 0, uncompressed_ = 0;
    uint16_t nameLength_ = 0, extraLength_ = 0, commentLength_ = 0, startDisk_ = 0, intAttrib_ = 0;
    uint32_t extAttrib_ = 0, localOffset_ = 0;
    std::string name_;
    std::string comment_;
};

}  // namespace zorv
