#include "platform/sql/statement_text.h"

#include <cctype>

namespace zorv::sql {

namespace {

bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Index just past a quoted part that starts at i ('...', "...", [...], `...`).
size_t skipQuoted(std::string_view s, size_t i) {
    const char close = s[i] == '[' ? ']' : s[i];
    size_t j = i + 1;
    while (j < s.size() && s[j] != close) ++j;
    return j < s.size() ? j + 1 : j;
}

bool opensQuote(char c) {
    return c == '\'' || c == '"' || c == '[' || c == '`';
}

}  // namespace

std::string firstKeyword(std::string_view sql) {
    size_t i = 0;
    while (i < sql.size() && (std::isspace(static_cast<unsigned char>(sql[i])) || sql[i] == '('))
        ++i;
    std::string word;
    while (i < sql.size() && isWordChar(sql[i]))
        word += static_cast<char>(std::toupper(static_cast<unsigned char>(sql[i++])));
    return word;
}

std::string firstTableName(std::string_view sql) {
    size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        if (opensQuote(c)) {
            i = skipQuoted(sql, i);
            continue;
        }
        if (!isWordChar(c)) {
            ++i;
            continue;
        }
        const size_t start = i;
        while (i < sql.size() && isWordChar(sql[i])) ++i;
        std::string word(sql.substr(start, i - start));
        for (auto& ch : word) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (word != "FROM") continue;
        while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i]))) ++i;
        if (i >= sql.size() || sql[i] == '(') return {};
        const size_t nameStart = i;
        if (opensQuote(sql[i]))
            return std::string(sql.substr(nameStart, skipQuoted(sql, i) - nameStart));
        while (i < sql.size() && (isWordChar(sql[i]) || sql[i] == '$' || sql[i] == '.')) ++i;
        return std::string(sql.substr(nameStart, i - nameStart));
    }
    return {};
}

}  // namespace zorv::sql
