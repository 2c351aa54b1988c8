#pragma once
// The table server of the family's programs: a table with the library's own
// members for finding fields, copying records, creating missing tables,
// waiting for locks held by others and writing the contents as source text.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/dbf_table.h"
#include "platform/gui/field_spec.h"
#include "platform/runtime/value.h"

namespace zorv {

/// One field description of MaakDbf: the type letter, length and decimals
/// come from `spec` (fsDatum and its kin will do); `label` is not used there.
struct FieldDesc {
    std::string label;
    std::string name;
    FieldSpec spec;
};

class DbServer : public DbfTable {
public:
    enum ConcurrencyControl {
        ccNone = 0,
        ccOptimistic = 1,
        ccStable = 2,
        ccRepeatable = 3,
        ccFile = 4
    };

    DbServer() = default;
    virtual ~DbServer() = default;

    /// Number of the first field with this name and type letter (upper case,
    /// in full) and, when nLen is not 0, this length; 0 when none.
    int VeldNr(std::string_view cName, std::string_view cType, int nLen = 0) const;
    /// The current record as {type letter, value} per field.
    Array Record2Array() const;
    /// Writes a record array into the current record; FALSE (after a box) when
    /// the field count or a type letter differs, and FALSE (after a developer
    /// trace) when the table refuses a write. Matching fields are written.
    bool Array2Record(const Array& aRecord);
    /// Bytes of the table file plus those of its memo file.
    uint64_t DiskSize() const;
    /// The concurrency mode as text ("ccNone" ... "ccFile", else "??  " and the number).
    std::string ConcurrecnyControlText() const;
    int concurrencyControl() const { return concurrency_; }
    void setConcurrencyControl(int mode) { concurrency_ = mode; }

    /// Creates table cFile from the field descriptions when it is missing;
    /// TRUE when it was created.
    bool MaakDbf(std::string_view cFile, const std::vector<FieldDesc>& aFieldDesc,
                 std::string_view cDriver = {});
    /// Hook called before a table is created; composes the creation note only.
    virtual void MaakDbfLog(std::string_view cFile);
    /// The creation note: a rule, date and time, the table's path and the call stack.
    static std::string creationNote(std::string_view cFile);
    /// Hook that a derived table class provides; here a test-mode trace.
    virtual void PreInit();

    /// Appends, waiting up to 5 seconds for the locks of others.
    bool WachtAppend(std::optional<bool> lRelease = std::nullopt);
    /// Writes, unlocks and locks the file, waiting up to 5 seconds.
    bool WachtFLock();
    /// Writes, unlocks, moves to nRecNo (unless 0) and locks the record, waiting up to 5 seconds.
    bool WachtRLock(uint32_t nRecNo = 0);
    /// Deletes the current record after reading it afresh, waiting up to 5 seconds.
    bool WachtDelete();

    /// Writes the contents as a method in source text to cMethod + ".PRG"
    /// (default "Source2Data.PRG"); lShow is handed to the file's close.
    DbServer& Data2Source(std::optional<std::string> cClass = std::nullopt,
                          std::optional<std::string> cMethod = std::nullopt,
                          std::optional<bool> lShow = std::nullopt);

    /// Writes index file cFile on key cKey over every record and makes it the
    /// active order; FALSE when the key or the file is refused.
    bool CreateIndex(std::string_view cFile, std::string_view cKey, bool lUnique = false);
    /// Adds an index file to the order list; the first one becomes active.
    bool SetIndex(std::string_view cFile);
    /// Active index order; 0 is the natural order.
    virtual uint32_t IndexOrd() const { return uint32_t(indexOrd()); }
    /// Makes order n active (0: natural order), keeping the record.
    virtual bool SetOrder(uint32_t n) { return setOrder(int(n)).ok(); }
    /// Key expression of order n (0: the active one).
    std::string IndexKey(uint32_t n = 0) const { return indexKey(int(n)); }
    /// The current record's key in the active order; NIL in the natural order.
    Value OrderKeyVal() const { return orderKeyVal(); }
    bool Seek(const Value& v) { return seek(v); }
    /// The filter expression set; "" when none.
    virtual std::string Filter() const { return filter(); }
    /// Sets a filter; FALSE when the text is refused.
    virtual bool SetFilter(std::string_view cFilter);
    virtual bool ClearFilter() {
        clearFilter();
        return true;
    }
    /// One row per index order: {order name, key expression, path}.
    virtual Array IndexList() const;

    /// The table file's base name in capitals.
    std::string Alias() const;
    /// Writes every record that the current order, filter and deleted setting
    /// show, from the top, as a new dBASE III table cTarget (with its memo
    /// file), through a temporary file beside it that replaces cTarget only
    /// when complete; the deleted marks go along. The record stays. Refuses
    /// the table's own file and its memo file as target.
    DbfStatus CopyDB(const std::string& cTarget);

    /// Rebuilds the index files when one of aIndexFiles is missing or lForce.
    DbServer& MaakIndex(std::string_view cWhich, const std::vector<std::string>& aIndexFiles,
                        const Array& aIndexDefs, bool lForce = false);

private:
    int concurrency_ = ccOptimistic;
};

}  // namespace zorv
