#include "lib/zip/kiv_system.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>

#include "lib/zip/kiv_paths.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/settings/settings.h"

namespace zorv {

bool KivGetTempPath(std::string& path) {
    const OsPath env = os::getenv("TMPDIR");
    std::string p = !env.empty() ? pathFromUtf8(env) : std::string("/tmp");
    if (p.back() != '/') p += '/';
    if (p.size() < 1 || p.size() > 259) return false;
    path = p;
    return true;
}

bool KivGetTempFile(std::string& name, std::string_view prefix, std::string_view folder) {
    // Start at a random number so that two programs rarely try the same names.
    std::random_device rd;
    return kivCreateTempFile(name, prefix, folder, rd() & 0xFFFF);
}

bool kivCreateTempFile(std::string& name, std::string_view prefix, std::string_view folder,
                       unsigned start) {
    std::string dir(folder);
    if (dir.empty() && !KivGetTempPath(dir)) return false;
    const std::string stem(prefix.substr(0, 3));
    for (unsigned i = 0; i <= 0xFFFF; ++i) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%X", (start + i) & 0xFFFF);
        const std::string path = KivConcatDir(dir, stem + hex + ".TMP");
        const int fd =
            os::open(pathToUtf8(path), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            ::close(fd);
            name = path;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

std::string KivGetWindowsDir() {
    return Settings::instance().path("Zip", "WindowsFolder");
}

std::string KivGetSystemDir() {
    return Settings::instance().path("Zip", "SystemFolder");
}

std::string KivGetCurrentDir() {
    return pathFromUtf8(os::getcwd());
}

CursorShape KivCursorWait() {
    return ui().setCursor(CursorShape::Wait);
}

uint32_t KivGetPercent(uint32_t part, uint32_t total) {
    while (part > 10000000) {
        part >>= 3;
        total >>= 3;
    }
    if (total == 0) return 0;
    return part * 100 / total;
}

char* KivPszCopy(char* target, const char* source) {
    std::memcpy(target, source, std::strlen(source) + 1);
    return target;
}

void KivMemCopyString(void* target, std::string_view text) {
    if (!text.empty()) std::memcpy(target, text.data(), text.size());
}

}  // namespace zorv
