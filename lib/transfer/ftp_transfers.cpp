// The block-wise download and upload of KX_Ftp with progress, stop and
// time-left reports to the owner.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "lib/general/message.h"
#include "lib/general/paths.h"
#include "lib/transfer/ftp_owner.h"
#include "lib/transfer/kx_ftp.h"
#include "platform/gui/control.h"
#include "platform/gui/gui_window.h"
#include "platform/gui/progress_bar.h"
#include "platform/inet/ftp_connection.h"
#include "platform/inet/wininet_codes.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/ui/ui_service.h"

namespace zorv {
namespace {

// The size of one progress step in both directions. It also serves as the end test: the loops go
// on while a block is exactly this long, so a shorter one ends the transfer.
constexpr size_t kBlock = 2500;

// The receiving file of a download: a new file beside the target, renamed
// over it only when the whole file arrived, removed otherwise.
class IncomingFile {
public:
    // The temporary file sits in the target's own folder, so the later rename stays within one
    // file system. For "in/list.txt" the pattern is "in/.list.txt.part-XXXXXX", where mkostemp
    // replaces the X's with a unique ending.
    explicit IncomingFile(const std::string& target) : target_(target) {
        const size_t slash = target.find_last_of('/');
        const std::string dir =
            slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
        const std::string name = slash == std::string::npos ? target : target.substr(slash + 1);
        path_ = pathToUtf8(dir + "." + name + ".part-XXXXXX");
        fd_ = os::mkostemp(path_, O_CLOEXEC);
        if (fd_ < 0) {
            error_ = errno;
            // An empty path_ tells the destructor that there is no file to remove.
            path_ = OsPath();
            return;
        }
        pending_.reserve(kChunk);
        ::fchmod(fd_, 0644 & ~currentUmask());
    }
    // Removes the temporary file unless commit has cleared path_, so an early return or a failed
    // transfer leaves the old target as it was.
    ~IncomingFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!path_.empty()) os::unlink(path_);
    }
    IncomingFile(const IncomingFile&) = delete;
    IncomingFile& operator=(const IncomingFile&) = delete;

    bool ok() const { return fd_ >= 0; }
    int error() const { return error_; }
    /// Collects the bytes and writes them in large pieces.
    bool write(const char* data, size_t size) {
        pending_.insert(pending_.end(), data, data + size);
        // True can mean that the bytes are merely collected; a disk error may show up only in a
        // later write or in commit. With blocks of 2500 bytes the 105th one, at 262500 bytes,
        // passes 256 KB and triggers the flush.
        return pending_.size() < kChunk || flush();
    }
    bool flush() {
        const bool ok = writeAll(pending_.data(), pending_.size());
        pending_.clear();
        return ok;
    }
    // write may take fewer bytes than offered, so the loop moves on by what was taken. An
    // interrupted call is repeated, not reported.
    bool writeAll(const char* data, size_t size) {
        while (size > 0) {
            const ssize_t n = ::write(fd_, data, size);
            if (n < 0) {
                if (errno == EINTR) continue;
                error_ = errno;
                return false;
            }
            data += n;
            size -= static_cast<size_t>(n);
        }
        return true;
    }
    /// Closes the file and puts it in the target's place.
    bool commit() {
        // The collected rest must reach the file before it is closed; for a download below 256 KB
        // that is the whole content.
        if (!flush()) return false;
        const int fd = fd_;
        // Cleared before close, so the destructor cannot close the same descriptor a second time,
        // even when close fails.
        fd_ = -1;
        if (::close(fd) != 0) {
            error_ = errno;
            return false;
        }
        // rename replaces an existing target in one step. When it fails path_ is still set, and
        // the destructor removes the temporary file.
        if (os::rename(path_, pathToUtf8(target_)) != 0) {
            error_ = errno;
            return false;
        }
        path_ = OsPath();
        return true;
    }

private:
    // The umask can be read only by setting it, so it is put to 0 and restored at once. The
    // constructor needs it because mkostemp creates files as 0600: a umask of 022 gives 0644, one
    // of 027 gives 0640.
    static mode_t currentUmask() {
        const mode_t m = ::umask(0);
        ::umask(m);
        return m;
    }
    static constexpr size_t kChunk = 256 * 1024;
    std::string target_;
    OsPath path_;
    int fd_ = -1;
    int error_ = 0;
    std::vector<char> pending_;
};

