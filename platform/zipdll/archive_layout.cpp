/*
 * Finds the end record in the file's tail, works out how far the recorded offsets lie from real
 * positions, then walks the central directory and reads each local header to place the entry's
 * data. Every stage builds on the one before, and the first failure returns at once with the error
 * set and the fields filled so far. Reads use pread, so the descriptor's own file offset does not
 * move.
 */
#include "platform/zipdll/archive_layout.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

namespace zorv::zipdll {

ArchiveLayout readArchiveLayout(int fd) {
    ArchiveLayout layout;
    struct stat st {};
    if (fstat(fd, &st) != 0) {
        layout.error = "cannot read the archive";
        return layout;
    }
    const uint64_t length = static_cast<uint64_t>(st.st_size);
    layout.fileLength = length;
    // Requests are clipped to the length fstat gave and a failed pread counts as zero bytes, so
    // callers just compare the count returned with the count they wanted.
    const ReadAt read = [fd, length](uint64_t pos, std::span<uint8_t> out) -> size_t {
        if (pos >= length) return 0;
        const ssize_t n = pread(fd, out.data(), std::min<uint64_t>(out.size(), length - pos),
                                static_cast<off_t>(pos));
        return n < 0 ? 0 : static_cast<size_t>(n);
    };
    const uint64_t tailLength = std::min<uint64_t>(length, kEndRecordSearch);
    std::vector<uint8_t> tail(tailLength);
    if (read(length - tailLength, tail) != tailLength) {
        layout.error = "cannot read the archive";
        return layout;
    }
    const EndRecordHit hit = findEndRecord(tail, length, read);
    if (!hit.found) {
        layout.error = "no end of central directory record";
        return layout;
    }
    const EndRecord& end = hit.record;
    if (hit.needsZip64()) {
        layout.error = "64-bit archives are not supported";
        return layout;
    }
    if (end.thisDisk != 0 || end.centralDirDisk != 0 || end.entriesOnDisk != end.totalEntries) {
        layout.error = "the archive is part of a set";
        return layout;
    }
    const uint64_t recorded = uint64_t{end.centralDirOffset} + end.centralDirSize;
    if (recorded > hit.directoryEnd) {
        layout.error = "the central directory lies beyond its end record";
        return layout;
    }
    layout.end = end;
    // Bytes added in front of an archive make its directory end later than recorded. With offset
    // 1000, size 200 and a real end at 1700, the shift is 500 and the directory starts at 1500.
    layout.shift = hit.directoryEnd - recorded;
    layout.directoryStart = end.centralDirOffset + layout.shift;
    layout.endRecord = hit.position;
    layout.archiveEnd = hit.archiveEnd;
    const uint64_t commentEnd =
        std::min<uint64_t>(hit.position + kEndRecordSize + end.commentLength, length);
    layout.comment.resize(commentEnd - (hit.position + kEndRecordSize));
    read(hit.position + kEndRecordSize,
         std::span(reinterpret_cast<uint8_t*>(layout.comment.data()), layout.comment.size()));

    DirectoryWalk walk =
        walkCentralDirectory(read, layout.directoryStart, end.totalEntries, hit.directoryEnd);
    if (walk.error != DirectoryError::None) {
        layout.error = "a central header is damaged";
        return layout;
    }
    // Lowered to the first local header in the loop; with no entries, everything before the
    // directory counts as prefix.
    layout.prefixEnd = layout.directoryStart;
    for (auto& e : walk.entries) {
        ArchiveItem item;
        item.start = e.header.localHeaderOffset + layout.shift;
        std::array<uint8_t, kLocalHeaderSize> raw{};
        if (read(item.start, raw) != raw.size() || !LocalHeader::decode(raw).hasSignature()) {
            layout.error = "the local header of " + e.name + " is damaged";
            return layout;
        }
        const LocalHeader local = LocalHeader::decode(raw);
        // The name and extra lengths come from the local header because they may differ from the
        // central ones. The sizes still come from the central header, since a local header may
        // leave them to the descriptor.
        item.dataStart = item.start + kLocalHeaderSize + local.nameLength + local.extraLength;
        item.end = item.dataStart + e.header.compressedSize;
        // Flag bit 3 announces a descriptor after the data: 12 bytes, or 16 when it opens with the
        // optional four-byte mark.
        if (e.header.flags & 0x08) {
            std::array<uint8_t, 4> sig{};
            const bool signed_ =
                read(item.end, sig) == 4 &&
                (sig[0] | sig[1] << 8 | sig[2] << 16 | uint32_t{sig[3]} << 24) == kSpanMarker;
            item.end += signed_ ? 16 : 12;
        }
        if (item.end > layout.directoryStart) {
            layout.error = "the data of " + e.name + " runs past the central directory";
            return layout;
        }
        layout.prefixEnd = std::min(layout.prefixEnd, item.start);
        // Moved only here because the error texts above still need the name.
        item.entry = std::move(e);
        layout.items.push_back(std::move(item));
    }
    return layout;
}

}  // namespace zorv::zipdll
