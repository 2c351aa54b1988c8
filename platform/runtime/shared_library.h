#pragma once

#include <initializer_list>
#include <string>

namespace zorv {

// A system library opened on first use rather than at start-up, for packages
// only a few calls need (mail, transfer, zip, workbooks).  It stays loaded
// until the program ends: its functions may be in use anywhere.
class SharedLibrary {
public:
    // Opens the first of `names` (sonames, "libfoo.so.1") that loads.
    explicit SharedLibrary(std::initializer_list<const char*> names);
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    // Why the library or the last symbol asked for could not be had.
    const std::string& error() const { return error_; }

    // The address of `name`; nullptr, with the reason in error(), when absent.
    void* symbol(const char* name);

    // Sets `fn` to the function `name`; false when it is absent.
    template <class F>
    bool bind(F& fn, const char* name) {
        fn = reinterpret_cast<F>(symbol(name));
        return fn != nullptr;
    }

private:
    void* handle_ = nullptr;
    std::string name_;
    std::string error_;
};

}  // namespace zorv
