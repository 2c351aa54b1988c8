// The unzip backend: extracts or tests entries through libzip.  Entry names
// are outside input: each is checked, folders are entered part by part
// without following symlinks, and each file is written under a temporary
// name and renamed into place.

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "platform/runtime/os_files.h"
#include "platform/settings/settings.h"
#include "platform/zipdll/archive_layout.h"
#include "platform/zipdll/backend_report.h"
#include "platform/zipdll/zip_api.h"
#include "platform/zipdll/zip_commands.h"

namespace zorv::zipdll {
namespace {

// Selections declaring no more than 104,857,600 bytes skip the ratio check in run(), so a small
// archive that packs extremely well still extracts.
constexpr uint64_t kRatioFloor = 100ull << 20;
// The buffer of decode(): also the most that is inflated between two chances to stop.
constexpr size_t kChunk = 256 * 1024;

// Owns one descriptor, -1 meaning none, and closes it when destroyed.
struct Fd {
    int fd = -1;
    explicit Fd(int f = -1) : fd(f) {}
    Fd(Fd&& o) noexcept : fd(o.fd) { o.fd = -1; }
    // The swap hands the old descriptor to the source, so in "dir = Fd(next)" the dying temporary
    // closes it.
    Fd& operator=(Fd&& o) noexcept {
        std::swap(fd, o.fd);
        return *this;
    }
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

struct ZipCloser {
    decltype(&::zip_discard) discard;
    void operator()(zip_t* z) const { discard(z); }
};
struct FileCloser {
    decltype(&::zip_fclose) close;
    void operator()(zip_file_t* f) const { close(f); }
};

// DOS years count from 1980 and tm_year from 1900, hence the 80. Date 0x5821 gives year 44, month
// 1, day 1: 1 January 2024. Seconds are stored halved, so entry times are even. Out-of-range
// fields are normalised by mktime: date 0 becomes 30 November 1979.
time_t fromDos(uint16_t date, uint16_t time) {
    struct tm tm {};
    tm.tm_year = ((date >> 9) & 0x7F) + 80;
    tm.tm_mon = ((date >> 5) & 0x0F) - 1;
    tm.tm_mday = date & 0x1F;
    tm.tm_hour = (time >> 11) & 0x1F;
    tm.tm_min = (time >> 5) & 0x3F;
    tm.tm_sec = (time & 0x1F) * 2;
    // The DOS fields carry no zone; -1 leaves it to mktime to decide whether summer time applied.
    tm.tm_isdst = -1;
    return mktime(&tm);
}

// Keeps empty parts: "a//b" gives "a", "", "b", and "a/" gives "a", "". The caller drops them.
std::vector<std::string> splitParts(const std::string& name) {
    std::vector<std::string> parts;
    size_t i = 0;
    while (i <= name.size()) {
        const size_t j = std::min(name.find('/', i), name.size());
        parts.push_back(name.substr(i, j - i));
        i = j + 1;
    }
    return parts;
}

// What libzip reads: the archive from its first byte to the end record the
// engine's search chose, its comment cut off, so that end records forged in
// the comment are no candidates of libzip's own search.  A header whose name
// is flagged as UTF-8 but is not reads unflagged: libzip refuses the whole
// archive for it, and entries are taken by their place anyway.
class BoundedView {
public:
    // Both arguments are file positions. With start 100 and the 22-byte end record at 1000, the
    // view is 922 bytes long and its comment length sits at 920. The descriptor stays the
    // caller's.
    void bind(int fd, uint64_t start, uint64_t endRecord) {
        fd_ = fd;
        start_ = start;
        commentField_ = endRecord + kEndRecordSize - 2 - start;
        size_ = endRecord + kEndRecordSize - start;
    }
    /// Clears the UTF-8 flag of the headers at these file positions.
    void unflag(std::vector<uint64_t> flagBytes) {
        // Needs bind() first, for start_. The sorting is what lets handle() find the positions by
        // binary search.
        for (uint64_t& at : flagBytes) at -= start_;
        std::sort(flagBytes.begin(), flagBytes.end());
        flagBytes_ = std::move(flagBytes);
    }
    // libzip calls back through a plain function pointer, with the view's address as `self`; the
    // view must therefore stay in place while the archive is open.
    static zip_int64_t call(void* self, void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
        return static_cast<BoundedView*>(self)->handle(data, len, cmd);
    }

private:
    zip_int64_t handle(void* data, zip_uint64_t len, zip_source_cmd_t cmd);
    // Keeps the pair that libzip fetches afterwards with ZIP_SOURCE_ERROR.
    zip_int64_t fail(int zipError, int sysError) {
        error_[0] = zipError;
        error_[1] = sysError;
        return -1;
    }

