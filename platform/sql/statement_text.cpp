/*
 * Answers questions about a SQL statement by scanning its characters, without building a syntax
 * tree. isPlainSelect() reads the text strictly from start to end through Reader, while the other
 * functions look for keywords and pass over what they don't need. soleTableName() starts from
 * firstTableName() and then checks a list of words for signs of a second table. withColumnAdded()
 * has its own scan because it needs the position and parenthesis depth of each word. A statement
 * that doesn't fit gives false or an empty text.
 */
#include "platform/sql/statement_text.h"

#include <algorithm>
#include <cctype>
#include <iterator>
#include <vector>

namespace zorv::sql {

namespace {

// Bytes from 0x80 up count as letters, so accented names stay whole. The casts are needed because
// isalnum() is undefined for negative char values.
bool isWordChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Index just past a quoted part that starts at i ('...', "...", [...], `...`).
size_t skipQuoted(std::string_view s, size_t i) {
    // A doubled quote needs no special case when text is only skipped: in 'it''s' one call ends
    // after 'it' and the next starts at the second quote.
    const char close = s[i] == '[' ? ']' : s[i];
    size_t j = i + 1;
    while (j < s.size() && s[j] != close) ++j;
    // An unclosed quote runs to the end of the text; the result is then the size, not one past it.
    return j < s.size() ? j + 1 : j;
}

bool opensQuote(char c) {
    return c == '\'' || c == '"' || c == '[' || c == '`';
}

// Reads plain SQL text from a position: blanks, keywords, names.
class Reader {
public:
    explicit Reader(std::string_view s) : s_(s) {}

    void blanks() {
        while (i_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[i_]))) ++i_;
    }
    bool symbol(char c) {
        blanks();
        if (i_ >= s_.size() || s_[i_] != c) return false;
        ++i_;
        return true;
    }
    bool keyword(std::string_view word) {
        blanks();
        // `i_` never passes the size, so this subtraction cannot wrap.
        if (s_.size() - i_ < word.size()) return false;
        // `word` must be given in capitals, since only the statement's letters are converted.
        for (size_t k = 0; k < word.size(); ++k)
            if (std::toupper(static_cast<unsigned char>(s_[i_ + k])) != word[k]) return false;
        // The keyword must end here: FROM is found in "FROM[t]" but not in "FROMAGE".
        if (i_ + word.size() < s_.size() && isWordChar(s_[i_ + word.size()])) return false;
        i_ += word.size();
        return true;
    }
    // A name: a word, or "...", `...` (quote doubled inside) or [...].
    bool name() {
        blanks();
        if (i_ >= s_.size()) return false;
        const char c = s_[i_];
        if (c == '"' || c == '`' || c == '[') {
            const char close = c == '[' ? ']' : c;
            for (size_t j = i_ + 1; j < s_.size(); ++j) {
                if (s_[j] != close) continue;
                // A doubled quote belongs to the name: in "a""b" the quotes at 2 and 3 are passed
                // over, and the one at 5 closes it. Brackets have no such rule here.
                if (close != ']' && j + 1 < s_.size() && s_[j + 1] == close) {
                    ++j;
                    continue;
                }
                i_ = j + 1;
                return true;
            }
            return false;
        }
        // A number is no name, so "SELECT 1 FROM t" is not a plain select.
        if (!isWordChar(c) || std::isdigit(static_cast<unsigned char>(c))) return false;
        while (i_ < s_.size() && (isWordChar(s_[i_]) || s_[i_] == '$')) ++i_;
        return true;
    }
    bool atEnd() {
        while (i_ < s_.size() &&
               (std::isspace(static_cast<unsigned char>(s_[i_])) || s_[i_] == ';'))
            ++i_;
        return i_ == s_.size();
    }

private:
    std::string_view s_;
    size_t i_ = 0;
};

}  // namespace

// Accepts "*" or a list of bare names, then FROM and one name. "SELECT a, b FROM t;" passes;
// "SELECT a x FROM t" fails because FROM is expected where x stands, and a WHERE fails at atEnd().
bool isPlainSelect(std::string_view sql) {
    Reader r(sql);
    if (!r.keyword("SELECT")) return false;
    if (!r.symbol('*')) {
        do {
            if (!r.name()) return false;
        } while (r.symbol(','));
    }
    return r.keyword("FROM") && r.name() && r.atEnd();
}