// The file of an upload, read straight into the transfer's buffer in large
// pieces ahead of the blocks.
class LocalFile {
public:
    explicit LocalFile(const std::string& path)
        : fd_(os::open(pathToUtf8(path), O_RDONLY | O_CLOEXEC)) {}
    ~LocalFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    LocalFile(const LocalFile&) = delete;
    LocalFile& operator=(const LocalFile&) = delete;
    bool ok() const { return fd_ >= 0; }
    // A size that cannot be read counts as 0. That affects the progress display only; the upload
    // itself runs until the file ends.
    uint64_t size() const {
        struct stat st {};
        return ::fstat(fd_, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    }
    /// Reads ahead until the transfer holds `want` bytes or the file ends;
    /// false on a failure (of the file: `error` is set; else the transfer's).
    bool readAhead(inet::FtpRemoteFile& to, size_t want, int& error) {
        // end_ stays set after the first empty read, so later calls return at once and the
        // transfer uses up what it still holds.
        while (!end_ && to.held() < want) {
            size_t room = 0;
            char* at = to.reserve(room);
            // error is left alone here, which is how the caller tells a transfer failure from a
            // file failure.
            if (!at) return false;
            const ssize_t n = ::read(fd_, at, std::min(room, kChunk));
            if (n < 0) {
                if (errno == EINTR) continue;
                error = errno;
                return false;
            }
            if (n == 0) end_ = true;
            to.hold(static_cast<size_t>(n));
        }
        return true;
    }

private:
    static constexpr size_t kChunk = 256 * 1024;
    int fd_;
    bool end_ = false;
};

int secondOfDay() {
    return static_cast<int>(Seconds());
}

// Sets the text only when it differs, which spares the control needless updates. A null control is
// ignored, so an owner may return none.
void setCaption(Control* c, const std::string& text) {
    if (c && c->TextValue() != text) c->TextValue(text);
}

// Gives an empty Value when the owner is gone or is not a window; the message is then shown
// without an owner.
Value windowOf(QObject* o) {
    if (auto* w = dynamic_cast<GuiWindow*>(o)) return Value(w->handle());
    return {};
}

}  // namespace

// The comparisons are strict: 3661 gives "1:01:01" and 61 gives "1:01", while 60 still gives "60".
// Zero gives an empty text, which blanks the display.
std::string KX_Ftp::TimeLeftText(uint32_t left) {
    char buf[32];
    if (left > 3600)
        std::snprintf(buf, sizeof buf, "%u:%02u:%02u", left / 3600, left % 3600 / 60, left % 60);
    else if (left > 60)
        std::snprintf(buf, sizeof buf, "%u:%02u", left / 60, left % 60);
    else if (left > 0)
        std::snprintf(buf, sizeof buf, "%u", left);
    else
        buf[0] = '\0';
    return buf;
}

// Extrapolates from the average speed so far. With 250000 of 1000000 bytes done in 10 seconds, the
// estimate for the whole is 40 seconds and 30 are shown as left.
void KX_Ftp::UpdateTimeLeft(uint64_t done, uint64_t total, int start, bool upload) {
    auto* o = dynamic_cast<FtpProgressTimeLeftOwner*>(owner_.data());
    if (!o) return;
    // An upload reports from its first byte, a download only after more than 5000 bytes. Both
    // limits also keep done above 0 for the division below. An unknown total of 0 ends here too,
    // since done is not below it.
    if (!(upload ? done > 0 : done > 5000) || done >= total) return;
    const int now = secondOfDay();
    // Within the starting second no time has been measured yet, so there is nothing to
    // extrapolate.
    if (now == start) return;
    const int64_t passed = now < start ? now + 86399 - start : now - start;
    // The product is formed in 128 bits because seconds times bytes could overflow 64 bits for a
    // huge total.
    const auto estimated =
        static_cast<int64_t>(static_cast<unsigned __int128>(passed) * total / done);
    const int64_t left = estimated - passed;
    // Small rises are swallowed so the display does not jitter. With 30 shown, 31 to 37 are
    // ignored and 38 is shown; a drop is shown at once.
    if (left > lastShown_ && static_cast<double>(left) < lastShown_ * 5.0 / 4.0) return;
    lastShown_ = static_cast<uint32_t>(std::max<int64_t>(0, std::min<int64_t>(left, UINT32_MAX)));
    setCaption(o->FtpProgressTimeLeft(), TimeLeftText(lastShown_));
}

