#pragma once
// How the backends talk back to the engine: callback records for progress
// and messages, and the name masks of the command records.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/zipdll/zip_commands.h"

namespace zorv::zipdll {

/// Fills callback records and hands them to the command's callback.
class BackendReport {
public:
    BackendReport(const ZipCallback& callback, uint32_t handle, bool verbose)
        : callback_(callback), handle_(handle), verbose_(verbose) {}

    /// Each returns true when the owner asked to stop.
    bool totalFiles(uint32_t count) { return send(5, 0, count, {}); }
    bool totalSize(uint32_t size) { return send(6, 0, size, {}); }
    bool newFile(std::string_view name, uint32_t size) { return send(1, 0, size, name); }
    bool update(uint32_t bytes) { return send(2, 0, bytes, {}); }
    bool end() { return send(3, 0, 0, {}); }
    /// A failure (code non-zero) naming what failed.
    void failure(int32_t code, std::string_view text) { send(4, code, 0, text); }
    /// A status line, only when verbose.
    void status(std::string_view text) {
        if (verbose_) send(4, 0, 0, text);
    }
    bool stopped() const { return stopped_; }

private:
    bool send(uint32_t action, int32_t code, uint32_t value, std::string_view text);

    const ZipCallback& callback_;
    uint32_t handle_;
    bool verbose_;
    bool stopped_ = false;
};

/// Whether `name` matches `mask`: "*" and "?" wildcards, case ignored, "\"
/// and "/" one separator, "*.*" every name.
bool matchesMask(std::string_view mask, std::string_view name);

/// Which of the entries named `names` the `masks` select: a mask equal to a
/// name byte for byte selects the entries of that name only; any other mask
/// selects the names it matches.
std::vector<bool> selectEntries(const std::vector<std::string>& masks,
                                const std::vector<std::string>& names);
/// The masks as text to match against `names`: library text when the names
/// are the engine's listed ones (UnzipCmd/ZipCmd::listNames), else their bytes.
std::vector<std::string> maskTexts(const std::vector<OsPath>& masks, bool listed);

/// Error codes of the backends' failure messages.
enum BackendError : int32_t {
    kErrOpen = 1,
    kErrRead = 2,
    kErrWrite = 3,
    kErrName = 4,
    kErrPassword = 5,
    kErrCorrupt = 6,
    kErrBomb = 7,
    kErrTooLarge = 8,
    kErrStopped = 9,
    kErrUnsupported = 10,
};

}  // namespace zorv::zipdll
