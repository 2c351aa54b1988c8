#include "lib/general/drives.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "lib/general/directory_stack.h"
#include "lib/general/paths.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

struct Mount {
    std::string path;  // Windows-1252
    std::string type;
};

// Kernel file systems that hold no user files.
bool pseudoFileSystem(const std::string& type) {
    static const char* const kinds[] = {
        "proc",        "sysfs",      "cgroup",   "cgroup2", "devpts",     "mqueue",   "debugfs",
        "tracefs",     "securityfs", "pstore",   "bpf",     "configfs",   "fusectl",  "hugetlbfs",
        "binfmt_misc", "autofs",     "efivarfs", "nsfs",    "rpc_pipefs", "selinuxfs"};
    return std::find(std::begin(kinds), std::end(kinds), type) != std::end(kinds);
}

bool networkFileSystem(const std::string& type) {
    static const char* const kinds[] = {"nfs",       "nfs4",  "cifs",       "smb3",
                                        "smbfs",     "ncpfs", "afs",        "ceph",
                                        "glusterfs", "9p",    "fuse.sshfs", "fuse.glusterfs"};
    return std::find(std::begin(kinds), std::end(kinds), type) != std::end(kinds);
}

// Undoes the octal escapes of mountinfo ("\040" for a blank).
std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 3 < s.size() && IsDigit(s[i + 1])) {
            out +=
                static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

std::vector<Mount> mounts() {
    std::vector<Mount> out;
    std::ifstream in("/proc/self/mountinfo");
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, devno, root, point, field;
        fields >> id >> parent >> devno >> root >> point;
        while (fields >> field && field != "-") {
        }
        std::string type;
        fields >> type;
        if (point.empty()) continue;
        out.push_back({utf8ToAnsi(unescape(point)), type});
    }
    // The root is always a drive, also where it is no mount point of its own (a chroot).
    const bool hasRoot = std::any_of(out.begin(), out.end(), [](const Mount& m) { return m.path == "/"; });
    if (!hasRoot) out.insert(out.begin(), Mount{"/", "rootfs"});
    return out;
}

std::string withoutTrailingSlash(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

const Mount* findMount(const std::vector<Mount>& all, std::string_view cDrive) {
    if (cDrive.empty() || cDrive.front() != '/') return nullptr;
    const std::string want = withoutTrailingSlash(std::string(cDrive));
    const Mount* found = nullptr;
    for (const Mount& m : all)
        if (m.path == want) found = &m;  // the last mount on a point is the one in use
    return found;
}

// The deepest mount point that holds `dir`.
std::string mountOf(const std::vector<Mount>& all, const std::string& dir) {
    std::string best;
    for (const Mount& m : all) {
        const bool holds = m.path == "/" || dir == m.path || StartsWith(dir, m.path + "/");
        if (holds && m.path.size() >= best.size()) best = m.path;
    }
    return best;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> AllDrives() {
    std::vector<std::string> points;
    for (const Mount& m : mounts()) {
        if (pseudoFileSystem(m.type) || !IsDir(m.path)) continue;
        if (::access(ansiToUtf8(m.path).c_str(), X_OK) != 0) continue;
        if (std::find(points.begin(), points.end(), m.path) == points.end())
            points.push_back(m.path);
    }
    std::sort(points.begin(), points.end(), [](const std::string& a, const std::string& b) {
        const std::string ua = Upper(a), ub = Upper(b);
        return ua != ub ? ua < ub : a < b;
    });
    std::vector<std::pair<std::string, std::string>> out;
    for (const std::string& p : points) out.emplace_back(p, p);
    return out;
}

std::string driveCurrentFolder(std::string_view cDrive) {
    const std::vector<Mount> all = mounts();
    const Mount* m = findMount(all, cDrive);
    if (!m || !IsDir(m->path)) return {};
    const std::string cwd = withoutTrailingSlash(CurDriveDir());
    return mountOf(all, cwd) == m->path ? cwd : m->path;
}

std::string CurDirectory(std::optional<std::string_view> cDrive) {
    if (cDrive) return driveCurrentFolder(*cDrive);
    return withoutTrailingSlash(CurDriveDir());
}

bool RestDirectory(std::string_view cPath) {
    // An absolute local path only; "//host" is a network path.
    if (cPath.empty() || cPath.front() != '/' || StartsWith(cPath, "//")) return false;
    return ::chdir(ansiToUtf8(cPath).c_str()) == 0;
}

bool IsDriveReady(std::string_view cDrive) {
    const std::vector<Mount> all = mounts();
    const Mount* m = findMount(all, cDrive);
    if (!m) return false;
    DirChangeStatic(".");
    const bool ok = ::chdir(ansiToUtf8(m->path).c_str()) == 0;
    DirChangeStatic("<");
    return ok;
}

bool IsDriveNetwork(std::string_view cRoot) {
    const std::vector<Mount> all = mounts();
    const Mount* m = findMount(all, cRoot);
    return m && networkFileSystem(m->type);
}

}  // namespace zorv
