/*
 * Collects key combinations and turns them into an accelerator table on request.
 * GetAcceleratorHandle builds from the entries present at that moment, so keys added later need
 * another call. The object owns the table in handle_ and destroys it, unless
 * releaseAcceleratorHandle has passed it on.
 */
#include "lib/dialogs/kx_accelerator_keys.h"

#include "lib/general/message.h"
#include "platform/runtime/activation.h"

namespace zorv {

KX_AcceleratorKeys::KX_AcceleratorKeys(const std::vector<AcceleratorKeyRow>& rows) {
    for (const AcceleratorKeyRow& r : rows) AddAccelerator(r.key, r.id, r.shift, r.ctrl, r.alt);
}

KX_AcceleratorKeys::~KX_AcceleratorKeys() {
    Destroy();
}

void KX_AcceleratorKeys::AddAccelerator(uint16_t key, uint32_t id, bool shift, bool ctrl,
                                        bool alt) {
    ZORV_ROUTINE("KX_ACCELERATORKEYS:ADDACCELERATOR");
    // A full table drops the new key after a message; the keys already stored stay usable.
    if (count_ + 1 > maxKeys) {
        ToonMelding("SU",
                    "U wilt een " + std::to_string(count_ + 1) +
                        "e accelerator opgenomen.<.><.>Dit is niet mogelijk, waarde wordt niet "
                        "opgeslagen.",
                    AlgShellWindow());
        return;
    }
    ACCEL& e = table_[count_++];
    e.cmd = id;
    e.key = key;
    // FVIRTKEY makes the system read `key` as a virtual-key code, which the modifier flags
    // require.
    e.fVirt = FVIRTKEY;
    if (shift) e.fVirt |= FSHIFT;
    if (alt) e.fVirt |= FALT;
    if (ctrl) e.fVirt |= FCONTROL;
}

HACCEL KX_AcceleratorKeys::GetAcceleratorHandle() {
    const HACCEL fresh = CreateAcceleratorTable(table_.data(), static_cast<int>(count_));
    // A handle returned by an earlier call becomes invalid here unless it was released first.
    if (handle_) DestroyAcceleratorTable(handle_);
    handle_ = fresh;
    return handle_;
}

HACCEL KX_AcceleratorKeys::releaseAcceleratorHandle() {
    const HACCEL h = handle_;
    // Forgetting the handle keeps Destroy from freeing a table the caller now owns.
    handle_ = 0;
    return h;
}

void KX_AcceleratorKeys::Destroy() {
    if (handle_) DestroyAcceleratorTable(handle_);
    handle_ = 0;
}

}  // namespace zorv