std::string firstKeyword(std::string_view sql) {
    size_t i = 0;
    // Opening parentheses are passed over too, so "(select a" gives "SELECT".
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
        // Quoted parts are skipped whole, so a FROM inside a text or a quoted name does not count.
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
        // A subquery in place of the table has no name to give.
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

namespace zorv::sql {

namespace {

// The words of the statement outside quotes, in capitals, with "," and "(" as words.
std::vector<std::string> plainWords(std::string_view sql) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        if (opensQuote(c)) {
            // The placeholder keeps the quoted part's place in the list, which soleTableName()
            // counts on, and cannot equal a keyword.
            words.emplace_back("\"\"");  // a quoted name or text
            i = skipQuoted(sql, i);
        } else if (c == ',' || c == '(') {
            words.emplace_back(1, c);
            ++i;
        } else if (isWordChar(c)) {
            const size_t start = i;
            while (i < sql.size() && (isWordChar(sql[i]) || sql[i] == '$' || sql[i] == '.')) ++i;
            std::string word(sql.substr(start, i - start));
            for (auto& ch : word)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            words.push_back(std::move(word));
        } else {
            ++i;
        }
    }
    return words;
}

}  // namespace

std::string soleTableName(std::string_view sql) {
    const std::string name = firstTableName(sql);
    if (name.empty()) return {};
    const std::vector<std::string> words = plainWords(sql);
    size_t from = 0;
    for (size_t i = 0; i < words.size(); ++i) {
        if (words[i] == "JOIN" || words[i] == "UNION" || words[i] == "INTERSECT" ||
            words[i] == "EXCEPT")
            return {};
        if (words[i] != "FROM") continue;
        // Index 0 stands for "none found yet".
        if (from) return {};  // a second FROM: a subquery
        from = i;
    }
    // After the table and its alias, a comma lists another table.
    size_t k = from + 2;
    if (k < words.size() && words[k] == "AS") ++k;
    static const char* const clauses[] = {"WHERE", "GROUP", "ORDER", "HAVING", "LIMIT", "WINDOW"};
    // A word here that is neither a comma nor a clause is the alias. For "SELECT a FROM t x, u",
    // `from` is 2 and `k` starts at 4 on X; it moves to 5, finds the comma, and the result is
    // empty.
    if (k < words.size() && words[k] != "," &&
        std::none_of(std::begin(clauses), std::end(clauses),
                     [&](const char* w) { return words[k] == w; }))
        ++k;
    if (k < words.size() && words[k] == ",") return {};
    return name;
}

}  // namespace zorv::sql

namespace zorv::sql {

std::string withColumnAdded(std::string_view sql, std::string_view column) {
    // the words outside quotes, comments and brackets, with where they start
    std::vector<std::pair<std::string, size_t>> words;
    int depth = 0;
    size_t i = 0;
    while (i < sql.size()) {
        const char c = sql[i];
        if (opensQuote(c)) {
            i = skipQuoted(sql, i);
        } else if (c == '-' && i + 1 < sql.size() && sql[i + 1] == '-') {
            const size_t end = sql.find('\n', i);
            i = end == std::string_view::npos ? sql.size() : end + 1;
        } else if (c == '/' && i + 1 < sql.size() && sql[i + 1] == '*') {
            const size_t end = sql.find("*/", i + 2);
            i = end == std::string_view::npos ? sql.size() : end + 2;
        } else if (c == '(' || c == ')') {
            depth += c == '(' ? 1 : -1;
            ++i;
        } else if (isWordChar(c)) {
            const size_t start = i;
            while (i < sql.size() && (isWordChar(sql[i]) || sql[i] == '$')) ++i;
            // Words inside parentheses are left out, so in "SELECT (SELECT x FROM u) FROM t" only
            // the last FROM is seen.
            if (depth != 0) continue;
            std::string word(sql.substr(start, i - start));
            for (auto& ch : word)
                ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            words.emplace_back(std::move(word), start);
        } else {
            ++i;
        }
    }
    if (words.size() < 2 || words[0].first != "SELECT" || words[1].first == "DISTINCT") return {};
    // 0 can mean "not found" because the first word is SELECT, so a FROM starts later.
    size_t from = 0;
    for (const auto& [word, at] : words) {
        if (word == "UNION" || word == "INTERSECT" || word == "EXCEPT") return {};
        if (word == "FROM" && from == 0) from = at;
    }
    if (from == 0) return {};
    // The column goes in just before FROM, as the last of the list: "SELECT a FROM t" with "b"
    // becomes "SELECT a , b FROM t".
    std::string out(sql.substr(0, from));
    out.append(", ").append(column).append(" ").append(sql.substr(from));
    return out;
}

}  // namespace zorv::sql
