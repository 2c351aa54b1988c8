#include "lib/zip/kiv_private_temp_dir.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

#include "lib/zip/kiv_system.h"
#include "platform/runtime/cp1252.h"

namespace zorv {

bool KivPrivateTempDir::Create(std::string_view parent) {
    Remove();
    std::string base(parent);
    if (base.empty() && !KivGetTempPath(base)) return false;
    while (base.size() > 1 && (base.back() == '/' || base.back() == '\\')) base.pop_back();
    const std::string pattern = pathToUtf8(base + "/zipXXXXXX");
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (::mkdtemp(buffer.data()) == nullptr) return false;
    path_ = pathFromUtf8(buffer.data());
    return true;
}

void KivPrivateTempDir::Adopt(std::string path) {
    Remove();
    path_ = std::move(path);
}

std::string KivPrivateTempDir::Release() {
    std::string path = std::move(path_);
    path_.clear();
    return path;
}

void KivPrivateTempDir::Remove() {
    if (path_.empty()) return;
    // Only this user can write here, so the names read are the ones unlinked.
    const std::string osPath = pathToUtf8(path_);
    const int fd = ::open(osPath.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd >= 0) {
        if (DIR* dir = ::fdopendir(fd)) {
            std::vector<std::string> names;
            while (const dirent* e = ::readdir(dir)) {
                const std::string name = e->d_name;
                if (name != "." && name != "..") names.push_back(name);
            }
            for (const std::string& name : names) ::unlinkat(::dirfd(dir), name.c_str(), 0);
            ::closedir(dir);
        } else {
            ::close(fd);
        }
    }
    ::rmdir(osPath.c_str());
    path_.clear();
}

}  // namespace zorv
