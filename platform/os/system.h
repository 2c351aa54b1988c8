#pragma once
// Questions about the running system: the kernel version, the user's
// rights and removable media.

#include <string>

namespace zorv {

/// The major version of the running kernel (0 when it cannot be told).
int kernelMajorVersion();
/// Whether the user is root or a member of an administrators' group (sudo, wheel, admin).
bool userIsAdministrator();
/// Whether `mountPoint` is where a removable (or USB) block device is mounted.
bool isRemovableMount(const std::string& mountPoint);
/// Asks the system to eject the medium mounted at `mountPoint` (eject); false when it could not be
/// asked.
bool ejectMedium(const std::string& mountPoint);

}  // namespace zorv
