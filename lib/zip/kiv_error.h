#pragma once
// The zip engine's error object and how it is raised.  Inside a recover
// scope (an operation that catches errors around its work) `Raise` throws
// the error to that scope; outside one it calls a handler and returns.

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "platform/runtime/value.h"

namespace zorv {

class KivError;
/// A handler that receives raised errors.
using KivErrorHandler = std::function<void(const KivError&)>;

class KivError : public std::exception {
public:
    KivError() = default;
    explicit KivError(std::string description, std::string routine = {}, ObjectPtr raiser = {})
        : description_(std::move(description)),
          routine_(std::move(routine)),
          raiser_(std::move(raiser)) {}
    ~KivError() override;

    const char* what() const noexcept override { return description_.c_str(); }
    const std::string& description() const { return description_; }
    /// The routine that created the error.
    const std::string& routine() const { return routine_; }
    /// The object that created the error (may be empty).
    const ObjectPtr& raiser() const { return raiser_; }

    /// Throws the error to the active recover scope; without one, calls
    /// `handler` (or the process-wide handler) and returns the error.
    const KivError& Raise(const KivErrorHandler& handler = {}) const;
    /// Calls `handler` (or the process-wide handler), scope or not.
    const KivError& _Raise(const KivErrorHandler& handler = {}) const;
    /// Throws the error to the active recover scope; without one does nothing.
    const KivError& _Break() const;

protected:
    /// Throws a copy of the error as its own class.
    [[noreturn]] virtual void throwSelf() const;

    std::string description_;
    std::string routine_;
    ObjectPtr raiser_;
};

/// Marks the code around which errors are caught: while one lives, `Raise`
/// throws.  Scopes nest.
class RecoverScope {
public:
    RecoverScope();
    ~RecoverScope();
    RecoverScope(const RecoverScope&) = delete;
    RecoverScope& operator=(const RecoverScope&) = delete;
    /// Whether a scope is active.
    static bool active();
};

/// The process-wide handler; the default shows the description in a stop box.
KivErrorHandler kivErrorHandler();
/// Installs a handler (an empty one restores the default); returns the former one.
KivErrorHandler setKivErrorHandler(KivErrorHandler handler);

}  // namespace zorv
