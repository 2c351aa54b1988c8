#pragma once
// A dBASE table file (.DBF) with its memo file (.DBT, or .FPT for FoxPro
// tables): reading of dBASE III/IV and FoxPro files, creating and writing of
// dBASE III tables. Records are read in large blocks; nothing is read whole.
//
// Share modes are advisory open-file-description locks, so two tables in one
// process block each other as two processes do. Record numbers and field
// numbers are 1-based. No method throws; failures come back as a DbfStatus,
// and the last one is also kept in lastStatus().

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/dbf_field.h"
#include "platform/dbf/dbf_status.h"
#include "platform/os/file_handle.h"
#include "platform/runtime/value.h"

namespace zorv {

class DbfTable {
public:
    enum class OpenMode {
        ReadOnly,   ///< shared, no writes
        Shared,     ///< shared, writes allowed
        Exclusive,  ///< no other opener at the same time
    };

    DbfTable();
    ~DbfTable();
    DbfTable(const DbfTable&) = delete;
    DbfTable& operator=(const DbfTable&) = delete;

    /// Creates a dBASE III table (with a .DBT memo file when a field is M) from
    /// the structure; fails when the file exists or a field is not C, N, F, D,
    /// L or M, or its name, length or decimals are out of range.
    static DbfStatus create(const OsPath& path, const std::vector<DbfField>& structure);
    /// As above, from a structure array with one row {name, type letter,
    /// length, decimals} per field.
    static DbfStatus createFromStruct(const OsPath& path, const Array& structure);

    /// Opens the table. Fails when it is missing, locked in a conflicting
    /// mode, not a table, its header does not match its size, or its memo
    /// file is missing.
    DbfStatus open(const OsPath& path, OpenMode mode);
    /// Opens exclusively when the exclusive-open setting is on, else shared.
    DbfStatus open(const OsPath& path);
    /// Writes pending changes, releases the locks and closes the files.
    DbfStatus close();
    bool isOpen() const;
    bool isReadOnly() const;
    const OsPath& path() const;
    /// The memo file's path; empty when the table has none.
    const OsPath& memoPath() const;

    /// The first byte of the file (03, 83, 8B, F5, 30, ...).
    uint8_t versionByte() const;
    /// The code page of the header's mark; 1252 when there is none.
    int codePage() const;
    /// Date of the last update in the header.
    Date lastUpdate() const;

    const std::vector<DbfField>& fields() const;
    /// The structure array: one row {name, type letter, length, decimals} per field.
    Array dbStruct() const;
    int fieldCount() const;
    /// 1-based number of the field with this name (case-blind); 0 when none.
    int fieldPos(std::string_view name) const;

    uint32_t recCount() const;
    /// Current record number; recCount() + 1 at the end of the table.
    uint32_t recNo() const;
    bool bof() const;
    bool eof() const;
    /// Whether the current record carries the deleted mark.
    bool deleted() const;

    /// Navigation follows the active index order and skips the records the
    /// filter and the deleted setting hide; GoTo reaches any record.
    /// Moves to record n, deleted or not; outside 1..recCount() it moves to
    /// the end (EOF) and fails. Unless the table is exclusive, the record is
    /// read afresh; skip() streams from a block in memory in ReadOnly mode.
    DbfStatus goTo(uint32_t n);
    /// goTo() for reading a ReadOnly table in any order: from the block in
    /// memory when it holds record n, else from a block read towards it
    /// (the records before n when the walk goes back).
    DbfStatus goToRead(uint32_t n);
    /// First/last record not hidden by the deleted setting; EOF when none.
    DbfStatus goTop();
    DbfStatus goBottom();
    /// Moves n visible records forward (or back when negative); stops at
    /// BOF (on the first record) or EOF. In an index order it steps on from
    /// the record's entry, so that a walk visits every entry once; an entry
    /// whose key is not its record's (the index is out of date) is told once
    /// in a walk, by a failure of the move that meets it, which still moves.
    DbfStatus skip(int64_t n = 1);

    /// The field's value as the runtime's FieldGet gives it: text with the
    /// stored trailing blanks (Windows-1252), number, logic, date (empty date
    /// when blank), memo text; a blank number is 0, a blank logic FALSE.
    /// At EOF the values of a blank record; NIL for a field number out of range.
    Value fieldGet(int field) const;
    /// As fieldGet, but NIL for a blank value (no text in C is not blank:
    /// it gives its blanks), as a data source reports a missing value.
    Value value(int field) const;
    /// Whether the field holds only blanks (memo: no memo block) or is NULL.
    bool isBlank(int field) const;
    /// The field's bytes as stored in the record.
    std::string_view rawField(int field) const;
    /// The value's bytes: rawField(), but a Visual FoxPro V or Q value
    /// shorter than its field without the rest of the field and its length byte.
    std::string_view storedField(int field) const;
    /// Whether the field's null flag (Visual FoxPro) is set: the value is NULL.
    bool isNull(int field) const;
    /// The current record's bytes (the deleted mark first); a blank record at EOF.
    /// Valid until the table moves.
    const char* record() const;
    /// Where field `field` (1-based) starts in record(); 0 for a field number out of range.
    size_t fieldOffset(int field) const;
    /// A C or M field's text converted from the file's code page to UTF-8,
    /// so that no character is lost; for other types the value as text
    /// (N, F, D, L as stored without blanks; empty when blank).
    std::string originalText(int field) const;

