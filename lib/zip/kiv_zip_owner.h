#pragma once
// The owner protocol of the zip engine: what an owner window or control of a
// `KivZipFile` may implement.  An owner that lacks a method is simply not
// called.  Answers are runtime values: only a logic TRUE counts as TRUE.

#include <cstdint>
#include <string>

#include "platform/runtime/value.h"
#include "platform/ui/window.h"

namespace zorv {

class KivZipFileCtrl;

/// Progress of a running command; TRUE asks the command to stop.  Events:
/// #TOTALFILES, #TOTALSIZE, #NEW, #UPDATE, #END.
class KivZipProgressOwner {
public:
    virtual ~KivZipProgressOwner() = default;
    virtual Value OnKivZipProgress(const Symbol& event, const std::string& text,
                                   uint32_t value) = 0;
};

/// A message: code 0 from the engine, else an error number of a backend.
class KivZipMessageOwner {
public:
    virtual ~KivZipMessageOwner() = default;
    virtual Value OnKivZipMessage(int32_t code, const std::string& text) = 0;
};

/// The archive's directory has been read again.
class KivZipDirUpdateOwner {
public:
    virtual ~KivZipDirUpdateOwner() = default;
    virtual Value OnKivZipDirUpdate() = 0;
};

/// The same three, as a window receives them from its `KivZipFileCtrl`.
class KivZipCtrlProgressOwner {
public:
    virtual ~KivZipCtrlProgressOwner() = default;
    virtual Value OnKivZipProgress(KivZipFileCtrl& control, const Symbol& event,
                                   const std::string& text, uint32_t value) = 0;
};
class KivZipCtrlMessageOwner {
public:
    virtual ~KivZipCtrlMessageOwner() = default;
    virtual Value OnKivZipMessage(KivZipFileCtrl& control, int32_t code,
                                  const std::string& text) = 0;
};
class KivZipCtrlDirUpdateOwner {
public:
    virtual ~KivZipCtrlDirUpdateOwner() = default;
    virtual Value OnKivZipDirUpdate(KivZipFileCtrl& control) = 0;
};

/// The owner as interface T: the window object itself or the widget it shows.
template <class T>
T* kivOwnerAs(const WindowPtr& owner) {
    if (!owner) return nullptr;
    if (auto* direct = dynamic_cast<T*>(owner.get())) return direct;
    return dynamic_cast<T*>(owner->widget());
}

/// TRUE only for a logic TRUE.
inline bool kivAnswer(const Value& v) {
    return v.isLogic() && v.asLogic();
}

/// The 32-bit handle under which the owner is known to the backends (weakly
/// held; the same owner keeps its handle).  0 for no owner.
uint32_t kivOwnerHandle(const WindowPtr& owner);
/// The owner of a handle; null for 0, an unknown handle or an owner gone.
WindowPtr kivOwnerFromHandle(uint32_t handle);

}  // namespace zorv
