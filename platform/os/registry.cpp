/*
 * Looks up registry keys in an INI file. Opening a key builds the section name from the root's
 * name and the tidied path, parses the whole file and moves the one matching section into the key.
 * From then on the key is a snapshot: reading values does not touch the file, and later changes
 * show only after opening again.
 */
#include "platform/os/registry.h"

#include <sstream>

#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/text.h"
#include "platform/settings/settings.h"

namespace zorv {
namespace {

const char* rootName(HKEY root) {
    switch (root) {
        case HKEY_CLASSES_ROOT:
            return "HKEY_CLASSES_ROOT";
        case HKEY_CURRENT_USER:
            return "HKEY_CURRENT_USER";
        case HKEY_LOCAL_MACHINE:
            return "HKEY_LOCAL_MACHINE";
        case HKEY_USERS:
            return "HKEY_USERS";
        default:
            return nullptr;
    }
}

// "a/b\\c\\" as "a\\b\\c": one separator, none at the ends.
std::string normalPath(std::string_view path) {
    std::string out;
    for (char c : path) {
        if (c == '/') c = '\\';
        // Skips a separator at the start or after another one: "/Software//App\" comes out of the
        // loop as "Software\App\", and the last separator is cut afterwards.
        if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
        out += c;
    }
    while (!out.empty() && out.back() == '\\') out.pop_back();
    return out;
}

}  // namespace

std::string RegistryKey::filePath() {
    return Settings::configDir() + "/registry.ini";
}

std::optional<RegistryKey> RegistryKey::open(HKEY root, std::string_view path) {
    const char* rootText = rootName(root);
    if (!rootText) return std::nullopt;
    // The file is small and read on each open, so that a change counts at once.
    auto in = os::ifstream(pathToUtf8(filePath()), std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream buf;
    buf << in.rdbuf();
    auto sections = Settings::parse(buf.str());
    std::string section = std::string(rootText);
    // An empty path, or one of separators alone, opens the section of the root key itself.
    if (const std::string rest = normalPath(path); !rest.empty()) section += "\\" + rest;
    const auto found = sections.find(Upper(section));
    if (found == sections.end()) return std::nullopt;
    RegistryKey key;
    key.values_ = std::move(found->second);
    return key;
}

std::optional<std::string> RegistryKey::value(std::string_view name) const {
    const auto found = values_.find(Upper(name));
    // A missing value gives nullopt, while a value that is present but empty gives an empty
    // string.
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

}  // namespace zorv
