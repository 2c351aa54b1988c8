// NTX index files: any bytes open or fail with a status; an opened index
// can be walked both ways, sought, grown and shrunk again.

#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "platform/dbf/ntx_index.h"
#include "tests/support/os_name.h"

using namespace zorv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto path = fuzz::scratch() / "fuzz.ntx";
    fuzz::writeFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
    NtxIndex ix;
    if (!ix.open(test::osPath(path), true, false)) return 0;
    size_t seen = 0;
    for (DbfStatus s = ix.first(); s && !ix.eof() && seen < 100000; s = ix.next(), ++seen)
        (void)ix.key();
    for (DbfStatus s = ix.last(); s && !ix.eof() && !ix.bof() && seen < 200000;
         s = ix.prev(), ++seen)
        (void)ix.record();
    ix.seek("M");
    // Enough new keys to split pages, then removed again to merge them.
    for (uint32_t i = 0; i < 80; ++i)
        if (!ix.insert(std::string(1, char('A' + i % 26)) + std::to_string(i), 1000 + i)) break;
    ix.seek("M");
    for (uint32_t i = 0; i < 80; ++i)
        if (!ix.remove(std::string(1, char('A' + i % 26)) + std::to_string(i), 1000 + i)) break;
    for (DbfStatus s = ix.first(); s && !ix.eof() && seen < 300000; s = ix.next(), ++seen)
        (void)ix.key();
    return 0;
}
