#pragma once
// An accelerator: a window's table of shortcut keys, by handle.  Tables are
// made at run time here; a resource id names none.

#include <cstdint>

#include "platform/gui/accelerator_table.h"
#include "platform/runtime/value.h"

namespace zorv {

class Accelerator : public Object {
public:
    /// An accelerator for the resource `resourceId`; it holds no table yet.
    explicit Accelerator(uint32_t resourceId = 0) : resourceId_(resourceId) {}
    std::string className() const override { return "ACCELERATOR"; }

    /// The table's handle; 0 when it holds none.
    HACCEL Handle() const { return handle_; }
    /// The resource id it was made for.
    uint32_t resourceId() const { return resourceId_; }
    /// Lets go of the table (the table itself is left as it is).
    virtual void Destroy() { handle_ = 0; }

protected:
    void setHandle(HACCEL handle) { handle_ = handle; }

private:
    uint32_t resourceId_;
    HACCEL handle_ = 0;
};

}  // namespace zorv
