/*
 * Keeps one remembered data folder for the whole process, judges whether a file can be used as a
 * table, and picks free names for temporary index files. The table check goes from cheap to dear:
 * open the file, look at its first byte, derive the memo name from that byte, then look for the
 * memo. The first failing step returns its complaint, and an empty string means that every step
 * passed.
 */
#include "lib/dbf/dbf_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>

#include "lib/general/file_ops.h"
#include "lib/general/paths.h"
#include "lib/general/text_parts.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/text.h"

namespace zorv {

namespace {

// A static inside a function is built at first use, so it is ready whichever code asks first.
// Callers change the folder through the returned reference.
std::string& defaultDir() {
    static std::string dir;
    return dir;
}

bool pathExists(const std::string& path) {
    struct stat st {};
    return os::stat(pathToUtf8(path), &st) == 0;
}

// The memo file beside a table: the table's name with the extension of its
// last path component replaced ("KLANT." + "DBT").
std::string memoName(const std::string& table, const char* extension) {
    const size_t slash = table.find_last_of("/\\");
    // A dot counts only after the last slash: in "data.d/KLANT" the dot is at 4 and the slash at
    // 6, so the result is "data.d/KLANT.DBT" and the folder name stays whole.
    const size_t dot = table.find_last_of('.');
    const bool hasExtension =
        dot != std::string::npos && (slash == std::string::npos || dot > slash);
    return (hasExtension ? table.substr(0, dot + 1) : table + ".") + extension;
}

// Whether the memo file is there, its name compared without regard to case
// ("Klant.Dbt" serves KLANT.DBF).
bool memoPresent(const std::string& name) {
    // An exact match spares listing the folder.
    if (pathExists(name)) return true;
    const size_t slash = name.find_last_of('/');
    // The slash stays on the folder, so "/KLANT.DBT" is looked up in "/" and not in an empty path.
    const std::string folder = slash == std::string::npos ? "." : name.substr(0, slash + 1);
    const std::string wanted = Upper(name.substr(slash == std::string::npos ? 0 : slash + 1));
    const OsPath osFolder = pathToUtf8(folder);
    for (const OsPath& entry : os::directory_entries(osFolder)) {
        if (Upper(pathFromUtf8(entry)) == wanted && !os::is_directory(osFolder / entry))
            return true;
    }
    return false;
}

}  // namespace

std::string DefaultDbfDir(std::optional<bool> uSet) {
    if (uSet) defaultDir() = CurDriveDir();
    return defaultDir();
}

bool IsDefaultDbfDir() {
    // An empty default means never set, and then no folder counts as the default.
    return !defaultDir().empty() && CurDriveDir() == defaultDir();
}

void resetDefaultDbfDirForTests() {
    defaultDir().clear();
}

std::string DbfFileStatus(std::string_view cFile) {
    const std::string name(cFile);
    // Non-blocking: a FIFO or device with that name must not hold the check up.
    const int fd = os::open(pathToUtf8(name), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        if (fd >= 0) ::close(fd);
        if (pathExists(name)) return "Kan bestand " + name + " niet openen.";
        return "Kan bestand " + name + " niet openen (bestaat niet !!).";
    }
    unsigned char first = 0;
    const bool read = ::pread(fd, &first, 1, 0) == 1;
    ::close(fd);

    char hex[3];
    std::snprintf(hex, sizeof hex, "%02X", first);
    // The bars around the two digits make only whole entries match; byte 0x30 gives "|30|", which
    // is not in the list.
    const std::string digits(hex);
    // An empty file has no version byte at all.
    if (!read ||
        std::string_view("|03|07|83|87|F5|8B|").find("|" + digits + "|") == std::string_view::npos)
        return "Bestand " + name + " is geen DBF file.";

    std::string memo;
    if (digits == "83" || digits == "87" || digits == "8B")
        memo = memoName(name, "DBT");
    else if (digits == "F5")
        memo = memoName(name, "FPT");
    if (!memo.empty() && !memoPresent(memo)) return "Memo-bestand " + memo + " is niet aanwezig.";
    return {};
}

std::string LeesTmpIndexFileNm(std::string_view cDir) {
    std::string result;
    int limit = 5;
    const Date oldest = Today().addDays(-3);
    // The search runs on after a free name is found, to clear old files further up. Each file met
    // moves the end to 20 past it: with nothing there numbers 1 to 4 are tried, with a file at 3
    // it goes on to 22.
    for (int number = 1; number < limit; ++number) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%05d", number);
        const std::string name = std::string(cDir) + "TMP" + digits + ".NTX";
        if (FileCurDir(name)) {
            // The number of a file deleted here is not handed out in this call; the result comes
            // from a number that was already free.
            if (FileDate(name) < oldest) FileDel(name);
            limit = number + 20;
        } else if (result.empty()) {
            result = name;
        }
    }
    return result;
}

}  // namespace zorv
