#pragma once
// Drives and disks through the volume service: the drive list, free and total
// bytes, and volume labels.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/runtime/value.h"

namespace zorv {

/// One element per drive: {root} with `namesOnly`, else {root, drive type}.
Array KivGetLogicalDrivesArray(bool namesOnly = false);
/// Free bytes of the drive at `root`, held at 2,147,483,647; 0 when it cannot be told.
uint32_t KivGetDiskFree(std::string_view root);
/// Total bytes of the drive at `root`, held at 2,147,483,647; 0 when it cannot be told.
uint32_t KivGetDiskSize(std::string_view root);
/// Total bytes of the drive (a letter gives its root "X:\", a path its own
/// drive), without limit; nothing when it cannot be told.
std::optional<uint64_t> KivDiskSize(std::string_view drive);
/// Sets the volume label of the drive; FALSE for an empty drive text or when refused.
bool KivSetDiskLabel(std::string_view drive, std::string_view label);

}  // namespace zorv
