/*
 * Appends one converted text to a log file as a whole or not at all: the size is noted before
 * writing, and a write that breaks off is cut back to that size.
 */
#include "lib/general/program_log.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "lib/general/message.h"
#include "lib/general/program_folder.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"

namespace zorv {

bool SchrijfExeLog(std::string_view cFileNm, std::string_view cText) {
    const std::string dir = programFilesDir();
    if (dir.empty()) return false;
    const OsPath path = pathToUtf8(dir + "/" + std::string(cFileNm));
    // Appended in place: the old content is never deleted or rewritten.
    const int fd = os::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    // The size must be read before the first write, as it is the point to cut back to. When fstat
    // fails nothing is written, so the zeroed size is never used for a cut.
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    const std::string text = LeesHrtString(cText);
    std::string_view rest = text;
    // A write may take just part of the text; the loop drops what was taken and goes on with the
    // rest. An interrupted call is repeated, and another error or a count of zero ends it.
    while (ok && !rest.empty()) {
        const ssize_t n = ::write(fd, rest.data(), rest.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            rest.remove_prefix(static_cast<size_t>(n));
    }
    // A part-written text is taken off again.
    if (!ok && rest.size() != text.size() && ::ftruncate(fd, st.st_size) != 0) ok = false;
    // The file is closed whatever happened before, and a failing close also makes the result
    // false.
    return ::close(fd) == 0 && ok;
}

}  // namespace zorv
