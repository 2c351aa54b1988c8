#pragma once
// Up to 100 shortcut keys, gathered one by one, from which an accelerator
// table is built.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/gui/accelerator_table.h"
#include "platform/runtime/value.h"

namespace zorv {

/// One shortcut key as menus collect it: {key, command id, shift, ctrl, alt}.
struct AcceleratorKeyRow {
    uint16_t key = 0;  ///< virtual-key code
    uint32_t id = 0;   ///< command id
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    friend bool operator==(const AcceleratorKeyRow&, const AcceleratorKeyRow&) = default;
};

class KX_AcceleratorKeys : public Object {
public:
    static constexpr uint32_t maxKeys = 100;

    /// Keys from `rows`, in row order (rows past the 100th are refused).
    explicit KX_AcceleratorKeys(const std::vector<AcceleratorKeyRow>& rows = {});
    ~KX_AcceleratorKeys() override;
    KX_AcceleratorKeys(const KX_AcceleratorKeys&) = delete;
    KX_AcceleratorKeys& operator=(const KX_AcceleratorKeys&) = delete;
    std::string className() const override { return "KX_ACCELERATORKEYS"; }

    /// Adds a key; the 101st and later give a developer trace and are not stored.
    void AddAccelerator(uint16_t key, uint32_t id, bool shift = false, bool ctrl = false,
                        bool alt = false);
    /// Builds a new table from the keys as they are now and returns its handle
    /// (0 when there are no keys); the table it replaces is destroyed.
    HACCEL GetAcceleratorHandle();
    /// Hands the newest table to the caller, who destroys it from then on.
    HACCEL releaseAcceleratorHandle();
    /// Destroys the newest table.
    void Destroy();

    /// The entries in use, in order.
    std::vector<ACCEL> entries() const { return {table_.begin(), table_.begin() + count_}; }

private:
    std::array<ACCEL, maxKeys> table_{};
    uint32_t count_ = 0;
    HACCEL handle_ = 0;
};

}  // namespace zorv