    int fd_ = -1;
    uint64_t start_ = 0;
    uint64_t commentField_ = 0;  // the comment length, read as 0
    uint64_t size_ = 0;
    uint64_t pos_ = 0;
    int error_[2] = {0, 0};
    std::vector<uint64_t> flagBytes_;  // the high bytes of flag fields, in view positions
};

zip_int64_t BoundedView::handle(void* data, zip_uint64_t len, zip_source_cmd_t cmd) {
    switch (cmd) {
        case ZIP_SOURCE_OPEN:
            pos_ = 0;
            return 0;
        case ZIP_SOURCE_READ: {
            auto* out = static_cast<uint8_t*>(data);
            // pos_ never passes size_, so the difference cannot wrap; at the end n is 0, which
            // libzip takes as end of file.
            const uint64_t n = std::min<uint64_t>(len, size_ - pos_);
            for (uint64_t done = 0; done < n;) {
                const uint64_t at = pos_ + done;
                // Only the two bytes of the comment length lie from here on. As zeros they make
                // the end record finish exactly where the view does.
                if (at >= commentField_) {
                    std::fill(out + done, out + n, uint8_t{0});
                    break;
                }
                const uint64_t want = std::min<uint64_t>(n - done, commentField_ - at);
                const ssize_t got = pread(fd_, out + done, size_t(want), off_t(start_ + at));
                if (got < 0 && errno == EINTR) continue;
                if (got < 0) return fail(ZIP_ER_READ, errno);
                // The file has become shorter than the layout says; without this the loop would
                // never end.
                if (got == 0) return fail(ZIP_ER_READ, EIO);
                done += uint64_t(got);
            }
            // Patches the flag bytes that fall in this read: with pos_ 100 and n 10, positions 100
            // to 109. Going by position, it works however libzip splits its reads.
            for (auto it = std::lower_bound(flagBytes_.begin(), flagBytes_.end(), pos_);
                 it != flagBytes_.end() && *it < pos_ + n; ++it)
                out[*it - pos_] &= uint8_t(~(kUtf8Flag >> 8));
            pos_ += n;
            return zip_int64_t(n);
        }
        // Nothing to release: the view does not own the descriptor.
        case ZIP_SOURCE_CLOSE:
        case ZIP_SOURCE_FREE:
            return 0;
        case ZIP_SOURCE_STAT: {
            if (len < sizeof(zip_stat_t)) return fail(ZIP_ER_INVAL, 0);
            auto* st = static_cast<zip_stat_t*>(data);
            std::memset(st, 0, sizeof *st);
            st->index = ZIP_UINT64_MAX;
            // Only the size is marked as valid, so the other fields count as unknown.
            st->valid = ZIP_STAT_SIZE;
            st->size = size_;
            return sizeof(zip_stat_t);
        }
        case ZIP_SOURCE_ERROR:
            if (len < sizeof error_) return fail(ZIP_ER_INVAL, 0);
            std::memcpy(data, error_, sizeof error_);
            return sizeof error_;
        case ZIP_SOURCE_SEEK: {
            if (len < sizeof(zip_source_args_seek_t)) return fail(ZIP_ER_INVAL, 0);
            const auto* args = static_cast<const zip_source_args_seek_t*>(data);
            // An unknown whence gives -1 and is refused below.
            const int64_t base = args->whence == SEEK_SET   ? 0
                                 : args->whence == SEEK_CUR ? int64_t(pos_)
                                 : args->whence == SEEK_END ? int64_t(size_)
                                                            : -1;
            const int64_t to = base + args->offset;
            // The end itself is a legal position. With size_ 922, SEEK_END with -22 gives 900,
            // while +1 gives 923 and fails.
            if (base < 0 || to < 0 || uint64_t(to) > size_) return fail(ZIP_ER_INVAL, 0);
            pos_ = uint64_t(to);
            return 0;
        }
        case ZIP_SOURCE_TELL:
            return zip_int64_t(pos_);
        case ZIP_SOURCE_SUPPORTS:
            // Offers reading and seeking but no writing, which suits the read-only open in run().
            return ZIP_SOURCE_SUPPORTS_SEEKABLE;
        default:
            return fail(ZIP_ER_OPNOTSUPP, 0);
    }
}

// Serves a single command: run() does the preparation and the checks, then passes each selected
// entry to extractOne(), which uses decode() for the data. An entry's index is the same in
// layout_.items, listed_, shown_ and libzip.
class Reader {
public:
    explicit Reader(const UnzipCmd& cmd)
        : cmd_(cmd), report_(cmd.callback, cmd.handle, cmd.verbose || cmd.trace) {}
    uint32_t run();

private:
    // The path parts to write, or empty when the name is refused.
    // A "\" separates folders only in names not made on Unix.
    std::vector<std::string> safeParts(const std::string& raw, bool dir, bool unixName);
    bool extractOne(size_t index, const ArchiveItem& item, const std::string& shown);
    // The names that masks are matched against, and those the entries are
    // reported and written under (in the file system's spelling).
    void nameEntries();
    Fd enterFolders(const std::vector<OsPath>& parts, size_t count);
    bool decode(size_t index, const ArchiveItem& item, int out);

