/*
 * Raises, drops and queries a Linux capability of the running program. Raising and dropping share
 * one path: look up the name, read the current capability state, change the effective flag in that
 * copy and hand the copy back to the kernel. A name without a mapping fails before the state is
 * read.
 */
#include "platform/os/privileges.h"

#include <sys/capability.h>

#include <memory>

namespace zorv {

namespace {

struct CapFree {
    void operator()(void* p) const { cap_free(p); }
};
using Caps = std::unique_ptr<std::remove_pointer_t<cap_t>, CapFree>;

bool capability(std::string_view name, cap_value_t& cap) {
    if (name != "SeSystemtimePrivilege") return false;
    cap = CAP_SYS_TIME;
    return true;
}

bool adjust(std::string_view name, bool raise) {
    cap_value_t cap{};
    if (!capability(name, cap)) return false;
    Caps caps(cap_get_proc());
    if (!caps) return false;
    cap_flag_value_t permitted = CAP_CLEAR;
    if (cap_get_flag(caps.get(), cap, CAP_PERMITTED, &permitted) != 0) return false;
    // The kernel refuses an effective capability that is not permitted, so raising stops here;
    // dropping needs no such permission.
    if (raise && permitted != CAP_SET) return false;
    if (cap_set_flag(caps.get(), CAP_EFFECTIVE, 1, &cap, raise ? CAP_SET : CAP_CLEAR) != 0)
        return false;
    // Up to this call only the copy in memory has changed.
    return cap_set_proc(caps.get()) == 0;
}

}  // namespace

bool KivEnablePrivilege(std::string_view cPrivilege) {
    return adjust(cPrivilege, true);
}

bool KivDisablePrivilege(std::string_view cPrivilege) {
    return adjust(cPrivilege, false);
}

bool privilegeRaised(std::string_view cPrivilege) {
    cap_value_t cap{};
    if (!capability(cPrivilege, cap)) return false;
    Caps caps(cap_get_proc());
    cap_flag_value_t effective = CAP_CLEAR;
    return caps && cap_get_flag(caps.get(), cap, CAP_EFFECTIVE, &effective) == 0 &&
           effective == CAP_SET;
}

}  // namespace zorv
