/*
 * Quotes a value for an ODBC connection string: a;b becomes {a;b} and a}b becomes {a}}b}.
 */
#include "lib/viewer/connection_text.h"

namespace zorv {

std::string odbcAttributeValue(std::string_view value) {
    if (value.find_first_of(";{}") == std::string_view::npos) return std::string(value);
    std::string out = "{";
    for (char c : value) {
        out += c;
        if (c == '}') out += '}';
    }
    out += '}';
    return out;
}

}  // namespace zorv
