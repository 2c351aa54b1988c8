// The end record search and the directory walk over crafted bytes.

#include "platform/zipdll/central_directory.h"

#include <gtest/gtest.h>

#include <cstring>

namespace zorv::zipdll {
namespace {

// A central header with `name`, then an end record for one entry.
std::string header(const std::string& name, uint16_t extra = 0, uint16_t comment = 0) {
    CentralHeader h;
    h.signature = kCentralHeaderSignature;
    h.nameLength = static_cast<uint16_t>(name.size());
    h.extraLength = extra;
    h.commentLength = comment;
    const auto b = h.encode();
    return std::string(b.begin(), b.end()) + name;
}

std::string endRecord(uint16_t entries, uint32_t size, uint32_t offset, uint16_t comment,
                      uint16_t disk = 0) {
    EndRecord r;
    r.signature = kEndRecordSignature;
    r.thisDisk = disk;
    r.entriesOnDisk = r.totalEntries = entries;
    r.centralDirSize = size;
    r.centralDirOffset = offset;
    r.commentLength = comment;
    const auto b = r.encode();
    return std::string(b.begin(), b.end());
}

struct Memory {
    std::string bytes;
    size_t reads = 0;
    ReadAt reader() {
        return [this](uint64_t pos, std::span<uint8_t> out) -> size_t {
            ++reads;
            if (pos >= bytes.size()) return 0;
            const size_t n = std::min<size_t>(out.size(), bytes.size() - pos);
            std::memcpy(out.data(), bytes.data() + pos, n);
            return n;
        };
    }
    EndRecordHit find() {
        const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
        const size_t n = std::min<size_t>(bytes.size(), kEndRecordSearch);
        return findEndRecord(std::span(p + bytes.size() - n, n), bytes.size(), reader());
    }
};

TEST(EndRecordSearch, ChoosesTheRecordThatEndsTheArchive) {
    const std::string local = "LOCALDATA";
    const std::string cd = header("a.txt");
    const std::string forged = endRecord(1, 10, 0, 3);  // its directory does not fit
    struct Case {
        const char* what;
        std::string tail;  // after the directory
        uint64_t position;
        bool qualified;
        bool padded;
    };
    const size_t at = local.size() + cd.size();
    const Case cases[] = {
        {"plain", endRecord(1, cd.size(), local.size(), 0), at, true, false},
        {"comment with a forged record",
         endRecord(1, cd.size(), local.size(), 22 + 5) + forged + "12345", at, true, false},
        {"garbage after it", endRecord(1, cd.size(), local.size(), 0) + "xyz", at, false, false},
        {"zero padding",
         endRecord(1, cd.size(), local.size(), 0) + std::string(512 - (at + 22) % 512, '\0'), at,
         true, true},
        {"comment longer than the file", endRecord(1, cd.size(), local.size(), 40) + "short", at,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Memory m{local + cd + c.tail};
        const EndRecordHit hit = m.find();
        ASSERT_TRUE(hit.found);
        EXPECT_EQ(hit.position, c.position);
        EXPECT_EQ(hit.qualified, c.qualified);
        EXPECT_EQ(hit.zeroPadded, c.padded);
        EXPECT_LE(hit.archiveEnd, m.bytes.size());
    }
}

TEST(EndRecordSearch, NearestWhenNoneQualifiesAndNothingInShortFiles) {
    Memory m{"junk" + endRecord(3, 999, 0, 0) + "tail"};
    EndRecordHit hit = m.find();
    ASSERT_TRUE(hit.found);
    EXPECT_FALSE(hit.qualified);
    EXPECT_EQ(hit.position, 4u);
    for (const std::string& bytes :
         {std::string(), std::string("PK\x05\x06"), std::string(21, 'x')}) {
        Memory shortFile{bytes};
        EXPECT_FALSE(shortFile.find().found);
    }
}

TEST(DirectoryWalk, StopsWithoutReadingPastTheLimit) {
    struct Case {
        const char* what;
        std::string bytes;
        uint32_t count;
        DirectoryError error;
        size_t entries;
    };
    const Case cases[] = {
        {"two entries", header("one") + header("two"), 2, DirectoryError::None, 2},
        {"count beyond the bytes", header("one"), 5, DirectoryError::HeaderShort, 1},
        {"name beyond", header("one").substr(0, 47), 1, DirectoryError::NameShort, 0},
        {"extra beyond", header("one", 100), 1, DirectoryError::ExtraShort, 0},
        {"comment beyond", header("one", 0, 0xFFFF), 1, DirectoryError::CommentShort, 0},
        {"wrong signature", "PK\x03\x04" + header("one").substr(4), 1, DirectoryError::Signature,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Memory m{c.bytes};
        const DirectoryWalk walk = walkCentralDirectory(m.reader(), 0, c.count, m.bytes.size());
        EXPECT_EQ(walk.error, c.error);
        EXPECT_EQ(walk.entries.size(), c.entries);
        EXPECT_LE(walk.end, m.bytes.size());
    }
    Memory m{header("x")};
    EXPECT_EQ(walkCentralDirectory(m.reader(), 100, 1, m.bytes.size()).error, DirectoryError::Seek);
    EXPECT_TRUE(directoryFits(m.reader(), 0, 1, m.bytes.size()));
    EXPECT_FALSE(directoryFits(m.reader(), 0, 1, m.bytes.size() + 1));
}

TEST(ArchiveRecords, FieldsAtTheirOffsets) {
    const std::string bytes = endRecord(3, 0x01020304, 0x0A0B0C0D, 0x1234, 2);
    EXPECT_EQ(bytes.substr(0, 4), "PK\x05\x06");
    const EndRecord r =
        EndRecord::decode(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    EXPECT_EQ(r.thisDisk, 2);
    EXPECT_EQ(r.totalEntries, 3);
    EXPECT_EQ(r.centralDirSize, 0x01020304u);
    EXPECT_EQ(r.centralDirOffset, 0x0A0B0C0Du);
    EXPECT_EQ(r.commentLength, 0x1234);
    EXPECT_EQ(static_cast<uint8_t>(bytes[16]), 0x0D);
    EXPECT_FALSE(r.hasZip64Markers());
    EndRecord z = r;
    z.centralDirOffset = 0xFFFFFFFF;
    EXPECT_TRUE(z.hasZip64Markers());
}

}  // namespace
}  // namespace zorv::zipdll
