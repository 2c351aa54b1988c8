#include "platform/zipdll/central_directory.h"

#include <algorithm>

#include "platform/zipdll/zip_bytes.h"

namespace zorv::zipdll {
namespace {

bool zeroPadding(std::span<const uint8_t> tail, uint64_t fileLength, uint64_t archiveEnd) {
    if (fileLength % 512 != 0 || fileLength - archiveEnd >= 512) return false;
    const uint64_t tailStart = fileLength - tail.size();
    if (archiveEnd < tailStart) return false;
    const auto rest = tail.subspan(static_cast<size_t>(archiveEnd - tailStart));
    return std::all_of(rest.begin(), rest.end(), [](uint8_t b) { return b == 0; });
}

}  // namespace

EndRecordHit findEndRecord(std::span<const uint8_t> tail, uint64_t fileLength, const ReadAt& read) {
    EndRecordHit nearest;
    if (tail.size() < kEndRecordSize || tail.size() > fileLength) return nearest;
    const uint64_t tailStart = fileLength - tail.size();
    for (size_t i = tail.size() - kEndRecordSize + 1; i-- > 0;) {
        if (readU32(tail, i) != kEndRecordSignature) continue;
        EndRecordHit hit;
        hit.found = true;
        hit.position = tailStart + i;
        hit.record = EndRecord::decode(tail.subspan(i, kEndRecordSize));
        hit.archiveEnd = std::min<uint64_t>(
            hit.position + kEndRecordSize + hit.record.commentLength, fileLength);
        const uint64_t statedEnd = hit.position + kEndRecordSize + hit.record.commentLength;
        hit.zeroPadded = statedEnd < fileLength && zeroPadding(tail, fileLength, statedEnd);
        hit.endsFile = statedEnd == fileLength || hit.zeroPadded;
        hit.qualified = hit.endsFile;
        if (hit.qualified && hit.record.thisDisk == hit.record.centralDirDisk) {
            const uint32_t size = hit.record.centralDirSize;
            hit.qualified =
                size <= hit.position &&
                directoryFits(read, hit.position - size, hit.record.entriesOnDisk, hit.position);
        }
        if (hit.qualified) return hit;
        if (!nearest.found) nearest = hit;
    }
    return nearest;
}

DirectoryWalk walkCentralDirectory(const ReadAt& read, uint64_t start, uint32_t count,
                                   uint64_t limit, bool withTexts) {
    DirectoryWalk walk;
    uint64_t pos = start;
    if (pos > limit) {
        walk.error = DirectoryError::Seek;
        return walk;
    }
    for (uint32_t n = 0; n < count; ++n) {
        std::array<uint8_t, kCentralHeaderSize> fixed{};
        if (limit - pos < kCentralHeaderSize || read(pos, fixed) < kCentralHeaderSize) {
            walk.error = DirectoryError::HeaderShort;
            break;
        }
        DirectoryEntry entry;
        entry.header = CentralHeader::decode(fixed);
        if (!entry.header.hasSignature()) {
            walk.error = DirectoryError::Signature;
            break;
        }
        pos += kCentralHeaderSize;
        const auto text = [&](uint16_t length, std::string& out) {
            if (limit - pos < length) return false;
            if (withTexts && length > 0) {
                out.resize(length);
                if (read(pos, std::span(reinterpret_cast<uint8_t*>(out.data()), length)) < length)
                    return false;
            }
            pos += length;
            return true;
        };
        if (!text(entry.header.nameLength, entry.name)) {
            walk.error = DirectoryError::NameShort;
            break;
        }
        if (limit - pos < entry.header.extraLength) {
            walk.error = DirectoryError::ExtraShort;
            break;
        }
        pos += entry.header.extraLength;
        if (!text(entry.header.commentLength, entry.comment)) {
            walk.error = DirectoryError::CommentShort;
            break;
        }
        walk.end = pos;
        walk.entries.push_back(std::move(entry));
    }
    if (walk.entries.empty()) walk.end = start;
    return walk;
}

bool directoryFits(const ReadAt& read, uint64_t start, uint32_t count, uint64_t end) {
    const DirectoryWalk walk = walkCentralDirectory(read, start, count, end, false);
    return walk.error == DirectoryError::None && walk.end == end;
}

}  // namespace zorv::zipdll
