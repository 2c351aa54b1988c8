#pragma once
// A table of a system library's functions, filled on first use.  `Api` is a
// struct of function pointers whose members come from one list of names
// (ZORV_LIBRARY_MEMBER / ZORV_LIBRARY_BIND over an X-macro), so a member
// always has the type of the function it is bound to.  It provides
//   bool bind(SharedLibrary& library);   // every member; false at the first absent one
// and may provide
//   std::string start();                 // a start-up step; the reason when it fails

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/runtime/shared_library.h"

// One member per function, typed from the function's own declaration.
#define ZORV_LIBRARY_MEMBER(name) ZORV_LIBRARY_MEMBER_AS(name, name)
#define ZORV_LIBRARY_MEMBER_AS(member, function) decltype(&::function) member = nullptr;
// For a body `return true LIST(ZORV_LIBRARY_BIND);` with `library` in scope.
#define ZORV_LIBRARY_BIND(name) ZORV_LIBRARY_BIND_AS(name, name)
#define ZORV_LIBRARY_BIND_AS(member, function) &&library.bind(member, #function)

namespace zorv {

template <class Api>
class LibraryApi {
public:
    // Constant-initialised (constinit), so usable from any other static's start-up.
    constexpr explicit LibraryApi(const char* soname) : default_(soname) {}
    LibraryApi(const LibraryApi&) = delete;
    LibraryApi& operator=(const LibraryApi&) = delete;

    /// The table, loaded on the first call (from any thread) and kept;
    /// nullptr with the reason in `error` when the library or a function is absent.
    const Api* get(std::string& error) {
        const Loaded* now = current_.load(std::memory_order_acquire);
        if (!now) {
            std::lock_guard<std::mutex> lock(mutex_);
            now = current_.load(std::memory_order_relaxed);
            if (!now) now = loadLocked();
        }
        if (!now->error.empty()) {
            error = now->error;
            return nullptr;
        }
        return now->api.get();
    }

    /// The last table that loaded; only for code that runs after a get() gave one.
    const Api& loaded() const { return *lastGood_.load(std::memory_order_acquire); }

    /// For tests: loads the tables from `soname` from now on (empty: the
    /// usual library), at once.  Tables handed out before stay valid.
    void useLibrary(const std::string& soname) {
        std::lock_guard<std::mutex> lock(mutex_);
        soname_ = soname.empty() ? nullptr : std::make_unique<const std::string>(soname);
        loadLocked();
    }

private:
    struct Loaded {
        std::unique_ptr<Api> api = std::make_unique<Api>();
        std::string error;
    };

    const Loaded* loadLocked() {
        auto l = std::make_unique<Loaded>();
        // The library stays loaded to the end: its functions are in the table.
        SharedLibrary library({soname_ ? soname_->c_str() : default_});
        if (!library.loaded() || !l->api->bind(library)) {
            l->error = library.error();
        } else if constexpr (requires(Api & a) { a.start(); }) {
            l->error = l->api->start();
        }
        const Loaded* now = l.get();
        all_.push_back(std::move(l));
        if (now->error.empty()) lastGood_.store(now->api.get(), std::memory_order_release);
        current_.store(now, std::memory_order_release);
        return now;
    }

    std::mutex mutex_;
    const char* const default_;
    // For tests; null for the usual library.  Not a std::string: clang does
    // not take that as a constant initialiser.
    std::unique_ptr<const std::string> soname_;
    // Earlier tables stay: a caller may still hold one.
    std::vector<std::unique_ptr<Loaded>> all_;
    std::atomic<const Loaded*> current_{nullptr};
    std::atomic<const Api*> lastGood_{nullptr};
};

}  // namespace zorv
