// The zip backend: adds files to an archive or deletes entries from it.  The
// new archive is written to a private temporary file and renamed over the
// old one only when it is complete.

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <map>
#include <memory>

#include "platform/runtime/os_files.h"
#include "platform/zipdll/archive_layout.h"
#include "platform/zipdll/backend_report.h"
#include "platform/zipdll/traditional_crypt.h"
#include "platform/zipdll/zip_commands.h"

namespace zorv::zipdll {
namespace {

// Positions up to this limit fit the 32-bit offset and size fields, so the narrowing casts of
// out_->pos() lose nothing in an archive that finish() accepts. Output only notes when the limit
// is passed; streamFile() and finish() turn that into an error.
constexpr uint64_t kArchiveLimit = 0x7FFFFFFF;
constexpr size_t kChunk = 256 * 1024;

// Sole owner of a descriptor, closed on destruction; -1 means none. Copying is deleted because two
// owners would close the same number twice, the second time perhaps after it was given to another
// file.
struct Fd {
    int fd = -1;
    Fd() = default;
    explicit Fd(int f) : fd(f) {}
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// A "\\" between folders becomes "/".
OsPath slashes(const OsPath& path) {
    // Cuts the path at each backslash and joins the pieces with "/", so "a\b\c.txt" becomes
    // "a/b/c.txt". A path without a backslash skips the loop and comes back whole through the last
    // substr.
    OsPath out;
    size_t from = 0;
    for (size_t at; (at = path.bytes().find('\\', from)) != std::string::npos; from = at + 1)
        out = out + path.substr(from, at - from) + pathToUtf8("/");
    return out + path.substr(from);
}

bool hasWildcard(const std::string& s) {
    return s.find_first_of("*?") != std::string::npos;
}

// Packs local time as the DOS date in the high 16 bits and the DOS time in the low 16, so two
// values compare in time order as plain integers. For example 2024-03-05 14:30:10 gives date
// 0x5865 and time 0x73C5, together 0x586573C5. Seconds are halved, so an odd second is lost.
uint32_t dosDateTime(time_t t) {
    struct tm tm {};
    localtime_r(&t, &tm);
    // The year field counts from 1980 and cannot hold an earlier one, so older times become 1
    // January 1980, 00:00.
    if (tm.tm_year < 80) return (1 << 21) | (1 << 16);
    return uint32_t(tm.tm_year - 80) << 25 | uint32_t(tm.tm_mon + 1) << 21 |
           uint32_t(tm.tm_mday) << 16 | uint32_t(tm.tm_hour) << 11 | uint32_t(tm.tm_min) << 5 |
           uint32_t(tm.tm_sec / 2);
}

// The inverse of dosDateTime(), to a two-second grain.
time_t fromDos(uint32_t dt) {
    struct tm tm {};
    tm.tm_year = int((dt >> 25) & 0x7F) + 80;
    tm.tm_mon = int((dt >> 21) & 0x0F) - 1;
    tm.tm_mday = int((dt >> 16) & 0x1F);
    tm.tm_hour = int((dt >> 11) & 0x1F);
    tm.tm_min = int((dt >> 5) & 0x3F);
    tm.tm_sec = int(dt & 0x1F) * 2;
    // The packed value does not say whether summer time applied; -1 lets mktime work it out for
    // that date. A 0 would shift summer times by an hour.
    tm.tm_isdst = -1;
    return mktime(&tm);
}

// The name to be stored: leading "/" and drive parts removed, "." dropped and
// ".." resolved against the folder in front of it ("sub/../a.txt" is
// "a.txt"); a ".." with nothing in front of it is dropped.
// `path` has "/" between its folders: a "\" in it belongs to a name.
std::string storedName(const std::string& path, bool junkDirs, bool forceDos) {
    std::string p = path;
    if (p.size() >= 2 && std::isalpha(static_cast<unsigned char>(p[0])) && p[1] == ':')
        p.erase(0, 2);
    std::vector<std::string> parts;
    size_t i = 0;
    // The bound includes p.size() so that the part after the last "/" is handled too. Leading,
    // doubled and trailing slashes give empty parts, which are dropped, so "/a//b/" yields "a/b".
    // A path such as "/" or "." yields an empty name, which addSource() rejects.
    while (i <= p.size()) {
        const size_t j = std::min(p.find('/', i), p.size());
        std::string part = p.substr(i, j - i);
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        i = j + 1;
    }
    // Only the last part stays, so "docs/old/a.txt" is stored as "a.txt". Files from different
    // folders can then collide, which addSource() reports.
    if (junkDirs && !parts.empty()) parts.erase(parts.begin(), parts.end() - 1);
    std::string out;
    for (auto& part : parts) {
        if (forceDos) {
            // Cuts each part, folders included, to eight characters, a dot and three more, in
            // upper case. Only the last dot starts the extension: "archive.backup.txt" has the
            // base "archive.", whose dot becomes "_", and ends as "ARCHIVE_.TXT".
            const size_t dot = part.rfind('.');
            std::string base = part.substr(0, std::min(dot, part.size())).substr(0, 8);
            std::replace(base.begin(), base.end(), '.', '_');
            std::string ext = dot == std::string::npos ? "" : part.substr(dot + 1, 3);
            part = base + (ext.empty() ? "" : "." + ext);
            for (char& c : part) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
        if (!out.empty()) out += '/';
        out += part;
    }
    return out;
}

// The file that `path` names once its symbolic links are followed: the new
// archive replaces it, and the links stay (as zip does).
OsPath linkTarget(const OsPath& path) {
    OsPath p = path;
    // The hop limit ends a circle of links, which would otherwise loop forever. A path that does
    // not exist is returned as it stands, so a link to a file not yet there leads to that file
    // being created and the link stays.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (os::lstat(p, &st) != 0 || !S_ISLNK(st.st_mode)) return p;
        OsPath next = os::readlink(p);
        if (next.empty()) return p;
        const size_t slash = p.bytes().rfind('/');
        // A relative link counts from the folder that holds it: "/x/link" pointing to "y/a.zip"
        // becomes "/x/y/a.zip". An absolute link replaces the path entirely.
        if (next.bytes()[0] != '/' && slash != std::string::npos)
            next = p.substr(0, slash + 1) + next;
        p = next;
    }
    return p;
}

bool isAscii(const std::string& s) {
    return std::all_of(s.begin(), s.end(),
                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The UTF-8 flag promises UTF-8: other names are stored as their bytes, unflagged.
uint16_t nameFlag(const std::string& name) {
    // Pure ASCII names stay unflagged as well, since their bytes read the same either way.
    return !isAscii(name) && validUtf8(name) ? kUtf8Flag : 0;
}

// A source picked for the archive.
struct Source {
    OsPath path;
    std::string name;  // stored name; folders end in "/"
    struct stat st {};
    bool dir = false;
};

// Buffered output with its position.
class Output {
public:
    // Takes a descriptor it does not own; Writer's outFd_ closes it. Bytes gather in the buffer
    // and reach the file in pieces of about 1 MiB, so a true result from write() may only mean
    // that the data was buffered and a disk error can show up in a later call.
    explicit Output(int fd) : fd_(fd) { buffer_.reserve(1 << 20); }
    bool write(const void* data, size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        // pos_ counts buffered bytes too, so it is the logical end of the archive and serves
        // directly as the offset of the next header.
        pos_ += n;
        if (pos_ > kArchiveLimit) tooLarge_ = true;
        buffer_.insert(buffer_.end(), p, p + n);
        return buffer_.size() < (1 << 20) || flush();
    }
    bool flush() {
        size_t done = 0;
        while (done < buffer_.size()) {
            const ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
            // A signal may interrupt the call before anything is written; that is a retry and not
            // a failure. Short writes are covered by advancing `done`.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return failed_ = true, false;
            done += size_t(n);
        }
        buffer_.clear();
        // failed_ is sticky: once a write, truncation or patch has failed, later flushes report
        // false even if their own bytes got out.
        return !failed_;
    }
    // Back to `pos`, dropping what follows.
    bool rewind(uint64_t pos) {
        // The buffer must be emptied first, since `pos` may lie in bytes that are not yet in the
        // file.
        if (!flush()) return false;
        // ftruncate leaves the file offset where it was, so without the seek the next write would
        // leave a gap of zero bytes.
        if (ftruncate(fd_, off_t(pos)) != 0 || lseek(fd_, off_t(pos), SEEK_SET) < 0)
            return failed_ = true, false;
        pos_ = pos;
        tooLarge_ = pos_ > kArchiveLimit;
        return true;
    }
    // Overwrites bytes already produced, once they are flushed to the file. pwrite does not move
    // the file offset, so later output still goes to the end and pos_ stays as it is.
    bool patch(uint64_t pos, const void* data, size_t n) {
        if (!flush()) return false;
        if (pwrite(fd_, data, n, off_t(pos)) != ssize_t(n)) return failed_ = true, false;
        return true;
    }
    uint64_t pos() const { return pos_; }
    bool failed() const { return failed_; }
    bool tooLarge() const { return tooLarge_; }

private:
    int fd_;
    uint64_t pos_ = 0;
    bool failed_ = false;
    bool tooLarge_ = false;
    std::vector<uint8_t> buffer_;
};

// Does one command through run(). Old entries are copied as raw bytes and sources compressed into
// out_, while central_ collects their directory headers for finish() to write last. Methods that
// return false usually leave the reason in error_; where it is empty, run() falls back on errno.
class Writer {
public:
    explicit Writer(const ZipCmd& cmd)
        : cmd_(cmd), report_(cmd.callback, cmd.handle, cmd.verbose || cmd.trace) {
        // Negative window bits select raw deflate without the zlib header and checksum, as zip
        // entries hold it. The stream is set up once and reset for each deflated file.
        deflateInit2(&z_, int(std::min<uint32_t>(cmd.level, 9)), Z_DEFLATED, -MAX_WBITS, 8,
                     Z_DEFAULT_STRATEGY);
    }
    ~Writer() {
        deflateEnd(&z_);
        // tempPath_ is cleared only after a successful rename, so each early return from run()
        // removes the unfinished archive here.
        if (!tempPath_.empty()) os::unlink(tempPath_);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    uint32_t run();

private:
    bool openOld();
    void collect(const OsPath& arg);
    void addSource(const OsPath& path, const struct stat& st);
    void walk(const OsPath& dir, const std::string& mask);
    bool copyRaw(const ArchiveItem& item);
    bool compress(const Source& src);
    bool streamFile(const Source& src, uint16_t method, TraditionalCrypt* crypt, uint32_t& crc,
                    uint64_t& compressed, uint64_t& size, struct stat& opened);
    bool finish(uint32_t count);
    bool openTemp(const OsPath& dir);
    bool replaceTarget(mode_t mode);
    void exclude(const struct stat& st) { excluded_.emplace_back(st.st_dev, st.st_ino); }
    bool excluded(const struct stat& st) const {
        return std::find(excluded_.begin(), excluded_.end(), std::pair(st.st_dev, st.st_ino)) !=
               excluded_.end();
    }
    uint32_t fail(int32_t code, const std::string& text) {
        report_.failure(code, text);
        return 0;
    }

    // A reference, so the command must outlive the writer.
    const ZipCmd& cmd_;
    BackendReport report_;
    z_stream z_{};
    ArchiveLayout old_;
    Fd oldFd_;
    bool haveOld_ = false;
    std::vector<Source> sources_;
    // Index into sources_ by stored name; it keeps two sources from getting the same name.
    std::map<std::string, size_t> sourceByName_;
    std::unique_ptr<Output> out_;
    Fd outFd_;
    OsPath tempPath_;    // removed with the writer unless it became the archive
    OsPath target_;      // the archive's file, its links followed
    std::string shown_;  // the archive as messages name it
    std::vector<std::pair<dev_t, ino_t>> excluded_;               // never a source
    std::vector<std::pair<CentralHeader, std::string>> central_;  // header, name + extra + comment
    std::map<const Source*, MovedSource> stored_;                 // sources as they were read
    // The latest packed DOS time among the entries kept and added; run() gives it to the archive
    // when zipTime is set.
    uint32_t newest_ = 0;
    bool quietPass_ = false;  // a second pass over a file already reported
    // The text "stopped" is also a signal: run() compares for exactly this word to report
    // kErrStopped in place of kErrWrite, so each place that ends on the user's request must use it
    // unchanged.
    std::string error_;
};

bool Writer::openOld() {
    oldFd_.fd = os::open(cmd_.archive, O_RDONLY | O_CLOEXEC);
    if (oldFd_.fd < 0) {
        // No file yet is no error: haveOld_ stays false and a new archive is made.
        if (errno == ENOENT) return true;
        error_ = shown_ + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    // An empty file counts as no archive, but its descriptor stays open, so run() still excludes
    // the file from the sources and takes over its permissions.
    if (fstat(oldFd_.fd, &st) == 0 && st.st_size == 0) return true;
    old_ = readArchiveLayout(oldFd_.fd);
    if (!old_.error.empty()) {
        error_ = shown_ + ": " + old_.error;
        return false;
    }
    haveOld_ = true;
    return true;
}

void Writer::addSource(const OsPath& path, const struct stat& st) {
    Source s;
    s.path = path;
    s.st = st;
    s.dir = S_ISDIR(st.st_mode);
    s.name = storedName(path.bytes(), cmd_.junkDirNames != 0, cmd_.forceDos != 0);
    if (s.dir) {
        // With junked folder names a folder entry would have nothing to hold, and a folder such as
        // "." or "/" has an empty stored name.
        if (cmd_.noDirEntries || cmd_.junkDirNames || s.name.empty()) return;
        s.name += '/';
    }
    if (s.name.empty()) return;
    // Refused here before any reading; streamFile() checks again, because a file can grow in the
    // meantime.
    if (!s.dir && uint64_t(st.st_size) >= 0x100000000ull) {
        report_.failure(kErrTooLarge, path.bytes() + ": files of 4 GiB or more cannot be stored");
        return;
    }
    if (const auto it = sourceByName_.find(s.name); it != sourceByName_.end()) {
        // The first source with a stored name wins. The same path given twice is dropped quietly,
        // while a different file is reported, for example "x/a.txt" and "y/a.txt" with folder
        // names junked.
        if (sources_[it->second].path != s.path)
            report_.failure(kErrName, path.bytes() + ": skipped, its stored name " + s.name +
                                          " is that of " + sources_[it->second].path.bytes());
        return;
    }
    sourceByName_[s.name] = sources_.size();
    sources_.push_back(std::move(s));
}

void Writer::walk(const OsPath& dir, const std::string& mask) {
    std::unique_ptr<DIR, int (*)(DIR*)> d(os::opendir(dir.empty() ? pathToUtf8(".") : dir),
                                          closedir);
    if (!d) return;
    std::vector<OsPath> names;
    while (const auto e = os::readdir(d.get())) {
        const std::string& n = e->name.bytes();
        if (n == "." || n == "..") continue;
        if (!cmd_.system && n[0] == '.') continue;
        names.push_back(e->name);
    }
    // Directory order depends on the file system; sorting gives the archive a repeatable order.
    std::sort(names.begin(), names.end());
    for (const auto& n : names) {
        const OsPath path = dir / n;
        struct stat lst {
        }, st{};
        // lstat looks at the entry itself, so a link to a folder does not count as a folder here.
        // It then fails the S_ISREG test below, which keeps the recursion out of circles made by
        // links.
        if (os::lstat(path, &lst) != 0 || excluded(lst)) continue;
        if (S_ISDIR(lst.st_mode)) {
            if (!cmd_.recurse) continue;
            // The mask is not applied to folders, only to the files in them. The folder goes in
            // before its contents, an order that the deletion in run() relies on when it goes
            // backwards.
            addSource(path, lst);
            walk(path, mask);
            continue;
        }
        // Links to regular files are followed and stored as the file they lead to. The second
        // excluded() test catches a link to the archive or to the temporary file.
        if (os::stat(path, &st) != 0 || !S_ISREG(st.st_mode) || excluded(st)) continue;
        if (matchesMask(mask, n.bytes())) addSource(path, st);
    }
}

void Writer::collect(const OsPath& arg) {
    const OsPath path = slashes(arg);
    if (hasWildcard(path.bytes())) {
        const size_t slash = path.bytes().rfind('/');
        const OsPath dir =
            slash == std::string::npos ? OsPath() : path.substr(0, std::max<size_t>(slash, 1));
        walk(dir, path.bytes().substr(slash == std::string::npos ? 0 : slash + 1));
        return;
    }
    struct stat st {};
    // An argument named outright is followed through links, even to a folder, and is taken even if
    // its name starts with a dot; walk() is stricter on both points.
    if (os::stat(path, &st) != 0) {
        report_.failure(kErrOpen, "File not found: " + arg.bytes());
        return;
    }
    if (excluded(st)) return;
    if (S_ISDIR(st.st_mode)) {
        addSource(path, st);
        if (cmd_.recurse) walk(path, "*");
    } else if (S_ISREG(st.st_mode)) {
        addSource(path, st);
    }
}

bool Writer::copyRaw(const ArchiveItem& item) {
    CentralHeader h = item.entry.header;
    // Copies the entry's bytes as they are, with no unpacking. Only the header offset changes,
    // since entries dropped or replaced earlier shift the ones behind them.
    const uint64_t newStart = out_->pos();
    std::vector<uint8_t> buf(kChunk);
    for (uint64_t pos = item.start; pos < item.end;) {
        const size_t n = size_t(std::min<uint64_t>(kChunk, item.end - pos));
        if (pread(oldFd_.fd, buf.data(), n, off_t(pos)) != ssize_t(n)) {
            error_ = "cannot read " + item.entry.name;
            return false;
        }
        if (!out_->write(buf.data(), n)) return false;
        pos += n;
    }
    h.localHeaderOffset = uint32_t(newStart);
    newest_ = std::max(newest_, uint32_t(h.date) << 16 | h.time);
    central_.emplace_back(h, std::string());  // the caller puts name, extra and comment
    return true;
}

bool Writer::streamFile(const Source& src, uint16_t method, TraditionalCrypt* crypt, uint32_t& crc,
                        uint64_t& compressed, uint64_t& size, struct stat& opened) {
    // Reads the source once, taking the CRC and size of the plain bytes and sending them stored or
    // deflated, and encrypted if `crypt` is set. `compressed` is added to and not reset, because
    // the caller has already counted the 12-byte encryption header in it.
    Fd in(os::open(src.path, O_RDONLY | O_CLOEXEC));
    if (in.fd < 0 || fstat(in.fd, &opened) != 0) {
        error_ = src.path.bytes() + ": " + std::strerror(errno);
        return false;
    }
    std::vector<uint8_t> inBuf(kChunk), outBuf(kChunk + 1024);
    auto emit = [&](uint8_t* p, size_t n) {
        if (crypt)
            for (size_t i = 0; i < n; ++i) p[i] = crypt->encrypt(p[i]);
        compressed += n;
        return out_->write(p, n);
    };
    if (method == 8) deflateReset(&z_);
    crc = crc32(0, nullptr, 0);
    size = 0;
    for (;;) {
        const ssize_t n = ::read(in.fd, inBuf.data(), inBuf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error_ = src.path.bytes() + ": " + std::strerror(errno);
            return false;
        }
        // The empty read at the end of the file passes through here as well: it leaves CRC and
        // size unchanged, but the deflate branch needs it to finish the stream.
        crc = crc32(crc, inBuf.data(), uInt(n));
        size += uint64_t(n);
        if (size >= 0x100000000ull) {
            error_ = src.path.bytes() + ": files of 4 GiB or more cannot be stored";
            return false;
        }
        if (method == 0) {
            if (!emit(inBuf.data(), size_t(n))) return false;
        } else {
            z_.next_in = inBuf.data();
            z_.avail_in = uInt(n);
            // Input is consumed until deflate leaves room in the output buffer, as a full buffer
            // may mean that more is pending. At the end the loop goes on until Z_STREAM_END, or
            // the last block would be cut off.
            const int flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
            int rc = Z_OK;
            do {
                z_.next_out = outBuf.data();
                z_.avail_out = uInt(outBuf.size());
                rc = deflate(&z_, flush);
                if (!emit(outBuf.data(), outBuf.size() - z_.avail_out)) return false;
            } while (z_.avail_out == 0 || (flush == Z_FINISH && rc != Z_STREAM_END));
        }
        if (out_->tooLarge()) {
            error_ = "the archive would pass 2 GiB - 1 bytes";
            return false;
        }
        if (n == 0) break;
        // A second pass over the same file must not count its bytes again, or progress would pass
        // the announced total.
        if (!quietPass_ && report_.update(uint32_t(n))) {
            error_ = "stopped";
            return false;
        }
    }
    return true;
}

bool Writer::compress(const Source& src) {
    // Folders have no data to encrypt, and an empty password turns encryption off.
    const bool enc = cmd_.encrypt && cmd_.password && !cmd_.password->empty() && !src.dir;
    const uint32_t fileSize = src.dir ? 0 : uint32_t(src.st.st_size);
    if (report_.newFile(src.name, fileSize)) return error_ = "stopped", false;
    const uint32_t dt = dosDateTime(src.st.st_mtime);
    newest_ = std::max(newest_, dt);
    CentralHeader h;
    h.signature = kCentralHeaderSignature;
    h.madeByVersion = 30;
    h.hostSystem = 3;
    h.flags = uint16_t((enc ? 1 : 0) | nameFlag(src.name));
    h.time = uint16_t(dt);
    h.date = uint16_t(dt >> 16);
    h.nameLength = uint16_t(src.name.size());
    // The high half carries the Unix mode, which matches the host system set above; the low byte
    // carries DOS attributes, 0x10 for a folder and 0x01 for read-only. A file of mode 0644 gives
    // 0x81A40000.
    h.externalAttributes = uint32_t(src.st.st_mode & 0xFFFF) << 16 | (src.dir ? 0x10 : 0) |
                           ((src.st.st_mode & S_IWUSR) ? 0 : 0x01);
    const uint64_t start = out_->pos();
    h.localHeaderOffset = uint32_t(start);

    uint32_t crc = 0;
    // The encryption header ends in the top byte of the CRC, and it is written before the data, so
    // the file is read once just for the CRC.
    if (enc) {  // the check byte needs the CRC first
        Fd in(os::open(src.path, O_RDONLY | O_CLOEXEC));
        std::vector<uint8_t> b(kChunk);
        crc = crc32(0, nullptr, 0);
        ssize_t n;
        while (in.fd >= 0 && (n = ::read(in.fd, b.data(), b.size())) > 0)
            crc = crc32(crc, b.data(), uInt(n));
    }
    uint16_t method = (src.dir || cmd_.level == 0) ? 0 : 8;
    struct stat opened = src.st;
    // Runs once, or a second time with method 0 when deflate did not make the data smaller.
    // Header, cipher and counters are made afresh in each round.
    for (;;) {
        h.method = method;
        h.versionNeeded = (method == 8 || enc) ? 20 : 10;
        // CRC and sizes go out as 0, because they are known only after the data; the patch below
        // fills them in, so no data descriptor is needed.
        LocalHeader l{kLocalHeaderSignature,
                      h.versionNeeded,
                      h.flags,
                      h.method,
                      h.time,
                      h.date,
                      0,
                      0,
                      0,
                      h.nameLength,
                      0};
        const auto raw = l.encode();
        if (!out_->write(raw.data(), raw.size()) || !out_->write(src.name.data(), src.name.size()))
            return false;
        uint64_t compressed = 0, size = 0;
        uint32_t dataCrc = 0;
        if (!src.dir) {
            std::unique_ptr<TraditionalCrypt> crypt;
            if (enc) {
                crypt = std::make_unique<TraditionalCrypt>(*cmd_.password);
                uint8_t head[12];
                if (getrandom(head, sizeof head, 0) != ssize_t(sizeof head)) {
                    error_ = "no random bytes for the encryption header";
                    return false;
                }
                head[11] = uint8_t(crc >> 24);
                for (auto& b : head) b = crypt->encrypt(b);
                compressed += 12;
                if (!out_->write(head, sizeof head)) return false;
            }
            if (!streamFile(src, method, crypt.get(), dataCrc, compressed, size, opened))
                return false;
            // The check byte came from the first reading. Different data in the second would make
            // it wrong, so the command fails.
            if (enc && dataCrc != crc) {
                error_ = src.path.bytes() + ": the file changed while it was read";
                return false;
            }
            // `compressed` includes the 12 header bytes, so both sides count them. With 100 bytes
            // encrypted, deflate output of 95 gives 107 against 112 and stays; output of 100 gives
            // 112 and is stored. An empty file is stored too.
            if (method == 8 && compressed >= size + (enc ? 12 : 0)) {
                // stored, as it does not shrink
                if (!out_->rewind(start)) return false;
                method = 0;
                quietPass_ = true;
                continue;
            }
        }
        h.crc32 = dataCrc;
        h.compressedSize = uint32_t(compressed);
        h.uncompressedSize = uint32_t(size);
        l.crc32 = h.crc32;
        l.compressedSize = h.compressedSize;
        l.uncompressedSize = h.uncompressedSize;
        const auto patched = l.encode();
        // Same length as the header written at `start`, so the name and data after it stay in
        // place.
        if (!out_->patch(start, patched.data(), patched.size())) return false;
        break;
    }
    quietPass_ = false;
    central_.emplace_back(h, src.name);
    // Keeps size, time and identity from the descriptor that was read, so that RemoveSources() can
    // tell whether the path still holds the same file.
    stored_[&src] = MovedSource{src.path,       src.dir,       h.uncompressedSize,
                                opened.st_mtim, opened.st_dev, opened.st_ino};
    return !report_.end() || (error_ = "stopped", false);
}

bool Writer::finish(uint32_t count) {
    (void)count;
    const uint64_t dirStart = out_->pos();
    // The directory follows the order in which entries were written, and each header's offset
    // already refers to the new file.
    for (const auto& [h, rest] : central_) {
        const auto raw = h.encode();
        if (!out_->write(raw.data(), raw.size()) || !out_->write(rest.data(), rest.size()))
            return false;
    }
    EndRecord e;
    e.signature = kEndRecordSignature;
    e.entriesOnDisk = e.totalEntries = uint16_t(central_.size());
    e.centralDirSize = uint32_t(out_->pos() - dirStart);
    e.centralDirOffset = uint32_t(dirStart);
    e.commentLength = uint16_t(old_.comment.size());
    const auto raw = e.encode();
    // 0xFFFF in a count field marks a 64-bit record, so 65,534 is the highest count. The check
    // comes before the end record is written.
    if (central_.size() > 0xFFFE) {
        error_ = "more than 65,534 entries need a 64-bit archive";
        return false;
    }
    if (!out_->write(raw.data(), raw.size()) ||
        !out_->write(old_.comment.data(), old_.comment.size()) || !out_->flush())
        return false;
    if (out_->tooLarge()) {
        error_ = "the archive would pass 2 GiB - 1 bytes";
        return false;
    }
    // The data must be on disk before the rename, or a crash could leave the archive's name on an
    // incomplete file.
    return fsync(outFd_.fd) == 0 || (error_ = std::strerror(errno), false);
}

bool Writer::openTemp(const OsPath& dir) {
    // The template's X characters are replaced in `made` by mkostemp, so tempPath_ gets the real
    // name.
    OsPath made = (dir.empty() ? pathToUtf8(".") : dir) / pathToUtf8(".zorvzipXXXXXX");
    const int fd = os::mkostemp(made, O_CLOEXEC);
    if (fd < 0) return error_ = std::strerror(errno), false;
    outFd_.fd = fd;
    tempPath_ = made;
    return true;
}

// Renames the finished temporary archive over the target.  From another file
// system it is first copied to a private file beside the target and synced,
// so that the old archive stays whole until the new one is complete.
bool Writer::replaceTarget(mode_t mode) {
    const OsPath& target = target_;
    // mkostemp creates the file for its owner alone; the archive's permissions are given just
    // before it takes the target's name.
    fchmod(outFd_.fd, mode);
    if (os::rename(tempPath_, target) == 0) {
        tempPath_ = OsPath();
        return true;
    }
    if (errno != EXDEV) return error_ = std::strerror(errno), false;
    const OsPath away = tempPath_;
    // Takes over the finished file's descriptor, because openTemp() overwrites outFd_ without
    // closing it. The file can be unlinked while `from` still reads it.
    Fd from(outFd_.fd);
    outFd_.fd = -1;
    // A target without "/" gives npos + 1, that is 0, hence an empty folder, which openTemp()
    // reads as ".". If this fails, tempPath_ still names the first file and the destructor removes
    // it.
    if (!openTemp(target.substr(0, target.bytes().rfind('/') + 1))) return false;
    os::unlink(away);
    fchmod(outFd_.fd, mode);
    std::vector<uint8_t> buf(kChunk);
    for (off_t pos = 0;;) {
        const ssize_t n = pread(from.fd, buf.data(), buf.size(), pos);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return error_ = std::strerror(errno), false;
        if (n == 0) break;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(outFd_.fd, buf.data() + done, size_t(n - done));
            if (w < 0 && errno == EINTR) continue;
            if (w <= 0) return error_ = std::strerror(w < 0 ? errno : ENOSPC), false;
            done += w;
        }
        pos += n;
    }
    if (fsync(outFd_.fd) != 0 || os::rename(tempPath_, target) != 0)
        return error_ = std::strerror(errno), false;
    tempPath_ = OsPath();
    return true;
}

uint32_t Writer::run() {
    shown_ = cmd_.shownArchive.empty() ? cmd_.archive.bytes() : cmd_.shownArchive;
    target_ = linkTarget(cmd_.archive);
    if (cmd_.password && cmd_.password->size() > kMaxPassword)
        return fail(kErrPassword, "The password is longer than 256 characters");
    if (!openOld()) return fail(kErrOpen, error_);
    if (cmd_.deleteEntries && !haveOld_)
        return fail(kErrOpen, shown_ + ": no archive to delete from");

    // The new archive is written to a private file in the temporary folder
    // (beside the target when none is given); neither it nor the target is
    // ever taken as a source.
    const OsPath& target = target_;
    const OsPath dir = cmd_.tempDir && !cmd_.tempDir->empty()
                           ? *cmd_.tempDir
                           : target.substr(0, target.bytes().rfind('/') + 1);
    if (!openTemp(dir))
        return fail(kErrWrite, (dir.empty() ? std::string(".") : dir.bytes()) +
                                   ": cannot create a temporary file: " + error_);
    struct stat st {};
    // Files are excluded by device and inode, not by name, so another path, a hard link or a
    // symbolic link to them is caught as well. This has to happen before collect().
    if (oldFd_.fd >= 0 && fstat(oldFd_.fd, &st) == 0) exclude(st);
    if (fstat(outFd_.fd, &st) == 0) exclude(st);
    for (const auto& path : cmd_.exclude)
        if (os::stat(path, &st) == 0) exclude(st);

    // What goes in: old entries kept or replaced, sources added.
    std::vector<char> dropOld(old_.items.size(), 0);
    std::vector<const Source*> added;
    uint32_t handled = 0;
    std::vector<std::string> shownNames;  // the old entries as the engine names them
    for (const auto& item : old_.items) shownNames.push_back(item.entry.name);
    if (cmd_.listNames && haveOld_) {
        std::vector<DirectoryEntry> entries;
        for (const auto& item : old_.items) entries.push_back(item.entry);
        const std::vector<std::string> listed = cmd_.listNames(entries);
        // A list of another length cannot be matched to the entries and is ignored; a deletion
        // then selects nothing and ends with the error below.
        if (listed.size() == entries.size()) {
            for (size_t i = 0; i < listed.size(); ++i)
                shownNames[i] = pathToUtf8(listed[i]).bytes();
            if (cmd_.deleteEntries) {
                const std::vector<bool> chosen = selectEntries(maskTexts(cmd_.files, true), listed);
                for (size_t i = 0; i < chosen.size(); ++i) dropOld[i] = chosen[i] ? 1 : 0;
            }
        }
    } else if (cmd_.deleteEntries) {
        const std::vector<bool> chosen = selectEntries(maskTexts(cmd_.files, false), shownNames);
        for (size_t i = 0; i < chosen.size(); ++i) dropOld[i] = chosen[i] ? 1 : 0;
    }
    if (cmd_.deleteEntries) {
        handled = uint32_t(std::count(dropOld.begin(), dropOld.end(), 1));
        if (handled == 0) return fail(kErrName, "No entry matches the names to delete");
    } else {
        for (const auto& f : cmd_.files) collect(f);
        std::map<std::string, size_t> oldByName;
        // If the old archive holds a name twice, the later entry wins and is the one compared and
        // replaced.
        for (size_t i = 0; i < old_.items.size(); ++i) oldByName[old_.items[i].entry.name] = i;
        std::vector<const Source*> picked;
        for (const auto& s : sources_) {
            auto it = oldByName.find(s.name);
            if (it == oldByName.end()) {
                if (cmd_.freshen) continue;
                // These pointers go into sources_, which must not grow from here on: added,
                // replacing and stored_ all depend on them.
                picked.push_back(&s);
                continue;
            }
            const auto& h = old_.items[it->second].entry.header;
            const uint32_t entryTime = uint32_t(h.date) << 16 | h.time;
            // Both sides are in DOS time. A file saved at second 11 is stored as 10 and still
            // compares equal next time; with the full time it would look newer on each run.
            if ((cmd_.freshen || cmd_.update) && dosDateTime(s.st.st_mtime) <= entryTime) continue;
            dropOld[it->second] = 2;  // replaced at its place
            picked.push_back(&s);
        }
        added = picked;
        if (added.empty()) return fail(kErrName, "Nothing to do: no file to add");
    }

    out_ = std::make_unique<Output>(outFd_.fd);

    uint32_t totalSize = 0;
    for (const auto* s : added) totalSize += s->dir ? 0 : uint32_t(s->st.st_size);
    bool ok = true;
    if (cmd_.deleteEntries) {
        ok = !report_.totalFiles(handled) && !report_.totalSize(0);
    } else {
        ok = !report_.totalFiles(uint32_t(added.size())) && !report_.totalSize(totalSize);
    }
    if (!ok) error_ = "stopped";

    // prefix
    if (ok && haveOld_) {
        std::vector<uint8_t> buf(kChunk);
        // Keeps the bytes in front of the entries. New offsets come from out_->pos() and so count
        // from the start of the file, prefix included.
        for (uint64_t pos = 0; ok && pos < old_.prefixEnd;) {
            const size_t n = size_t(std::min<uint64_t>(kChunk, old_.prefixEnd - pos));
            ok = pread(oldFd_.fd, buf.data(), n, off_t(pos)) == ssize_t(n) &&
                 out_->write(buf.data(), n);
            pos += n;
        }
    }
    // the kept entries' directory headers with name, extra field and comment
    std::vector<uint8_t> dirBytes;
    if (haveOld_) {
        dirBytes.resize(old_.end.centralDirSize);
        if (pread(oldFd_.fd, dirBytes.data(), dirBytes.size(), off_t(old_.directoryStart)) !=
            ssize_t(dirBytes.size()))
            ok = false, error_ = "cannot read the central directory";
    }
    size_t dirPos = 0;
    std::map<std::string, const Source*> replacing;
    for (const auto* s : added) replacing[s->name] = s;
    for (size_t i = 0; ok && i < old_.items.size(); ++i) {
        const auto& item = old_.items[i];
        const uint32_t total = item.entry.header.totalSize();
        // Headers lie one after another in dirBytes in the order of old_.items, so dirPos must
        // advance for dropped and replaced entries too; otherwise the next one would get the wrong
        // name, extra field and comment.
        const std::string varPart(dirBytes.begin() + long(dirPos + kCentralHeaderSize),
                                  dirBytes.begin() + long(dirPos + total));
        dirPos += total;
        if (dropOld[i] == 1) {
            ok = !report_.newFile(shownNames[i], 0) && !report_.end();
            if (!ok) error_ = "stopped";
            continue;
        }
        if (dropOld[i] == 2) {
            // The new version takes the old entry's place in the order. compress() builds a new
            // header, so the old extra field and comment go.
            ok = compress(*replacing[item.entry.name]);
            ++handled;
            continue;
        }
        ok = copyRaw(item);
        if (ok) central_.back().second = varPart;
    }
    for (const auto* s : added) {
        if (!ok) break;
        bool wasOld = false;
        // Sources that replaced an entry were written in the loop above; only the new names are
        // appended here.
        for (size_t i = 0; i < old_.items.size(); ++i)
            if (dropOld[i] == 2 && old_.items[i].entry.name == s->name) wasOld = true;
        if (wasOld) continue;
        ok = compress(*s);
        ++handled;
    }
    if (ok) ok = finish(handled);
    if (ok && out_->failed()) ok = false, error_ = std::strerror(errno);
    if (!ok) {
        if (error_.empty()) error_ = std::strerror(errno);
        // Returning here leaves the target untouched, as only replaceTarget() writes to its name.
        return fail(
            error_ == "stopped" ? kErrStopped : kErrWrite,
            shown_ + ": " + (error_ == "stopped" ? "stopped, the archive is unchanged" : error_));
    }
    struct stat oldStat {};
    const mode_t mode =
        oldFd_.fd >= 0 && fstat(oldFd_.fd, &oldStat) == 0 ? (oldStat.st_mode & 0777) : [] {
            // umask can be read only by setting it, so the second call puts the old value back at
            // once. A new archive then gets the usual 0666 less the mask, 0644 with a mask of 022.
            const mode_t m = umask(022);
            umask(m);
            return mode_t(0666 & ~m);
        }();
    if (!replaceTarget(mode)) return fail(kErrWrite, shown_ + ": " + error_);
    if (cmd_.zipTime && newest_) {
        const struct timespec ts[2] = {{fromDos(newest_), 0}, {fromDos(newest_), 0}};
        os::utimensat(AT_FDCWD, target, ts, 0);
    }
    if (cmd_.move && !cmd_.deleteEntries) {
        // Going backwards turns walk()'s order round, so a folder comes up for rmdir after the
        // files it held.
        std::vector<MovedSource> doomed;  // files before the folders that hold them
        for (auto it = added.rbegin(); it != added.rend(); ++it)
            if (const auto s = stored_.find(*it); s != stored_.end()) doomed.push_back(s->second);
        // The caller may take the list and call RemoveSources() itself; then the count returned is
        // not reduced for sources that stay.
        if (cmd_.sourcesToDelete) {
            *cmd_.sourcesToDelete = std::move(doomed);
        } else {
            handled -= std::min(handled, RemoveSources(cmd_, doomed));
        }
    }
    report_.status(shown_ + ": " + std::to_string(handled) + " files");
    return handled;
}

}  // namespace

// Deletes sources that were archived and returns how many should have gone but stayed; each of
// these is reported. One that has already disappeared counts as done.
uint32_t RemoveSources(const ZipCmd& cmd, const std::vector<MovedSource>& sources) {
    BackendReport report(cmd.callback, cmd.handle, false);
    uint32_t kept = 0;
    for (const auto& source : sources) {
        const OsPath& path = source.path;
        // What the name leads to now, links followed as when it was read.
        struct stat st {};
        if (os::stat(path, &st) != 0) {
            if (errno == ENOENT) continue;
            report.failure(kErrWrite, path.bytes() + ": added, but not deleted (" +
                                          std::strerror(errno) + ")");
            ++kept;
            continue;
        }
        // Size, time to the nanosecond, device and inode must all match what was read; otherwise
        // deleting would lose content that is not in the archive. Folders are not compared, since
        // removing their files changes their time.
        if (!source.dir &&
            (st.st_size != off_t(source.size) || st.st_mtim.tv_sec != source.mtime.tv_sec ||
             st.st_mtim.tv_nsec != source.mtime.tv_nsec || st.st_dev != source.device ||
             st.st_ino != source.inode)) {
            report.failure(
                kErrWrite,
                path.bytes() + ": added, but not deleted (it changed after it was read)");
            ++kept;
            continue;
        }
        const int rc = source.dir ? os::rmdir(path) : os::unlink(path);
        if (rc == 0 || errno == ENOENT) continue;
        // A folder still holding files that were not moved stays.
        if (source.dir && (errno == ENOTEMPTY || errno == EEXIST)) continue;
        report.failure(kErrWrite,
                       path.bytes() + ": added, but not deleted (" + std::strerror(errno) + ")");
        ++kept;
    }
    return kept;
}

uint32_t ZipDllExec(const ZipCmd& cmd) {
    // The writer's destructor runs after run() has its result, and removes a temporary file left
    // by a failure.
    Writer writer(cmd);
    return writer.run();
}

}  // namespace zorv::zipdll
