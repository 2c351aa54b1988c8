#include "lib/dialogs/kx_accelerator.h"

namespace zorv {

KX_Accelerator::KX_Accelerator(uint32_t resourceId, HACCEL handle) : Accelerator(resourceId) {
    Attach(handle);
}

KX_Accelerator::~KX_Accelerator() {
    KX_Accelerator::Destroy();
}

HACCEL KX_Accelerator::Attach(std::optional<HACCEL> handle) {
    if (handle && *handle != Handle()) {
        // The table it replaces would otherwise live on without an owner.
        if (Handle()) DestroyAcceleratorTable(Handle());
        setHandle(*handle);
    }
    return Handle();
}

void KX_Accelerator::Destroy() {
    if (Handle()) DestroyAcceleratorTable(Handle());
    Accelerator::Destroy();
}

}  // namespace zorv
