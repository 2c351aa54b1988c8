// The span writer: lays a finished archive out over the volumes of a set
// through the volume writer, and rewrites the disk numbers and offsets of the
// central directory and the end record to where the local headers went.

#include <unistd.h>

#include <array>
#include <vector>

#include "lib/zip/kiv_paths.h"
#include "lib/zip/kiv_string_table.h"
#include "lib/zip/kiv_system.h"
#include "lib/zip/kiv_zip_file.h"
#include "lib/zip/kiv_zip_owner.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/byte_order.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/volumes/volume_service.h"
#include "platform/zipdll/zip_records.h"

namespace zorv {
namespace {

// Works on its own copy, so the name written into the headers keeps its forward slashes; only
// message and report texts get the changed form.
std::string backslashed(std::string name) {
    for (char& c : name)
        if (c == '/') c = '\\';
    return name;
}

}  // namespace

KivZipFile& KivZipFile::AllocSpanMem(uint32_t count) {
    span_.oSpanTable.assign(count, KivSpanState::Record());
    span_.tableAllocated = true;
    return *this;
}

KivZipFile& KivZipFile::DeleteSpanMem() {
    span_.oSpanTable.clear();
    span_.oSpanTable.shrink_to_fit();
    span_.tableAllocated = false;
    return *this;
}

// Linear search returning a one-based position, so callers subtract 1 before indexing. The key is
// the local header's offset in the input archive, and the name must agree as well: a match on only
// one of the two ends in 11026. A count beyond the table is cut to the table's size.
uint32_t KivZipFile::FindZipEntry(uint32_t count, uint64_t key, std::string_view name) {
    const auto& table = span_.oSpanTable;
    const size_t n = std::min<size_t>(count, table.size());
    for (size_t i = 0; i < n; ++i)
        if (table[i].key == key && table[i].name == name) return static_cast<uint32_t>(i + 1);
    raise(11026);
    return 0;
}

// Returns 0 for a complete set, -7 after a KivZipFileError and -9 after any other exception. The
// work runs in three passes: index the central directory, copy the local entries while noting
// where each header lands, then write the directory and the end record with those places.
int32_t KivZipFile::WriteSpan(const std::string& in, const std::string& out) {
    ZORV_ROUTINE("KIVZIPFILE:__WRITESPAN");
    State& s = state_;
    KivSpanState& v = span_;
    int32_t result = 0;
    std::vector<uint8_t> buffer(8192);
    s.ZipBusy = true;
    s.nCurrentDisk = 0;
    s.uVolumeFree = 0;
    v.budget = 0;
    s.lAskForDisk = true;
    v.nVolumeBytes = 0;
    v.entriesOnDisk = 0;
    s.cZipPath = in;
    // This object only turns the name into a full path. WriteSplit makes its own file object for
    // each volume when the first bytes arrive.
    v.oVolumeFile = std::make_unique<KivFileBin>(out);
    v.cVolumePath = v.oVolumeFile->FileSpec()->FullPath();
    // A relative name lies on the drive of the working folder.
    s.cDriveRoot = volumes().driveRoot(v.cVolumePath);
    if (s.cDriveRoot.empty()) s.cDriveRoot = KivExtractFileDrive(v.cVolumePath) + "\\";
    v.lReportBlocks = false;
    v.written.clear();
    const CursorShape previous = KivCursorWait();
    auto* progress = kivOwnerAs<KivZipProgressOwner>(owner_);
    if (verbose_) tellMessage("Now creating spanning chunks from " + in + " to " + out);

    {
        RecoverScope scope;
        try {
            if (!KivFileBin(in).Exist()) raise(11001);
            std::array<uint8_t, zipdll::kEndRecordSize> end{};
            CheckIfLastDisk(end.data(), true);
            KivFileBin& reader = *s.oZipReader;
            v.nInputDateTime = reader.GetDateTime();
            const uint32_t total = readLe16(end.data() + 10);
            const uint32_t dirSize = readLe32(end.data() + 12);
            const uint32_t commentLength = readLe16(end.data() + 20);
            // Checked before the subtraction, which is unsigned and would wrap to a huge offset.
            // The directory is located by its size, not by the offset stored in the end record:
            // with the end record at 1000 and a size of 120 it starts at 880.
            if (dirSize > s.nEndRecordPos) raise(11013);
            const uint32_t dirStart = s.nEndRecordPos - dirSize;

            // The central directory first: where each local header lies and
            // how long its data is (a local header written with a data
            // descriptor may give no size).
            AllocSpanMem(total);
            std::array<uint8_t, zipdll::kCentralHeaderSize> central{};
            std::string name;
            reader.Seek(static_cast<int32_t>(dirStart), 0);
            if (reader.Error()) raise(11008);
            for (uint32_t i = 0; i < total; ++i) {
                if (reader.ReadBlock(central.data(), central.size()) < central.size()) raise(11013);
                if (readLe32(central.data()) != zipdll::kCentralHeaderSignature) raise(11015);
                const uint16_t nameLength = readLe16(central.data() + 28);
                if (reader.Read(name, nameLength) < nameLength) raise(11017);
                KivSpanState::Record& r = v.oSpanTable[i];
                // The input offset serves as the key, because the copy pass looks entries up by
                // its own read position.
                r.key = readLe32(central.data() + 42);
                // Does not rely on Read to empty the string for a zero length, so a nameless entry
                // cannot inherit the previous name.
                r.name = nameLength ? name : std::string();
                r.compressedSize = readLe32(central.data() + 20);
                const uint32_t skip = readLe16(central.data() + 30) + readLe16(central.data() + 32);
                const uint32_t at = reader.Tell();
                if (reader.Seek(static_cast<int32_t>(skip), 1) != at + skip || reader.Error())
                    raise(11008);
            }
            // The copy pass starts at byte 0 and follows the file's own order, which may differ
            // from the directory's; hence the lookup by offset and name instead of by index.
            reader.Seek(0, 0);
            if (reader.Error()) raise(11008);

            // The marker takes the first four bytes of disk 0 and shifts offsets there: a first
            // header that stays on this disk brings nVolumeBytes to 34 and gets offset 4, while
            // one pushed to the next disk gets offset 0.
            std::array<uint8_t, 4> marker{};
            writeLe32(marker.data(), zipdll::kSpanMarker);
            WriteSplit(marker.data(), 4, 0);
            v.lReportBlocks = true;
            // A stop answered to any report ends the set.
            const auto stopAsked = [&](const char* event, const std::string& text, uint32_t value) {
                if (progress && kivAnswer(progress->OnKivZipProgress(Symbol(event), text, value)))
                    raise(11007, Value(false));
            };
            stopAsked("TOTALFILES", std::string(), total);
            stopAsked("TOTALSIZE", std::string(), s.nZipEnd);

            std::array<uint8_t, zipdll::kLocalHeaderSize> local{};
            for (uint32_t i = 0; i < total; ++i) {
                // Taken before the header is read, since this position is the entry's key. Entries
                // must lie back to back, because each round starts reading where the last one
                // stopped.
                const uint32_t at = reader.Tell();
                if (reader.ReadBlock(local.data(), local.size()) < local.size()) raise(11012);
                if (readLe32(local.data()) != zipdll::kLocalHeaderSignature) raise(11014);
                const uint16_t nameLength = readLe16(local.data() + 26);
                const uint16_t extraLength = readLe16(local.data() + 28);
                if (reader.Read(name, nameLength) < nameLength) raise(11016);
                if (nameLength == 0) name.clear();
                const uint32_t j = FindZipEntry(total, at, name);
                KivSpanState::Record& r = v.oSpanTable[j - 1];
                const bool descriptor = (readLe16(local.data() + 6) & 0x0008) != 0;
                uint32_t dataLength = readLe32(local.data() + 18);
                // Zero can mean an empty file or a size left to the data descriptor; the
                // directory's size serves both cases.
                if (dataLength == 0) dataLength = r.compressedSize;
                tellMessage(LoadZipStr(10105, "Copying: ") + backslashed(name));
                const int64_t entrySize =
                    int64_t{30} + nameLength + extraLength + dataLength + (descriptor ? 16 : 0);
                stopAsked("NEW", backslashed(name), static_cast<uint32_t>(entrySize));
                // The third argument demands room for header, name and extra field together, so
                // these stay on one volume. The later writes of the entry pass 0, which lets the
                // file data run across volumes.
                WriteSplit(local.data(), 30, 30 + nameLength + extraLength);
                // where the header landed, after the writer may have moved on
                r.disk = s.nCurrentDisk;
                // The header was written whole and last, so the volume's byte count less 30 is
                // where it starts.
                r.offset = static_cast<uint32_t>(v.nVolumeBytes - 30);
                r.placed = true;
                WriteSplit(reinterpret_cast<const uint8_t*>(name.data()), nameLength, 0);
                RWSplitData(buffer.data(), extraLength, 11018);
                RWSplitData(buffer.data(), dataLength, 11021);
                if (descriptor) RWSplitData(buffer.data(), 16, 11020);
            }

            tellMessage(LoadZipStr(10105, "Copying: ") + "Central directory");
            stopAsked("NEW", "Central directory", dirSize + 22 + commentLength);
            reader.Seek(static_cast<int32_t>(dirStart), 0);
            if (reader.Error()) raise(11008);
            // These values stand only when the directory has no entries. Otherwise the first
            // header replaces them, since writing it may have opened another volume.
            int32_t firstDisk = s.nCurrentDisk;
            uint32_t dirStartOut = static_cast<uint32_t>(v.nVolumeBytes);
            for (uint32_t i = 0; i < total; ++i) {
                if (reader.ReadBlock(central.data(), central.size()) < central.size()) raise(11013);
                if (readLe32(central.data()) != zipdll::kCentralHeaderSignature) raise(11015);
                const uint16_t nameLength = readLe16(central.data() + 28);
                const uint16_t extraLength = readLe16(central.data() + 30);
                const uint16_t commentLen = readLe16(central.data() + 32);
                if (reader.Read(name, nameLength) < nameLength) raise(11017);
                if (nameLength == 0) name.clear();
                // The lookup needs the input offset still held at byte 42, so it must come before
                // that field is overwritten.
                const uint32_t j = FindZipEntry(total, readLe32(central.data() + 42), name);
                const KivSpanState::Record& r = v.oSpanTable[j - 1];
                if (!r.placed) raise(11026);
                writeLe16(central.data() + 34, static_cast<uint32_t>(r.disk));
                writeLe32(central.data() + 42, r.offset);
                WriteSplit(central.data(), 46, 46 + nameLength + extraLength + commentLen);
                if (i == 0) {
                    firstDisk = s.nCurrentDisk;
                    dirStartOut = static_cast<uint32_t>(v.nVolumeBytes - 46);
                }
                // Counted after the header is written, because opening a volume resets the count.
                // With three headers on one disk and two on the next, the count ends at 2.
                ++v.entriesOnDisk;
                WriteSplit(reinterpret_cast<const uint8_t*>(name.data()), nameLength, 0);
                RWSplitData(buffer.data(), extraLength, 11019);
                RWSplitData(buffer.data(), commentLen, 11022);
            }

            // Open the volume that takes the end record before its disk
            // numbers are set.
            WriteSplit(end.data(), 0, 22 + commentLength);
            // The empty write above settled which volume takes the end record, so the disk number
            // and entry count are final here. The write below asks for the same room and therefore
            // cannot move on. If the volume is new, its entry count is 0.
            writeLe16(end.data() + 6, static_cast<uint32_t>(firstDisk));
            writeLe16(end.data() + 4, static_cast<uint32_t>(s.nCurrentDisk));
            writeLe16(end.data() + 8, v.entriesOnDisk);
            writeLe32(end.data() + 16, dirStartOut);
            WriteSplit(end.data(), 22, 22 + commentLength);
            reader.Seek(static_cast<int32_t>(s.nEndRecordPos + 22), 0);
            if (reader.Error()) raise(11008);
            RWSplitData(buffer.data(), commentLength, 11023);
            v.lReportBlocks = false;
        } catch (const KivZipFileError& error) {
            ShowExceptionError(error);
            result = -7;
        } catch (...) {
            ShowZipMessage(11024);
            result = -9;
        }
    }
    // Repeated because an exception skips the line that turns the reports off.
    v.lReportBlocks = false;
    if (progress) progress->OnKivZipProgress(Symbol("END"), std::string(), 0);
    DeleteSpanMem();
    // A set that failed or was stopped is no set: its volumes go.
    if (result != 0 && v.oVolumeFile && v.oVolumeFile->IsOpen())
        v.written.push_back(v.oVolumeFile->FileSpec()->FullPath());
    // Closed before the files are removed. Its path was noted just above, since a removable volume
    // is not otherwise listed in written.
    v.closeVolume();
    if (result != 0) {
        for (const auto& volume : v.written) os::unlink(pathToUtf8(volume));
        // The remembered name would otherwise point to a volume that has just been removed.
        if (!v.written.empty()) lastWrittenFile_.clear();
    }
    v.written.clear();
    if (s.oZipReader) s.oZipReader->Close();
    s.ZipBusy = false;
    ui().setCursor(previous);
    return result;
}

}  // namespace zorv
