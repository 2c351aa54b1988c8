/*
 * Treats mount points as drives and answers questions about them from the mount table. Each query
 * reads the table afresh through mounts, then finds a drive by its exact path with findMount or
 * the drive holding a folder with mountOf. IsDriveReady really enters the drive and uses the
 * shared folder stack to come back; the other queries leave the working folder alone.
 */
#include "lib/general/drives.h"

#include <unistd.h>

#include <algorithm>

#include "lib/general/directory_stack.h"
#include "lib/general/paths.h"
#include "platform/os/mount_table.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

using Mount = MountEntry;

std::vector<Mount> mounts() {
    std::vector<Mount> out = readMountTable();
    // The root is always a drive, also where it is no mount point of its own (a chroot).
    const bool hasRoot =
        std::any_of(out.begin(), out.end(), [](const Mount& m) { return m.point == "/"; });
    if (!hasRoot) out.insert(out.begin(), Mount{"/", "rootfs", ""});
    return out;
}

std::string withoutTrailingSlash(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    return dir;
}

// The result points into `all`, so the caller must keep that vector alive while using it. Null
// means no such mount point; "/mnt/" and "/mnt" are the same drive, and text that does not begin
// with "/" never matches.
const Mount* findMount(const std::vector<Mount>& all, std::string_view cDrive) {
    if (cDrive.empty() || cDrive.front() != '/') return nullptr;
    const std::string want = withoutTrailingSlash(std::string(cDrive));
    const Mount* found = nullptr;
    for (const Mount& m : all)
        if (m.point == want) found = &m;  // the last mount on a point is the one in use
    return found;
}

// The deepest mount point that holds `dir`.
std::string mountOf(const std::vector<Mount>& all, const std::string& dir) {
    std::string best;
    for (const Mount& m : all) {
        // The added "/" keeps "/mnt/data2" from counting as part of "/mnt/data". The root is
        // tested apart, since adding a slash to it would give "//".
        const bool holds = m.point == "/" || dir == m.point || StartsWith(dir, m.point + "/");
        if (holds && m.point.size() >= best.size()) best = m.point;
    }
    return best;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> AllDrives() {
    std::vector<std::string> points;
    for (const Mount& m : mounts()) {
        if (isPseudoFileSystem(m.type) || !IsDir(m.point)) continue;
        // On a folder X_OK is the right to enter it, so mounts closed to this user are left out.
        if (os::access(pathToUtf8(m.point), X_OK) != 0) continue;
        // Several mounts can be stacked on one point; it is listed once.
        if (std::find(points.begin(), points.end(), m.point) == points.end())
            points.push_back(m.point);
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
    if (!m || !IsDir(m->point)) return {};
    const std::string cwd = withoutTrailingSlash(CurDriveDir());
    // With mounts "/" and "/mnt/data" and working folder "/mnt/data/x", the drive "/mnt/data"
    // gives "/mnt/data/x" and the drive "/" gives "/".
    return mountOf(all, cwd) == m->point ? cwd : m->point;
}

std::string CurDirectory(std::optional<std::string_view> cDrive) {
    // A drive given as empty text differs from no drive at all: it is looked up, matches nothing
    // and gives "".
    if (cDrive) return driveCurrentFolder(*cDrive);
    return withoutTrailingSlash(CurDriveDir());
}

bool RestDirectory(std::string_view cPath) {
    // An absolute local path only; "//host" is a network path.
    if (cPath.empty() || cPath.front() != '/' || StartsWith(cPath, "//")) return false;
    return os::chdir(pathToUtf8(cPath)) == 0;
}

bool IsDriveReady(std::string_view cDrive) {
    const std::vector<Mount> all = mounts();
    const Mount* m = findMount(all, cDrive);
    if (!m) return false;
    // Save and return must stay paired, also when the change fails, or the stack would keep an
    // extra folder. The change itself uses chdir, because DirChangeStatic with a folder would save
    // a second time.
    DirChangeStatic(".");
    const bool ok = os::chdir(pathToUtf8(m->point)) == 0;
    DirChangeStatic("<");
    return ok;
}

bool IsDriveNetwork(std::string_view cRoot) {
    const std::vector<Mount> all = mounts();
    const Mount* m = findMount(all, cRoot);
    // An unknown mount point counts as not being a network drive.
    return m && isNetworkFileSystem(m->type);
}

}  // namespace zorv
