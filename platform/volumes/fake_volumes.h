#pragma once
// A volume service for tests: drives with any root text, types, labels and
// space set by the test, disks that can be swapped, scripted format answers
// and a record of the format and label requests.

#include <deque>
#include <map>

#include "platform/volumes/volume_service.h"

namespace zorv {

class FakeVolumes : public VolumeService {
public:
    struct Disk {
        std::optional<std::string> label;  ///< nothing: the label cannot be read
        std::optional<DiskSpace> space;    ///< nothing: no disk in the drive
        bool labelWritable = true;
    };
    struct FormatCall {
        std::string root;
        int number = 0;
        uint32_t options = 0;
    };

    /// Adds a drive (`root` such as "C:\" or a folder) holding `disk`.
    void addDrive(std::string root, uint32_t type, Disk disk);
    void addDrive(std::string root, uint32_t type) { addDrive(std::move(root), type, Disk()); }
    /// Puts another disk into the drive at `root`.
    void swapDisk(std::string_view root, Disk disk);
    /// The answer of the next format request (FORMAT_NOFORMAT once the script is used up).
    void answerFormat(int32_t answer) { formatAnswers_.push_back(answer); }
    const std::vector<FormatCall>& formatCalls() const { return formatCalls_; }

    std::vector<DriveInfo> drives() override;
    /// The drive whose root the path begins with (case ignored; "\" and "/" alike).
    std::string driveRoot(std::string_view path) override;
    /// The type of that drive; DRIVE_NO_ROOT_DIR when none holds the path.
    uint32_t driveType(std::string_view path) override;
    std::optional<DiskSpace> space(std::string_view root) override;
    std::optional<std::string> label(std::string_view root) override;
    bool setLabel(std::string_view root, std::string_view label) override;
    int32_t format(const DriveInfo& drive, int number, uint32_t options) override;

private:
    struct Drive {
        DriveInfo info;
        Disk disk;
    };
    Drive* find(std::string_view root);

    std::vector<Drive> drives_;
    std::deque<int32_t> formatAnswers_;
    std::vector<FormatCall> formatCalls_;
};

}  // namespace zorv
