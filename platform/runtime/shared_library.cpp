/*
 * Tries library names in turn and keeps the first handle that opens; symbol lookups then go
 * through that handle.
 */
#include "platform/runtime/shared_library.h"

#include <dlfcn.h>

#include "os_files.h"

namespace zorv {

SharedLibrary::SharedLibrary(std::initializer_list<const char*> names) {
    std::string tried;
    for (const char* name : names) {
        // RTLD_NOW resolves functions at load time, so an unusable library fails here and the next
        // name gets its turn.
        handle_ = os::dlopen(pathToUtf8(name), RTLD_NOW | RTLD_LOCAL);
        if (handle_) {
            name_ = name;
            return;
        }
        const char* why = dlerror();
        if (!tried.empty()) tried += "; ";
        tried += why ? why : name;
    }
    error_ = "The system library " + std::string(names.size() ? *names.begin() : "") +
             " could not be loaded (" + tried + "). Install it to use this function.";
}

void* SharedLibrary::symbol(const char* name) {
    if (!handle_) return nullptr;
    // Drops any older message, so that the one read below belongs to this lookup.
    dlerror();
    void* address = dlsym(handle_, name);
    if (!address) {
        const char* why = dlerror();
        error_ = "The system library " + name_ + " has no function " + name + " (" +
                 (why ? why : "not found") + ").";
    }
    return address;
}

}  // namespace zorv
