/*
 * Keeps the open index files of one table in step with its records, by comparing each index's key
 * before and after a change and touching only the indexes where it differs. For one change the
 * calls run hold(), the table write, changed(), release(): the write comes before changed()
 * because refill() reads the table again to find another holder of a lost key. The held list only
 * borrows pointers to indexes owned by the orders, and the scan kept from the latest add() serves
 * refill().
 */
#include "platform/dbf/table_orders.h"

#include <tuple>

#include "platform/runtime/cp1252.h"

namespace zorv {

DbfStatus TableOrders::build(const OsPath& path, std::string_view keyText, bool unique,
                             const Table& table) {
    std::string why;
    auto key = IndexKey::make(keyText, table.fields, table.alias, *table.blank, table.cp, &why);
    if (!key) return DbfStatus::failure(why);
    NtxIndex::Layout layout;
    layout.expression = std::string(keyText);
    layout.keyLength = key->length();
    layout.decimals = key->decimals();
    layout.unique = unique;
    auto next = table.scan();
    return NtxIndex::create(path, layout, [&](std::string& k, uint32_t& record) {
        const XbaseRecord* r = nullptr;
        if (!next(r)) return false;
        k = key->of(*r);
        record = r->recNo();
        return true;
    });
}

DbfStatus TableOrders::add(const OsPath& path, const Table& table, bool writable, bool shared) {
    auto order = std::make_unique<Order>();
    DbfStatus s = order->index.open(path, writable, shared);
    if (!s) return s;
    std::string why;
    order->key = IndexKey::make(order->index.layout().expression, table.fields, table.alias,
                                *table.blank, table.cp, &why);
    if (!order->key)
        return DbfStatus::failure("the key of " + pathFromUtf8(path) +
                                  " does not fit the table: " + why);
    // An index cuts or pads keys to its own length, so with another length its entries would no
    // longer match the table's keys; such a file is refused before it joins the list.
    if (order->key->length() != order->index.layout().keyLength)
        return DbfStatus::failure("the key of " + pathFromUtf8(path) + " is " +
                                  std::to_string(order->index.layout().keyLength) +
                                  " long in the file but " + std::to_string(order->key->length()) +
                                  " on the table");
    orders_.push_back(std::move(order));
    scan_ = table.scan;
    if (active_ == 0 && orders_.size() == 1) active_ = 1;
    return {};
}

void TableOrders::closeAll() {
    // These pointers lead into the orders, so they go before the orders are destroyed.
    held_.clear();
    orders_.clear();
    scan_ = nullptr;
    active_ = 0;
}

DbfStatus TableOrders::hold(const XbaseRecord* before, const XbaseRecord& after) {
    for (auto& o : orders_) {
        // The same test as in changed(), so an index that will not be written is not locked.
        if (before && o->key->of(*before) == o->key->of(after)) continue;
        DbfStatus s = o->index.hold();
        if (!s) {
            release();
            return s;
        }
        held_.push_back(&o->index);
    }
    return {};
}

void TableOrders::release() {
    for (NtxIndex* ix : held_) ix->release();
    held_.clear();
}

DbfStatus TableOrders::changed(const XbaseRecord* before, const XbaseRecord& after,
                               uint32_t record) {
    // The indexes changed so far, with the key removed (empty when none) and
    // the key added: put back when a later one fails.
    std::vector<std::tuple<Order*, std::string, std::string>> done;
    // Goes back newest first and returns the first failure. In a unique index, reinserting the
    // removed key also displaces the higher record refill() may have put there.
    auto undo = [&](DbfStatus why) {
        for (auto it = done.rbegin(); it != done.rend(); ++it) {
            auto& [o, removed, added] = *it;
            if (!added.empty()) o->index.remove(added, record);
            if (!removed.empty()) o->index.insert(removed, record);
        }
        return why;
    };
    for (auto& o : orders_) {
        const std::string now = o->key->of(after);
        std::string gone;
        if (before) {
            const std::string was = o->key->of(*before);
            if (was == now) continue;
            bool removed = false;
            DbfStatus s = o->index.remove(was, record, &removed);
            // Stays empty when the entry was absent, as when a unique index holds the key under
            // another record; then there is nothing to refill or put back.
            if (removed) gone = was;
            // Example: records 3 and 7 both have key A and the unique index holds A on 3. When 3
            // changes to B, A would vanish although 7 still has it, so 7 is inserted.
            if (s && removed && o->index.layout().unique) s = refill(*o, was, record);
            if (!s) {
                done.emplace_back(o.get(), gone, std::string());
                return undo(s);
            }
        }
        DbfStatus s = o->index.insert(now, record);
        // After a failed insert the added key is left empty, so undo only restores the removed
        // one.
        done.emplace_back(o.get(), gone, s ? now : std::string());
        if (!s) return undo(s);
    }
    return {};
}

// The first match is taken, which is the lowest record when the scan runs in record order;
// `except` is the record that has just lost the key.
DbfStatus TableOrders::refill(Order& o, const std::string& key, uint32_t except) {
    if (!scan_) return {};
    auto next = scan_();
    const XbaseRecord* r = nullptr;
    while (next(r))
        if (r->recNo() != except && o.key->of(*r) == key) return o.index.insert(key, r->recNo());
    return {};
}

DbfStatus TableOrders::rebuildAll(const Table& table) {
    for (auto& o : orders_) {
        // Path and layout are copied because they are needed after the index is closed, and it is
        // closed before its file is replaced.
        const OsPath path = o->index.path();
        const NtxIndex::Layout layout = o->index.layout();
        const bool shared = false;
        o->index.close();
        DbfStatus s = build(path, layout.expression, layout.unique, table);
        if (s) s = o->index.open(path, true, shared);
        if (!s) return s;
    }
    return {};
}

DbfStatus TableOrders::clearAll() {
    for (auto& o : orders_) {
        DbfStatus s = o->index.clear();
        if (!s) return s;
    }
    return {};
}

}  // namespace zorv
