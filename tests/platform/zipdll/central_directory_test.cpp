// The end record search and the directory walk over crafted bytes.

#include "platform/zipdll/central_directory.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/forged_archive.h"

namespace zorv::zipdll {
namespace {

// A central header with `name`, then an end record for one entry.
std::string header(const std::string& name, uint16_t extra = 0, uint16_t comment = 0) {
    // The extra and comment lengths are only declared here; no bytes follow for them. That is how
    // the walk tests get headers that claim more than the archive holds.
    CentralHeader h;
    h.signature = kCentralHeaderSignature;
    h.nameLength = static_cast<uint16_t>(name.size());
    h.extraLength = extra;
    h.commentLength = comment;
    const auto b = h.encode();
    return std::string(b.begin(), b.end()) + name;
}

// Gives the fixed 22 bytes of the record. The comment length is only a claim, and the caller
// appends whatever is to follow; `entries` goes into both counts.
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

// An archive in memory whose reader counts its calls, so that a test can bound the work a search
// does. The reader captures `this`, so the object must outlive it.
struct Memory {
    std::string bytes;
    size_t reads = 0;
    ReadAt reader() {
        return [this](uint64_t pos, std::span<uint8_t> out) -> size_t {
            ++reads;
            // Behaves like a short file read: nothing at or past the end, and the part that exists
            // when the range crosses it. The test also keeps the subtraction below from wrapping.
            if (pos >= bytes.size()) return 0;
            const size_t n = std::min<size_t>(out.size(), bytes.size() - pos);
            std::memcpy(out.data(), bytes.data() + pos, n);
            return n;
        };
    }
    // Passes at most the last kEndRecordSearch bytes together with the full size, so that an
    // offset in the tail can be turned into a position in the file.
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
    // 9 bytes of local data and a header of 46 + 5 bytes put the true record at 60. In the padded
    // case 512 - (60 + 22) % 512 = 430 zeros bring the file to 512 bytes.
    const size_t at = local.size() + cd.size();
    // In the second case the forged record lies in the true one's comment of 22 + 5 bytes, nearer
    // to the end of the file. It claims 3 comment bytes where 5 follow, so it must lose.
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
        // Holds also where the record claims a comment of 40 bytes and 5 are there.
        EXPECT_LE(hit.archiveEnd, m.bytes.size());
    }
}

TEST(EndRecordSearch, NearestWhenNoneQualifiesAndNothingInShortFiles) {
    // A directory of 999 bytes cannot lie in front of a record at position 4, so the record is
    // found but does not qualify.
    Memory m{"junk" + endRecord(3, 999, 0, 0) + "tail"};
    EndRecordHit hit = m.find();
    ASSERT_TRUE(hit.found);
    EXPECT_FALSE(hit.qualified);
    EXPECT_EQ(hit.position, 4u);
    // An end record takes at least 22 bytes, so an empty file, a bare signature and 21 bytes hold
    // none.
    for (const std::string& bytes :
         {std::string(), std::string("PK\x05\x06"), std::string(21, 'x')}) {
        Memory shortFile{bytes};
        EXPECT_FALSE(shortFile.find().found);
    }
}

TEST(EndRecordSearch, ForgedRecordsReadTheDirectoryOnce) {
    // A separate walk over 60 headers for each of 400 forged records could take 24,000 reads. The
    // limit below is 60 + 400 + 1 = 461, so the candidates have to share what was read.
    constexpr uint32_t kEntries = 60, kForged = 400;
    for (const bool spread : {false, true}) {
        SCOPED_TRACE(spread ? "each at another header" : "all at the directory's start");
        const test::ForgedArchive a = test::archiveWithForgedEndRecords(kEntries, kForged, spread);
        Memory m{a.bytes};
        const EndRecordHit hit = m.find();
        ASSERT_TRUE(hit.found);
        EXPECT_TRUE(hit.qualified);
        EXPECT_EQ(hit.position, a.endRecord);
        EXPECT_EQ(hit.directoryEnd, a.endRecord);
        EXPECT_EQ(hit.archiveEnd, m.bytes.size());
        // Every header once, and a locator probe per record.
        EXPECT_LE(m.reads, kEntries + kForged + 1);
    }
}

// The tail that zip writes for an archive read from standard input: a 64-bit
// end record and its locator between the directory and a plain record whose
// fields hold no markers.
TEST(EndRecordSearch, DirectoryEndsAtThe64BitRecordInFrontOfTheLocator) {
    const std::string cd = header("-");
    // Builds the 56-byte record and its 20-byte locator. `offset` is the directory's start as the
    // archive counts it; behind a prefix the locator therefore points too low by the prefix's
    // length.
    const auto zip64 = [&](uint64_t offset) {
        std::string r(56, '\0');
        // Writes the low n bytes of v, lowest first: put(4, 44, 8) gives 0x2C and seven zeros.
        const auto put = [&r](size_t at, uint64_t v, int n) {
            for (int i = 0; i < n; ++i) r[at + i] = static_cast<char>(v >> (8 * i));
        };
        put(0, 0x06064b50, 4);
        // The size field leaves out the signature and itself: 56 - 12 = 44.
        put(4, 44, 8);
        put(24, 1, 8);
        put(32, 1, 8);
        put(40, cd.size(), 8);
        put(48, offset, 8);
        std::string locator(20, '\0');
        const uint64_t at = offset + cd.size();
        locator[0] = 'P', locator[1] = 'K', locator[2] = 6, locator[3] = 7;
        for (int i = 0; i < 8; ++i) locator[8 + i] = static_cast<char>(at >> (8 * i));
        locator[16] = 1;
        return r + locator;
    };
    const std::string local = "LOCALDATA";
    struct Case {
        const char* what;
        std::string bytes;
        bool qualified;
        uint64_t directoryEnd;
    };
    const std::string stub = "STUB";
    // The directory is 47 bytes long and starts at 9, so it ends at 56, or at 60 behind the 4-byte
    // stub. A directory size that is off by one costs the qualification, yet the end is still
    // found through the locator.
    const Case cases[] = {
        {"as written", local + cd + zip64(local.size()) + endRecord(1, cd.size(), local.size(), 0),
         true, local.size() + cd.size()},
        {"behind a prefix",
         stub + local + cd + zip64(local.size()) + endRecord(1, cd.size(), local.size(), 0), true,
         stub.size() + local.size() + cd.size()},
        {"directory size wrong",
         local + cd + zip64(local.size()) + endRecord(1, cd.size() + 1, local.size(), 0), false,
         local.size() + cd.size()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Memory m{c.bytes};
        const EndRecordHit hit = m.find();
        ASSERT_TRUE(hit.found);
        // The plain record has no comment, so it is the last 22 bytes; the 56 + 20 bytes in front
        // of it are not part of the directory.
        EXPECT_EQ(hit.position, c.bytes.size() - 22);
        EXPECT_EQ(hit.qualified, c.qualified);
        EXPECT_EQ(hit.directoryEnd, c.directoryEnd);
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
    // header("one") is 46 + 3 bytes. Cut to 47 it keeps one letter of the name, and with a count
    // of 5 the first entry is kept before the missing second header ends the walk.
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
    // The directory must end exactly where it is said to: one header of 47 bytes fits 47 and not
    // 48.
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
    // The lowest byte of a field comes first, so 0x0A0B0C0D starts with 0x0D at offset 16.
    EXPECT_EQ(static_cast<uint8_t>(bytes[16]), 0x0D);
    EXPECT_FALSE(r.hasZip64Markers());
    EndRecord z = r;
    // One field at its highest value is enough to call for the 64-bit record.
    z.centralDirOffset = 0xFFFFFFFF;
    EXPECT_TRUE(z.hasZip64Markers());
}

}  // namespace
}  // namespace zorv::zipdll
