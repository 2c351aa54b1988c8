// zorv_make_dbf PATH [ROWS]: writes a dBASE table of ten fields and ROWS
// rows (default 25) with repeatable made-up values.

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/dbf/dbf_table.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/date.h"

using namespace zorv;

// The table is first created empty from the field list, then opened exclusively, filled row by row
// and closed. Every value is computed from the row number alone, so two runs with the same ROWS
// write the same records. The exit status is 2 for a missing PATH, 1 for a failed create, open,
// append or close, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PATH [ROWS]\n", argv[0]);
        return 2;
    }
    const std::string path = argv[1];
    const OsPath file = pathToUtf8(pathFromUtf8(path));
    // Text that does not start with a number gives 0 here; with 0 or a negative count the loop
    // never runs and the table stays without records.
    const long rows = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 25;
    const std::vector<DbfField> fields = {
        {"ID", 'N', 8, 0},     {"NAME", 'C', 20, 0}, {"CITY", 'C', 15, 0}, {"AMOUNT", 'N', 10, 2},
        {"QTY", 'N', 5, 0},    {"CODE", 'C', 6, 0},  {"NOTE", 'C', 30, 0}, {"PRICE", 'N', 9, 2},
        {"ACTIVE", 'L', 1, 0}, {"JOINED", 'D', 8, 0}};
    if (DbfStatus s = DbfTable::create(file, fields); !s) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), s.description().c_str());
        return 1;
    }
    DbfTable t;
    if (DbfStatus s = t.open(file, DbfTable::OpenMode::Exclusive); !s) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), s.description().c_str());
        return 1;
    }
    static const char* const names[] = {"Anna de Vries", "Bram Jansen", "Carla Bakker",
                                        "Daan Visser",   "Eva Smit",    "Finn Meijer",
                                        "Gijs Mulder",   "Hanna Bos"};
    static const char* const cities[] = {"Utrecht", "Zwolle", "Delft", "Leiden", "Arnhem"};
    for (long i = 1; i <= rows; ++i) {
        if (DbfStatus s = t.append(); !s) {
            std::fprintf(stderr, "%s: %s\n", path.c_str(), s.description().c_str());
            return 1;
        }
        // Fields are addressed by position from 1, in the order of the list above, so reordering
        // that list means renumbering these calls. Row 1 gets "Bram Jansen" and "Zwolle"; row 8
        // wraps round to "Anna de Vries".
        t.fieldPut(1, Value(static_cast<int>(i)));
        t.fieldPut(2, Value(names[i % 8]));
        t.fieldPut(3, Value(cities[i % 5]));
        // Quarters fit the two decimals exactly: row 7 gives 1.75. The modulus caps the amount at
        // 24999.75, well within the width of 10.
        t.fieldPut(4, Value(static_cast<double>(i % 100000) / 4.0));
        t.fieldPut(5, Value(static_cast<int>(i % 997)));
        t.fieldPut(6, Value("C" + std::to_string(i % 10000)));
        t.fieldPut(7, Value(i % 3 == 0 ? std::string("paid") : std::string("open & due <soon>")));
        t.fieldPut(8, Value(static_cast<double>(i % 5000) + 0.99));
        t.fieldPut(9, Value(i % 2 == 0));
        // Days stop at 28, so each month has them. Row 13 gives year 2023, month 2, day 14.
        t.fieldPut(10,
                   Value(Date::fromYmd(2020 + static_cast<int>(i % 5), 1 + static_cast<int>(i % 12),
                                       1 + static_cast<int>(i % 28))));
    }
    if (DbfStatus s = t.close(); !s) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), s.description().c_str());
        return 1;
    }
    std::printf("%s: %ld rows\n", path.c_str(), rows);
    return 0;
}
