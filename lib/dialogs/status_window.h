#pragma once
// The small status window without buttons: a caption and one bold status line.

#include <string>
#include <string_view>

#include "platform/gui/data_window.h"
#include "platform/runtime/value.h"

namespace zorv {

class FixedText;

class frmVoortgangSl : public DataWindow {
    Q_OBJECT
public:
    /// A status window on `owner`; a number as `level` places it at that level
    /// below the top left of the shell window's canvas.
    explicit frmVoortgangSl(WindowPtr owner = {}, const Value& level = {});

    /// "Capt" sets the caption and empties the line, "Regel" sets the line.
    void ZetInhoud(const Value& cMode, const Value& cInhoud);
    /// The status line.
    FixedText* line() const { return line_; }

private:
    void PostInit(const Value& level);

    FixedText* line_ = nullptr;
};

}  // namespace zorv
