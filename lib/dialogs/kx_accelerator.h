#pragma once
// An accelerator over a table built at run time: it owns the table and
// destroys it once.

#include <optional>

#include "platform/gui/accelerator.h"

namespace zorv {

class KX_Accelerator : public Accelerator {
public:
    /// An accelerator with this id that takes over the table `handle`.
    KX_Accelerator(uint32_t resourceId, HACCEL handle);
    ~KX_Accelerator() override;
    KX_Accelerator(const KX_Accelerator&) = delete;
    KX_Accelerator& operator=(const KX_Accelerator&) = delete;
    std::string className() const override { return "KX_ACCELERATOR"; }

    /// Takes over `handle` when one is given, destroying the table it replaces;
    /// returns the handle held.
    HACCEL Attach(std::optional<HACCEL> handle = std::nullopt);
    /// Destroys the table held.
    void Destroy() override;
};

}  // namespace zorv
