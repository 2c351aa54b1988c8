// The volume writer: every byte of a set passes through `WriteSplit`, which
// opens volumes as they are needed (disk prompts, formatting and labels on
// removable drives, numbered volume files elsewhere), measures each volume's
// budget and moves on when a volume is full or a structure would not fit.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "lib/zip/kiv_disks.h"
#include "lib/zip/kiv_format.h"
#include "lib/zip/kiv_format_dialog.h"
#include "lib/zip/kiv_message_boxes.h"
#include "lib/zip/kiv_paths.h"
#include "lib/zip/kiv_zip_file.h"
#include "lib/zip/kiv_zip_owner.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/ui/ui_service.h"
#include "platform/volumes/volume_service.h"

namespace zorv {
namespace {

// Names and labels carry three digits.
constexpr int32_t kMaxVolumes = 999;

// Network drives count as fixed: they get numbered files and are neither formatted nor labelled.
// Every other type is treated as removable.
bool fixedDrive(uint32_t type) {
    return type == DRIVE_FIXED || type == DRIVE_REMOTE;
}

// lstat does not follow links, so a link whose target is gone still counts as an existing name.
bool existsOnDisk(const std::string& path) {
    struct stat st {};
    return os::lstat(pathToUtf8(path), &st) == 0;
}

// D/N.E -> D/N + three digits + .E
std::string volumeName(const std::string& path, int32_t number) {
    const std::string ext = KivExtractFileExt(path);
    char digits[12];  // any int32_t
    std::snprintf(digits, sizeof digits, "%03d", number);
    return path.substr(0, path.size() - ext.size()) + digits + ext;
}

std::string pkbackLabel(int32_t number) {
    char label[24];
    // The digits start at position 8, where WriteSplit reads them back from a disk's label; number
    // 2 gives "PKBACK# 002".
    std::snprintf(label, sizeof label, "PKBACK# %03d", number);
    return label;
}

}  // namespace

KivZipFile& KivZipFile::DiskFreeAndSize(uint32_t what) {
    // The argument is a bit mask: 1 refreshes the free space, 2 the total size, 3 both. A value
    // not asked for keeps its last reading.
    if (what & 1) state_.uVolumeFree = KivGetDiskFree(state_.cDriveRoot);
    if (what & 2) state_.uVolumeSize = KivGetDiskSize(state_.cDriveRoot);
    return *this;
}

int32_t KivZipFile::ZipFormat() {
    // The drive number counts from 0 for A, so it must be set from the drive root before this
    // call.
    KivFormatDialog dialog(owner_,
                           Value(std::string(1, static_cast<char>('A' + span_.nDriveNumber))));
    dialog.Show();
    return static_cast<int32_t>(dialog.LastReturnCode());
}

// Writes length bytes, going on to further volumes as needed. A positive room is the number of
// bytes, this write included, that must fit on the current volume; 0 allows a split anywhere. A
// length of 0 with a positive room just makes sure that a suitable volume is open. Callers must
// read nCurrentDisk and nVolumeBytes after the call, as both may have changed.
KivZipFile& KivZipFile::WriteSplit(const uint8_t* buffer, uint32_t length, int64_t room) {
    ZORV_ROUTINE("KIVZIPFILE:__WRITESPLIT");
    State& s = state_;
    KivSpanState& v = span_;
    for (;;) {
        if (!v.oVolumeFile || !v.oVolumeFile->IsOpen()) {
            // Open the volume of disk nCurrentDisk.
            for (;;) {
                // Disks count from 0 and names from 1, so disk 998 becomes volume 999, the last
                // one allowed.
                if (s.nCurrentDisk >= kMaxVolumes) raise(11009);
                const uint32_t type = CheckForDisk();
                const bool fixed = fixedDrive(type);
                const std::string name =
                    fixed ? volumeName(v.cVolumePath, s.nCurrentDisk + 1) : v.cVolumePath;
                if (!fixed && AddOptions.DiskSpanErase()) {
                    const std::string root = s.cDriveRoot;
                    v.nDriveNumber =
                        root.empty() ? 0 : std::toupper(static_cast<unsigned char>(root[0])) - 'A';
                    s.cVolumeLabel = pkbackLabel(s.nCurrentDisk + 1);
                    const int32_t answer = ZipFormat();
                    if (answer == FORMAT_ERROR) raise(11007);
                    if (answer == FORMAT_CANCELLED) raise(11007, Value(false));
                }
                if (existsOnDisk(name)) {
                    // Nobody can confirm the overwrite, so the run ends instead.
                    if (unattended_) raise(11025);
                    // A disk of this run carries its label and the input's time.
                    int labelNumber = -1;
                    if (s.cVolumeLabel.rfind("PKBACK# ", 0) == 0)
                        labelNumber = Kivatoi(s.cVolumeLabel.substr(8, 3));
                    KivFileBin existing(name);
                    bool sameTime = false;
                    if (existing.Open(0) >= 0) {
                        sameTime = existing.GetDateTime() == v.nInputDateTime;
                        existing.Close();
                    }
                    std::string text;
                    // Labels count from 1. On disk index 2, label 002 gives 1 < 2, an earlier disk
                    // of this set put back by mistake; label 003 gives 2 < 2 and gets the general
                    // question.
                    if (labelNumber > 0 && sameTime && labelNumber - 1 < s.nCurrentDisk) {
                        text = KivFormatCString(LoadZipStr(11040, "Overwrite previous disk no %d"),
                                                Array{Value(labelNumber)});
                    } else {
                        text = KivFormatCString(LoadZipStr(11039, "Overwrite previous file %s"),
                                                Array{Value(name)});
                    }
                    const int answer = KivMessageYesNoCancel(Value(text), Value(boxCaption_), 2);
                    if (answer == IDNO) {
                        // The file is left alone and the same disk number is tried again.
                        v.nVolumeBytes = 0;
                        s.lAskForDisk = true;
                        continue;
                    }
                    if (answer != IDYES) raise(11007, Value(false));
                }
                v.oVolumeFile = std::make_unique<KivFileBin>(name);
                v.oVolumeFile->Create();
                if (!v.oVolumeFile->IsOpen()) raise(11009);
                v.entriesOnDisk = 0;
                // Measured after Create, so whatever creating the file took or released is already
                // counted.
                DiskFreeAndSize(1);
                v.budget = static_cast<int64_t>(s.uVolumeFree);
                if (maxVolumeSize_ != 0 && maxVolumeSize_ < v.budget) v.budget = maxVolumeSize_;
                // The reserve applies to the first disk alone and comes off after the size limit.
                // With 1,457,664 bytes free, a limit of 1,000,000 and a reserve of 65,536, the
                // budget is 934,464.
                if (s.nCurrentDisk == 0) v.budget -= keepFreeOnDisk1_;
                // A volume that takes no byte, or not even the structure that
                // must start it, would only lead to the next empty one.
                if (v.budget < static_cast<int64_t>(minFreeVolumeSize_) || v.budget <= 0 ||
                    (room > 0 && room > v.budget)) {
                    // The refused volume has not yet been entered in written or lastWrittenFile_,
                    // so removing its file here leaves no trace of it.
                    v.oVolumeFile->Close();
                    os::unlink(pathToUtf8(name));
                    // Unattended, no other disk is asked for: the reason is the room.
                    if (unattended_) raise(11032);
                    if (!KivMessageRetryCancel(
                            Value(
                                LoadZipStr(11032, "This disk has not enough free space available")),
                            Value(boxCaption_)))
                        raise(11007, Value(false));
                    v.nVolumeBytes = 0;
                    s.lAskForDisk = true;
                    continue;
                }
                if (!fixed) {
                    s.cVolumeLabel = pkbackLabel(s.nCurrentDisk + 1);
                    if (!KivSetDiskLabel(s.cDriveRoot, s.cVolumeLabel)) raise(11005);
                }
                lastWrittenFile_ = v.oVolumeFile->FileSpec()->FullPath();
                // On removable disks one name serves every volume.
                if (fixed && std::find(v.written.begin(), v.written.end(), name) == v.written.end())
                    v.written.push_back(name);
                break;
            }
        }
        // With 20 bytes left and a room of 46, the rest of the volume stays unused and the
        // structure starts the next one. This cannot repeat forever, because a new volume is
        // accepted only if the room fits.
        if (room >= 1 && room > v.budget) {
            v.closeVolume();
            v.nVolumeBytes = 0;
            s.lAskForDisk = true;
            ++s.nCurrentDisk;
            continue;
        }
        // Takes what the budget allows: 3000 bytes left and a length of 8192 write 3000 now and
        // carry 5192 to the next volume.
        const uint32_t n =
            static_cast<uint32_t>(std::clamp<int64_t>(v.budget, 0, static_cast<int64_t>(length)));
        const uint32_t written = v.oVolumeFile->WriteBlock(buffer, n);
        bool stop = false;
        if (v.lReportBlocks && n > 0) {
            if (auto* target = kivOwnerAs<KivZipProgressOwner>(owner_))
                stop = kivAnswer(target->OnKivZipProgress(Symbol("UPDATE"), std::string(), n));
        }
        // A short write is raised before a requested stop, so a full or failing disk is not
        // reported as a cancellation.
        if (written < n) raise(11010);
        if (stop) raise(11007, Value(false));
        v.nVolumeBytes += written;
        v.budget -= n;
        // Returns even when the budget is now 0. The next volume is opened only when more bytes
        // arrive, so a set does not end with an empty one.
        if (n == length) return *this;
        v.closeVolume();
        v.budget = 0;
        v.nVolumeBytes = 0;
        ++s.nCurrentDisk;
        s.lAskForDisk = true;
        buffer += n;
        length -= n;
    }
}

// Copies from the reader's current position, so the caller must have placed it. The buffer must
// hold 8192 bytes: a length of 20000 goes through as 8192, 8192 and 3616. Input that ends early
// raises the caller's errorId, which tells the failing part apart.
KivZipFile& KivZipFile::RWSplitData(uint8_t* buffer, uint32_t length, int32_t errorId) {
    KivFileBin& in = *state_.oZipReader;
    while (length >= 1) {
        const uint32_t k = std::min<uint32_t>(8192, length);
        if (in.ReadBlock(buffer, k) < k) raise(errorId);
        WriteSplit(buffer, k, 0);
        length -= k;
    }
    return *this;
}

}  // namespace zorv
