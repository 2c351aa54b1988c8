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

    bool ok() const { return ok_; }
    explicit operator bool() const { return ok_; }
    /// Empty on success.
    const std::string& description() const { return description_; }

private:
    bool ok_ = true;
    std::string description_;
};

}  // namespace zorv
