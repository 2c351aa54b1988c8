#pragma once
// The outcome of a table operation: success, or a failure with its description.

#include <string>

namespace zorv {

class DbfStatus {
public:
    /// Success.
    DbfStatus() = default;
    /// A failure described by `description` (Windows-1252).
    static DbfStatus failure(std::string description) {
        DbfStatus s;
        s.ok_ = false;
        s.description_ = std::move(description);
        return s;
    }

    /// A failure because another user holds a lock: trying again later may succeed.
    static DbfStatus lockConflict(std::string description) {
        DbfStatus s = failure(std::move(description));
        s.conflict_ = true;
        return s;
    }

    bool ok() const { return ok_; }
    /// TRUE for a failure that another user's lock caused.
    bool isLockConflict() const { return conflict_; }
    explicit operator bool() const { return ok_; }
    /// Empty on success.
    const std::string& description() const { return description_; }

private:
    bool ok_ = true;
    bool conflict_ = false;
    std::string description_;
};

}  // namespace zorv
