// Readings of a statement's text: any text gives an answer, never a crash;
// a column added to a select list leaves the rest of the text as it was.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/sql/statement_text.h"

using namespace zorv::sql;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view sql(reinterpret_cast<const char*>(data), size);
    firstKeyword(sql);
    soleTableName(sql);
    isPlainSelect(sql);
    constexpr std::string_view added = ", _rowid_ ";
    const std::string with = withColumnAdded(sql, "_rowid_");
    if (with.empty()) return 0;
    bool kept = false;  // the text is the statement with `added` at one place
    for (size_t at = with.find(added); at != std::string::npos && !kept;
         at = with.find(added, at + 1))
        kept = with.substr(0, at) + with.substr(at + added.size()) == sql;
    if (!kept) {
        std::fprintf(stderr, "column added elsewhere: '%s'\n", with.c_str());
        std::abort();
    }
    return 0;
}
