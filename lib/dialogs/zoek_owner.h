#pragma once
// A window that can search on behalf of a key-aware list (Ctrl+F).

namespace zorv {

class ZoekOwner {
public:
    virtual ~ZoekOwner() = default;
    /// Searches as the window understands it.
    virtual void Zoek() = 0;
};

}  // namespace zorv
