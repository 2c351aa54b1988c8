/*
 * Answers questions about the kernel, the user's groups and mounted devices from system calls and
 * from /proc and /sys, and starts the eject program. The removable test goes from mount point to
 * device, from device to its disk in sysfs, and from there to the disk's flags. Any step that
 * finds nothing answers false.
 */
#include "platform/os/system.h"

#include <grp.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <vector>

#include "platform/os/process.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"

namespace zorv {
namespace {

// The device mounted at `mountPoint` per /proc/self/mounts, as library text
// ("" when none).
std::string mountedDevice(const OsPath& mountPoint) {
    auto in = os::ifstream(pathToUtf8("/proc/self/mounts"));
    std::string line;
    std::string device;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        std::string dev, dir;
        fields >> dev >> dir;
        // Blanks in mount points are written as \040.
        for (size_t p; (p = dir.find("\\040")) != std::string::npos;) dir.replace(p, 4, " ");
        if (dir == mountPoint.bytes())
            device = pathFromUtf8(dev);  // the last mount over a point counts
    }
    return device;
}

std::string readLine(const OsPath& path) {
    // A file that cannot be opened gives an empty line, which the caller sees as "not 1".
    auto in = os::ifstream(path);
    std::string line;
    std::getline(in, line);
    return line;
}

}  // namespace

int kernelMajorVersion() {
    utsname u{};
    if (::uname(&u) != 0) return 0;
    // atoi stops at the first character that is no digit, so "6.8.0-41" gives 6.
    return std::atoi(u.release);
}

bool userIsAdministrator() {
    if (::geteuid() == 0) return true;
    // The first call, with size 0, only returns the number of groups, which sizes the list for the
    // second.
    const int n = ::getgroups(0, nullptr);
    if (n <= 0) return false;
    std::vector<gid_t> groups(static_cast<size_t>(n));
    const int got = ::getgroups(n, groups.data());
    for (const char* name : {"sudo", "wheel", "admin"}) {
        const group* g = ::getgrnam(name);
        if (!g) continue;
        for (int i = 0; i < got; ++i)
            if (groups[static_cast<size_t>(i)] == g->gr_gid) return true;
    }
    return false;
}

bool isRemovableMount(const std::string& mountPoint) {
    const std::string device = mountedDevice(pathToUtf8(mountPoint));
    // Sources outside /dev, such as "tmpfs" or "server:/share", have no block device to look up.
    if (device.rfind("/dev/", 0) != 0) return false;
    // Links are resolved, since sysfs lists a device under its kernel name.
    const OsPath real = os::realpath(pathToUtf8(device));
    if (real.empty()) return false;
    // The whole disk of a partition is its parent in /sys/class/block.
    const OsPath name = real.substr(real.bytes().find_last_of('/') + 1);
    OsPath sys = os::realpath(pathToUtf8("/sys/class/block") / name);
    if (sys.empty()) return false;
    // For sdb1 the resolved path ends in "/sdb/sdb1" and holds a file "partition"; cutting the
    // last part leads to sdb, where "removable" is found.
    if (os::exists(sys / pathToUtf8("partition")))
        sys = sys.substr(0, sys.bytes().find_last_of('/'));
    return readLine(sys / pathToUtf8("removable")) == "1" ||
           sys.bytes().find("/usb") != std::string::npos;
}

bool ejectMedium(const std::string& mountPoint) {
    // True means only that the program was started; its outcome is not awaited.
    Process p;
    if (!p.start({"eject", mountPoint})) return false;
    p.detach();
    return true;
}

}  // namespace zorv
