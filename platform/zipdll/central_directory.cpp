/*
 * Chooses the end record of an archive by checking that the central directory it describes ends
 * where it should, and reads that directory's entries. findEndRecord goes backward through the
 * signatures in the tail, gets the expected directory end from directoryEndBefore and lets
 * DirectoryChains test the headers in front of it. Directory starts are counted back from that end
 * instead of taken from recorded offsets, so bytes in front of the archive do not disturb the
 * choice. walkCentralDirectory works on its own from a start and a limit that the caller supplies.
 */
#include "platform/zipdll/central_directory.h"

#include <algorithm>
#include <optional>
#include <unordered_map>
#include <utility>

#include "platform/zipdll/zip_bytes.h"

namespace zorv::zipdll {
namespace {

// An archive ending at 1000 in a file of 1024 bytes passes if the last 24 are zero; in a file of
// 1536 it fails, as 536 bytes remain. archiveEnd must not exceed fileLength, or the subtraction
// wraps.
bool zeroPadding(std::span<const uint8_t> tail, uint64_t fileLength, uint64_t archiveEnd) {
    if (fileLength % 512 != 0 || fileLength - archiveEnd >= 512) return false;
    const uint64_t tailStart = fileLength - tail.size();
    if (archiveEnd < tailStart) return false;
    const auto rest = tail.subspan(static_cast<size_t>(archiveEnd - tailStart));
    return std::all_of(rest.begin(), rest.end(), [](uint8_t b) { return b == 0; });
}

// Answers whether `count` central headers from `start` end exactly at `end`
// for many records at once.  Headers form chains (each names where the next
// one starts); every chain walked is kept, so a header is read at most once
// however many records point into the same directory.
class DirectoryChains {
public:
    // Only a reference to the reader is kept, so the reader must outlive this object.
    DirectoryChains(const ReadAt& read, uint64_t fileLength) : read_(read), limit_(fileLength) {}

    bool fits(uint64_t start, uint32_t count, uint64_t end) {
        // Refuses, before any read, a count too large for the range: 100 bytes cannot hold three
        // headers of at least 46 bytes each.
        if (end < start || (end - start) / kCentralHeaderSize < count) return false;
        uint32_t k = 0;
        size_t i = 0;
        // A start met on an earlier walk is entered in the middle of its chain; any other start
        // opens a chain without nodes, whose first header is read below.
        if (const auto it = known_.find(start); it != known_.end()) {
            std::tie(k, i) = it->second;
        } else {
            k = static_cast<uint32_t>(chains_.size());
            chains_.push_back(Chain{{}, start});
        }
        uint64_t remaining = count;
        for (;;) {
            Chain& c = chains_[k];
            const size_t available = c.nodes.size() - i;
            // The header after the counted ones starts where they end. With nodes 100, 150, 210
            // and `after` 260, two headers from 100 end at 210, and three end at 260 by the test
            // below.
            if (remaining < available) return c.nodes[i + remaining] == end;
            remaining -= available;
            if (remaining == 0) return c.after == end;
            // An earlier walk found no whole header at `after`, so the headers still missing
            // cannot follow.
            if (c.tail == Tail::Stop) return false;
            if (c.tail == Tail::Join) {
                k = c.joinChain;
                i = c.joinIndex;
                continue;
            }
            // The nodes so far are already taken off `remaining`, so the next round must begin at
            // the node about to be added, or jump straight through the join.
            i = c.nodes.size();
            if (const auto it = known_.find(c.after); it != known_.end()) {
                // Another walk has read this header, so its nodes are shared. Positions rise along
                // every chain, which keeps joins from forming a loop.
                c.tail = Tail::Join;
                std::tie(c.joinChain, c.joinIndex) = it->second;
                continue;
            }
            const std::optional<uint64_t> next = headerEnd(c.after);
            if (!next) {
                c.tail = Tail::Stop;
                return false;
            }
            // Registered before push_back, while size() is still the index the new node will get.
            known_.emplace(c.after, std::pair{k, c.nodes.size()});
            c.nodes.push_back(c.after);
            c.after = *next;
        }
    }

private:
    enum class Tail { Open, Stop, Join };
    struct Chain {
        std::vector<uint64_t> nodes;  ///< header positions, rising
        uint64_t after = 0;           ///< where the header after the last node starts
        Tail tail = Tail::Open;
        uint32_t joinChain = 0;  ///< with `Join`: the chain and node `after` is
        size_t joinIndex = 0;
    };

    // Where the central header at `pos` ends; none when there is no whole one.
    std::optional<uint64_t> headerEnd(uint64_t pos) const {
        std::array<uint8_t, kCentralHeaderSize> fixed{};
        if (pos > limit_ || limit_ - pos < kCentralHeaderSize || read_(pos, fixed) < fixed.size())
            return std::nullopt;
        const CentralHeader h = CentralHeader::decode(fixed);
        // The name, extra field and comment need only fit within the file here; their bytes are
        // not read.
        if (!h.hasSignature() || limit_ - pos < h.totalSize()) return std::nullopt;
        return pos + h.totalSize();
    }

