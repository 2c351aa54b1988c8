/*
 * Decides which names and table types a catalogue call lets through. matchesPattern() compares a
 * name with a wildcard pattern, and typeListed() looks a type up in a comma-separated list; both
 * keep no state.
 */
#include "platform/sql/catalog_match.h"

#include <cctype>
#include <string>

#include "platform/runtime/text.h"

namespace zorv::sql {

namespace {

bool sameChar(char a, char b) {
    return std::toupper(static_cast<unsigned char>(a)) ==
           std::toupper(static_cast<unsigned char>(b));
}

bool match(std::string_view n, std::string_view p) {
    // Iterative wildcard match with one back-tracking point.
    size_t i = 0, j = 0, star = std::string_view::npos, mark = 0;
    // On a mismatch the last "%" takes one more character and the rest of the pattern is tried
    // again. For "ABAC" and "%AC", "A" fits at 0 but "C" does not at 1; `mark` moves on to 2,
    // where "AC" fits.
    while (i < n.size()) {
        if (j < p.size() && (p[j] == '_' || sameChar(p[j], n[i]))) {
            ++i, ++j;
        } else if (j < p.size() && p[j] == '%') {
            star = j++;
            mark = i;
        } else if (star != std::string_view::npos) {
            j = star + 1;
            i = ++mark;
        } else {
            return false;
        }
    }
    while (j < p.size() && p[j] == '%') ++j;
    // The name is used up; pattern characters still left mean no match.
    return j == p.size();
}

}  // namespace

bool matchesPattern(std::string_view name, std::string_view pattern) {
    return pattern.empty() || match(name, pattern);
}

bool typeListed(std::string_view type, std::string_view list) {
    if (AllTrim(list).empty()) return true;
    const std::string wanted = Upper(AllTrim(type));
    size_t start = 0;
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string_view::npos) end = list.size();
        std::string item = AllTrim(list.substr(start, end - start));
        // Quotes go after the outer blanks, so " 'VIEW'" gives VIEW.
        if (item.size() >= 2 && item.front() == '\'' && item.back() == '\'')
            item = item.substr(1, item.size() - 2);
        if (Upper(item) == wanted) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace zorv::sql
