#pragma once
// Where an archive's parts lie in its file: the bytes in front of it, every
// entry's local header, data and descriptor, the directory and the comment.
// Positions are real file positions, whether or not the recorded offsets
// were adjusted to a prefix.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/zipdll/central_directory.h"

namespace zorv::zipdll {

struct ArchiveItem {
    DirectoryEntry entry;
    uint64_t start = 0;      ///< local header
    uint64_t dataStart = 0;  ///< compressed data
    uint64_t end = 0;        ///< after the data and its descriptor
};

struct ArchiveLayout {
    std::string error;  ///< empty when the archive was read whole
    uint64_t fileLength = 0;
    uint64_t shift = 0;      ///< added to the recorded offsets to get positions
    uint64_t prefixEnd = 0;  ///< bytes in front of the first entry
    uint64_t directoryStart = 0;
    uint64_t endRecord = 0;   ///< position of the end record chosen
    uint64_t archiveEnd = 0;  ///< after the comment
    EndRecord end;
    std::string comment;
    std::vector<ArchiveItem> items;
};

/// Reads the layout of the archive open on `fd`.
ArchiveLayout readArchiveLayout(int fd);

}  // namespace zorv::zipdll
