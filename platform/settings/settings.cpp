/*
 * Reads an INI file into a map of sections and answers lookups from it. load() takes the whole
 * file as bytes and parseBytes() splits it, leaving the values undecoded so that value() and
 * path() can each read the same bytes their own way. Section and key names go through Upper() both
 * when stored and when looked up, which is what makes lookups ignore case. load() also notes the
 * file's permission bits and secret() goes by that note, so a chmod takes effect only at the next
 * load() or reload().
 */
#include "platform/settings/settings.h"

#include <sys/stat.h>

#include <cstdlib>
#include <sstream>

#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

// Goes from lead byte to lead byte; `extra` is the number of continuation bytes due, or -1 for a
// byte that cannot start a character (0x80 to 0xC1, 0xF5 and up). An empty text is valid.
bool validUtf8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        int extra = b < 0x80                ? 0
                    : b >= 0xC2 && b < 0xE0 ? 1
                    : b >= 0xE0 && b < 0xF0 ? 2
                    : b >= 0xF0 && b < 0xF5 ? 3
                                            : -1;
        // A sequence cut off by the end must fail here, before s[i + k] is read: for a lone 0xC3,
        // 0 + 1 >= 1.
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size() + (extra == 0 ? 1 : 0))
            return false;
        for (int k = 1; k <= extra; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return false;
        // No overlong forms, surrogates or code points past U+10FFFF.
        const auto second = extra > 0 ? static_cast<unsigned char>(s[i + 1]) : 0x80;
        if ((b == 0xE0 && second < 0xA0) || (b == 0xED && second >= 0xA0) ||
            (b == 0xF0 && second < 0x90) || (b == 0xF4 && second >= 0x90))
            return false;
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

constexpr std::string_view kIniBlanks = " \t\r";

// The text of one line's part: UTF-8 (other characters kept as a path keeps
// them), or Windows-1252 when the part is not valid UTF-8.
std::string textOf(std::string_view bytes) {
    return validUtf8(bytes) ? pathFromUtf8(bytes) : std::string(bytes);
}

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
    // An empty variable counts as unset; with neither set the folder is relative, ./.config/zorv.
    const OsPath home = os::getenv("HOME");
    return (home.empty() ? std::string(".") : pathFromUtf8(home)) + "/.config/zorv";
}

void Settings::reload() {
    load(configDir() + "/zorv.ini");
}

void Settings::load(const std::string& path) {
    path_ = path;
    // Emptied before the file is opened, so a missing file leaves no settings of an earlier load.
    data_.clear();
    privateFile_ = false;
    auto in = os::ifstream(pathToUtf8(path), std::ios::binary);
    if (!in) return;
    std::ostringstream buf;
    buf << in.rdbuf();
    data_ = parseBytes(buf.str());
    struct stat st {};
    // Any bit for group or others counts, write and execute too: 0600 is private, 0640 is not.
    privateFile_ = os::stat(pathToUtf8(path), &st) == 0 && (st.st_mode & (S_IRWXG | S_IRWXO)) == 0;
}

Settings::Sections Settings::parseBytes(std::string_view raw) {
    // A byte-order mark would hide the first section's "[".
    if (raw.substr(0, 3) == "\xEF\xBB\xBF") raw.remove_prefix(3);
    Sections out;
    std::string section;
    size_t pos = 0;
    while (pos <= raw.size()) {
        size_t end = raw.find('\n', pos);
        if (end == std::string_view::npos) end = raw.size();
        const std::string_view line = trimView(raw.substr(pos, end - pos), kIniBlanks);
        pos = end + 1;
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            // Without a "]" the name runs to the end of the line. In "[ab]" `close` is 3, so the
            // name has close - 1 = 2 characters.
            const size_t close = line.find(']');
            section = Upper(textOf(
                trimView(line.substr(1, close == std::string_view::npos ? std::string_view::npos
                                                                        : close - 1),
                         kIniBlanks)));
            continue;
        }
        // Only the first "=" splits, so a value may hold more of them.
        const size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view value = trimView(line.substr(eq + 1), kIniBlanks);
        // A value in double quotes keeps its outer blanks.
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
            value = value.substr(1, value.size() - 2);
        // The last of repeated keys wins, and a section that appears twice is merged. Keys before
        // the first header go under the section name "".
        out[section][Upper(textOf(trimView(line.substr(0, eq), kIniBlanks)))] = std::string(value);
    }
    return out;
}

std::map<std::string, std::map<std::string, std::string>> Settings::parse(std::string_view text) {
    Sections out = parseBytes(text);
    for (auto& [section, values] : out)
        for (auto& [key, value] : values) value = textOf(value);
    return out;
}

bool Settings::contains(std::string_view section, std::string_view key) const {
    const auto s = data_.find(Upper(section));
    return s != data_.end() && s->second.count(Upper(key)) > 0;
}

// The pointer leads into data_, so it must not be kept across a load() or reload().
const std::string* Settings::bytes(std::string_view section, std::string_view key) const {
    const auto s = data_.find(Upper(section));
    if (s == data_.end()) return nullptr;
    const auto k = s->second.find(Upper(key));
    return k == s->second.end() ? nullptr : &k->second;
}

std::string Settings::value(std::string_view section, std::string_view key,
                            std::string_view fallback) const {
    const std::string* v = bytes(section, key);
    // A key set to nothing gives "", not the fallback: only a missing key has a null pointer.
    return v ? textOf(*v) : std::string(fallback);
}

std::string Settings::path(std::string_view section, std::string_view key,
                           std::string_view fallback) const {
    const std::string* v = bytes(section, key);
    return v ? pathFromUtf8(*v) : std::string(fallback);
}

std::string Settings::secret(std::string_view section, std::string_view key) const {
    // Cleared first, so that secretProblem() tells of this call alone.
    secretProblem_.clear();
    // Tested before the file's mode, so an absent key is not reported as a problem.
    if (!contains(section, key)) return {};
    if (!privateFile_) {
        secretProblem_ = path_ + " can be read by others: secrets in it are not used (chmod 600)";
        return {};
    }
    return value(section, key);
}

}  // namespace zorv
