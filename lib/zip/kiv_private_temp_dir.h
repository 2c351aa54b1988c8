#pragma once
// A folder of this user only (mode 0700) for temporary archives, removed
// with the files in it when the object goes.

#include <string>
#include <string_view>

namespace zorv {

class KivPrivateTempDir {
public:
    KivPrivateTempDir() = default;
    KivPrivateTempDir(const KivPrivateTempDir&) = delete;
    KivPrivateTempDir& operator=(const KivPrivateTempDir&) = delete;
    ~KivPrivateTempDir() { Remove(); }

    /// Makes a new folder in `parent` (empty: the system's temporary folder);
    /// FALSE when none could be made.
    bool Create(std::string_view parent);
    /// Its path without a trailing separator; "" before `Create`.
    const std::string& Path() const { return path_; }
    /// Takes over the folder at `path` (made by `Create` elsewhere).
    void Adopt(std::string path);
    /// Lets the folder stay; returns its path.
    std::string Release();
    /// Removes the files in the folder, then the folder.
    void Remove();

private:
    std::string path_;
};

}  // namespace zorv