void KX_Ftp::progressStart(uint64_t total) {
    if (auto* o = dynamic_cast<FtpProgressOwner*>(owner_.data())) {
        if (ProgressBar* bar = o->FtpProgress()) {
            // The range leaves one step for each block, including the short or empty last one. For
            // 6000 bytes it is 1 to 4, which fits three blocks of 2500, 2500 and 1000. The cap
            // keeps the cast to int in range.
            bar->Range(1, static_cast<int>(std::min<uint64_t>(total / kBlock + 2, INT32_MAX)));
            bar->show();
        }
    }
}

void KX_Ftp::progressStep(int blocks, uint64_t done, const std::string& totalText) {
    if (auto* o = dynamic_cast<FtpProgressOwner*>(owner_.data()))
        if (ProgressBar* bar = o->FtpProgress()) bar->Advance(blocks);
    if (auto* o = dynamic_cast<FtpProgressBytesOwner*>(owner_.data()))
        setCaption(o->FtpProgressBytes(), std::to_string(done / 1024) + "/" + totalText + " Kb");
}

// Downloads pass true and blank the bytes text; uploads pass false and leave the last count
// standing.
void KX_Ftp::progressEnd(bool clearBytes) {
    if (auto* o = dynamic_cast<FtpProgressOwner*>(owner_.data()))
        if (ProgressBar* bar = o->FtpProgress()) bar->Position(0);
    if (clearBytes)
        if (auto* o = dynamic_cast<FtpProgressBytesOwner*>(owner_.data()))
            setCaption(o->FtpProgressBytes(), "");
}

// The owner's side of one transfer.  Every block is one step of the bar; the
// bar, the bytes text and the time left are brought up to date right before
// window events run, at most every 10 ms (a loopback transfer moves thousands
// of blocks a second and the screen shows none of the steps in between), and
// after the last block.
class KX_Ftp::Report {
public:
    Report(KX_Ftp& ftp, uint64_t total, int start, bool upload)
        : ftp_(ftp),
          total_(total),
          totalText_(std::to_string(total / 1024)),
          start_(start),
          upload_(upload) {
        ftp_.progressStart(total);
    }
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    /// Whether the owner asks the transfer to stop.
    bool stopRequested() {
        // Events may have replaced or ended the owner since the last look.
        QObject* owner = ftp_.owner_.data();
        // The cast is repeated only when the owner pointer has changed, because this runs before
        // every block.
        if (owner != seen_) {
            seen_ = owner;
            stop_ = dynamic_cast<FtpStopOwner*>(owner);
        }
        return stop_ && stop_->FtpStop();
    }
    /// One more block, `done` bytes in all; the owner is updated and events
    /// run when their time has come.
    void block(uint64_t done) {
        ++blocks_;
        done_ = done;
        if (steadyNow() - lastPump_ < std::chrono::milliseconds(10)) return;
        flush();
        ui().pumpEvents();
        // Taken after the events have run, so time spent in handlers does not count towards the
        // next 10 ms.
        lastPump_ = steadyNow();
    }
    /// Brings the owner up to date with the blocks so far.
    void flush() {
        // Without new blocks there is nothing to show, so the call after the loop does not repeat
        // an update that block just made.
        if (blocks_ == 0) return;
        ftp_.progressStep(blocks_, done_, totalText_);
        ftp_.UpdateTimeLeft(done_, total_, start_, upload_);
        blocks_ = 0;
    }

private:
    KX_Ftp& ftp_;
    const uint64_t total_;
    const std::string totalText_;
    const int start_;
    const bool upload_;
    uint64_t done_ = 0;
    int blocks_ = 0;
    SteadyClock::time_point lastPump_{};
    QObject* seen_ = nullptr;
    FtpStopOwner* stop_ = nullptr;
};