    // A reference, so the command has to outlive the reader.
    const UnzipCmd& cmd_;
    // Must stay ahead of lib_, whose initialiser writes into it.
    std::string libError_;
    const ZipApi* lib_ = zipApi(libError_);
    BackendReport report_;
    ArchiveLayout layout_;
    std::string archive_;  // as messages name it
    std::vector<std::string> listed_, shown_;
    bool listedByEngine_ = false;  // listed_ holds the engine's names
    Fd archiveFd_;
    BoundedView view_;
    // Declared last so that it is destroyed first, while view_ and archiveFd_, which it reads
    // through, still exist. Without the library the deleter's pointer is null, but unique_ptr does
    // not call it for a null archive.
    std::unique_ptr<zip_t, ZipCloser> zip_{nullptr, ZipCloser{lib_ ? lib_->zip_discard : nullptr}};
};

// "./docs//a.txt" comes out as "docs", "a.txt", or as "a.txt" alone without dirNames. Each refusal
// is reported here, so callers need not do it again.
std::vector<std::string> Reader::safeParts(const std::string& raw, bool dir, bool unixName) {
    std::string name = raw;
    if (!unixName) std::replace(name.begin(), name.end(), '\\', '/');
    auto refuse = [&](const char* why) {
        report_.failure(kErrName, raw + ": unsafe entry name (" + why + "), not extracted");
        return std::vector<std::string>{};
    };
    if (name.empty() || name == "/") return refuse("empty");
    if (name[0] == '/') return refuse("absolute");
    if (name.size() >= 2 && name[1] == ':') return refuse("drive");
    if (dir && name.back() == '/') name.pop_back();
    std::vector<std::string> parts = splitParts(name);
    for (const auto& p : parts) {
        // Checked before folder names are dropped, so "../a.txt" is refused even when only "a.txt"
        // would be used.
        if (p == "..") return refuse("parent folder");
        // System calls end a name at its first zero byte, so the name written would differ from
        // the one checked.
        if (p.find('\0') != std::string::npos) return refuse("zero byte");
    }
    parts.erase(std::remove_if(parts.begin(), parts.end(),
                               [](const std::string& p) { return p.empty() || p == "."; }),
                parts.end());
    if (parts.empty()) return refuse("empty");
    if (!cmd_.dirNames) parts.erase(parts.begin(), parts.end() - 1);
    return parts;
}

// Opens each part relative to the folder before it and creates those that are missing. The
// returned descriptor fixes the folder for the later stat, create and rename, even if its path
// changes meanwhile. A count of 0 gives the current folder; on failure fd is -1 and the caller
// reports errno.
Fd Reader::enterFolders(const std::vector<OsPath>& parts, size_t count) {
    Fd dir(os::open(pathToUtf8("."), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    for (size_t i = 0; i < count && dir.fd >= 0; ++i) {
        int next = os::openat(dir.fd, parts[i], O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT) {
            // EEXIST is no failure: another process may have made the folder since the first open.
            // The second open applies the same flags to whatever is there now.
            if (os::mkdirat(dir.fd, parts[i], 0755) != 0 && errno != EEXIST) return Fd();
            next = os::openat(dir.fd, parts[i], O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        dir = Fd(next);
    }
    return dir;
}

// Inflates one entry into `out`, or only checks it when `out` is -1. True means that the data ran
// to their end without an error from libzip, which compares the CRC there, and that their length
// is the declared one.
bool Reader::decode(size_t index, const ArchiveItem& item, int out) {
    const auto& h = item.entry.header;
    std::unique_ptr<zip_file_t, FileCloser> f(
        lib_->zip_fopen_index(zip_.get(), zip_uint64_t(index), 0), FileCloser{lib_->zip_fclose});
    if (!f) {
        const int ze = lib_->zip_error_code_zip(lib_->zip_get_error(zip_.get()));
        if (ze == ZIP_ER_WRONGPASSWD)
            report_.failure(kErrPassword, shown_[index] + ": wrong password");
        else if (ze == ZIP_ER_NOPASSWD)
            report_.failure(kErrPassword, shown_[index] + ": encrypted, no password given");
        else if (ze == ZIP_ER_COMPNOTSUPP || ze == ZIP_ER_ENCRNOTSUPP)
            report_.failure(kErrUnsupported, shown_[index] + ": method not supported");
        else
            report_.failure(kErrCorrupt, shown_[index] + ": " + lib_->zip_strerror(zip_.get()));
        // The error is kept in the archive handle, which all entries share.
        lib_->zip_error_clear(zip_.get());
        return false;
    }
    std::vector<char> buf(kChunk);
    uint64_t total = 0;
    for (;;) {
        const zip_int64_t n = lib_->zip_fread(f.get(), buf.data(), buf.size());
        if (n < 0) {
            // A wrong password passes the check byte one time in 256; what
            // follows fails as a CRC or a deflate error.
            const int ze = lib_->zip_error_code_zip(lib_->zip_file_get_error(f.get()));
            // Bit 0 of the flags marks an encrypted entry. On other entries the same error codes
            // mean damaged data.
            const bool password = (h.flags & 1) && (ze == ZIP_ER_CRC || ze == ZIP_ER_ZLIB ||
                                                    ze == ZIP_ER_COMPRESSED_DATA);
            report_.failure(
                password ? kErrPassword : kErrCorrupt,
                shown_[index] + (password
                                     ? ": wrong password (the data do not decode)"
                                     : ": corrupt data (" +
                                           std::string(lib_->zip_file_strerror(f.get())) + ")"));
            return false;
        }
        if (n == 0) break;
        total += uint64_t(n);
        // Tested before the chunk is written, so no more than the declared size reaches the disk.
        // The space and ratio checks in run() count on that, as they know only declared sizes.
        if (total > h.uncompressedSize) {
            report_.failure(kErrCorrupt, shown_[index] +
                                             ": corrupt, inflates past its declared size of " +
                                             std::to_string(h.uncompressedSize) + " bytes");
            return false;
        }
        // write() may take only part of the chunk; the loop goes on from `done`.
        for (zip_int64_t done = 0; out >= 0 && done < n;) {
            const ssize_t w = ::write(out, buf.data() + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) {
                report_.failure(kErrWrite, shown_[index] + ": " + std::strerror(errno));
                return false;
            }
            done += w;
        }
        // The callback asked to stop. No failure is reported here, since run() reports the stop
        // once for the whole call.
        if (report_.update(uint32_t(n))) return false;
    }
    if (total != h.uncompressedSize) {
        report_.failure(kErrCorrupt, shown_[index] + ": corrupt, shorter than its declared size");
        return false;
    }
    return true;
}

void Reader::nameEntries() {
    for (const auto& item : layout_.items) listed_.push_back(item.entry.name);
    shown_ = listed_;
    if (!cmd_.listNames) return;
    std::vector<DirectoryEntry> entries;
    for (const auto& item : layout_.items) entries.push_back(item.entry);
    std::vector<std::string> listed = cmd_.listNames(entries);
    // Names are paired with entries by index, so a list of another length is ignored and the
    // stored names stay in use.
    if (listed.size() != entries.size()) return;
    listed_ = std::move(listed);
    listedByEngine_ = true;
    for (size_t i = 0; i < listed_.size(); ++i) {
        const auto& h = layout_.items[i].entry.header;
        // A name neither flagged nor made on Unix is written as it lists.
        if (!(h.flags & kUtf8Flag) && h.hostSystem != kHostUnix)
            shown_[i] = pathToUtf8(listed_[i]).bytes();
    }
}

// Returns true only for an entry that counts as handled. False covers failures, which are
// reported, and also ordinary skips, such as a file that is not newer.
bool Reader::extractOne(size_t index, const ArchiveItem& item, const std::string& shown) {
    const auto& h = item.entry.header;
    const std::string& raw = shown;
    const bool unixName = h.hostSystem == kHostUnix;
    const bool dir = !raw.empty() && (raw.back() == '/' || (!unixName && raw.back() == '\\'));
    // For Unix entries the upper 16 bits hold the st_mode: 0x81A40000 gives 0100644, a regular
    // file with mode 0644. For other hosts they are ignored.
    const uint32_t unixMode = h.hostSystem == 3 ? (h.externalAttributes >> 16) : 0;
    // Stands ahead of the test branch, so links fail when testing too.
    if ((unixMode & S_IFMT) == S_IFLNK) {
        report_.failure(kErrName, raw + ": symbolic link entries are not created");
        return false;
    }
    if ((h.flags & 1) && (!cmd_.password || cmd_.password->empty())) {
        report_.failure(kErrPassword, raw + ": encrypted, no password given");
        return false;
    }
    if (cmd_.test) {
        if (dir) return true;
        return decode(index, item, -1);
    }
    // With folder names dropped there is nothing to create for a folder entry.
    if (dir && !cmd_.dirNames) return false;
    // The stored bytes name the file as they are.
    std::vector<OsPath> parts;
    for (const std::string& part : safeParts(raw, dir, unixName))
        parts.push_back(pathToUtf8(pathFromUtf8(part)));
    // safeParts() has already reported the reason.
    if (parts.empty()) return false;
    // "a/b/c.txt" enters a and b; the folder entry "a/b/" enters both as well, and that is what
    // creates it.
    Fd parent = enterFolders(parts, dir ? parts.size() : parts.size() - 1);
    if (parent.fd < 0) {
        report_.failure(kErrWrite,
                        raw + ": cannot enter its folder (" + std::strerror(errno) + ")");
        return false;
    }
    if (dir) return true;
    const OsPath& leaf = parts.back();
    const time_t entryTime = fromDos(h.date, h.time);
    struct stat st {};
    // A link of this name is examined itself, not its target; the rename below would replace the
    // link.
    if (os::fstatat(parent.fd, leaf, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        // DOS times have two-second steps. A file of second 11 may be stored as 12, and 12 > 11 +
        // 1 is false, so rounding up alone does not make the entry newer.
        const bool newer = entryTime > st.st_mtime + 1;
        // These two decide before `overwrite` does: a newer entry replaces the file without it,
        // and an older one is skipped in spite of it.
        if (cmd_.update || cmd_.freshen) {
            if (!newer) return false;
        } else if (!cmd_.overwrite) {
            report_.status(raw + ": exists, skipped");
            return false;
        }
        // A rename cannot put a file in place of a folder; this finds out before anything is
        // decoded.
        if (S_ISDIR(st.st_mode)) {
            report_.failure(kErrWrite, raw + ": a folder of that name exists");
            return false;
        }
    } else if (cmd_.freshen && !cmd_.update) {
        // Freshen alone only replaces existing files; together with update, new ones are written
        // too.
        return false;
    }
    uint8_t rnd[6];
    if (getrandom(rnd, sizeof rnd, 0) != ssize_t(sizeof rnd)) return false;
    char tmp[32];
    std::snprintf(tmp, sizeof tmp, ".zorv%02x%02x%02x%02x%02x%02x", rnd[0], rnd[1], rnd[2], rnd[3],
                  rnd[4], rnd[5]);
    // Created in the target's own folder, so the rename stays within one file system. O_EXCL fails
    // if the name is taken, and 0600 keeps other users out until the final mode is set.
    Fd out(os::openat(parent.fd, pathToUtf8(tmp),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (out.fd < 0) {
        report_.failure(kErrWrite, raw + ": " + std::strerror(errno));
        return false;
    }
    bool ok = decode(index, item, out.fd);
    if (ok) {
        // Only the permission bits are taken over; set-user-ID and the like are dropped. Without
        // any, the DOS read-only bit chooses between 0444 and 0644.
        mode_t mode = unixMode & 0777;
        if (mode == 0) mode = (h.externalAttributes & 1) ? 0444 : 0644;
        fchmod(out.fd, mode);
        // The modification time is what a later update compares with, so the same entry is then
        // not newer.
        const struct timespec ts[2] = {{entryTime, 0}, {entryTime, 0}};
        futimens(out.fd, ts);
        // Mode and times are set before this step. The rename replaces an existing file at once,
        // and if it fails the old one remains.
        if (os::renameat(parent.fd, pathToUtf8(tmp), parent.fd, leaf) != 0) {
            report_.failure(kErrWrite, raw + ": " + std::strerror(errno));
            ok = false;
        }
    }
    if (!ok) os::unlinkat(parent.fd, pathToUtf8(tmp), 0);
    return ok;
}

// All checks on the archive as a whole come before the first entry is written; each that fails
// reports its reason and returns 0.
uint32_t Reader::run() {
    archive_ = cmd_.shownArchive.empty() ? cmd_.archive.bytes() : cmd_.shownArchive;
    if (cmd_.password && cmd_.password->size() > kMaxPassword) {
        report_.failure(kErrPassword, "The password is longer than 256 characters");
        return 0;
    }
    {
        Fd fd(os::open(cmd_.archive, O_RDONLY | O_CLOEXEC));
        if (fd.fd < 0) {
            report_.failure(kErrOpen, archive_ + ": " + std::strerror(errno));
            return 0;
        }
        // The layout and libzip's view use the same descriptor, so both see one file even if the
        // path is replaced in between.
        layout_ = readArchiveLayout(fd.fd);
        archiveFd_ = std::move(fd);
    }
    if (!layout_.error.empty()) {
        report_.failure(kErrCorrupt, archive_ + ": " + layout_.error);
        return 0;
    }
    if (!lib_) {
        report_.failure(kErrOpen, archive_ + ": " + libError_);
        return 0;
    }
    zip_error_t err;
    lib_->zip_error_init(&err);
    view_.bind(archiveFd_.fd, layout_.shift, layout_.endRecord);
    {
        std::vector<uint64_t> wrongFlags;
        uint64_t header = layout_.directoryStart;
        for (const auto& item : layout_.items) {
            const auto& e = item.entry;
            if ((e.header.flags & kUtf8Flag) && !validUtf8(e.name)) {
                // The flags are at offset 8 of a central header and 6 of a local one, low byte
                // first, so their high bytes are at 9 and 7. A central header at 5000 gives 5009.
                wrongFlags.push_back(header + 9);
                wrongFlags.push_back(item.start + 7);
            }
            // Advances past every header, flagged or not, to keep `header` in step with the items.
            header += e.header.totalSize();
        }
        view_.unflag(std::move(wrongFlags));
    }
    zip_source_t* src = lib_->zip_source_function_create(&BoundedView::call, &view_, &err);
    if (src) {
        zip_.reset(lib_->zip_open_from_source(src, ZIP_RDONLY, &err));
        // libzip takes over the source only when the open succeeds.
        if (!zip_) lib_->zip_source_free(src);
    }
    if (!zip_) {
        report_.failure(kErrCorrupt, archive_ + ": " + lib_->zip_error_strerror(&err));
        lib_->zip_error_fini(&err);
        return 0;
    }
    lib_->zip_error_fini(&err);
    if (cmd_.password && !cmd_.password->empty())
        lib_->zip_set_default_password(zip_.get(), cmd_.password->c_str());
    // Entries are opened by their index in layout_, so both readings of the directory must have
    // the same number of them.
    if (lib_->zip_get_num_entries(zip_.get(), 0) != zip_int64_t(layout_.items.size())) {
        report_.failure(kErrCorrupt, archive_ + ": the directory does not read consistently");
        return 0;
    }

    nameEntries();
    std::vector<size_t> selected;
    const std::vector<bool> chosen = selectEntries(maskTexts(cmd_.files, listedByEngine_), listed_);
    for (size_t i = 0; i < chosen.size(); ++i)
        if (chosen[i]) selected.push_back(i);
    // Entries sharing bytes are refused: one set of bytes inflated many times.
    std::vector<char> refused(layout_.items.size(), 0);
    {
        std::vector<size_t> order(layout_.items.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        // Sorting by start lets each entry be compared with the one before it: with bytes 0 to 100
        // and 60 to 160, 60 < 100 refuses both. This covers unselected entries as well.
        std::sort(order.begin(), order.end(), [&](size_t a, size_t b) {
            return layout_.items[a].start < layout_.items[b].start;
        });
        for (size_t k = 1; k < order.size(); ++k) {
            const auto& a = layout_.items[order[k - 1]];
            const auto& b = layout_.items[order[k]];
            if (b.start < a.end) {
                refused[order[k - 1]] = refused[order[k]] = 1;
                report_.failure(kErrBomb, shown_[order[k]] + ": overlaps " + shown_[order[k - 1]] +
                                              " (bytes " + std::to_string(b.start) + " < " +
                                              std::to_string(a.end) + "), not extracted");
            }
        }
    }
    uint64_t declared = 0, compressed = 0;
    for (size_t i : selected) {
        declared += layout_.items[i].entry.header.uncompressedSize;
        compressed += layout_.items[i].entry.header.compressedSize;
    }
    // A test writes nothing, so neither limit applies to it.
    if (!cmd_.test) {
        uint64_t ratio = 1000;
        const std::string setting = Settings::instance().value("Zip", "MaxExtractRatio");
        // Text that is not a number reads as 0 and leaves the default of 1000.
        if (!setting.empty() && std::atoll(setting.c_str()) > 0)
            ratio = uint64_t(std::atoll(setting.c_str()));
        struct statvfs vfs {};
        // If the free space cannot be found out, this check is passed over.
        if (os::statvfs(pathToUtf8("."), &vfs) == 0 &&
            declared > uint64_t(vfs.f_bavail) * vfs.f_frsize) {
            report_.failure(kErrBomb, archive_ + ": the selection declares " +
                                          std::to_string(declared) + " bytes, more than the " +
                                          std::to_string(uint64_t(vfs.f_bavail) * vfs.f_frsize) +
                                          " bytes free; nothing extracted");
            return 0;
        }
        // At ratio 1000, 100,000 compressed bytes allow 100,000,000 declared ones, so 209,715,200
        // are refused; 300,000 compressed bytes would allow them.
        if (declared > kRatioFloor && declared > ratio * compressed) {
            report_.failure(kErrBomb, archive_ + ": the selection declares " +
                                          std::to_string(declared) + " bytes from " +
                                          std::to_string(compressed) + " compressed, more than " +
                                          std::to_string(ratio) + " times; nothing extracted");
            return 0;
        }
    }
    // If the first call asks to stop, the second is not made. The loop then ends at once and the
    // stop is reported below.
    const bool stopNow =
        report_.totalFiles(uint32_t(selected.size())) || report_.totalSize(uint32_t(declared));
    uint32_t handled = 0;
    for (size_t i : selected) {
        if (stopNow) break;
        const auto& item = layout_.items[i];
        if (report_.newFile(shown_[i], item.entry.header.uncompressedSize)) break;
        // An overlapping entry is still announced to the callback but is neither extracted nor
        // counted.
        if (!refused[i] && extractOne(i, item, shown_[i])) ++handled;
        if (report_.stopped() || report_.end()) break;
    }
    // Files finished before the stop stay in place and are in the count.
    if (report_.stopped())
        report_.failure(kErrStopped,
                        archive_ + ": stopped after " + std::to_string(handled) + " files");
    return handled;
}

}  // namespace

uint32_t UnzDllExec(const UnzipCmd& cmd) {
    Reader reader(cmd);
    return reader.run();
}

}  // namespace zorv::zipdll
