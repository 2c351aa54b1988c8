/*
 * Writes bytes to a file descriptor through one buffer that is emptied in large blocks. A file
 * starts with FileInit, create or FilePtr, text then collects through room() and commit(), and
 * flush sends it out; every way of closing runs through closeHandle. A failed write or close is
 * remembered in writeError_, which FileClose turns into a warning and close() into its result.
 */
#include "lib/general/out_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "lib/general/message.h"
#include "lib/general/shell.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/ui/ui_service.h"

namespace zorv {
namespace {

// Removes an existing file of exactly this name (no mask); TRUE when none is left.
bool removeExisting(const std::string& ansiName) {
    const OsPath path = pathToUtf8(ansiName);
    struct stat st {};
    // lstat looks at the name itself, so a link whose target is gone still counts as existing, and
    // removal takes the link and leaves its target alone.
    if (os::lstat(path, &st) != 0) return true;
    os::remove(path);
    return os::lstat(path, &st) != 0;
}

// A new file only: a file or link that appeared under the name is not written through.
int createNew(const std::string& ansiName) {
    return os::open(pathToUtf8(ansiName), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
}

}  // namespace

OutFile::OutFile() = default;

OutFile::~OutFile() {
    // Pending bytes are still written, but a failure here shows no message; close explicitly when
    // the outcome matters.
    closeHandle();
}

std::string OutFile::FileNm() const {
    return fileName_;
}

bool OutFile::IsFileOpen() const {
    return !fileName_.empty() || stream_;
}

bool OutFile::FileInit(std::string_view cFileNm) {
    ZORV_ROUTINE("OUTFILE:FILEINIT");
    if (!cFileNm.empty()) fileName_ = cFileNm;
    if (fileName_.empty()) {
        ToonMelding("SU", "Bestandsnaam nog niet gevuld");
        return false;
    }
    // The previous file is finished first, which also lets the same name be deleted and made
    // again.
    closeHandle();
    bool ok = removeExisting(fileName_);
    if (ok) {
        writeError_ = false;
        fd_ = createNew(fileName_);
        handleHeld_ = true;
        if (fd_ < 0) {
            writeError_ = true;
            ToonMelding("W",
                        "Er is een fout opgetreden bij het maken van het bestand " + fileName_);
            ok = false;
        }
    }
    // Clearing the name makes IsFileOpen false, so later Schrijf calls do nothing.
    if (!ok) fileName_.clear();
    return ok;
}

OutFile& OutFile::Schrijf(std::string_view cText) {
    if (IsFileOpen()) write(cText);
    return *this;
}

OutFile& OutFile::SchrijfHrt(std::string_view cText) {
    if (IsFileOpen()) writeLine(cText);
    return *this;
}

OutFile& OutFile::FileClose(std::optional<bool> lShow) {
    ZORV_ROUTINE("OUTFILE:FILECLOSE");
    // Noted beforehand because closeHandle resets fd_. The error flag is read afterwards, since
    // the last flush and the close itself can still set it.
    const bool wasOpen = fd_ >= 0;
    closeHandle();
    if (wasOpen && writeError_)
        ToonMelding("W", "Er is een fout opgetreden bij het schrijven van het bestand " +
                             fileName_ + "<.><.>Het bestand is niet volledig geschreven.");
    if (lShow.has_value() && TestVersie() && *lShow && !fileName_.empty())
        ToonTekstBestand(fileName_);
    // Cleared last, because the warning and the viewer above need the name.
    fileName_.clear();
    return *this;
}

OutFile& OutFile::FilePtr(std::FILE* ptrHandle) {
    ZORV_ROUTINE("OUTFILE:FILEPTR");
    if (!ptrHandle) {
        ToonMelding("SU", "Parameter is geen pointer.");
        return *this;
    }
    // Closing does not reset handleHeld_, so an object that has held a handle refuses a stream
    // from then on. A refused stream remains the caller's to close.
    if (handleHeld_) {
        ToonMelding("SU", "Pointer was reeds gevuld.");
        return *this;
    }
    stream_ = ptrHandle;
    handleHeld_ = true;
    // Later writes go straight to the descriptor and would otherwise overtake bytes still waiting
    // in the stream.
    writeError_ = std::fflush(stream_) != 0;  // what the stream holds goes first
    fd_ = ::fileno(stream_);
    fileName_.clear();
    return *this;
}

bool OutFile::create(const std::string& name) {
    closeHandle();
    fileName_ = name;
    writeError_ = false;
    fd_ = createNew(name);
    if (fd_ < 0) return false;
    handleHeld_ = true;
    return true;
}

void OutFile::makeRoom(size_t n) {
    // Flushing moves the write position back to the start, so only n bytes need to fit. The buffer
    // gets at least 256 + 64 KiB: while less than a block is pending, a piece of up to 64 KiB fits
    // without an early flush. Pointers from an earlier room() are no longer valid.
    flush();
    if (n > buffer_.size()) buffer_.resize(std::max(n, kBlock + (kBlock >> 2)));
}

void OutFile::write(std::string_view bytes) {
    if (fd_ < 0 || bytes.empty()) return;
    char* p = room(bytes.size());
    std::memcpy(p, bytes.data(), bytes.size());
    commit(p + bytes.size());
}

void OutFile::writeLine(std::string_view bytes) {
    if (fd_ < 0) return;
    char* p = room(bytes.size() + 2);
    if (!bytes.empty()) std::memcpy(p, bytes.data(), bytes.size());
    p += bytes.size();
    *p++ = '\r';
    *p++ = '\n';
    commit(p);
}

void OutFile::flush() {
    const char* p = buffer_.data();
    size_t left = used_;
    while (left > 0 && !writeError_ && fd_ >= 0) {
        const ssize_t n = ::write(fd_, p, left);
        // A partial write continues with the rest and an interrupted one is tried again. A result
        // of 0 counts as an error, which keeps the loop from running forever.
        if (n <= 0) {
            if (n < 0 && errno == EINTR) continue;
            writeError_ = true;
        } else {
            p += n;
            left -= static_cast<size_t>(n);
        }
    }
    // After an error the pending bytes are dropped too, so the buffer does not fill up behind a
    // failed file.
    used_ = 0;
}

bool OutFile::close() {
    closeHandle();
    return !writeError_;
}

void OutFile::closeHandle() {
    if (fd_ < 0) return;
    flush();
    // fclose also closes the descriptor, so a second close on fd_ must not follow.
    if (stream_) {
        if (std::fclose(stream_) != 0) writeError_ = true;
    } else if (::close(fd_) != 0) {
        writeError_ = true;
    }
    fd_ = -1;
    stream_ = nullptr;
    // Swapping with an empty string gives the memory back, which clear() need not do.
    std::string().swap(buffer_);
    used_ = 0;
}

}  // namespace zorv
