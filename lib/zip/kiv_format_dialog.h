#pragma once
// Formatting a removable or fixed drive through the volume service.

#include <cstdint>
#include <string>

#include "platform/runtime/value.h"
#include "platform/ui/window.h"

namespace zorv {

class KivFormatDialog {
public:
    /// A format request on `owner` for `drive` (a text; "A" otherwise).
    explicit KivFormatDialog(WindowPtr owner = {}, const Value& drive = {});

    std::string Drive = "A";
    bool QuickFormat = false;
    bool System = false;

    /// Asks the volume service to format the drive; FALSE for an empty drive
    /// text, a drive that is not removable or fixed, or an unsuccessful answer.
    bool Show();
    /// The last answer, unsigned (0 before the first `Show`).
    uint32_t LastReturnCode() const { return lastReturnCode_; }
    /// Whether the last answer is no error, cancel or cannot-format code and its high 16 bits are
    /// 0.
    bool Success() const;

private:
    WindowPtr owner_;
    uint32_t lastReturnCode_ = 0;
};

}  // namespace zorv
