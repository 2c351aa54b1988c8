// Any bytes as the whole of an archive file: the end record search over its
// tail, then the walk of the central directory the chosen record names.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/zipdll/central_directory.h"

using namespace zorv::zipdll;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::span<const uint8_t> file(data, size);
    const ReadAt read = [file](uint64_t pos, std::span<uint8_t> out) -> size_t {
        if (pos >= file.size()) return 0;
        const size_t n = std::min<size_t>(out.size(), file.size() - pos);
        std::memcpy(out.data(), file.data() + pos, n);
        return n;
    };
    const size_t n = std::min<size_t>(kEndRecordSearch, size);
    const EndRecordHit hit = findEndRecord(file.subspan(size - n), size, read);
    if (!hit.found) return 0;
    if (hit.archiveEnd > size || hit.position + kEndRecordSize > size) __builtin_trap();
    const uint64_t size32 = hit.record.centralDirSize;
    if (hit.directoryEnd > hit.position) __builtin_trap();
    const uint64_t start =
        size32 <= hit.directoryEnd ? hit.directoryEnd - size32 : hit.record.centralDirOffset;
    const DirectoryWalk walk = walkCentralDirectory(read, start, hit.record.totalEntries, size);
    if (walk.end > size) __builtin_trap();
    for (const DirectoryEntry& e : walk.entries)
        if (e.name.size() != e.header.nameLength || e.comment.size() != e.header.commentLength)
            __builtin_trap();
    return 0;
}
