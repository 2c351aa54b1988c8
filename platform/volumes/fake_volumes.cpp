/*
 * Simulates volumes in memory. Path queries share one lookup, find(), and answer from the disk now
 * in the drive it returns, so swapping a disk changes later answers while root and type stay.
 * Format requests are logged and answered from a queue, and leave the disk as it was.
 */
#include "platform/volumes/fake_volumes.h"

#include <cctype>

namespace zorv {
namespace {

char fold(char c) {
    if (c == '\\') return '/';
    // The cast matters: toupper() is undefined for negative char values, which bytes above 0x7F
    // can be.
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

bool beginsWith(std::string_view path, std::string_view root) {
    if (path.size() < root.size()) {
        // "C:" names the drive "C:\" as well.
        if (path.size() + 1 != root.size() || (root.back() != '/' && root.back() != '\\'))
            return false;
        // For path "C:" and root "C:\" this cuts the root to two characters, so the loop below
        // never indexes past the path.
        root.remove_suffix(1);
    }
    for (size_t i = 0; i < root.size(); ++i)
        if (fold(path[i]) != fold(root[i])) return false;
    return true;
}

}  // namespace

void FakeVolumes::addDrive(std::string root, uint32_t type, Disk disk) {
    drives_.push_back({{std::move(root), type}, std::move(disk)});
}

void FakeVolumes::swapDisk(std::string_view root, Disk disk) {
    if (Drive* d = find(root)) d->disk = std::move(disk);
}

// The pointer leads into drives_, so a later addDrive() can invalidate it.
FakeVolumes::Drive* FakeVolumes::find(std::string_view path) {
    Drive* best = nullptr;
    for (Drive& d : drives_)
        if (beginsWith(path, d.info.root) && (!best || d.info.root.size() > best->info.root.size()))
            best = &d;
    return best;
}

std::vector<DriveInfo> FakeVolumes::drives() {
    std::vector<DriveInfo> out;
    for (const Drive& d : drives_) out.push_back(d.info);
    return out;
}

std::string FakeVolumes::driveRoot(std::string_view path) {
    const Drive* d = find(path);
    return d ? d->info.root : std::string();
}

uint32_t FakeVolumes::driveType(std::string_view path) {
    const Drive* d = find(path);
    return d ? d->info.type : DRIVE_NO_ROOT_DIR;
}

std::optional<DiskSpace> FakeVolumes::space(std::string_view root) {
    const Drive* d = find(root);
    // Nothing is returned both for an unknown drive and for a drive without a disk.
    return d ? d->disk.space : std::nullopt;
}

std::optional<std::string> FakeVolumes::label(std::string_view root) {
    const Drive* d = find(root);
    return d ? d->disk.label : std::nullopt;
}

bool FakeVolumes::setLabel(std::string_view root, std::string_view label) {
    Drive* d = find(root);
    if (!d || !d->disk.space || !d->disk.labelWritable) return false;
    d->disk.label = std::string(label);
    return true;
}

int32_t FakeVolumes::format(const DriveInfo& drive, int number, uint32_t options) {
    // Logged before the script is consulted, so requests without a scripted answer are recorded
    // too.
    formatCalls_.push_back({drive.root, number, options});
    if (formatAnswers_.empty()) return FORMAT_NOFORMAT;
    const int32_t a = formatAnswers_.front();
    formatAnswers_.pop_front();
    return a;
}

}  // namespace zorv
