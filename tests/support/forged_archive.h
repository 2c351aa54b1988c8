#pragma once
// A hostile archive for the end record search: a plain archive of empty
// stored entries whose comment is filled with end records, each naming the
// real central directory (or, `spread`, a later header of it) and a comment
// that reaches the end of the file.  Only the first record ends the directory.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/zipdll/zip_records.h"

namespace zorv::test {

struct ForgedArchive {
    std::string bytes;
    uint64_t directoryStart = 0;
    uint64_t endRecord = 0;  ///< position of the real end record
};

inline ForgedArchive archiveWithForgedEndRecords(uint32_t entries, uint32_t forged,
                                                 bool spread = false) {
    using namespace zipdll;
    const auto append = [](std::string& out, const auto& bytes) {
        out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    };
    ForgedArchive a;
    std::string central;
    std::vector<uint64_t> headers;
    for (uint32_t i = 0; i < entries; ++i) {
        const std::string name = "e" + std::to_string(100000 + i).substr(1) + ".txt";
        LocalHeader local;
        local.signature = kLocalHeaderSignature;
        local.versionNeeded = 10;
        local.nameLength = static_cast<uint16_t>(name.size());
        CentralHeader h;
        h.signature = kCentralHeaderSignature;
        h.madeByVersion = 20;
        h.versionNeeded = 10;
        h.nameLength = local.nameLength;
        h.localHeaderOffset = static_cast<uint32_t>(a.bytes.size());
        append(a.bytes, local.encode());
        a.bytes += name;
        headers.push_back(central.size());
        append(central, h.encode());
        central += name;
    }
    a.directoryStart = a.bytes.size();
    a.bytes += central;
    a.endRecord = a.bytes.size();
    const uint64_t length = a.endRecord + kEndRecordSize * (uint64_t{forged} + 1);
    for (uint32_t j = 0; j <= forged; ++j) {
        const uint64_t at = a.bytes.size();
        const uint32_t skip = j > 0 && spread ? j % entries : 0;
        const uint64_t start = a.directoryStart + (entries ? headers[skip] : 0);
        EndRecord r;
        r.signature = kEndRecordSignature;
        r.entriesOnDisk = r.totalEntries = static_cast<uint16_t>(entries - skip);
        r.centralDirSize = static_cast<uint32_t>(at - start);
        r.centralDirOffset = static_cast<uint32_t>(start);
        r.commentLength = static_cast<uint16_t>(length - at - kEndRecordSize);
        append(a.bytes, r.encode());
    }
    return a;
}

}  // namespace zorv::test
