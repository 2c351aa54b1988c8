#pragma once
// The command records of the zip and unzip backends, one field per word of
// the records the engine fills, and the backends' entry points.  Texts are
// held as strings, names of files as the file system spells them; an absent
// buffer is an empty optional.

#include <sys/types.h>

#include <cstdint>
#include <ctime>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/runtime/os_path.h"

namespace zorv::zipdll {

struct DirectoryEntry;  // central_directory.h

/// The progress callback: gets a callback record, returns 1 to stop.
using ZipCallback = std::function<uint32_t(std::span<const uint8_t> record)>;

/// The longest password the records' 257-byte buffers hold.
constexpr size_t kMaxPassword = 256;

/// The names under which the engine lists an archive's entries, one per
/// entry in directory order.  Names to delete or extract are matched against
/// them, and an entry neither made on Unix nor flagged as UTF-8 is written
/// under its listed name.  Unset: the names as stored.
using EntryLister = std::function<std::vector<std::string>(const std::vector<DirectoryEntry>&)>;

/// A source that a move stored, as it was read: deleted only while it still is.
struct MovedSource {
    OsPath path;
    bool dir = false;
    uint64_t size = 0;  ///< bytes stored
    struct timespec mtime {};
    dev_t device = 0;
    ino_t inode = 0;
};

/// Zip command record (second generation).
struct ZipCmd {
    uint32_t word0 = 0;                   // 0
    uint32_t handle = 0;                  // 4: owner's window handle
    uint32_t version = 0;                 // 8: 154
    ZipCallback callback;                 // 12
    uint32_t trace = 0;                   // 16
    std::optional<std::string> password;  // 20
    uint32_t word24 = 0;                  // 24
    uint32_t encrypt = 0;                 // 28: the password buffer is given
    uint32_t system = 0;                  // 32: hidden and dot files too
    uint32_t word36 = 0;                  // 36
    uint32_t word40 = 0;                  // 40
    uint32_t noDirEntries = 0;            // 44: 0 when folders get entries of their own
    uint32_t word48 = 0;                  // 48
    uint32_t verbose = 0;                 // 52
    uint32_t word56 = 0;                  // 56
    uint32_t level = 0;                   // 60
    uint32_t word64 = 0;                  // 64
    uint32_t word68 = 0;                  // 68
    uint32_t junkDirNames = 0;            // 72: store the last name part only
    uint32_t recurse = 0;                 // 76
    uint32_t add = 0;                     // 80
    uint32_t forceDos = 0;                // 84
    uint32_t move = 0;                    // 88
    uint32_t deleteEntries = 0;           // 92
    uint32_t update = 0;                  // 96
    uint32_t freshen = 0;                 // 100
    uint32_t word104 = 0;                 // 104
    uint32_t zipTime = 0;                 // 108
    uint32_t word112 = 0;                 // 112
    uint32_t word116 = 0;                 // 116
    uint32_t fileCount = 0;               // 120
    OsPath archive;                       // 124
    std::optional<OsPath> tempDir;        // 128
    uint32_t word132 = 0;                 // 132
    uint32_t word136 = 0;                 // 136
    std::vector<OsPath> files;            // 140: one file record per name
    uint32_t word212 = 0;                 // 212: 7
    /// Paths left out of every selection besides the archive itself.
    std::vector<OsPath> exclude;
    /// When set, a move lists here the sources to delete (in deletion order)
    /// instead of deleting them: the caller deletes them once its own work
    /// on the archive is done.
    std::vector<MovedSource>* sourcesToDelete = nullptr;
    /// The archive as messages name it; empty: `archive`.
    std::string shownArchive;
    /// The entries' names for a delete.
    EntryLister listNames;
};

/// Unzip command record (second generation).
struct UnzipCmd {
    uint32_t word0 = 0;                   // 0
    uint32_t handle = 0;                  // 4
    uint32_t version = 0;                 // 8: 152
    ZipCallback callback;                 // 12
    uint32_t trace = 0;                   // 16
    uint32_t word20 = 0;                  // 20
    std::optional<std::string> password;  // 24
    uint32_t test = 0;                    // 28
    uint32_t word32 = 0;                  // 32
    uint32_t word36 = 0;                  // 36
    uint32_t word40 = 0;                  // 40
    uint32_t verbose = 0;                 // 44
    uint32_t update = 0;                  // 48
    uint32_t freshen = 0;                 // 52
    uint32_t dirNames = 0;                // 56
    uint32_t overwrite = 0;               // 60
    uint32_t fileCount = 0;               // 64
    OsPath archive;                       // 68
    std::vector<OsPath> files;            // 72: one file record per name
    uint32_t word144 = 0;                 // 144: 7
    /// The archive as messages name it; empty: `archive`.
    std::string shownArchive;
    /// The entries' names.
    EntryLister listNames;
};

/// Adds files to or deletes entries from an archive; the number of files handled.
uint32_t ZipDllExec(const ZipCmd& cmd);

/// Deletes the sources a move stored (files, then the folders that held
/// them).  A file changed since it was read, or that cannot be deleted, is
/// kept and named in a failure reported through `cmd`'s callback; a folder
/// that still holds files stays silently.  The number of sources reported.
uint32_t RemoveSources(const ZipCmd& cmd, const std::vector<MovedSource>& sources);
/// Extracts or tests entries; the number of files handled.
uint32_t UnzDllExec(const UnzipCmd& cmd);

}  // namespace zorv::zipdll
