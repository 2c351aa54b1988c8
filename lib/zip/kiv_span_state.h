#pragma once
// The working state of writing and joining a set of volumes: the span table
// that carries the local headers' positions from one pass to the next, the
// volume being written and its budget.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "lib/zip/kiv_file_bin.h"

namespace zorv {

struct KivSpanState {
    /// One entry of the archive being laid out or joined.  `key` is where the
    /// entry's local header lies in the input (the writer: its offset in the
    /// archive; the joiner: disk << 32 | offset on that disk), so that two
    /// entries of one name never share a record.
    struct Record {
        uint64_t key = 0;
        int32_t disk = 0;
        uint32_t offset = 0;
        std::string name;
        uint32_t compressedSize = 0;
        bool placed = false;  // its local header has been written
    };

    std::vector<Record> oSpanTable;
    bool tableAllocated = false;
    std::string cVolumePath;
    std::unique_ptr<KivFileBin> oVolumeFile;
    int64_t nVolumeBytes = 0;
    /// Bytes the open volume may still take; below 0 after `KeepFreeOnDisk1`.
    int64_t budget = 0;
    bool lReportBlocks = false;
    uint32_t nInputDateTime = 0;
    int32_t nDriveNumber = 0;
    /// Central headers written to the volume now open (for the end record).
    uint32_t entriesOnDisk = 0;
    /// The volumes this run created on fixed drives, removed again when the
    /// set fails (on removable disks only the one open then is).
    std::vector<std::string> written;

    /// Closes the open volume, dated as its input.
    void closeVolume() {
        if (!oVolumeFile || !oVolumeFile->IsOpen()) return;
        oVolumeFile->SetDateTime(nInputDateTime);
        oVolumeFile->Close();
    }
};

}  // namespace zorv