// Reads blocks into a temporary file that takes the target's place only after the remote file has
// closed without error. A stop request, a read error and a write error each clear result, which
// leads to abort and no rename.
bool KX_Ftp::GetLowLevel(std::string_view remote, std::string_view local, bool) {
    // A name missing from the cached listing gives 0. The transfer still works, but without a
    // useful total or a time left.
    const auto total = static_cast<uint64_t>(std::max<int64_t>(0, GetSize(remote)));
    uint64_t done = 0;
    const int start = secondOfDay();

    auto file = OpenFile(remote, GENERIC_READ);
    Status("Receiving file ...");
    if (!file) return false;

    IncomingFile target{std::string(local)};
    if (!target.ok()) {
        file->abort();
        Error(inet::ERROR_INTERNET_INVALID_OPERATION);
        Status("File " + std::string(remote) + "' niet received");
        return false;
    }

    std::vector<char> buffer(kBlock);
    size_t last = kBlock;
    bool result = true;
    bool warned = false;
    Report report(*this, total, start, false);
    // A file of 5000 bytes takes three reads of 2500, 2500 and 0, because only a block below 2500
    // ends the loop.
    while (last == kBlock) {
        if (report.stopRequested()) {
            result = false;
            break;
        }
        size_t got = 0;
        if (!file->read(buffer.data(), kBlock, got)) {
            Error(connectionHandle() ? connectionHandle()->error() : inet::ERROR_FTP_DROPPED);
            ToonMelding("W", InetErrorMsg(Error()), windowOf(owner_.data()));
            warned = true;
            result = false;
            break;
        }
        done += got;
        if (got > 0 && !target.write(buffer.data(), got)) {
            Error(target.error());
            result = false;
            break;
        }
        last = got;
        report.block(done);
    }
    // Shows the blocks that came after the last timed update, before progressEnd resets the bar.
    report.flush();
    progressEnd(true);
    if (result) {
        // The remote side is closed first: if that fails, commit is not reached and the old target
        // stays.
        if (!file->close()) {
            Error(connectionHandle() ? connectionHandle()->error() : inet::ERROR_FTP_DROPPED);
            if (!warned) ToonMelding("W", InetErrorMsg(Error()), windowOf(owner_.data()));
            result = false;
        } else if (!target.commit()) {
            Error(target.error());
            result = false;
        }
    } else {
        file->abort();
    }
    file.reset();
    Status(result ? "File downloaded" : "File not downloaded!");
    return result;
}

// Sends the file in blocks straight from the transfer's buffer. Unlike the download it works on
// the remote name itself, so a failed or stopped upload ends with deleting that remote file.
bool KX_Ftp::PutLowLevel(std::string_view local, std::string_view remote, bool) {
    LocalFile in{std::string(local)};
    uint64_t done = 0;
    // Tested before OpenFile, so an unreadable local file does not touch the remote one.
    if (!in.ok()) return false;
    const uint64_t total = in.size();
    const int start = secondOfDay();

    Status("Busy sending..");
    auto file = OpenFile(remote, GENERIC_WRITE);
    if (!file) {
        Error(inet::ERROR_INTERNET_INVALID_OPERATION);
        Status("File not send!");
        return false;
    }

    size_t last = kBlock;
    bool result = true;
    Report report(*this, total, start, true);
    while (last == kBlock) {
        if (report.stopRequested()) {
            result = false;
            break;
        }
        // The block is the next 2500 bytes of the file already in the
        // transfer's buffer; releasing them sends them.
        int readError = 0;
        if (!in.readAhead(*file, kBlock, readError)) {
            // A set readError is the errno of the local file. Otherwise the transfer failed, and
            // the connection's error is used, or the dropped-connection code when there is no
            // connection.
            Error(readError            ? readError
                  : connectionHandle() ? connectionHandle()->error()
                                       : inet::ERROR_FTP_DROPPED);
            result = false;
            break;
        }
        // Fewer than 2500 bytes are held only at the end of the file, since readAhead fills up to
        // kBlock before that. An exact multiple ends with an empty block that is not released.
        const size_t n = std::min(kBlock, file->held());
        if (n > 0 && !file->release(n)) {
            Error(connectionHandle() ? connectionHandle()->error() : inet::ERROR_FTP_DROPPED);
            result = false;
            break;
        }
        done += n;
        last = n;
        report.block(done);
    }
    report.flush();
    progressEnd(false);
    if (result && !file->close()) {
        Error(connectionHandle() ? connectionHandle()->error() : inet::ERROR_FTP_DROPPED);
        result = false;
    }
    // Also reached when close itself failed, so that case is aborted and cleaned up as well.
    if (!result) file->abort();
    file.reset();
    if (!result) {
        // The cause is saved because DeleteFile may set an error of its own; it is put back
        // afterwards so the caller sees why the upload failed.
        const int error = Error();
        Status("Verwijder partiele upload!");
        DeleteFile(remote);
        Error(error);
        Status("File not send!");
    } else {
        Status("File send!");
    }
    return result;
}

}  // namespace zorv
