/*
 * Answers drive questions by asking the volume service and shaping its replies. KivDiskSize and
 * KivSetDiskLabel first turn the drive text into a root with rootOf, while KivGetDiskFree and
 * KivGetDiskSize pass their root on unchanged.
 */
#include "lib/zip/kiv_disks.h"

#include <algorithm>
#include <cctype>
#include <string>

#include "platform/volumes/volume_service.h"

namespace zorv {
namespace {

// The largest signed 32-bit value.
constexpr uint64_t kFileRange = 2147483647;

// The root a drive text stands for: "X:\" for a text starting with a letter, else the text.
std::string rootOf(std::string_view drive) {
    // Just the first character is looked at, so "c:\temp" becomes "C:\".
    if (drive.empty()) return {};
    if (std::isalpha(static_cast<unsigned char>(drive.front())))
        return std::string(
                   1, static_cast<char>(std::toupper(static_cast<unsigned char>(drive.front())))) +
               ":\\";
    return std::string(drive);
}

}  // namespace

Array KivGetLogicalDrivesArray(bool namesOnly) {
    Array out;
    for (const DriveInfo& d : volumes().drives()) {
        if (namesOnly)
            out.push_back(Value::array({Value(d.root)}));
        else
            out.push_back(Value::array({Value(d.root), Value(static_cast<int>(d.type))}));
    }
    return out;
}

uint32_t KivGetDiskFree(std::string_view root) {
    // The cap is applied in 64 bits before the cast; casting first would turn 4 GiB into 0. A
    // result of 0 can also mean a full disk.
    const auto s = volumes().space(root);
    return s ? static_cast<uint32_t>(std::min(s->free, kFileRange)) : 0;
}

uint32_t KivGetDiskSize(std::string_view root) {
    const auto s = volumes().space(root);
    return s ? static_cast<uint32_t>(std::min(s->total, kFileRange)) : 0;
}

std::optional<uint64_t> KivDiskSize(std::string_view drive) {
    const std::string root = rootOf(drive);
    if (root.empty()) return std::nullopt;
    const auto s = volumes().space(root);
    if (!s) return std::nullopt;
    return s->total;
}

bool KivSetDiskLabel(std::string_view drive, std::string_view label) {
    const std::string root = rootOf(drive);
    return !root.empty() && volumes().setLabel(root, label);
}

}  // namespace zorv
