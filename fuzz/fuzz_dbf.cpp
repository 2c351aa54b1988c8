// The DBF core with its memo files: any table and memo bytes open or fail
// with a status, and every record and field can be read and walked.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "platform/dbf/dbf_table.h"
#include "tests/support/os_name.h"

using namespace zorv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view table, memo;
    fuzz::splitTableAndMemo(data, size, table, memo);
    const auto path = fuzz::writeTable(table, memo);
    DbfTable t;
    if (!t.open(test::osPath(path), DbfTable::OpenMode::ReadOnly)) return 0;
    const int fields = t.fieldCount();
    size_t seen = 0;
    (void)t.dbStruct();
    for (DbfStatus s = t.goTop(); s && !t.eof() && seen < 2000; s = t.skip(), ++seen) {
        (void)t.deleted();
        for (int f = 0; f <= fields + 1; ++f) {
            (void)t.fieldGet(f);
            (void)t.value(f);
            (void)t.isBlank(f);
            (void)t.rawField(f);
            (void)t.originalText(f);
        }
    }
    t.goBottom();
    t.skip(-1);
    t.goTo(t.recCount() / 2 + 1);
    if (fields > 0) (void)t.fieldGet(fields);
    return 0;
}
