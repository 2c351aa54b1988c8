#pragma once
// An NTX index file: a B-tree of fixed-length keys with record numbers in
// 1024-byte pages, behind a 1024-byte header holding the key expression.
// Keys compare byte by byte; equal keys keep the order they were added in.
//
// The index keeps a cursor on one entry. Pages read are cached; in shared
// mode every change holds an advisory lock on the file and raises the
// header's change counter, and the cache is dropped when another opener has
// raised it (looked for at every move, or once per run of moves). Damaged
// files (lying sizes, offsets outside the file or their page, loops, a free
// list into the tree) are refused with a status, never trusted.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/dbf/dbf_status.h"
#include "platform/os/file_handle.h"

namespace zorv {

class NtxIndex {
public:
    struct Layout {
        std::string expression;
        int keyLength = 0;
        int decimals = 0;
        bool unique = false;
    };

    NtxIndex();
    ~NtxIndex();
    NtxIndex(const NtxIndex&) = delete;
    NtxIndex& operator=(const NtxIndex&) = delete;

    /// Writes a new index in one pass: `next` gives each (key, record)
    /// in any order and returns false after the last one; keys are cut or
    /// padded with blanks to the key length. A unique index keeps the lowest
    /// record of each key. On failure no file is left (an existing one is
    /// kept); on success the file replaces any file of that name.
    static DbfStatus create(const OsPath& path, const Layout& layout,
                            const std::function<bool(std::string& key, uint32_t& record)>& next);

    /// Opens and checks an index file; `writable` allows changes, `shared`
    /// that other openers change it at the same time.
    DbfStatus open(const OsPath& path, bool writable, bool shared);
    void close();
    bool isOpen() const;
    const OsPath& path() const;
    const Layout& layout() const;

    /// Moves to the first or last entry; EOF when the index is empty.
    DbfStatus first();
    DbfStatus last();
    /// Moves one entry on or back; EOF past the last, BOF before the first
    /// (the cursor then stays on the first entry).
    DbfStatus next();
    DbfStatus prev();
    /// Moves to the first entry whose key begins with `prefix` or, when there
    /// is none, to the first greater one (EOF when none). TRUE when found.
    bool seek(std::string_view prefix, DbfStatus* status = nullptr);
    /// Moves to the entry of this key and record; false (EOF) when absent.
    bool find(std::string_view key, uint32_t record, DbfStatus* status = nullptr);
    /// Moves to the first entry of this record whatever its key, walking the
    /// index; false (EOF) when it has none.
    bool findRecord(uint32_t record, DbfStatus* status = nullptr);
    bool eof() const;
    bool bof() const;
    /// The key and record at the cursor; empty and 0 at EOF.
    std::string key() const;
    uint32_t record() const;

    /// Adds an entry. A unique index keeps one entry per key, on the lowest
    /// record: a higher record of a key it holds is not added, a lower one
    /// takes the entry's place.
    DbfStatus insert(std::string_view key, uint32_t record);
    /// Removes the entry of this key and record; success when absent,
    /// `removed` telling which.
    DbfStatus remove(std::string_view key, uint32_t record, bool* removed = nullptr);
    /// Removes all entries.
    DbfStatus clear();

    /// Takes the write lock (shared mode; waiting as a change does) for a
    /// change of several inserts and removes, which keep it until release().
    DbfStatus hold();
    void release();

    /// Runs `check` while no other opener changes the index, when none has
    /// changed it since the last move looked (the cursor's pages are the
    /// file's); false without running it otherwise.
    bool whileSettled(const std::function<bool()>& check);

    /// A key cut or padded with blanks to this index's key length.
    std::string fitKey(std::string_view key) const;

    /// In shared mode each move looks for another opener's change. Between
    /// beginRun() and endRun() only the first move does; runs nest. Inserts
    /// and removes always look.
    void beginRun();
    void endRun();

    /// Where the cursor's entry lies, from 0 (the first) towards 1 (past the
    /// last), estimated from its path through the tree; 1 at EOF.
    double position() const;
    /// Moves to the entry estimated to lie at `fraction` (0..1) of the
    /// index; EOF when the index is empty.
    DbfStatus goToPosition(double fraction);

    /// The reads of the index file so far (of every file a rebuild put in its place too).
    FileHandle::ReadCount readCount() const;

private:
    class Private;
    std::unique_ptr<Private> d;
};

}  // namespace zorv
