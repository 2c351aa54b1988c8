// The archive object over archives made by the zip command and python's
// zipfile, self-extractor stubs, split sets, damaged tails, and its
// properties, owner and message path.

#include "lib/zip/kiv_zip_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <random>
#include <set>

#include "lib/zip/kiv_zip_dir_entry.h"
#include "lib/zip/kiv_zip_owner.h"
#include "platform/settings/settings.h"
#include "tests/support/forged_archive.h"
#include "tests/support/zorv_test.h"
#include "zip_reference.h"

namespace zorv {
namespace {

namespace fs = std::filesystem;
using test::readFile;
using test::tempDir;
using test::writeFile;

// Every archive here comes from the tools themselves, in the test's folder.
const char* kMakeArchives = R"PY(
import os, sys, subprocess, zipfile
os.chdir(sys.argv[1])
os.makedirs('src/sub', exist_ok=True)
open('src/text.txt', 'w').write('zorv ' * 2000)
open('src/empty.txt', 'w').close()
open('src/sub/deep.txt', 'w').write('deep\n' * 50)
open('src/stored.bin', 'wb').write(bytes((i * 7919) % 251 for i in range(700)))
open('src/secret.txt', 'w').write('secret text ' * 40)
open('src/na\u00efve.txt'.encode('utf-8'), 'w').write('unix name')
def run(*a, **k): subprocess.run(list(a), check=True, cwd='src', **k)
run('zip', '-q', '-r', '../made.zip', 'text.txt', 'empty.txt', 'sub', 'na\u00efve.txt'.encode('utf-8'))
run('zip', '-q', '-0', '../made.zip', 'stored.bin')
run('zip', '-q', '-P', 'secret', '../made.zip', 'secret.txt')
run('zip', '-q', '-z', '../made.zip', input=b'archive comment\n')
run('zip', '-q', '../small.zip', 'text.txt', 'sub/deep.txt')
class OemInfo(zipfile.ZipInfo):
    def _encodeFilenameFlags(self):
        return self.filename.encode('cp437'), self.flag_bits
with zipfile.ZipFile('py.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    z.writestr('caf\u00e9/\u00f1and\u00fa.txt', 'x' * 100)
    zi = OemInfo('dos\u00fcname.txt', (2001, 2, 3, 4, 5, 6))
    zi.create_system = 0
    zi.comment = b'entry comment \x81'
    z.writestr(zi, 'dos')
    zi = zipfile.ZipInfo('with comment.txt', (2020, 12, 31, 23, 59, 58))
    zi.comment = b'second comment'
    zi.external_attr = 0x21
    z.writestr(zi, 'abc', zipfile.ZIP_STORED)
    z.comment = b'python archive'
)PY";

// A split set whose central directory starts on an earlier volume than the last.
const char* kMakeSplitSet = R"PY(
import os, sys, subprocess, struct
os.chdir(sys.argv[1])
os.makedirs('parts', exist_ok=True)
names = []
for i in range(80):
    n = 'file_with_a_rather_long_name_number_%03d.dat' % i
    open('parts/' + n, 'wb').write(bytes(((j * 31 + i) * 2654435761 >> 13) & 255 for j in range(1500)))
    names.append(n)
for pad in range(0, 64000, 1000):
    open('parts/pad.dat', 'wb').write(bytes((j * 40503 >> 7) & 255 for j in range(pad)))
    for f in os.listdir('.'):
        if f.startswith('set.'): os.remove(f)
    subprocess.run(['zip', '-q', '-0', '-s', '64k', '../set.zip', 'pad.dat'] + names, check=True, cwd='parts')
    tail = open('set.zip', 'rb').read()
    at = tail.rfind(b'PK\x05\x06')
    this_disk, cd_disk = struct.unpack('<HH', tail[at + 4:at + 8])
    if cd_disk != this_disk and this_disk >= 2:
        subprocess.run(['zip', '-q', '-s', '0', 'set.zip', '--out', 'joined.zip'], check=True)
        sys.exit(0)
sys.exit(3)
)PY";

// Records messages and counts directory updates; its empty answers ask for nothing.
struct Owner : Window, KivZipMessageOwner, KivZipDirUpdateOwner {
    QWidget* widget() const override { return nullptr; }
    Value OnKivZipMessage(int32_t code, const std::string& text) override {
        messages.emplace_back(code, text);
        return Value();
    }
    Value OnKivZipDirUpdate() override {
        ++dirUpdates;
        return Value();
    }
    std::vector<std::pair<int32_t, std::string>> messages;
    int dirUpdates = 0;
};

class ZipFileTest : public ::testing::Test {
protected:
    // A failure to make the archives is reported but does not stop the test, because a function
    // that returns a value cannot use the ASSERT macros. The folder is returned either way, and
    // later checks then fail as well.
    fs::path makeArchives() {
        const fs::path dir = tempDir();
        if (!test::runPython(kMakeArchives, {dir.string()}))
            ADD_FAILURE() << "python3 or zip could not make the archives";
        return dir;
    }
    // Lists `path` unattended.
    std::shared_ptr<KivZipFile> list(const fs::path& path) {
        auto zip = KivZipFile::create();
        // Must come before the file name, since assigning the name lists the archive at once.
        // Unattended, an error ends in ErrCode and Message instead of a box that would need an
        // answer.
        zip->Unattended(true);
        zip->FileName(Value(path.string()));
        return zip;
    }
    static std::shared_ptr<KivZipDirEntry> entry(const KivZipFile& zip, uint32_t n) {
        // Entries count from 1. The result is null when the element is not a directory entry, so
        // callers that loop over unknown contents test it first.
        return zip.Contents()->Get(n).as<KivZipDirEntry>();
    }
    // Compares a listing field by field with what python's zipfile reads from the same archive. An
    // ASSERT in here leaves this helper but not the calling test, so the caller goes on after a
    // mismatch in the count.
    static void expectLikeReference(const KivZipFile& zip, const fs::path& archive) {
        const auto reference = test::referenceListing(archive);
        ASSERT_FALSE(reference.empty()) << "python3 could not read " << archive;
        // The loop below indexes both listings by the reference, so the counts must agree first.
        ASSERT_EQ(zip.FilesCount(), reference.size());
        for (uint32_t i = 0; i < reference.size(); ++i) {
            const auto e = entry(zip, i + 1);
            const test::ReferenceEntry& r = reference[i];
            SCOPED_TRACE(r.name);
            ASSERT_TRUE(e);
            EXPECT_EQ(e->FileName(), r.name);
            EXPECT_EQ(e->FileComment(), r.comment);
            EXPECT_EQ(e->Version(), r.version);
            EXPECT_EQ(e->Flag(), r.flag);
            EXPECT_EQ(e->CompressionMethod(), r.method);
            // The casts compare 32-bit patterns, so a checksum with its top bit set matches even
            // if the entry hands it out as a negative number.
            EXPECT_EQ(static_cast<uint32_t>(e->DateTime()), r.dateTime);
            EXPECT_EQ(static_cast<uint32_t>(e->CRC32()), r.crc);
            EXPECT_EQ(static_cast<uint32_t>(e->CompressedSize()), r.compressed);
            EXPECT_EQ(static_cast<uint32_t>(e->UncompressedSize()), r.uncompressed);
            EXPECT_EQ(e->ExtFileAttrib(), r.external);
            EXPECT_EQ(e->IntFileAttrib(), r.internal);
            EXPECT_EQ(e->Ratio(), r.ratio);
            // Bit 0 of the general flag marks an encrypted entry.
            EXPECT_EQ(e->Crypted(), (r.flag & 1) != 0);
        }
    }
};

TEST_F(ZipFileTest, ArchivesOfTheZipCommandListAsZipfileReadsThem) {
    const fs::path dir = makeArchives();
    Owner owner;
    auto zip = list(dir / "made.zip");
    expectLikeReference(*zip, dir / "made.zip");
    EXPECT_EQ(zip->ErrCode(), 0) << zip->Message();
    EXPECT_EQ(zip->ZipComment(), "archive comment");
    // Without a stub in front the archive starts at byte 0, and the directory lies where the end
    // record says.
    EXPECT_EQ(zip->state().nSFXOffset, 0u);
    EXPECT_FALSE(zip->state().lCentralDirMoved);
    EXPECT_FALSE(zip->state().lSpanned);
    // What the tools wrote: a folder entry, an empty file, a stored and an encrypted entry.
    std::set<std::string> seen;
    // Names are gathered in a set because the checks below ask which entries exist, not in what
    // order they come.
    for (uint32_t i = 1; i <= zip->FilesCount(); ++i) {
        const auto e = entry(*zip, i);
        seen.insert(e->FileName());
        if (e->FileName() == "secret.txt") {
            EXPECT_TRUE(e->Crypted());
        }
        if (e->FileName() == "stored.bin") {
            EXPECT_EQ(e->CompressionMethod(), 0);
        }
        if (e->FileName() == "empty.txt") {
            // An empty file has no size to divide by, so its ratio is fixed at 100.
            EXPECT_EQ(e->Ratio(), 100);
        }
    }
    // Slashes in the archive become backslashes in the listing, and a folder entry keeps its
    // trailing one.
    EXPECT_TRUE(seen.count("sub\\") && seen.count("sub\\deep.txt") && seen.count("empty.txt"));
    EXPECT_TRUE(seen.count("na\xEFve.txt"));  // a name of a Unix host in UTF-8
    EXPECT_TRUE(test::ui().boxes().empty());
}

TEST_F(ZipFileTest, PythonArchivesWithUtf8AndOemNamesAndEntryComments) {
    const fs::path dir = makeArchives();
    auto zip = list(dir / "py.zip");
    expectLikeReference(*zip, dir / "py.zip");
    ASSERT_EQ(zip->FilesCount(), 3u);
    // The UTF-8 names arrive as single-byte characters. The literal is split after \xF1 because a
    // hex escape takes in all hex digits that follow, and the "a" of "and" is one.
    EXPECT_EQ(entry(*zip, 1)->FileName(),
              "caf\xE9\\\xF1"
              "and\xFA.txt");
    EXPECT_EQ(entry(*zip, 2)->FileName(), "dos\xFCname.txt");  // OEM 0x81 is u-umlaut
    EXPECT_EQ(entry(*zip, 2)->FileComment(), "entry comment \xFC");
    // The external attribute 0x21 is read-only, 0x01, plus archive, 0x20.
    EXPECT_EQ(entry(*zip, 3)->Attributes(), "RA");
    EXPECT_EQ(zip->ZipComment(), "python archive");
}

TEST_F(ZipFileTest, CodePageRuleByHostAndSetting) {
    // One crafted entry whose name holds the OEM byte 0x81, listed under each host and setting.
    struct Case {
        uint8_t host;
        uint8_t version;
        const char* codePage;
        const char* name;
    };
    // Byte 0x81 read as OEM becomes 0xFC; otherwise it stays. AUTO converts for hosts 0 and 6 but
    // not for host 11 at version 20. OEM converts for host 11 at version 20 and for host 0 at
    // version 50, yet leaves host 0 at version 20 alone. NONE leaves the byte as it is.
    const Case cases[] = {
        {0, 20, "AUTO", "a\xFC"}, {11, 20, "AUTO", "a\x81"}, {11, 20, "OEM", "a\xFC"},
        {0, 20, "OEM", "a\x81"},  {0, 50, "OEM", "a\xFC"},   {0, 20, "NONE", "a\x81"},
        {6, 20, "AUTO", "a\xFC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.codePage) + " host " + std::to_string(c.host));
        // A central header has 46 fixed bytes before the name. The version is at 4, the host at 5
        // and the name length at 28; the fields left at zero mean no extra field and no comment.
        std::string cd(46, '\0');
        const std::string name = "a\x81";
        cd.replace(0, 4, "PK\x01\x02");
        cd[4] = static_cast<char>(c.version);
        cd[5] = static_cast<char>(c.host);
        cd[28] = static_cast<char>(name.size());
        cd += name;
        // An end record of 22 bytes with one entry in both counts. The directory offset at 16
        // stays zero, which is right because the directory opens the file. There is no local
        // header at all, as the listing reads the directory alone.
        std::string eocd(22, '\0');
        eocd.replace(0, 4, "PK\x05\x06");
        eocd[8] = eocd[10] = 1;
        eocd[12] = static_cast<char>(cd.size());
        const fs::path path = writeFile(tempDir() / "oem.zip", cd + eocd);
        auto zip = KivZipFile::create();
        zip->Unattended(true);
        // Set before the file name, because names are converted while the archive is being listed.
        zip->CodePage(Value(Symbol(c.codePage)));
        zip->FileName(Value(path.string()));
        ASSERT_EQ(zip->FilesCount(), 1u) << zip->Message();
        EXPECT_EQ(entry(*zip, 1)->FileName(), c.name);
    }
}

TEST_F(ZipFileTest, StubInFrontWithAndWithoutAdjustedOffsets) {
    const fs::path dir = makeArchives();
    // Two bytes plus 998 make a stub of 1000. The offsets inside small.zip still count from its
    // own start, so in the joined file they are all 1000 too small.
    const std::string stub = "MZ" + std::string(998, '\x90');
    const fs::path sfx = writeFile(dir / "sfx.exe", stub + readFile(dir / "small.zip"));
    {
        Owner owner;
        auto zip = KivZipFile::create();
        // The owner lives on the stack, so the shared pointer gets a deleter that does nothing.
        // The owner is declared before the archive object and therefore outlives it.
        zip->Owner(Value(std::shared_ptr<Owner>(&owner, [](Owner*) {})));
        test::ui().answerBox(IDOK);
        zip->FileName(Value(sfx.string()));
        // This code is a warning and not a refusal: the shift is measured, stored as nSFXOffset,
        // and both entries are still listed.
        EXPECT_EQ(zip->ErrCode(), 10203);
        ASSERT_EQ(test::ui().boxes().size(), 1u);
        EXPECT_EQ(test::ui().boxes()[0].text, "Warning - Error in zip structure!");
        EXPECT_EQ(test::ui().boxes()[0].caption, "KivZipFile");
        EXPECT_TRUE(zip->state().lCentralDirMoved);
        EXPECT_EQ(zip->state().nSFXOffset, stub.size());
        EXPECT_EQ(zip->FilesCount(), 2u);
        ASSERT_EQ(owner.messages.size(), 1u);
        // The owner gets code 0 with the text, while the number itself stays in ErrCode.
        EXPECT_EQ(owner.messages[0],
                  std::make_pair(0, std::string("Warning - Error in zip structure!")));
    }
    // The -A option of zip rewrites the offsets to count from the start of the whole file. The
    // warning must then go away, while the length of the stub is still found.
    ASSERT_TRUE(test::runPython(
        "import subprocess,sys; subprocess.run(['zip','-q','-A',sys.argv[1]],check=True)",
        {sfx.string()}));
    auto zip = list(sfx);
    EXPECT_EQ(zip->ErrCode(), 0) << zip->Message();
    EXPECT_FALSE(zip->state().lCentralDirMoved);
    EXPECT_EQ(zip->state().nSFXOffset, stub.size());
    EXPECT_EQ(zip->FilesCount(), 2u);
}

TEST_F(ZipFileTest, SplitSetOfTheZipCommand) {
    const fs::path dir = tempDir();
    // The script adds padding until the directory starts on an earlier volume than the one with
    // the end record, and fails if no padding does that. The listing therefore has to cross from
    // one volume file to the next.
    ASSERT_TRUE(test::runPython(kMakeSplitSet, {dir.string()}))
        << "could not make a set with a moved directory";
    // The last volume lists every entry, moving from volume file to volume file without a prompt.
    auto zip = KivZipFile::create();
    // The archive object stays attended, so a volume change that needed a prompt would leave a box
    // for the check below.
    zip->FileName(Value((dir / "set.zip").string()));
    EXPECT_EQ(zip->ErrCode(), 0) << zip->Message();
    EXPECT_TRUE(test::ui().boxes().empty());
    EXPECT_TRUE(zip->state().lSpanned);
    // zipfile does not handle split sets, so the same set joined into one file is the reference.
    // Just names, checksums and compressed sizes are compared.
    const auto reference = test::referenceListing(dir / "joined.zip");
    ASSERT_EQ(zip->FilesCount(), reference.size());
    for (uint32_t i = 0; i < reference.size(); ++i) {
        EXPECT_EQ(entry(*zip, i + 1)->FileName(), reference[i].name);
        EXPECT_EQ(static_cast<uint32_t>(entry(*zip, i + 1)->CRC32()), reference[i].crc);
        EXPECT_EQ(static_cast<uint32_t>(entry(*zip, i + 1)->CompressedSize()),
                  reference[i].compressed);
    }
    // The first and a middle volume are not the end of the set.
    const std::pair<const char*, int32_t> volumes[] = {{"set.z01", 11045}, {"set.z02", 11036}};
    for (const auto& [volume, code] : volumes) {
        auto other = list(dir / volume);
        EXPECT_EQ(other->ErrCode(), code) << volume;
        EXPECT_EQ(other->FileName(), "") << volume;
        EXPECT_EQ(other->FilesCount(), 0u);
    }
}

// An archive made by the zip command without a comment, changed at its end.
class TailTest : public ZipFileTest {
protected:
    // The archive has no comment, so its last 22 bytes are exactly the end record; the tests below
    // rely on that for their offsets.
    void SetUp() override {
        dir = makeArchives();
        plain = readFile(dir / "small.zip");
        ASSERT_GT(plain.size(), 100u);
        // At an exact multiple of 512 the padding case would add a whole block of 512 zeros rather
        // than fill up a partial one.
        ASSERT_NE(plain.size() % 512, 0u);
    }
    // Writes the comment length into the last two bytes of the end record, low byte first, and
    // then appends the comment. A length of 300 is 0x012C and is stored as 2C 01. The field is 16
    // bits wide, so a comment may have 65535 bytes at most.
    std::string withComment(const std::string& comment) const {
        std::string bytes = plain;
        bytes[bytes.size() - 2] = static_cast<char>(comment.size() & 0xFF);
        bytes[bytes.size() - 1] = static_cast<char>(comment.size() >> 8);
        return bytes + comment;
    }
    fs::path dir;
    std::string plain;
};

TEST_F(TailTest, TailsOfAnArchive) {
    // A complete end record of 22 bytes to be hidden inside a comment. As its own comment length
    // fits the end of the file exactly, that length cannot tell it from the real record.
    std::string forged = "PK\x05\x06" + std::string(18, '\0');
    forged[8] = forged[10] = 1;  // one entry of 10 bytes just in front of it
    forged[12] = 10;
    forged[20] = 5;  // its comment reaches the end of the file
    const std::string padded = plain + std::string(512 - plain.size() % 512, '\0');
    struct Case {
        const char* what;
        std::string bytes;
        int32_t code;
        std::string comment;
        uint32_t zipEnd;
    };
    // Three stray bytes behind the record give the warning 10204, while zero padding passes
    // silently; in both cases nZipEnd stops before the surplus. The raw comment ends at its first
    // zero byte, so the one with the forged record is cut after the signature. Its full length
    // still counts in nZipEnd: 5 bytes of "note ", 22 of the record and 5 of "tail!".
    const Case cases[] = {
        {"no comment", plain, 0, "", uint32_t(plain.size())},
        {"100-byte comment", withComment(std::string(100, 'c')), 0, std::string(100, 'c'),
         uint32_t(plain.size() + 100)},
        {"garbage", plain + "xyz", 10204, "", uint32_t(plain.size())},
        {"zero padding", padded, 0, "", uint32_t(plain.size())},
        {"forged record in the comment", withComment("note " + forged + "tail!"), 0,
         "note PK\x05\x06", uint32_t(plain.size() + 5 + 22 + 5)},
        {"signature alone in the comment", withComment("PK\x05\x06"), 0, "PK\x05\x06",
         uint32_t(plain.size() + 4)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Owner owner;
        auto zip = KivZipFile::create();
        zip->Unattended(true);
        zip->Owner(Value(std::shared_ptr<Owner>(&owner, [](Owner*) {})));
        zip->FileName(Value(writeFile(dir / "tail.zip", c.bytes).string()));
        EXPECT_EQ(zip->ErrCode(), c.code) << zip->Message();
        // The warning case lists both entries too.
        EXPECT_EQ(zip->FilesCount(), 2u);
        EXPECT_EQ(zip->state().cRawComment, c.comment);
        EXPECT_EQ(zip->state().nZipEnd, c.zipEnd);
        // The file length counts the surplus bytes that nZipEnd leaves out.
        EXPECT_EQ(zip->state().nFileLength, c.bytes.size());
        EXPECT_FALSE(zip->state().lCentralDirMoved);
        EXPECT_EQ(owner.messages.size(), c.code ? 1u : 0u);
        // Assigning the file name causes one listing and so one directory update, with or without
        // a warning.
        EXPECT_EQ(owner.dirUpdates, 1);
    }
}

// As many forged end records as a comment holds, each naming the real
// directory: the record that ends the directory is the one listed.
TEST(ZipFileListing, ForgedEndRecordsInTheComment) {
    // At 22 bytes a record, a comment of up to 65535 bytes holds 2978 of them.
    const uint32_t forged = 0xFFFF / zipdll::kEndRecordSize;
    const test::ForgedArchive a = test::archiveWithForgedEndRecords(2000, forged);
    auto zip = KivZipFile::create();
    zip->Unattended(true);
    zip->FileName(Value(writeFile(tempDir() / "forged.zip", a.bytes).string()));
    EXPECT_EQ(zip->ErrCode(), 0) << zip->Message();
    ASSERT_EQ(zip->FilesCount(), 2000u);
    // Entries count from 1 and the names from 0, so entry 1 is e00000.txt and entry 2000 is
    // e01999.txt.
    EXPECT_EQ(zip->Contents()->Get(1).as<KivZipDirEntry>()->FileName(), "e00000.txt");
    EXPECT_EQ(zip->Contents()->Get(2000).as<KivZipDirEntry>()->FileName(), "e01999.txt");
    // The record chosen must be the one directly behind the directory, although a search from the
    // end of the file meets the forged ones first.
    EXPECT_EQ(zip->state().nEndRecordPos, a.endRecord);
    EXPECT_EQ(zip->state().nCentralDirPos, a.directoryStart);
    EXPECT_FALSE(zip->state().lCentralDirMoved);
    // The forged records are part of the comment, so the archive ends where the file does.
    EXPECT_EQ(zip->state().nZipEnd, a.bytes.size());
    EXPECT_EQ(zip->ZipComment(), "PK\x05\x06");  // up to the first zero byte
}

TEST_F(TailTest, ShortFileIsSearchedWithItsOwnLength) {
    auto zip = KivZipFile::create();
    zip->Unattended(true);
    // The same object lists a longer file first. A length or buffer left over from it would make
    // the search in the 7-byte file run past its end.
    zip->FileName(Value(writeFile(dir / "long.zip", withComment(std::string(300, 'c'))).string()));
    ASSERT_EQ(zip->ErrCode(), 0);
    zip->FileName(Value(writeFile(dir / "short.zip", "PK\x05\x06xyz").string()));
    EXPECT_EQ(zip->ErrCode(), 11036);
    EXPECT_EQ(zip->Message(), "This archive is not a valid Zip archive");
    // Seven bytes cannot hold an end record, even though the file starts with its signature.
    EXPECT_EQ(zip->state().nFileLength, 7u);
    EXPECT_EQ(zip->FileName(), "");
}

TEST_F(TailTest, MissingFileWithAndWithoutRaising) {
    Owner owner;
    auto zip = KivZipFile::create(Value((dir / "none.zip").string()),
                                  Value(std::shared_ptr<Owner>(&owner, [](Owner*) {})));
    // Creating the object with a missing file is not an error: nothing is reported, but the owner
    // still hears of one directory update.
    EXPECT_EQ(zip->ErrCode(), 0);
    EXPECT_EQ(owner.dirUpdates, 1);
    zip->Unattended(true);
    // Setting the path in the state skips the listing that an assignment to FileName would start.
    zip->state().cZipPath = (dir / "none.zip").string();
    std::array<uint8_t, 22> record{};
    // With false the failure comes back as a return value and leaves 11002 in ErrCode. With true,
    // below, the same missing file raises 11001 instead, so a scope is needed.
    EXPECT_FALSE(zip->CheckIfLastDisk(record.data(), false));
    EXPECT_EQ(zip->ErrCode(), 11002);
    int32_t raised = 0;
    {
        RecoverScope scope;
        try {
            zip->CheckIfLastDisk(record.data(), true);
        } catch (const KivZipFileError& e) {
            raised = e.nResident();
        }
    }
    EXPECT_EQ(raised, 11001);
}

TEST_F(TailTest, ArchivesOfTwoGibibytesAreNotValid) {
    const fs::path big = dir / "big.zip";
    writeFile(big, plain);
    // The size is 10 bytes above 2^31, more than a signed 32-bit number can hold. The shift starts
    // from a 64-bit 1, as a plain int would overflow, and the file grows by zeros behind the
    // archive.
    fs::resize_file(big, (uint64_t{1} << 31) + 10);  // sparse
    auto zip = list(big);
    EXPECT_EQ(zip->ErrCode(), 11036);
}

// 0xFFFF stands for a 64-bit count only with a 64-bit locator in front of the
// end record; without one it is a count, here one the directory does not hold.
TEST_F(TailTest, Zip64MarkersAreRefused) {
    std::string bytes = plain;
    const size_t eocd = bytes.size() - 22;
    // The total entry count at offset 10 becomes 0xFFFF; the count for this disk at offset 8 stays
    // 2.
    bytes[eocd + 10] = bytes[eocd + 11] = '\xFF';
    // The locator has 20 bytes: the signature, then 16 bytes with the number of disks in the last
    // four.
    std::string locator = "PK\x06\x07" + std::string(16, '\0');
    locator[16] = 1;  // one disk
    const std::pair<const char*, int32_t> cases[] = {{"with a locator", 11036},
                                                     {"without a locator", 11013}};
    for (const auto& [what, code] : cases) {
        SCOPED_TRACE(what);
        std::string archive = bytes;
        // Inserted directly in front of the end record, where a locator has to stand. The
        // directory before it does not move, so its offset remains right.
        if (code == 11036) archive.insert(eocd, locator);
        auto zip = list(writeFile(dir / "z64.zip", archive));
        EXPECT_EQ(zip->ErrCode(), code);
        if (code == 11036) {
            EXPECT_EQ(zip->FilesCount(), 0u);
        }
    }
}

TEST_F(TailTest, TruncatedAtEveryByteOfTheTail) {
    const std::string full = withComment("a comment");
    // Zero is not in this set, so a file cut before the end of its record must never be taken for
    // a good one. Which of these codes appears depends on where the cut falls.
    const std::set<int32_t> partMessages = {10201, 10203, 10204, 11011, 11013,
                                            11015, 11017, 11022, 11036};
    // Counts back over the end record, the fixed parts of two central headers and 30 bytes of the
    // names and other variable fields.
    const size_t directory =
        plain.size() - 22 - 2 * 46 - 30;  // somewhere inside the first central header
    for (size_t cut = directory; cut < full.size(); ++cut) {
        SCOPED_TRACE(cut);
        auto zip = list(writeFile(dir / "cut.zip", full.substr(0, cut)));
        // From plain.size() on, the comment length still says 9, but fewer bytes are there. A cut
        // three bytes further gives the comment "a c", and a cut exactly at plain.size() an empty
        // one, both without an error.
        if (cut < plain.size()) {
            EXPECT_TRUE(partMessages.count(zip->ErrCode()))
                << zip->ErrCode() << " " << zip->Message();
            EXPECT_EQ(zip->FileName(), "");
        } else {  // the record is whole; its comment is cut at the end of the file
            EXPECT_EQ(zip->ErrCode(), 0) << zip->Message();
            EXPECT_EQ(zip->FilesCount(), 2u);
            EXPECT_EQ(zip->ZipComment(), full.substr(plain.size(), cut - plain.size()));
        }
    }
}

TEST_F(TailTest, HostileHeaderLengthsAndCounts) {
    const std::string full = withComment("c");
    const size_t eocd = plain.size() - 22;
    // Reads the directory offset from bytes 16 to 19 of the end record, lowest byte first. Adding
    // a comment moves nothing in front of it, so positions found in plain hold for full as well.
    const auto cd = [&] {  // the first central header
        const auto* p = reinterpret_cast<const uint8_t*>(plain.data()) + eocd + 16;
        return size_t(p[0] | p[1] << 8 | p[2] << 16 | p[3] << 24);
    }();
    struct Case {
        const char* what;
        size_t at;
        std::string value;
        int32_t code;
    };
    // In a central header the lengths of name, extra field and comment are at 28, 30 and 32; in
    // the end record the total count is at 10 and the directory size at 12. The count is 0xFFF0,
    // so it stays clear of the 0xFFFF marker. The size is 65536, given as a string with an
    // explicit length because it starts with zero bytes.
    const Case cases[] = {
        {"name beyond the file", cd + 28, "\xFF\xFF", 11017},
        {"extra field beyond the file", cd + 30, "\xFF\xFF", 10201},
        {"comment beyond the file", cd + 32, "\xFF\xFF", 11022},
        {"entry count beyond the file", eocd + 10, "\xF0\xFF", 11013},
        {"directory larger than the file", eocd + 12, std::string("\x00\x00\x01\x00", 4), 10201},
        {"wrong header signature", cd, "PK\x09\x09", 11015},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string bytes = full;
        // As many bytes are replaced as are written, so the offsets of the other fields stay
        // right.
        bytes.replace(c.at, c.value.size(), c.value);
        auto zip = list(writeFile(dir / "hostile.zip", bytes));
        EXPECT_EQ(zip->ErrCode(), c.code) << zip->Message();
        EXPECT_EQ(zip->FileName(), "");
    }
}

TEST_F(TailTest, RandomCorruptionsOfTheHeaders) {
    const std::string full = withComment("comment");
    // Zero is allowed, because damage may fall on a field that the listing does not check.
    const std::set<int32_t> messages = {0,     11001, 10201, 10203, 10204, 11011,
                                        11013, 11015, 11017, 11022, 11036};
    const size_t from = plain.size() - 22 - 2 * 46 - 30;
    // A fixed seed, and an engine whose sequence the C++ standard defines, make a failing round
    // repeatable by its number.
    std::mt19937 random(20080);
    for (int round = 0; round < 400; ++round) {
        std::string bytes = full;
        // One to four bytes are changed in a round, from the first central header to the last byte
        // of the comment. The new value may equal the old one, so a round can leave the file as it
        // was.
        const int flips = 1 + static_cast<int>(random() % 4);
        for (int f = 0; f < flips; ++f)
            bytes[from + random() % (bytes.size() - from)] = static_cast<char>(random());
        auto zip = list(writeFile(dir / "random.zip", bytes));
        EXPECT_TRUE(messages.count(zip->ErrCode()))
            << round << ": " << zip->ErrCode() << " " << zip->Message();
        // Code 0 and the two warnings can leave the archive open. With the other codes the listing
        // was given up, so no file name may remain.
        if (zip->ErrCode() != 0 && zip->ErrCode() != 10203 && zip->ErrCode() != 10204) {
            EXPECT_EQ(zip->FileName(), "") << round;
        }
    }
}

TEST(ZipFileProperties, AssignRules) {
    auto zip = KivZipFile::create();
    // Without an argument a property is just read; with one, it returns the value held afterwards,
    // so a refused value shows up as the former one.
    EXPECT_EQ(zip->FileName(), "");
    EXPECT_EQ(zip->FilesCount(), 0u);
    EXPECT_TRUE(test::ui().boxes().empty());
    const fs::path existing = writeFile(tempDir() / "ZIPSFX.BIN", "stub");

    EXPECT_EQ(zip->CompressionLevel(), 9);
    // The order matters. Numbers are limited to 0 to 9, so 12 gives 9 and -1 gives 0; the string
    // "3" has the wrong type and leaves the 5 from the step before.
    const std::pair<Value, int> levels[] = {
        {Value(12), 9}, {Value(-1), 0}, {Value(5), 5}, {Value("3"), 5}};
    for (const auto& [value, stored] : levels) EXPECT_EQ(zip->CompressionLevel(value), stored);

    EXPECT_EQ(zip->CodePage().name(), "AUTO");
    // Of the values tried here, an unknown symbol and a string both keep OEM, while a known symbol
    // in lower case is accepted.
    EXPECT_EQ(zip->CodePage(Value(Symbol("OEM"))).name(), "OEM");
    EXPECT_EQ(zip->CodePage(Value(Symbol("ANSI"))).name(), "OEM");
    EXPECT_EQ(zip->CodePage(Value("NONE")).name(), "OEM");
    EXPECT_EQ(zip->CodePage(Value(Symbol("none"))).name(), "NONE");

    // A path to a missing file is refused and the property stays empty. Later the number 1 leaves
    // the valid path in place.
    EXPECT_EQ(zip->SFXFullPath(Value((tempDir() / "missing.bin").string())), "");
    EXPECT_EQ(zip->SFXFullPath(Value(existing.string())), existing.string());
    EXPECT_EQ(zip->SFXFullPath(Value(1)), existing.string());

    EXPECT_EQ(zip->ExtractDir(Value("/tmp/x")), "/tmp/x");
    EXPECT_EQ(zip->ExtractDir(Value(5)), "/tmp/x");
    EXPECT_TRUE(zip->Trace(Value(true)));
    EXPECT_TRUE(zip->Trace(Value("no")));
    // The number 1 is not a logical value, so the property keeps its false.
    EXPECT_FALSE(zip->Verbose(Value(1)));

    auto window = std::make_shared<WidgetWindow>(nullptr);
    // A value that is no window is ignored: the string leaves the owner null, and the array object
    // leaves the window that was set before it.
    EXPECT_EQ(zip->Owner(Value("window")), nullptr);
    EXPECT_EQ(zip->Owner(Value(window)), window);
    EXPECT_EQ(zip->Owner(Value(std::make_shared<KivArray>())), window);

    const auto files = zip->FilesArg();
    // The string does not replace the file list; the same array comes back, where a real array is
    // taken over by reference.
    EXPECT_EQ(zip->FilesArg(Value("a.txt")), files);
    auto mine = std::make_shared<KivArray>();
    EXPECT_EQ(zip->FilesArg(Value(mine)), mine);

    // Sizes are cut to 32 bits. As an unsigned number -1 becomes 4294967295, and for the signed
    // property below the low half of 0x1FFFFFFFF is -1.
    EXPECT_EQ(zip->MaxVolumeSize(-1), 4294967295u);
    EXPECT_EQ(zip->KeepFreeOnDisk1(int64_t{0x1FFFFFFFF}), -1);
    EXPECT_EQ(zip->MinFreeVolumeSize(), 65536u);
    EXPECT_EQ(zip->ZipDLLVersion(), 154u);
    EXPECT_EQ(zip->UnZipDLLVersion(), 152u);
    EXPECT_FALSE(zip->Success());
    EXPECT_FALSE(zip->Processing());
}

TEST(ZipFileMessages, CreationWithOwnerAndUnattendedReports) {
    const fs::path dir = tempDir();
    ASSERT_TRUE(test::runPython(kMakeArchives, {dir.string()}));
    auto owner = std::make_shared<Owner>();
    // Passing both arguments lists the archive during creation, so the owner must already be in
    // place to hear of the update.
    auto zip = KivZipFile::create(Value((dir / "small.zip").string()), Value(owner));
    EXPECT_EQ(owner->dirUpdates, 1);
    EXPECT_EQ(zip->FilesCount(), 2u);
    // The wait cursor is shown during the listing and the former one restored.
    const auto cursors = test::ui().callsOf(UiCall::Kind::Cursor);
    ASSERT_EQ(cursors.size(), 2u);
    EXPECT_EQ(cursors[0].text, "wait");
    EXPECT_EQ(test::ui().cursor(), CursorShape::Arrow);

    // While an operation runs, a listing changes nothing and tells nobody.
    const auto kept = zip->Contents();
    zip->state().ZipBusy = true;
    zip->UpdateContents();
    EXPECT_EQ(zip->Contents(), kept);
    EXPECT_EQ(owner->dirUpdates, 1);
    // Has to be reset, or the next UpdateContents would change nothing either.
    zip->state().ZipBusy = false;
    // Otherwise the contents are replaced, not emptied: a kept array keeps its entries.
    zip->UpdateContents();
    EXPECT_NE(zip->Contents(), kept);
    EXPECT_EQ(kept->Len(), 2u);
    EXPECT_EQ(owner->dirUpdates, 2);

    // Unattended: no box, but the code, the text and the owner's message.
    zip->Unattended(true);
    // A hundred bytes without an end record. The failed listing sends the owner one message and
    // still counts as one directory update.
    zip->FileName(Value(writeFile(dir / "bad.zip", std::string(100, 'x')).string()));
    EXPECT_TRUE(test::ui().boxes().empty());
    EXPECT_EQ(zip->ErrCode(), 11036);
    EXPECT_EQ(zip->Message(), "This archive is not a valid Zip archive");
    ASSERT_EQ(owner->messages.size(), 1u);
    EXPECT_EQ(owner->messages[0], std::make_pair(0, zip->Message()));
    EXPECT_EQ(owner->dirUpdates, 3);

    // Attended: the same text in a stop box; a number without text gives the fallback.
    zip->Unattended(false);
    test::ui().answerBox(IDOK);
    // The text names the missing number and ends with the second argument, here "!".
    zip->ShowZipMessage(10999, "!");
    ASSERT_EQ(test::ui().boxes().size(), 1u);
    EXPECT_EQ(test::ui().boxes()[0].text,
              "No String Table bound to executable\r\nMissing String ID is: 10999!");
    EXPECT_EQ(test::ui().boxes()[0].style & MB_ICONMASK, MB_ICONSTOP);
    EXPECT_EQ(zip->ErrCode(), 10999);
}

}  // namespace
}  // namespace zorv
