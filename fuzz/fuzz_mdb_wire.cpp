// The decoder of the Access reader's answers: any payload decodes or is
// refused, as a catalogue, a table's fields or a block of rows.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sql/mdb_wire.h"

using namespace zorv::sql;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string_view payload(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<SourceTable> tables;
    mdbwire::readCatalogue(payload, tables);
    std::vector<SourceField> fields;
    mdbwire::Reader r(payload);
    r.fields(fields);
    std::vector<Cell> cells;
    std::deque<std::string> digits;
    size_t rows = 0;
    if (mdbwire::readBlock(payload, data[0] % 32, cells, rows, digits)) {
        for (const Cell& c : cells)
            if (c.kind == Cell::Kind::Text &&
                (c.text.data() < payload.data() ||
                 c.text.data() + c.text.size() > payload.data() + payload.size()))
                __builtin_trap();
    }
    return 0;
}
