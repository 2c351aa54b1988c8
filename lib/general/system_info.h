#pragma once
// The system's version, the user's rights and the ejection of a removable drive.

#include <string>

namespace zorv {

/// The major version of the operating system (on Linux: of the kernel).
int OsVersionMajor();
/// Whether the current user has administrator rights.
bool IsUserAnAdmin();
/// Asks to eject the removable medium mounted at the drive (a mount point);
/// shows an error box when it is no removable drive.  Always TRUE.
bool EjectUSBDrive(const std::string& cDrive);

}  // namespace zorv
