#pragma once
// A window that gives help on behalf of a key-aware list (F1).

namespace zorv {

class HelpOwner {
public:
    virtual ~HelpOwner() = default;
    /// Shows the window's help.
    virtual void HelpHelp() = 0;
};

}  // namespace zorv
