#pragma once
// The volume service: the drive list with drive types, disk size and free
// space, volume labels, formatting, and the drive root and type of a path.
// One process-wide service; tests install a fake.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

/// Drive type numbers.
enum DriveType : uint32_t {
    DRIVE_UNKNOWN = 0,
    DRIVE_NO_ROOT_DIR = 1,
    DRIVE_REMOVABLE = 2,
    DRIVE_FIXED = 3,
    DRIVE_REMOTE = 4,
    DRIVE_CDROM = 5,
    DRIVE_RAMDISK = 6,
};

/// Answers of a format request: error, cancelled, cannot format.
constexpr int32_t FORMAT_ERROR = -1;
constexpr int32_t FORMAT_CANCELLED = -2;
constexpr int32_t FORMAT_NOFORMAT = -3;

/// Format options: quick, full, system files only.
enum FormatOption : uint32_t { FORMAT_QUICK = 0, FORMAT_FULL = 1, FORMAT_SYSONLY = 2 };

struct DriveInfo {
    std::string root;  ///< Windows-1252, with its trailing separator
    uint32_t type = DRIVE_UNKNOWN;
};

struct DiskSpace {
    uint64_t total = 0;
    uint64_t free = 0;  ///< bytes the user may still write
};

class VolumeService {
public:
    virtual ~VolumeService();

    /// The drives, in the system's order.
    virtual std::vector<DriveInfo> drives() = 0;
    /// The root of the drive that holds `path`; "" when none does.
    virtual std::string driveRoot(std::string_view path) = 0;
    /// The drive type the disk checks of the archive code see for `path`.
    virtual uint32_t driveType(std::string_view path) = 0;
    /// Size and free bytes of the drive at `root`; nothing when it cannot be told.
    virtual std::optional<DiskSpace> space(std::string_view root) = 0;
    /// The volume label of the drive at `root`; nothing when it cannot be read.
    virtual std::optional<std::string> label(std::string_view root) = 0;
    /// Sets the volume label; false when refused.
    virtual bool setLabel(std::string_view root, std::string_view label) = 0;
    /// Formats a drive (`number` counts from 0 for "A"); the answer, or a FORMAT_ code.
    virtual int32_t format(const DriveInfo& drive, int number, uint32_t options) = 0;
};

/// The process-wide service (the Linux one unless another was installed).
VolumeService& volumes();
/// Installs a service; returns the one it replaces.  An empty pointer restores the Linux service.
std::unique_ptr<VolumeService> setVolumes(std::unique_ptr<VolumeService> service);

}  // namespace zorv
