#include "lib/general/system_info.h"

#include "platform/os/system.h"
#include "platform/runtime/text.h"
#include "platform/ui/ui_service.h"

namespace zorv {

int OsVersionMajor() {
    return kernelMajorVersion();
}

bool IsUserAnAdmin() {
    return userIsAdministrator();
}

bool EjectUSBDrive(const std::string& cDrive) {
    // A mount point is taken as it stands; a drive letter (with or without
    // ":\") becomes its root as on Windows, and names no drive here.
    const std::string root = StartsWith(cDrive, "/") ? cDrive : StrTran(cDrive, ":\\") + ":\\";
    if (isRemovableMount(root))
        ejectMedium(root);
    else
        ui().messageBox(
            {"Error", root + " is not a USB removable drive..", MB_OK | MB_ICONERROR, nullptr});
    return true;
}

}  // namespace zorv
