/*
 * Deletes, renames, inspects and rewrites files through the os:: calls, turning each name into
 * UTF-8 with osName on the way. Whether a file is there is decided by fileExists, which switches
 * to a directory listing when the name part has wildcards; the delete, rename, date and size
 * routines start from it. Deleting and renaming return the outcome of the system call, but decide
 * on a message by looking at the disk again afterwards.
 */
#include "lib/general/file_ops.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <functional>

#include "lib/general/directory_rows.h"
#include "lib/general/message.h"
#include "lib/general/paths.h"
#include "lib/general/random.h"
#include "lib/general/text_parts.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/text.h"
#include "platform/ui/ui_service.h"

namespace zorv {
namespace {

constexpr int kStatusFrom = 50;  // more files than this: status lines

OsPath osName(std::string_view ansi) {
    return pathToUtf8(ansi);
}

// Owns one descriptor and closes it on every way out, such as the early return on a read error.
// Copying is barred because two owners would close the same number twice, and by the second time
// it could belong to another file.
class Fd {
public:
    explicit Fd(int fd) : fd_(fd) {}
    ~Fd() {
        if (fd_ >= 0) ::close(fd_);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return fd_; }
    /// Closes now; FALSE when closing reported an error.
    bool close() {
        // The member is cleared before closing, so the destructor cannot close the same number
        // again, even after an error. A descriptor that was never opened counts as closed without
        // error.
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int fd_;
};

// One ::write may take only part of the bytes, so the view is shortened until nothing is left: if
// 600 of 1000 bytes go through, the next call offers the other 400. A call interrupted by a signal
// is repeated, and an empty text succeeds without a call.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// The result is that of unlink, while the message depends on whether the file is still there. If
// another process removes the file just before unlink, the result is FALSE but no message appears.
bool deleteOne(std::string_view cFileNm) {
    ZORV_ROUTINE("FILEDEL");
    if (!fileExists(cFileNm)) return true;
    const bool ok = os::unlink(osName(cFileNm)) == 0;
    if (fileExists(cFileNm)) {
        ZORV_LINE();
        ToonMelding("SU", "Bestand " + std::string(cFileNm) + " is niet gelukt om te verwijderen.");
    }
    return ok;
}

Value listingAsValue(const std::vector<DirRow>& rows) {
    Array out;
    for (const DirRow& r : rows)
        out.push_back(
            Value::array({r.name, static_cast<int64_t>(r.size), r.date, r.time, r.attributes}));
    return Value(std::move(out));
}

// The listing is taken once, before the first deletion, so the percentage has a fixed total and
// new names that appear meanwhile are left alone.
bool deleteMask(std::string_view mask) {
    ZORV_ROUTINE("FILEDEL");
    const std::vector<DirRow> rows = Directory(mask);
    const size_t n = rows.size();
    // Rows carry a bare name, so the folder is put in front again. The two are joined as they
    // stand, so the folder text has to bring its own closing separator.
    std::string dir = LeesAlleenFileDir(mask);
    if (dir.empty()) dir = CurDriveDir();
    const bool status = n > kStatusFrom;
    const std::string caption = "Verwijderen bestanden";
    bool ok = true;
    for (size_t i = 1; i <= n; ++i) {
        const std::string& name = rows[i - 1].name;
        // Counting from 1 makes the last file show 100%: with 200 files, the first gives 1 * 100 /
        // 200 = 0 and the last 200 * 100 / 200 = 100.
        if (status) ui().status(caption, std::to_string(i * 100 / n) + "% " + name);
        const std::string path = dir + name;
        if (fileExists(path)) {
            // One failure does not end the loop: the result becomes FALSE and the remaining rows
            // are still tried.
            if (!deleteOne(path)) {
                ok = false;
                if (fileExists(path)) {
                    ZORV_LINE();
                    ToonMelding("SU", "Bestand " + path + " kon niet verwijderd worden.");
                }
            }
        } else {
            // A listed file that has gone by now is reported with the whole listing, but does not
            // make the result FALSE.
            ZORV_LINE();
            // The backslash keeps the two question marks and the < from being read as a trigraph
            // for an opening brace.
            ToonMelding("SU", "Bestand " + path +
                                  " uit array bestaat niet ?\?<.><.>Dit obv parameter " +
                                  std::string(mask) + "<.>cDir: " + dir + "<.><.>" +
                                  Array2String(listingAsValue(rows)));
        }
    }
    if (status) ui().status(caption, "");
    return ok;
}

// A name of eight digits and capitals, drawn as the writable test does.
std::string drawProbeName() {
    std::string name;
    // The loop tests the length and not the number of passes, because a pass adds nothing when the
    // first draw is not 1 and the second is not 2.
    while (name.size() < 8) {
        if (LeesRandInt(1, 3) == 1) {
            name += static_cast<char>('0' + LeesRandInt(0, 9));
        } else if (LeesRandInt(1, 3) == 2) {
            name += static_cast<char>(LeesRandInt(65, 90));
        }
    }
    return name;
}

// A static inside the function is made on first use, so the hook is ready whatever the order in
// which other static objects are set up. It starts empty, and IsDirWritable tests for that before
// calling it.
std::function<void(const std::string&)>& probeHook() {
    static std::function<void(const std::string&)> hook;
    return hook;
}

}  // namespace

void setProbeHookForTests(std::function<void(const std::string&)> hook) {
    probeHook() = std::move(hook);
}

bool fileExists(std::string_view cFileNm) {
    if (cFileNm.empty()) return false;
    // Only the name part is searched for wildcards, so such a character in a folder name alone
    // does not start a listing.
    if (hasWildcards(LeesAlleenFileNm(cFileNm))) return !Directory(cFileNm).empty();
    struct stat st {};
    // lstat looks at a symbolic link itself, so a link counts as a file even when its target is
    // missing or is a folder.
    return os::lstat(osName(cFileNm), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool writeWholeFile(std::string_view cFileNm, std::string_view bytes) {
    // O_TRUNC empties an existing file at once, so a write that fails later leaves a short or
    // empty file and not the old content.
    Fd fd(os::open(osName(cFileNm), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0) return false;
    const bool ok = writeAll(fd.get(), bytes);
    // Closing comes first in the condition so that it also happens after a failed write; some
    // write errors are only reported at that point.
    return fd.close() && ok;
}

bool readWholeFile(std::string_view cFileNm, std::string* bytes) {
    Fd fd(os::open(osName(cFileNm), O_RDONLY | O_CLOEXEC));
    if (fd.get() < 0) return false;
    // The caller's text is cleared only after opening has succeeded. A file that cannot be opened
    // leaves it unchanged, while a read error halfway leaves the part read so far.
    bytes->clear();
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd.get(), buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        bytes->append(buf, static_cast<size_t>(n));
    }
}

bool FileDel(std::string_view cFileNm) {
    return Contains(cFileNm, "*") ? deleteMask(cFileNm) : deleteOne(cFileNm);
}

// The result is that of the second deletion alone; the outcomes of the first deletion and of the
// write are not looked at.
bool FileDelStrict(std::string_view cFileNm) {
    FileDel(cFileNm);
    writeWholeFile(cFileNm, std::string(1000, '#'));
    return FileDel(cFileNm);
}

// TRUE is no proof that the new name exists, since a missing old file also gives TRUE. A rename
// works only within one file system; across two it fails and the old file stays.
bool FileRen(std::string_view cOldNm, std::string_view cNewNm) {
    ZORV_ROUTINE("FILEREN");
    if (!fileExists(cOldNm)) return true;
    // One rename replaces the target, so a failure leaves both files as they were.
    const bool ok = os::rename(osName(cOldNm), osName(cNewNm)) == 0;
    if (fileExists(cOldNm)) {
        ZORV_LINE();
        ToonMelding("SU", "Bestand " + std::string(cOldNm) + " is niet gelukt om te hernoemen.");
    }
    return ok;
}

namespace {

// The first listing row of an existing file; false (with a trace when the
// file does exist) when there is none.
bool firstRow(std::string_view cFileNm, DirRow* row) {
    ZORV_ROUTINE("FILEDATE");
    if (!fileExists(cFileNm)) return false;
    // fileExists answers only yes or no, so the row is looked up again. For a mask it is the first
    // file in listing order.
    const std::vector<DirRow> rows = Directory(cFileNm);
    if (rows.empty()) {
        ZORV_LINE();
        ToonMelding("SU",
                    "Bestand " + std::string(cFileNm) + " wel in File() niet terug gevonden.");
        return false;
    }
    *row = rows.front();
    return true;
}

}  // namespace

Date FileDate(std::string_view cFileNm) {
    DirRow row;
    return firstRow(cFileNm, &row) ? row.date : Date();
}

std::string FileTime(std::string_view cFileNm) {
    DirRow row;
    return firstRow(cFileNm, &row) ? Left(row.time, 8) : std::string();
}

bool FileTouch(std::string_view cFileNm, Date dDate, std::string_view cTime) {
    if (!fileExists(cFileNm) || dDate.isNull()) return false;
    // Only the first two and the last two characters count, so the text must end in the minutes:
    // "09:30:15" would give minute 15.
    const int hour = static_cast<int>(Val(Left(cTime, 2)));
    const int minute = static_cast<int>(Val(Right(cTime, 2)));
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59) return false;
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so 15 March 2024 becomes 124, 2 and 15.
    tm.tm_year = dDate.year() - 1900;
    tm.tm_mon = dDate.month() - 1;
    tm.tm_mday = dDate.day();
    tm.tm_hour = hour;
    tm.tm_min = minute;
    // With -1, mktime itself finds out whether summer time applies on that date; a fixed 0 would
    // shift summer times by an hour.
    tm.tm_isdst = -1;
    const std::time_t t = std::mktime(&tm);
    if (t == static_cast<std::time_t>(-1)) return false;
    // The first entry is the last access, which UTIME_OMIT leaves as it is; the second is the last
    // write.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {t, 0}};
    return os::utimensat(AT_FDCWD, osName(cFileNm), times, 0) == 0;
}

uint64_t FileSize(std::string_view cFileNm) {
    ZORV_ROUTINE("FILESIZE");
    // An empty file and a missing one both give 0; only the missing one brings a message.
    if (!fileExists(cFileNm)) {
        ZORV_LINE();
        ToonMelding("SU", "Bestand " + std::string(cFileNm) +
                              " bestaat niet. Bestandsgrootte niet te bepalen.");
        return 0;
    }
    uint64_t total = 0;
    for (const DirRow& r : Directory(cFileNm)) total += r.size;
    return total;
}

std::string FileSizeTxt(uint64_t n) {
    constexpr uint64_t KB = 1024, MB = KB * KB, GB = MB * KB;
    const auto fmt = [](double v, int decimals, const char* unit) {
        return AllTrim(Str(v, 20, decimals)) + unit;
    };
    const double d = static_cast<double>(n);
    // The largest unit must be tested first. The limits themselves fall in the lower step: 10240
    // gives "10.00 KB" and 10241 gives "10 KB".
    if (n > GB) return fmt(d / GB, 2, " GB");
    if (n > 10 * MB) return fmt(d / MB, 0, " MB");
    if (n > MB) return fmt(d / MB, 2, " MB");
    if (n > 10 * KB) return fmt(d / KB, 0, " KB");
    if (n > KB) return fmt(d / KB, 2, " KB");
    return std::to_string(n) + " B";
}

std::string SchrijfNormalAttrib() {
    for (const DirRow& r : Directory("*.*")) {
        if (!Contains(r.attributes, "R")) continue;
        struct stat st {};
        const OsPath path = osName(r.name);
        // The mask 07777 drops the file type from st_mode and keeps the permissions, to which only
        // the owner's write bit is added: 0444 becomes 0644. The first failure ends the run, and
        // files done before it stay writable.
        if (os::stat(path, &st) != 0 || os::chmod(path, (st.st_mode & 07777) | S_IWUSR) != 0)
            return r.name;
    }
    return {};
}

bool IsDirWritable(std::string_view cDir) {
    std::string base(cDir);
    if (base.empty() || base.back() != '/') base += '/';
    // Created exclusively: a file that appears meanwhile is never opened or removed.
    for (int tries = 0; tries < 21; ++tries) {
        const std::string path = base + drawProbeName() + ".TXT";
        // A test can create the file at this moment and so bring about the "already exists" case
        // below.
        if (probeHook()) probeHook()(path);
        const int fd = os::open(osName(path), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) {
            // Only a name that is already taken earns another draw, up to 21 in all; any other
            // error settles the answer at once.
            if (errno == EEXIST) continue;
            return false;
        }
        ::close(fd);
        return os::unlink(osName(path)) == 0;
    }
    return false;
}

std::string FReadLineEol(int hFile, uint32_t nMax, std::string_view cEol) {
    // The start position is needed to work out where to leave the file, so a handle that cannot
    // seek, such as a pipe, gives "".
    const off_t start = ::lseek(hFile, 0, SEEK_CUR);
    if (start < 0) return {};
    // The runtime's read-a-line: up to nMax bytes, ending at CR LF, which is consumed.
    std::string buf(nMax, '\0');
    ssize_t got;
    do got = ::read(hFile, buf.data(), nMax);
    while (got < 0 && errno == EINTR);
    // End of file and a read error give "", just as an empty line does, but only the empty line
    // moves the position on.
    if (got <= 0) return {};
    buf.resize(static_cast<size_t>(got));
    std::string line = buf;
    off_t next = start + got;
    // The block can run past the line, so the next position is counted from the start: "AB", CR
    // LF, "CD" read at 100 gives "AB" and position 104.
    if (const size_t crlf = buf.find(CRLF); crlf != std::string::npos) {
        line = buf.substr(0, crlf);
        next = start + static_cast<off_t>(crlf + CRLF.size());
    }
    // The end text is sought in the line already cut at CR LF and, unlike CR LF, stays in the
    // result: with ";" and "A;B" read at 100, "A;" is returned and the file is left at 102.
    if (const size_t at = cEol.empty() ? std::string::npos : line.find(cEol);
        at != std::string::npos) {
        line.resize(at + cEol.size());
        next = start + static_cast<off_t>(line.size());
    }
    ::lseek(hFile, next, SEEK_SET);
    return line;
}

}  // namespace zorv
