// The span joiner: joins the volumes of a set (removable disks or split
// files) into one ordinary archive, reading the central directory from the
// last disk, then the local data from the first disk on, then the central
// directory again with the new offsets.

#include <unistd.h>

#include <array>
#include <vector>

#include "lib/zip/kiv_paths.h"
#include "lib/zip/kiv_private_temp_dir.h"
#include "lib/zip/kiv_system.h"
#include "lib/zip/kiv_zip_file.h"
#include "lib/zip/kiv_zip_owner.h"
#include "platform/os/file_spec.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/byte_order.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/volumes/volume_service.h"
#include "platform/zipdll/split_volume_names.h"
#include "platform/zipdll/zip_records.h"

namespace zorv {
namespace {

// For names shown to the owner; the name bytes written to the joined archive keep their forward
// slashes.
std::string backslashed(std::string name) {
    for (char& c : name)
        if (c == '/') c = '\\';
    return name;
}

// The disk is widened before the shift, so it fills the upper half: disk 2, offset 0x1A0 gives
// 0x00000002000001A0. Equal offsets on different disks therefore stay distinct.
uint64_t keyOf(uint32_t disk, uint32_t offset) {
    return uint64_t{disk} << 32 | offset;
}

// An empty path counts as a folder, and so does one with a trailing separator, whether or not the
// folder exists.
bool namesAFolder(const std::string& path) {
    return path.empty() || path.back() == '/' || path.back() == '\\' || KivIsDir(path);
}

// Swaps the extension or appends one: "set.tmp" becomes "set.zip" and "set" becomes "set.zip".
std::string withZipExtension(const std::string& path) {
    const std::string ext = KivExtractFileExt(path);
    return path.substr(0, path.size() - ext.size()) + ".zip";
}

}  // namespace

// Writes to the joined archive and raises the caller's error number on a short write. While block
// reports are on, the owner also hears the byte count, and its TRUE stops the join with an error
// whose display flag is off.
KivZipFile& KivZipFile::WriteJoin(const uint8_t* buffer, uint32_t length, int32_t errorId) {
    if (span_.oVolumeFile->WriteBlock(buffer, length) < length) raise(errorId);
    if (span_.lReportBlocks && length > 0) {
        auto* target = kivOwnerAs<KivZipProgressOwner>(owner_);
        if (target && kivAnswer(target->OnKivZipProgress(Symbol("UPDATE"), std::string(), length)))
            raise(11007, Value(false));
    }
    return *this;
}

// Copies `length` bytes from the set to the output, crossing disks as needed. The buffer must hold
// 8192 bytes: a length of 20000 goes in blocks of 8192, 8192 and 3616. A length of 0 does nothing.
KivZipFile& KivZipFile::RWJoinData(uint8_t* buffer, uint32_t length, int32_t errorId) {
    State& s = state_;
    while (length >= 1) {
        const uint32_t k = std::min<uint32_t>(8192, length);
        const uint32_t got = s.oZipReader->ReadBlock(buffer, k);
        if (got < k) {
            // The rest lies on the next disk, when there is one.
            if (!s.oZipReader->Eof() || s.nCurrentDisk >= s.nLastDisk) raise(errorId);
            // The part found before the disk ended is written first, so the order of bytes is
            // kept. With 5000 of 8192 bytes read, 5000 are written and the remaining length
            // shrinks by 5000 before the next disk is opened.
            if (got > 0) WriteJoin(buffer, got, errorId);
            length -= got;
            GetNewDisk(s.nCurrentDisk + 1);
            continue;
        }
        WriteJoin(buffer, k, errorId);
        length -= k;
    }
    return *this;
}

// Joins the set that `in` belongs to. `out` goes in as a file or folder and comes back as the full
// path of the archive, or empty on failure. Returns 0, -7 for an error of the zip engine or -9 for
// any other exception.
int32_t KivZipFile::ReadSpan(const std::string& in, std::string& out) {
    ZORV_ROUTINE("KIVZIPFILE:__READSPAN");
    State& s = state_;
    KivSpanState& v = span_;
    int32_t result = 0;
    std::vector<uint8_t> buffer(8192);
    s.UnzBusy = true;
    const std::string inPath =
        FileSpec(in).FullPath();  // a relative name: the working folder's drive
    s.cDriveRoot = volumes().driveRoot(inPath);
    if (s.cDriveRoot.empty()) s.cDriveRoot = KivExtractFileDrive(inPath) + "\\";
    s.nCurrentDisk = -1;
    s.lAskForDisk = false;
    v.lReportBlocks = false;
    s.cZipPath = in;
    v.oVolumeFile.reset();
    const CursorShape previous = KivCursorWait();
    auto* progress = kivOwnerAs<KivZipProgressOwner>(owner_);
    // Declared outside the try block because its fate is settled after it: a successful join
    // releases the folder so that the result survives.
    KivPrivateTempDir privateDir;
    bool created = false;

    // Reads `n` bytes, going on to the next disk when this one ends; raises
    // `errorId` when they are not there.
    const auto readAcross = [&](uint8_t* to, uint32_t n, int32_t errorId) {
        while (n > 0) {
            const uint32_t got = s.oZipReader->ReadBlock(to, n);
            to += got;
            n -= got;
            // Leaves before the end-of-file test, so a read that ends exactly with the disk does
            // not call for the next one. A 46-byte header with 10 bytes left here takes those 10,
            // then 36 from the next disk.
            if (n == 0) break;
            if (!s.oZipReader->Eof() || s.nCurrentDisk >= s.nLastDisk) raise(errorId);
            GetNewDisk(s.nCurrentDisk + 1);
        }
    };
    const auto skipAcross = [&](uint32_t n) {
        while (n > 0) {
            // Fetched anew in each round, since GetNewDisk may have changed the reader.
            KivFileBin& r = *s.oZipReader;
            // The min keeps the unsigned difference from wrapping when the position lies past the
            // end; the result is then 0 and the skip goes on with the next disk.
            const uint32_t left = r.Size() - std::min(r.Size(), r.Tell());
            const uint32_t step = std::min(n, left);
            const uint32_t at = r.Tell();
            if (r.Seek(static_cast<int32_t>(step), 1) != at + step || r.Error()) raise(11008);
            n -= step;
            if (n == 0) break;
            if (s.nCurrentDisk >= s.nLastDisk) raise(11008);
            GetNewDisk(s.nCurrentDisk + 1);
        }
    };
    const auto readName = [&](uint32_t n, int32_t errorId) {
        std::string name(n, '\0');
        readAcross(reinterpret_cast<uint8_t*>(name.data()), n, errorId);
        return name;
    };

    {
        RecoverScope scope;
        try {
            // The output: a named file, or a private folder for a new one.
            if (namesAFolder(out)) {
                if (!privateDir.Create(out)) raise(11027);
                std::string name;
                if (!KivGetTempFile(name, "zip", privateDir.Path())) raise(11027);
                // What is needed is the free name: the archive is created below under that name
                // with a .zip extension.
                os::unlink(pathToUtf8(name));  // only this user can write here
                out = name;
            } else {
                EraseFile(out, deleteCanUndo_);
            }
            v.oVolumeFile = std::make_unique<KivFileBin>(withZipExtension(out));
            // The full path is stored back at once, because both the cleanup after a failure and
            // the caller rely on it.
            out = v.oVolumeFile->FileSpec()->FullPath();
            v.oVolumeFile->Create();
            if (!v.oVolumeFile->IsOpen()) raise(11009);
            // Set once the output is open, so a failure before this point does not unlink a file
            // this join did not create.
            created = true;

            // The last disk.
            std::array<uint8_t, zipdll::kEndRecordSize> end{};
            // Starts as removable so that the first round passes the test below and looks at the
            // disk. The real drive type is known from the second round on.
            uint32_t type = DRIVE_REMOVABLE;
            for (;;) {
                // A fixed or network drive has no disk to change, so asking again would loop
                // forever. The volume number in the file name picks the error instead, and a
                // number above 1 is put into its text.
                if (type == DRIVE_FIXED || type == DRIVE_REMOTE) {
                    const uint32_t n = zipdll::splitVolumeNumber(in);
                    if (n == 1) raise(11037);
                    if (n == 0) raise(11036);
                    raise(11038, Value(static_cast<int32_t>(n)));
                }
                type = CheckForDisk();
                s.lAskForDisk = true;
                if (CheckIfLastDisk(end.data(), false)) break;
            }
            KivFileBin* reader = s.oZipReader.get();
            v.nInputDateTime = reader->GetDateTime();
            const uint32_t total = readLe16(end.data() + 10);
            // The directory may start on an earlier disk than the one holding the end record. With
            // last disk 3 and directory disk 2 the join goes back one disk; a directory disk above
            // the last one is refused.
            const uint32_t dirDisk = readLe16(end.data() + 6);
            s.nLastDisk = readLe16(end.data() + 4);
            s.nCurrentDisk = s.nLastDisk;
            if (dirDisk > static_cast<uint32_t>(s.nLastDisk)) raise(11013);
            if (readLe16(end.data() + 4) != dirDisk) GetNewDisk(static_cast<int32_t>(dirDisk));
            reader = s.oZipReader.get();
            const uint32_t dirOffset = readLe32(end.data() + 16);
            // Tested before the seek, so an offset from a damaged record cannot lead outside this
            // volume.
            if (dirOffset > reader->Size()) raise(11008);
            reader->Seek(static_cast<int32_t>(dirOffset), 0);
            if (reader->Error()) raise(11008);

            // Pass 1: the central directory into the span table.
            AllocSpanMem(total);
            std::array<uint8_t, zipdll::kCentralHeaderSize> central{};
            uint64_t totalSize = 0;
            for (uint32_t i = 0; i < total; ++i) {
                readAcross(central.data(), central.size(), 11013);
                if (readLe32(central.data()) != zipdll::kCentralHeaderSignature) raise(11015);
                KivSpanState::Record& r = v.oSpanTable[i];
                r.name = readName(readLe16(central.data() + 28), 11017);
                r.compressedSize = readLe32(central.data() + 20);
                // The directory's starting disk and local header offset form the key under which
                // pass 2 finds this record again from its own reading position.
                r.key = keyOf(readLe16(central.data() + 34), readLe32(central.data() + 42));
                // Summed in 64 bits, as many entries together can exceed 32 bits. The sum serves
                // the progress report alone, where it is capped.
                totalSize += uint64_t{r.compressedSize} + readLe16(central.data() + 28) +
                             readLe16(central.data() + 30) + readLe16(central.data() + 32);
                // The extra field and comment are stepped over here and copied in pass 3, when the
                // new offsets are known.
                skipAcross(uint32_t{readLe16(central.data() + 30)} + readLe16(central.data() + 32));
            }

            // Pass 2: the local data from the first disk on.
            GetNewDisk(0);
            v.lReportBlocks = true;
            // A stop answered to any report ends the join.
            const auto stopAsked = [&](const char* event, const std::string& text, uint32_t value) {
                if (progress && kivAnswer(progress->OnKivZipProgress(Symbol(event), text, value)))
                    raise(11007, Value(false));
            };
            stopAsked("TOTALFILES", std::string(), total);
            stopAsked("TOTALSIZE", std::string(),
                      static_cast<uint32_t>(std::min<uint64_t>(totalSize, 0xFFFFFFFFu)));
            std::array<uint8_t, 4> marker{};
            // The first disk must begin with the span marker. It is read but not written, so a
            // first local header at offset 4 of disk 0 lands at offset 0 of the output.
            if (s.oZipReader->ReadBlock(marker.data(), 4) < 4 ||
                readLe32(marker.data()) != zipdll::kSpanMarker)
                raise(11031);
            std::array<uint8_t, zipdll::kLocalHeaderSize> local{};
            for (uint32_t i = 0; i < total; ++i) {
                // A header that starts a disk is found there.
                if (s.oZipReader->Eof() && s.nCurrentDisk < s.nLastDisk)
                    GetNewDisk(s.nCurrentDisk + 1);
                // Taken after the disk change and before the header is read. Otherwise a header at
                // the start of disk 1 would get the key of the end of disk 0 and not match the
                // directory.
                const uint64_t key =
                    keyOf(static_cast<uint32_t>(s.nCurrentDisk), s.oZipReader->Tell());
                readAcross(local.data(), local.size(), 11012);
                if (readLe32(local.data()) != zipdll::kLocalHeaderSignature) raise(11014);
                const uint16_t nameLength = readLe16(local.data() + 26);
                const uint16_t extraLength = readLe16(local.data() + 28);
                const std::string name = readName(nameLength, 11016);
                // The result counts from 1, hence the j - 1 in the table access.
                const uint32_t j = FindZipEntry(total, key, name);
                KivSpanState::Record& r = v.oSpanTable[j - 1];
                // A record can be placed once; a second local header leading to it would overwrite
                // the offset already stored.
                if (r.placed) raise(11026);
                r.disk = 0;
                // The output position before the header is written is the entry's new offset,
                // which pass 3 puts into the directory.
                r.offset = v.oVolumeFile->Tell();
                r.placed = true;
                // Flag bit 3 says that a data descriptor follows the data. The local header may
                // then hold a size of 0, so the directory's compressed size is used.
                const bool descriptor = (readLe16(local.data() + 6) & 0x0008) != 0;
                uint32_t dataLength = readLe32(local.data() + 18);
                if (dataLength == 0) dataLength = r.compressedSize;
                tellMessage(LoadZipStr(10105, "Copying: ") + backslashed(name));
                // Announces the bytes that the block reports of this entry will add up to: a
                // 9-byte name, no extra field, 1000 bytes of data and a descriptor make 30 + 9 +
                // 1000 + 16 = 1055.
                stopAsked("NEW", backslashed(name),
                          static_cast<uint32_t>(std::min<uint64_t>(uint64_t{30} + nameLength +
                                                                       extraLength + dataLength +
                                                                       (descriptor ? 16 : 0),
                                                                   0xFFFFFFFFu)));
                // Goes out unchanged, since a local header holds neither a disk number nor an
                // offset.
                WriteJoin(local.data(), local.size(), 11028);
                WriteJoin(reinterpret_cast<const uint8_t*>(name.data()), nameLength, 11028);
                RWJoinData(buffer.data(), extraLength, 11018);
                RWJoinData(buffer.data(), dataLength, 11021);
                if (descriptor) RWJoinData(buffer.data(), 16, 11020);
            }

            // Pass 3: the central directory again, read on from the local data.
            v.lReportBlocks = false;
            // This value stands when the set has no entries. Otherwise it is taken again before
            // the first directory header is written.
            uint32_t dirStartOut = v.oVolumeFile->Tell();
            for (uint32_t i = 0; i < total; ++i) {
                readAcross(central.data(), central.size(), 11013);
                if (readLe32(central.data()) != zipdll::kCentralHeaderSignature) raise(11015);
                const uint16_t nameLength = readLe16(central.data() + 28);
                const std::string name = readName(nameLength, 11017);
                if (i == 0) dirStartOut = v.oVolumeFile->Tell();
                // The lookup needs the old disk and offset, so it has to come before both fields
                // are overwritten below.
                const uint32_t j = FindZipEntry(
                    total, keyOf(readLe16(central.data() + 34), readLe32(central.data() + 42)),
                    name);
                const KivSpanState::Record& r = v.oSpanTable[j - 1];
                // A directory entry whose local header did not turn up in pass 2 has no new offset
                // to write.
                if (!r.placed) raise(11026);
                writeLe32(central.data() + 42, r.offset);
                writeLe16(central.data() + 34, 0);
                WriteJoin(central.data(), central.size(), 11029);
                WriteJoin(reinterpret_cast<const uint8_t*>(name.data()), nameLength, 11029);
                RWJoinData(buffer.data(), readLe16(central.data() + 30), 11019);
                RWJoinData(buffer.data(), readLe16(central.data() + 32), 11022);
            }

            // The end record: one disk, every entry on it.  The input's own
            // record is stepped over before its comment is copied.
            std::array<uint8_t, zipdll::kEndRecordSize> old{};
            readAcross(old.data(), old.size(), 11011);
            // The old record is checked and dropped. What gets written is the copy in `end`, read
            // at the start and patched below.
            if (readLe32(old.data()) != zipdll::kEndRecordSignature) raise(11011);
            writeLe16(end.data() + 4, 0);
            writeLe16(end.data() + 6, 0);
            // The count for this disk becomes the total, as one disk now holds all entries. The
            // directory size needs no change because its headers keep their lengths.
            writeLe16(end.data() + 8, total);
            writeLe32(end.data() + 16, dirStartOut);
            WriteJoin(end.data(), end.size(), 11030);
            RWJoinData(buffer.data(), readLe16(end.data() + 20), 11023);
        } catch (const KivZipFileError& error) {
            ShowExceptionError(error);
            result = -7;
        } catch (...) {
            ShowZipMessage(11024);
            result = -9;
        }
    }
    v.lReportBlocks = false;
    // Sent after success and failure alike, so an owner can close its progress display. The answer
    // is ignored because nothing is left to stop.
    if (progress) progress->OnKivZipProgress(Symbol("END"), std::string(), 0);
    DeleteSpanMem();
    if (s.oZipReader) s.oZipReader->Close();
    // The output is closed before it is either unlinked or handed to the caller.
    v.closeVolume();
    if (result != 0) {
        if (created) os::unlink(pathToUtf8(out));
        out.clear();
    } else {
        lastWrittenFile_ = out;
        privateDir.Release();  // the caller removes the joined archive and its folder
    }
    s.UnzBusy = false;
    ui().setCursor(previous);
    return result;
}

}  // namespace zorv
