#include "lib/general/system_info.h"

#include "platform/os/system.h"
#include "platform/runtime/text.h"
#include "platform/ui/ui_service.h"

namespace zorv {

int OsVersionMajor() { return kernelMajorVersion(); }

bool IsUserAnAdmin() { return userIsAdministrator(); }

bool EjectUSBDrive(const std::string& cDrive)
{
    // A drive letter, with or without ":\", names no drive here.
    std::string root = cDrive;
    const std::string letter = StrTran(cDrive, ":\\");
    if (letter.size() == 1 && IsAlpha(letter[0])) root = letter + ":\\";
    if (isRemovableMount(root))
        ejectMedium(root);
    else
        ui().messageBox({"Error", root + " is not a USB removable drive..", MB_OK | MB_ICONERROR, nullptr});
    return true;
}

}  // namespace zorv
