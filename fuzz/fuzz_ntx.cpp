// NTX index files: any bytes open or fail with a status; an opened index
// can be walked both ways, sought and changed.

#include <cstddef>
#include <cstdint>

#include "fuzz_support.h"
#include "platform/dbf/ntx_index.h"

using namespace zorv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto path = fuzz::scratch() / "fuzz.ntx";
    fuzz::writeFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
    NtxIndex ix;
    if (!ix.open(path.string(), true, false)) return 0;
    size_t seen = 0;
    for (DbfStatus s = ix.first(); s && !ix.eof() && seen < 100000; s = ix.next(), ++seen)
        (void)ix.key();
    for (DbfStatus s = ix.last(); s && !ix.eof() && !ix.bof() && seen < 200000;
         s = ix.prev(), ++seen)
        (void)ix.record();
    ix.seek("M");
    ix.insert("M", 1);
    ix.remove("M", 1);
    return 0;
}
