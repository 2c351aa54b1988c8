// Workbook streams into the record reader: every input loads or gives a
// reason, and a loaded workbook's cells are in order and read back.

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/sql/xls_workbook.h"

using zorv::sql::XlsCell;
using zorv::sql::XlsWorkbook;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    XlsWorkbook book;
    std::string error;
    if (!book.load(std::string_view(reinterpret_cast<const char*>(data), size), error)) {
        if (error.empty()) std::abort();
        return 0;
    }
    for (const auto& sheet : book.sheets()) {
        const XlsCell* last = nullptr;
        for (const XlsCell& c : sheet.cells) {
            if (c.row >= sheet.rowCount || c.col >= sheet.columnCount || sheet.columnCount > 256)
                std::abort();
            if (last && (c.row < last->row || (c.row == last->row && c.col <= last->col)))
                std::abort();
            last = &c;
            char time[9];
            const auto v = book.value(c, time);
            for (char ch : v.text) (void)ch;
        }
    }
    return 0;
}
