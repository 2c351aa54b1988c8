#pragma once
// The bare reading of an archive's tail: finding the end of central directory
// record among the last bytes of a file, and walking a central directory.
// Nothing here reports messages; the callers put their own on the results.
// Every read is bounded by the file's length, and no buffer is sized from a
// length that the file cannot hold.

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "platform/zipdll/zip_records.h"

namespace zorv::zipdll {

/// Reads up to `out.size()` bytes at file position `pos`; the count read.
using ReadAt = std::function<size_t(uint64_t pos, std::span<uint8_t> out)>;

/// The end record chosen among the signatures in a file's tail.
struct EndRecordHit {
    bool found = false;
    /// Position of the record in the file.
    uint64_t position = 0;
    EndRecord record;
    /// Where the archive ends: after the comment, never beyond the file.
    uint64_t archiveEnd = 0;
    /// The comment reaches the end of the file, or only zero padding follows.
    bool endsFile = false;
    /// What follows the archive is zero padding to a multiple of 512 bytes.
    bool zeroPadded = false;
    /// The record ends the file and its directory (when on this disk) fits.
    bool qualified = false;
    /// Where the central directory ends: the record's position, or that of
    /// the 64-bit end record when one and its locator stand in between.
    uint64_t directoryEnd = 0;
    /// A 64-bit end record locator stands right in front of the record.
    bool zip64Locator = false;

    /// The record's 0xFFFF and 0xFFFFFFFF fields stand for 64-bit values:
    /// only so when a locator is there (a plain archive may hold 65,535 entries).
    bool needsZip64() const { return zip64Locator && record.hasZip64Markers(); }
};

/// Looks for the record in `tail`, the last `tail.size()` bytes of a file of
/// `fileLength` bytes.  Signatures are walked from the end; the first that
/// qualifies wins, else the one nearest the end.  `read` serves the checks of
/// the central directory in front of a record; however many records point at
/// one directory, each of its headers is read at most once.
EndRecordHit findEndRecord(std::span<const uint8_t> tail, uint64_t fileLength, const ReadAt& read);

/// Why a directory walk stopped early.
enum class DirectoryError {
    None,
    Seek,
    HeaderShort,
    Signature,
    NameShort,
    ExtraShort,
    CommentShort
};

struct DirectoryEntry {
    CentralHeader header;
    std::string name;     ///< as stored
    std::string comment;  ///< as stored
};

struct DirectoryWalk {
    DirectoryError error = DirectoryError::None;
    std::vector<DirectoryEntry> entries;  ///< those read before an error
    uint64_t end = 0;                     ///< position after the last header read
};

/// Reads `count` central headers from `start`, never past `limit`.  Names and
/// comments are read only with `withTexts`.
DirectoryWalk walkCentralDirectory(const ReadAt& read, uint64_t start, uint32_t count,
                                   uint64_t limit, bool withTexts = true);

/// Whether `count` central headers from `start` end exactly at `end`.
bool directoryFits(const ReadAt& read, uint64_t start, uint32_t count, uint64_t end);

}  // namespace zorv::zipdll
