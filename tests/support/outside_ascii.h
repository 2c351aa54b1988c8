#pragma once
// Names outside ASCII as the file system spells them (UTF-8): one whose
// letters Windows-1252 holds, one whose letters it does not.

#include <cstdlib>
#include <optional>
#include <string>

namespace zorv::test {

inline constexpr const char* kLatinName = "café";
inline constexpr const char* kCyrillicName = "кириллица";
inline constexpr const char* kOutsideAsciiNames[] = {kLatinName, kCyrillicName};

/// Sets an environment variable for one scope and puts it back afterwards.
class EnvGuard {
public:
    EnvGuard(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) saved_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~EnvGuard() {
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
        else
            unsetenv(name_);
    }
    EnvGuard(const EnvGuard&) = delete;
    EnvGuard& operator=(const EnvGuard&) = delete;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

}  // namespace zorv::test
