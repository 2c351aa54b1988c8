#pragma once
// The index orders and the filter of one open table: the open index files
// with their keys, which one is active, and the parsed filter. The table
// tells it of every new and changed record; it keeps every index current.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/code_page.h"
#include "platform/dbf/dbf_field.h"
#include "platform/dbf/dbf_status.h"
#include "platform/dbf/index_key.h"
#include "platform/dbf/ntx_index.h"
#include "platform/dbf/xbase_expression.h"

namespace zorv {

class TableOrders {
public:
    /// What the orders need of the table.
    struct Table {
        std::vector<DbfField> fields;
        std::string alias;
        CodePage cp;
        std::shared_ptr<const XbaseRecord> blank;
        /// A new pass over the table: gives each record in turn, false after the last.
        std::function<std::function<bool(const XbaseRecord*& record)>()> scan;
    };

    struct Order {
        NtxIndex index;
        std::optional<IndexKey> key;
    };

    /// Writes index file `path` on `keyText` over all records of the table;
    /// a failed build leaves no file.
    static DbfStatus build(const OsPath& path, std::string_view keyText, bool unique,
                           const Table& table);
    /// Opens an index file and adds it as the last order; it becomes the
    /// active one when it is the first.
    DbfStatus add(const OsPath& path, const Table& table, bool writable, bool shared);
    void closeAll();

    size_t size() const { return orders_.size(); }
    /// Order n (1-based).
    Order& at(size_t n) { return *orders_[n - 1]; }
    const Order& at(size_t n) const { return *orders_[n - 1]; }
    /// The active order (1-based); 0 for the natural order.
    size_t active() const { return active_; }
    void setActive(size_t n) { active_ = n; }
    Order* current() { return active_ ? orders_[active_ - 1].get() : nullptr; }

    /// Locks every index whose key of the record changes (each one for a new
    /// record, `before` null) before the table is written; on failure none
    /// stays locked. The changes keep the locks until release().
    DbfStatus hold(const XbaseRecord* before, const XbaseRecord& after);
    void release();

    /// Moves the record's key in every index: `before` is null for a new record.
    /// When a unique index loses the entry of a key that another record still
    /// has, the lowest such record (read from the table, which holds the
    /// change already) takes it, as a fresh build would have it. A failure
    /// puts back the indexes changed before it.
    DbfStatus changed(const XbaseRecord* before, const XbaseRecord& after, uint32_t record);
    /// Rewrites every index from the table's records (after a pack).
    DbfStatus rebuildAll(const Table& table);
    /// Empties every index.
    DbfStatus clearAll();

    /// The filter; none when not set.
    std::optional<XbaseExpression> filter;

private:
    DbfStatus refill(Order& o, const std::string& key, uint32_t except);

    std::vector<std::unique_ptr<Order>> orders_;
    std::vector<NtxIndex*> held_;
    std::function<std::function<bool(const XbaseRecord*& record)>()> scan_;
    size_t active_ = 0;
};

}  // namespace zorv
