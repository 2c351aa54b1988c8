/*
 * Derives drives from the mount table, which is read again on each call, so that later mounts are
 * seen. drives() classes entries by file system type and consults sysfs just for those that would
 * count as fixed, while driveRoot() matches paths against mount points as text. Space comes from
 * statvfs, and the other requests get constant answers.
 */
#include "platform/volumes/linux_volumes.h"

#include <sys/statvfs.h>

#include <algorithm>

#include "platform/os/mount_table.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"

namespace zorv {
namespace {

std::string withSlash(std::string p) {
    // The closing slash makes prefix tests stop at whole names: "/mnt/usb/" does not match
    // "/mnt/usb2/".
    if (p.empty() || p.back() != '/') p += '/';
    return p;
}

std::string firstLine(const OsPath& path) {
    auto in = os::ifstream(path);
    std::string line;
    std::getline(in, line);
    // A file that cannot be read leaves the line empty, which the callers' comparison with "1"
    // takes as not removable.
    return line;
}

uint32_t typeOf(const std::string& fsType) {
    if (isNetworkFileSystem(fsType)) return DRIVE_REMOTE;
    if (fsType == "iso9660" || fsType == "udf") return DRIVE_CDROM;
    if (fsType == "tmpfs" || fsType == "ramfs") return DRIVE_RAMDISK;
    return DRIVE_FIXED;
}

}  // namespace

LinuxVolumes::LinuxVolumes(OsPath mountInfoPath, OsPath sysfsRoot)
    : mountInfo_(std::move(mountInfoPath)), sysfs_(std::move(sysfsRoot)) {}

bool LinuxVolumes::removable(const std::string& source) const {
    // Sources that are not device paths, such as overlay or a pool name, have no entry to look up
    // by name.
    if (source.rfind("/dev/", 0) != 0) return false;
    const OsPath dev = os::realpath(pathToUtf8(source));
    // Resolves links, since sysfs lists kernel names; when that yields nothing, the name is taken
    // from the source itself.
    const OsPath real = dev.empty() ? pathToUtf8(source) : dev;
    const OsPath name = real.substr(real.bytes().find_last_of('/') + 1);
    if (name.empty()) return false;
    const OsPath block = sysfs_ / pathToUtf8("block");
    if (os::exists(block / name / pathToUtf8("removable")))
        return firstLine(block / name / pathToUtf8("removable")) == "1";
    // A partition lies in the folder of its disk.
    for (const OsPath& disk : os::directory_entries(block))
        if (os::exists(block / disk / name / pathToUtf8("partition")))
            return firstLine(block / disk / pathToUtf8("removable")) == "1";
    return false;
}

std::vector<DriveInfo> LinuxVolumes::drives() {
    // "/" always holds files, listed or not (a chroot lists no mount on it).
    std::vector<DriveInfo> out{{"/", DRIVE_FIXED}};
    for (const MountEntry& m : readMountTable(mountInfo_)) {
        if (isPseudoFileSystem(m.type)) continue;
        uint32_t type = typeOf(m.type);
        if (type == DRIVE_FIXED && removable(m.source)) type = DRIVE_REMOVABLE;
        const std::string root = withSlash(m.point);
        // Roots stay unique, and a mount on "/" updates the entry put in at the start instead of
        // adding a second.
        auto same = std::find_if(out.begin(), out.end(),
                                 [&](const DriveInfo& d) { return d.root == root; });
        if (same != out.end())
            same->type = type;  // the last mount on a point is the one in use
        else
            out.push_back({root, type});
    }
    return out;
}

std::string LinuxVolumes::driveRoot(std::string_view path) {
    if (path.empty() || path.front() != '/') return {};
    // The path gets a slash as well, so that "/mnt/usb" matches its own mount point "/mnt/usb/".
    const std::string p = withSlash(std::string(path));
    // Under no listed mount point, the path is on the file system of "/".
    std::string best = "/";
    for (const MountEntry& m : readMountTable(mountInfo_)) {
        const std::string root = withSlash(m.point);
        // Kernel file systems are not skipped here, so the result can be a root that drives()
        // leaves out.
        if (p.rfind(root, 0) == 0 && root.size() > best.size()) best = root;
    }
    return best;
}

uint32_t LinuxVolumes::driveType(std::string_view) {
    return DRIVE_FIXED;
}

std::optional<DiskSpace> LinuxVolumes::space(std::string_view root) {
    struct statvfs st {};
    if (root.empty() || os::statvfs(pathToUtf8(root), &st) != 0) return std::nullopt;
    // statvfs counts blocks in f_frsize units; f_bsize stands in when that is zero. With 4096 and
    // 1000 blocks the first figure is 4096000 bytes. f_bavail leaves out blocks reserved for
    // privileged users.
    const uint64_t unit = st.f_frsize ? st.f_frsize : st.f_bsize;
    return DiskSpace{unit * st.f_blocks, unit * st.f_bavail};
}

std::optional<std::string> LinuxVolumes::label(std::string_view) {
    return std::nullopt;
}

bool LinuxVolumes::setLabel(std::string_view, std::string_view) {
    return false;
}

int32_t LinuxVolumes::format(const DriveInfo&, int, uint32_t) {
    return FORMAT_NOFORMAT;
}

}  // namespace zorv