    const ReadAt& read_;
    uint64_t limit_;
    std::vector<Chain> chains_;
    std::unordered_map<uint64_t, std::pair<uint32_t, size_t>> known_;
};

// Where the directory in front of the record at `position` ends: the 64-bit
// end record's position when it and its locator stand in between (as `zip`
// writes them for a stream), else `position`.  `locatorSeen` tells whether a
// locator stands right in front of the record.
uint64_t directoryEndBefore(const ReadAt& read, uint64_t position, bool& locatorSeen) {
    locatorSeen = false;
    if (position < kZip64LocatorSize) return position;
    const uint64_t locatorAt = position - kZip64LocatorSize;
    std::array<uint8_t, kZip64LocatorSize> locator{};
    if (read(locatorAt, locator) < locator.size() || readU32(locator, 0) != kZip64LocatorSignature)
        return position;
    locatorSeen = true;
    if (position < kZip64EndRecordSize + kZip64LocatorSize) return position;
    // The locator names the record; a prefix added later moves it, so the
    // place right in front of the locator is tried as well.
    const uint64_t recorded = readU32(locator, 8) | uint64_t{readU32(locator, 12)} << 32;
    for (const uint64_t at : {recorded, locatorAt - kZip64EndRecordSize}) {
        std::array<uint8_t, 12> head{};
        // The bound leaves room for a whole record before the locator, which also rejects a
        // recorded position that is far too large.
        if (at > locatorAt - kZip64EndRecordSize || read(at, head) < head.size() ||
            readU32(head, 0) != kZip64EndRecordSignature)
            continue;
        const uint64_t rest = readU32(head, 4) | uint64_t{readU32(head, 8)} << 32;
        // The size field leaves out the first 12 bytes, and the record must end exactly at the
        // locator: one at 1000 that states 44 needs its locator at 1056.
        if (rest == locatorAt - at - 12) return at;
    }
    return position;
}

}  // namespace

EndRecordHit findEndRecord(std::span<const uint8_t> tail, uint64_t fileLength, const ReadAt& read) {
    EndRecordHit nearest;
    if (tail.size() < kEndRecordSize || tail.size() > fileLength) return nearest;
    const uint64_t tailStart = fileLength - tail.size();
    DirectoryChains chains(read, fileLength);
    // Starts at the last offset where a whole record fits. Decrementing inside the condition lets
    // the unsigned counter reach offset 0 and then stop.
    for (size_t i = tail.size() - kEndRecordSize + 1; i-- > 0;) {
        if (readU32(tail, i) != kEndRecordSignature) continue;
        EndRecordHit hit;
        hit.found = true;
        hit.position = tailStart + i;
        hit.record = EndRecord::decode(tail.subspan(i, kEndRecordSize));
        hit.archiveEnd = std::min<uint64_t>(
            hit.position + kEndRecordSize + hit.record.commentLength, fileLength);
        // Kept unclipped, because the clipped archiveEnd would make a comment cut off by the end
        // of the file look complete.
        const uint64_t statedEnd = hit.position + kEndRecordSize + hit.record.commentLength;
        hit.zeroPadded = statedEnd < fileLength && zeroPadding(tail, fileLength, statedEnd);
        hit.endsFile = statedEnd == fileLength || hit.zeroPadded;
        hit.qualified = hit.endsFile;
        hit.directoryEnd = hit.position;
        // The lookup needs reads, so it is done just for records that can still be returned: those
        // that end the file and the first one found.
        if (hit.qualified || !nearest.found)
            hit.directoryEnd = directoryEndBefore(read, hit.position, hit.zip64Locator);
        // When the directory starts on another disk, its headers cannot be checked in this file,
        // so ending the file is enough to qualify.
        if (hit.qualified && hit.record.thisDisk == hit.record.centralDirDisk) {
            const uint32_t size = hit.record.centralDirSize;
            // Steps back from the end by the recorded size: 200 bytes ending at 1700 are tried
            // from 1500. The size check keeps the subtraction from wrapping.
            const auto fitsBefore = [&](uint64_t end) {
                return size <= end && chains.fits(end - size, hit.record.entriesOnDisk, end);
            };
            hit.qualified = fitsBefore(hit.directoryEnd);
            // What looked like a 64-bit record may be part of the last central header, such as its
            // comment, so the directory is also tried right up to the end record.
            if (!hit.qualified && hit.directoryEnd != hit.position && fitsBefore(hit.position)) {
                hit.qualified = true;
                hit.directoryEnd = hit.position;
            }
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
    // Once this holds, pos never passes limit, so `limit - pos` cannot wrap in the loop. On this
    // return `end` stays 0.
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
        // The length is checked before the string grows. pos advances even when the text is not
        // wanted, so the walk ends at the same place with or without texts.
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
        // Set only after all parts of a header fit, so after an error it still marks the end of
        // the last complete entry.
        walk.end = pos;
        walk.entries.push_back(std::move(entry));
    }
    if (walk.entries.empty()) walk.end = start;
    return walk;
}

bool directoryFits(const ReadAt& read, uint64_t start, uint32_t count, uint64_t end) {
    // With `end` as the limit, a header that crosses it is an error, which leaves only a walk that
    // stops short to be ruled out.
    const DirectoryWalk walk = walkCentralDirectory(read, start, count, end, false);
    return walk.error == DirectoryError::None && walk.end == end;
}

}  // namespace zorv::zipdll
