/*
 * Reads the kernel's mountinfo format into entries of mount point, type and source, and sorts file
 * system types into pseudo and network ones by name. A file that cannot be opened gives an empty
 * list.
 */
#include "platform/os/mount_table.h"

#include <algorithm>
#include <sstream>

#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"

namespace zorv {
namespace {

bool isOctal(char c) {
    return c >= '0' && c <= '7';
}

// Undoes the octal escapes of mountinfo ("\040" for a blank).
std::string unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // The index check comes first, so a backslash near the end is copied as it is. For "\040"
        // the sum is 0*64 + 4*8 + 0 = 32, a blank.
        if (s[i] == '\\' && i + 3 < s.size() && isOctal(s[i + 1]) && isOctal(s[i + 2]) &&
            isOctal(s[i + 3])) {
            out +=
                static_cast<char>((s[i + 1] - '0') * 64 + (s[i + 2] - '0') * 8 + (s[i + 3] - '0'));
            i += 3;
        } else {
            out += s[i];
        }
    }
    return out;
}

}  // namespace

std::vector<MountEntry> readMountTable(const OsPath& mountInfoPath) {
    std::vector<MountEntry> out;
    auto in = os::ifstream(mountInfoPath);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string id, parent, devno, root, point, field;
        fields >> id >> parent >> devno >> root >> point;
        // A varying number of optional fields precedes the lone "-", so the type can only be found
        // by reading up to it.
        while (fields >> field && field != "-") {
        }
        std::string type, source;
        fields >> type >> source;
        // Skips blank or cut-off lines; without the "-" the type stays empty.
        if (point.empty() || type.empty()) continue;
        out.push_back({pathFromUtf8(unescape(point)), type, pathFromUtf8(unescape(source))});
    }
    return out;
}

bool isPseudoFileSystem(const std::string& type) {
    static const char* const kinds[] = {
        "proc",        "sysfs",      "cgroup",   "cgroup2", "devpts",     "mqueue",   "debugfs",
        "tracefs",     "securityfs", "pstore",   "bpf",     "configfs",   "fusectl",  "hugetlbfs",
        "binfmt_misc", "autofs",     "efivarfs", "nsfs",    "rpc_pipefs", "selinuxfs"};
    return std::find(std::begin(kinds), std::end(kinds), type) != std::end(kinds);
}

bool isNetworkFileSystem(const std::string& type) {
    static const char* const kinds[] = {"nfs",   "nfs4",      "cifs",       "smb3",
                                        "smbfs", "ncpfs",     "afs",        "ceph",
                                        "9p",    "glusterfs", "fuse.sshfs", "fuse.glusterfs"};
    // Names must match in full: "fuse.sshfs" is a network type, plain "fuse" is not.
    return std::find(std::begin(kinds), std::end(kinds), type) != std::end(kinds);
}

}  // namespace zorv