    /// Writes a value into the field of the current record (C, N, F, D, L, M).
    DbfStatus fieldPut(int field, const Value& v);
    DbfStatus fieldPut(std::string_view name, const Value& v);
    Value fieldGet(std::string_view name) const;

    /// Adds a blank record and moves to it; in shared mode the new record is
    /// locked, and other record locks are released first when releaseLocks.
    DbfStatus append(bool releaseLocks = true);
    /// Sets or clears the deleted mark of the current record.
    DbfStatus deleteRecord();
    DbfStatus recall();
    /// Writes the pending changes of the current record and the header: the
    /// record and its keys in every index, or nothing when an index cannot be
    /// locked (the change then stays pending, for a later commit).
    DbfStatus commit();
    /// Removes the deleted records (exclusive mode only).
    DbfStatus pack();
    /// Removes all records (exclusive mode only).
    DbfStatus zap();

    /// Locks record n (0: the current record) against other openers.
    DbfStatus rLock(uint32_t n = 0);
    /// Locks the whole file against other openers' record and file locks.
    DbfStatus fLock();
    /// Writes the pending change and releases the record and file locks held
    /// by this table; a change that cannot be written keeps them.
    DbfStatus unlock();
    bool isLocked(uint32_t n) const;

    /// Writes NTX index file `path` on the key expression over every record,
    /// adds it to the order list and makes it the active order, then GoTop.
    DbfStatus createIndex(const OsPath& path, std::string_view key, bool unique = false);
    /// Opens an index file and adds it to the order list; the first one
    /// becomes the active order, then GoTop.
    DbfStatus setIndex(const OsPath& path);
    int indexCount() const;
    /// The active order; 0 for the natural order.
    int indexOrd() const;
    /// Makes order n active (0: the natural order), keeping the record; a
    /// number past the list fails and changes nothing.
    DbfStatus setOrder(int n);
    /// Key expression and path of order n (0: the active one); empty when none.
    std::string indexKey(int n = 0) const;
    OsPath indexPath(int n = 0) const;
    /// The current record's key in the active order; NIL in the natural order.
    Value orderKeyVal() const;
    /// Moves to the first visible record of the active order whose key begins
    /// with the text, or equals the number, date or logic value; a text on an
    /// N or D order is converted first. Not found: EOF and false. False in the
    /// natural order.
    bool seek(const Value& v);
    /// The filter as set; empty when none.
    std::string filter() const;
    /// Sets a filter; fails when the text does not parse or gives no logic
    /// value on the blank record. The record stays; the next move honours it.
    DbfStatus setFilter(std::string_view text);
    void clearFilter();
    /// Whether the current record passes the filter (true when none is set).
    bool passesFilter() const;

    /// The records the cursor has loaded since the table was made (every
    /// record a move looked at, also those the filter passed over).
    uint64_t recordReads() const;
    /// The reads of the table, memo and open index files so far, and their bytes.
    FileHandle::ReadCount fileReads() const;

    /// Where the current record lies in the active order, from 0 (the
    /// first) towards 1 (the end), estimated from the index; in the natural
    /// order its record number's place. 1 at EOF.
    double orderPosition();
    /// Moves to the first visible record from the place `fraction` (0..1)
    /// of the active order (of the record numbers in the natural order)
    /// on; to the last visible one when none follows.
    DbfStatus goToPosition(double fraction);

    /// Groups the moves of one operation (a page of a grid, a seek, a skip
    /// of n): on a shared table another opener's changes (index pages, the
    /// record count) are looked for at most once in it, not at every record;
    /// the index with one small read, the count where a move needs it (an
    /// entry past the known count, the end). A move outside one is an
    /// operation of its own. Operations nest.
    class Operation {
    public:
        explicit Operation(DbfTable& table);
        ~Operation();
        Operation(const Operation&) = delete;
        Operation& operator=(const Operation&) = delete;

    private:
        DbfTable& table_;
    };

    /// The last failure; success when the last operation succeeded.
    const DbfStatus& lastStatus() const;

private:
    // goTo(), reading the record afresh when `fresh`, else from the block in memory.
    DbfStatus moveTo(uint32_t n, bool fresh);
    DbfStatus naturalEnd(bool backward);
    DbfStatus naturalSkip(int64_t n);
    DbfStatus orderedEnd(bool backward);
    DbfStatus orderedSkip(int64_t n);
    bool visibleHere() const;

    class Private;
    std::unique_ptr<Private> d;
};

}  // namespace zorv
