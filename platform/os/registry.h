#pragma once
// The read-only registry: registry.ini beside the settings file, one section
// per key path ("HKEY_CURRENT_USER\Software\..."), one line per value.
// Key paths and value names are found ignoring case, as the registry does.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

/// Root keys (the values of the registry's predefined handles).
using HKEY = uint32_t;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002;
inline constexpr HKEY HKEY_USERS = 0x80000003;

class RegistryKey {
public:
    /// Opens a key below a root key; nothing when the root or the key does not exist.
    static std::optional<RegistryKey> open(HKEY root, std::string_view path);
    /// The path of registry.ini.
    static std::string filePath();

    /// A value as Windows-1252 text; nothing when the key has no such value.
    std::optional<std::string> value(std::string_view name) const;

private:
    std::map<std::string, std::string> values_;  // names in capitals
};

}  // namespace zorv
