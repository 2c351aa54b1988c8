// A table with an NTX index on it, both from the input (a 32-bit length,
// the table, then the index): walks in the index order end both ways
// whatever the records hold, and keys changed and records added through
// the table keep the walk whole.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "platform/dbf/dbf_table.h"
#include "tests/support/os_name.h"

using namespace zorv;

namespace {

// Walks the order to its end one way: each move passes an entry at least,
// and an index of `bytes` holds fewer entries than a ninth of them (the
// edits add a few).
void walk(DbfTable& t, bool backward, size_t bytes) {
    const uint64_t most = bytes / 9 + 2 * uint64_t(t.recCount()) + 64;
    uint64_t moves = 0;
    for (DbfStatus s = backward ? t.goBottom() : t.goTop(); !t.eof() && moves < most; ++moves) {
        (void)t.fieldGet(1);
        s = t.skip(backward ? -1 : 1);
        if (t.bof()) break;
    }
    if (moves >= most) __builtin_trap();  // a walk that does not end
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view table, index;
    fuzz::splitTableAndMemo(data, size, table, index);
    const auto dbf = fuzz::scratch() / "fuzz.dbf";
    const auto ntx = fuzz::scratch() / "fuzz.ntx";
    fuzz::writeFile(dbf, table);
    fuzz::writeFile(ntx, index);
    DbfTable t;
    if (!t.open(test::osPath(dbf), DbfTable::OpenMode::Shared)) return 0;
    if (!t.setIndex(test::osPath(ntx)) || t.recCount() > 20000) return 0;
    walk(t, false, index.size());
    walk(t, true, index.size());
    // Keys changed through the table, a record added, and the walks again.
    for (uint32_t n = 1; n <= t.recCount() && n <= 40; n += 3) {
        if (!t.goTo(n) || !t.rLock()) continue;
        const Value v = t.fieldGet(1);
        if (v.isString()) t.fieldPut(1, Value("Q" + std::to_string(n)));
        t.unlock();
    }
    if (t.append()) t.fieldPut(1, Value(std::string("M")));
    t.commit();
    walk(t, false, index.size());
    walk(t, true, index.size());
    return 0;
}
