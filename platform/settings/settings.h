#pragma once
// The settings file $XDG_CONFIG_HOME/zorv/zorv.ini, read by our own small
// parser: values keep commas, semicolons and 8-bit bytes.  Sections and keys
// are found ignoring case.  There are no built-in values.

#include <map>
#include <string>
#include <string_view>

namespace zorv {

class Settings {
public:
    /// The process-wide settings, read at first use.
    static Settings& instance();

    /// The folder of the settings file ($XDG_CONFIG_HOME/zorv, else ~/.config/zorv), as a
    /// library path (pathFromUtf8).
    static std::string configDir();

    /// A setting as text, decided per value: UTF-8 (other characters kept as a
    /// path keeps them, pathFromUtf8), or Windows-1252 when the value is not
    /// valid UTF-8; `fallback` when it is not set.
    std::string value(std::string_view section, std::string_view key,
                      std::string_view fallback = {}) const;
    /// A setting that names a file or folder: its bytes as the file system
    /// spells them (pathFromUtf8), UTF-8 or not; `fallback` when it is not set.
    std::string path(std::string_view section, std::string_view key,
                     std::string_view fallback = {}) const;
    bool contains(std::string_view section, std::string_view key) const;
    /// A secret (a password): read only when the file cannot be read by group
    /// or others; otherwise empty.  Never log or show what it returns.
    std::string secret(std::string_view section, std::string_view key) const;
    /// Why the last `secret` call gave nothing ("" when it gave a value or the key is absent).
    const std::string& secretProblem() const { return secretProblem_; }

    /// Reads the file again (tests point XDG_CONFIG_HOME elsewhere first).
    void reload();
    /// Reads settings from a file of this format (a library path).
    void load(const std::string& path);

    /// Parses INI text into sections of values as `value` gives them; each
    /// section name, key and value is UTF-8, or Windows-1252 when that part is
    /// not valid UTF-8.
    static std::map<std::string, std::map<std::string, std::string>> parse(std::string_view text);

private:
    // Section and key names as text in capitals, values as the file's bytes.
    using Sections = std::map<std::string, std::map<std::string, std::string>>;
    static Sections parseBytes(std::string_view raw);
    const std::string* bytes(std::string_view section, std::string_view key) const;

    Settings();
    std::string path_;
    Sections data_;
    bool privateFile_ = false;
    mutable std::string secretProblem_;
};

}  // namespace zorv
