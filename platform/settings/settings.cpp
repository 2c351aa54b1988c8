#include "platform/settings/settings.h"

#include <sys/stat.h>

#include <cstdlib>
#include <sstream>

#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

bool validUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = b < 0x80                ? 0
                    : b >= 0xC2 && b < 0xE0 ? 1
                    : b >= 0xE0 && b < 0xF0 ? 2
                    : b >= 0xF0 && b < 0xF5 ? 3
                                            : -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0))
            return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

constexpr std::string_view kIniBlanks = " \t\r";

}  // namespace

Settings& Settings::instance() {
    static Settings s;
    return s;
}

Settings::Settings() {
    reload();
}

std::string Settings::configDir() {
    const OsPath xdg = os::getenv("XDG_CONFIG_HOME");
    if (!xdg.empty()) return pathFromUtf8(xdg) + "/zorv";
    const OsPath home = os::getenv("HOME");
    return (home.empty() ? std::string(".") : pathFromUtf8(home)) + "/.config/zorv";
}

void Settings::reload() {
    load(configDir() + "/zorv.ini");
}

void Settings::load(const std::string& path) {
    path_ = path;
    data_.clear();
    privateFile_ = false;
    auto in = os::ifstream(pathToUtf8(path), std::ios::binary);
    if (!in) return;
    std::ostringstream buf;
    buf << in.rdbuf();
    data_ = parse(buf.str());
    struct stat st {};
    privateFile_ = os::stat(pathToUtf8(path), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

std::map<std::string, std::map<std::string, std::string>> Settings::parse(std::string_view raw) {
    std::string text = validUtf8(raw) ? pathFromUtf8(raw) : std::string(raw);
    std::map<std::string, std::map<std::string, std::string>> out;
    std::string section;
    size_t pos = 0;
    while (pos <= text.size()) {
        size_t end = text.find('\n', pos);
        if (end == std::string::npos) end = text.size();
        const std::string line(trimView(std::string_view(text).substr(pos, end - pos), kIniBlanks));
        pos = end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            const size_t close = line.find(']');
            section =
                Upper(trimView(std::string_view(line).substr(
                                   1, close == std::string::npos ? std::string::npos : close - 1),
                               kIniBlanks));
            continue;
        }
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        std::string value(trimView(std::string_view(line).substr(eq + 1), kIniBlanks));
        // A value in double quotes keeps its outer blanks.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        out[section][Upper(trimView(std::string_view(line).substr(0, eq), kIniBlanks))] = value;
    }
    return out;
}

bool Settings::contains(std::string_view section, std::string_view key) const {
    const auto s = data_.find(Upper(section));
    return s != data_.end() && s->second.count(Upper(key)) > 0;
}

std::string Settings::value(std::string_view section, std::string_view key,
                            std::string_view fallback) const {
    const auto s = data_.find(Upper(section));
    if (s == data_.end()) return std::string(fallback);
    const auto k = s->second.find(Upper(key));
    return k == s->second.end() ? std::string(fallback) : k->second;
}

std::string Settings::secret(std::string_view section, std::string_view key) const {
    secretProblem_.clear();
    if (!contains(section, key)) return {};
    if (!privateFile_) {
        secretProblem_ = path_ + " can be read by others: secrets in it are not used (chmod 600)";
        return {};
    }
    return value(section, key);
}

}  // namespace zorv
