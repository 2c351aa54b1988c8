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

namespace zorv {

namespace {

std::string& defaultDir() {
    static std::string dir;
    return dir;
}

bool pathExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// The memo file's name as written; on a case-sensitive file system the
// lower-case extension is taken when only that one is there.
bool memoPresent(const std::string& name) {
    if (pathExists(name)) return true;
    std::string lower = name;
    for (size_t i = lower.size() - 3; i < lower.size(); ++i)
        lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[i])));
    return pathExists(lower);
}

}  // namespace

std::string DefaultDbfDir(std::optional<bool> uSet) {
    if (uSet) defaultDir() = CurDriveDir();
    return defaultDir();
}

bool IsDefaultDbfDir() {
    return !defaultDir().empty() && CurDriveDir() == defaultDir();
}

void resetDefaultDbfDirForTests() {
    defaultDir().clear();
}

std::string DbfFileStatus(std::string_view cFile) {
    const std::string name(cFile);
    const int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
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
    const std::string digits(hex);
    // An empty file has no version byte at all.
    if (!read ||
        std::string_view("|03|07|83|87|F5|8B|").find("|" + digits + "|") == std::string_view::npos)
        return "Bestand " + name + " is geen DBF file.";

    std::string memo;
    if (digits == "83" || digits == "87" || digits == "8B")
        memo = LeesLinksVan(name, Value("DBF")) + "DBT";
    else if (digits == "F5")
        memo = LeesLinksVan(name, Value("DBF")) + "FPT";
    if (!memo.empty() && !memoPresent(memo)) return "Memo-bestand " + memo + " is niet aanwezig.";
    return {};
}

std::string LeesTmpIndexFileNm(std::string_view cDir) {
    std::string result;
    int limit = 5;
    const Date oldest = Today().addDays(-3);
    for (int number = 1; number < limit; ++number) {
        char digits[16];
        std::snprintf(digits, sizeof digits, "%05d", number);
        const std::string name = std::string(cDir) + "TMP" + digits + ".NTX";
        if (FileCurDir(name)) {
            if (FileDate(name) < oldest) FileDel(name);
            limit = number + 20;
        } else if (result.empty()) {
            result = name;
        }
    }
    return result;
}

}  // namespace zorv
