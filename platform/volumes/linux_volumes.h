#pragma once
// The volume service on Linux: drives are mount points.  Labels are not read
// or set and nothing is formatted.

#include <string>

#include "platform/runtime/os_path.h"
#include "platform/volumes/volume_service.h"

namespace zorv {

class LinuxVolumes : public VolumeService {
public:
    /// Reads mounts from `mountInfoPath` and removable flags under `sysfsRoot`.
    explicit LinuxVolumes(OsPath mountInfoPath = pathToUtf8("/proc/self/mountinfo"),
                          OsPath sysfsRoot = pathToUtf8("/sys"));

    /// "/" first (fixed when it is no mount point), then every mount point that is
    /// no kernel file system, once, with "/" at the end: 4 network, 5 iso9660/udf,
    /// 6 tmpfs/ramfs, 2 removable per sysfs, else 3.
    std::vector<DriveInfo> drives() override;
    /// The deepest mount point holding the absolute path, "/" when none is listed
    /// above it; "" for any other text.
    std::string driveRoot(std::string_view path) override;
    /// 3 (fixed) for every path, so that split sets work on every medium.
    uint32_t driveType(std::string_view path) override;
    /// From statvfs.
    std::optional<DiskSpace> space(std::string_view root) override;
    /// Never read: nothing.
    std::optional<std::string> label(std::string_view root) override;
    /// Refused: false.
    bool setLabel(std::string_view root, std::string_view label) override;
    /// FORMAT_NOFORMAT, and nothing is formatted.
    int32_t format(const DriveInfo& drive, int number, uint32_t options) override;

private:
    bool removable(const std::string& source) const;

    OsPath mountInfo_;
    OsPath sysfs_;
};

}  // namespace zorv
