#pragma once
// The status object of the SQL classes: whether the last operation worked
// and, when it failed, why.

#include <string>

namespace zorv {

class SQLStatus {
public:
    /// True when the last operation failed.
    bool failed() const { return failed_; }
    /// Why it failed (Windows-1252); "" after success.
    const std::string& description() const { return description_; }

    void clear() {
        failed_ = false;
        description_.clear();
    }
    void fail(std::string description) {
        failed_ = true;
        description_ = std::move(description);
    }

private:
    bool failed_ = false;
    std::string description_;
};

}  // namespace zorv
