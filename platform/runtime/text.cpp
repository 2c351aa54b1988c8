/*
 * Works on text in two ways. At, SubStr, Left and Right count bytes, while the case functions,
 * charCount, leftChars, rightChars and nameMatches step by charLength and so keep a longer
 * character whole. Functions that return a string_view point into their argument, which must
 * outlive the result.
 */
#include "platform/runtime/text.h"

#include <vector>

#include "platform/runtime/name_chars.h"

namespace zorv {

char upperChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'a' && u <= 'z') return static_cast<char>(u - 32);
    // Windows-1252 accented letters: 0xE0-0xFE (not 0xF7) map 32 down; š, œ, ž, ÿ.
    if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return static_cast<char>(u - 32);
    // These four lie outside the block above, where capital and small letter are 32 apart (0xE9 to
    // 0xC9), so each has its own line.
    if (u == 0x9A) return static_cast<char>(0x8A);
    if (u == 0x9C) return static_cast<char>(0x8C);
    if (u == 0x9E) return static_cast<char>(0x8E);
    if (u == 0xFF) return static_cast<char>(0x9F);
    return c;
}

namespace {

// The inverse of upperChar; 0xD7 is the multiplication sign, as 0xF7 is the division sign there,
// and neither has a case.
char lowerChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 'A' && u <= 'Z') return static_cast<char>(u + 32);
    if (u >= 0xC0 && u <= 0xDE && u != 0xD7) return static_cast<char>(u + 32);
    if (u == 0x8A) return static_cast<char>(0x9A);
    if (u == 0x8C) return static_cast<char>(0x9C);
    if (u == 0x8E) return static_cast<char>(0x9E);
    if (u == 0x9F) return static_cast<char>(0xFF);
    return c;
}

}  // namespace

size_t At(std::string_view what, std::string_view s) {
    // find would report an empty text at offset 0, which would come out as position 1.
    if (what.empty()) return 0;
    const size_t p = s.find(what);
    return p == std::string_view::npos ? 0 : p + 1;
}

size_t RAt(std::string_view what, std::string_view s) {
    if (what.empty()) return 0;
    const size_t p = s.rfind(what);
    return p == std::string_view::npos ? 0 : p + 1;
}

std::string SubStr(std::string_view s, long long start, long long count) {
    const long long n = static_cast<long long>(s.size());
    // In "abcdef" a start of -3 becomes 6 - 3 + 1 = 4 and gives "def"; a start still below 1 after
    // this, such as -10, is moved to 1.
    if (start < 0) start = n + start + 1;  // the runtime counts a negative start from the end
    if (start < 1) start = 1;
    if (start > n) return {};
    long long avail = n - start + 1;
    if (count < 0 || count > avail) count = avail;
    return std::string(s.substr(static_cast<size_t>(start - 1), static_cast<size_t>(count)));
}

std::string Left(std::string_view s, long long count) {
    if (count <= 0) return {};
    return std::string(s.substr(0, static_cast<size_t>(count)));
}

std::string Right(std::string_view s, long long count) {
    if (count <= 0) return {};
    // Needed before the subtraction below, which would wrap around for a count larger than the
    // text.
    if (static_cast<size_t>(count) >= s.size()) return std::string(s);
    return std::string(s.substr(s.size() - static_cast<size_t>(count)));
}

namespace {

// Folds every one-byte character; a kept character or byte stays as it is.
template <char (*fold)(char)>
std::string folded(std::string_view s) {
    std::string r(s);
    for (size_t i = 0; i < r.size();) {
        // Lengths are read from the unchanged `s`; folding replaces one byte by one byte, so the
        // index fits both texts.
        const size_t n = charLength(s, i);
        if (n == 1) r[i] = fold(r[i]);
        i += n;
    }
    return r;
}

// The characters of `s` as views, for matching one character at a time.
std::vector<std::string_view> characters(std::string_view s) {
    std::vector<std::string_view> out;
    for (size_t i = 0; i < s.size();) {
        const size_t n = charLength(s, i);
        out.push_back(s.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace

std::string Upper(std::string_view s) {
    return folded<upperChar>(s);
}

std::string Lower(std::string_view s) {
    return folded<lowerChar>(s);
}

size_t charCount(std::string_view s) {
    size_t count = 0;
    for (size_t i = 0; i < s.size(); i += charLength(s, i)) ++count;
    return count;
}

std::string_view leftChars(std::string_view s, size_t n) {
    size_t i = 0;
    for (; i < s.size() && n > 0; --n) i += charLength(s, i);
    return s.substr(0, i);
}

std::string_view rightChars(std::string_view s, size_t n) {
    const size_t count = charCount(s);
    // The byte length of the first count - n characters is the offset where the last n begin: of 5
    // characters with n = 2, the first 3 are skipped.
    return count <= n ? s : s.substr(leftChars(s, count - n).size());
}

bool nameMatches(std::string_view mask, std::string_view name, bool ignoreCase) {
    // Both folded texts are named variables because the views in `m` and `n` point into them.
    const std::string foldedMask = ignoreCase ? Upper(mask) : std::string(mask);
    const std::string foldedName = ignoreCase ? Upper(name) : std::string(name);
    const auto m = characters(foldedMask);
    const auto n = characters(foldedName);
    // Iterative glob with one back-tracking point for the last "*".
    size_t mi = 0, ni = 0, starM = m.size(), starN = 0;
    while (ni < n.size()) {
        if (mi < m.size() && (m[mi] == "?" || m[mi] == n[ni])) {
            ++mi;
            ++ni;
        } else if (mi < m.size() && m[mi] == "*") {
            starM = mi++;
            starN = ni;
        } else if (starM != m.size()) {
            // On a mismatch the last "*" takes one more character and matching resumes behind it.
            // With "*.txt" and "a.b.txt" the first dot fails at "b", so the star grows until it
            // covers "a.b".
            mi = starM + 1;
            ni = ++starN;
        } else {
            return false;
        }
    }
    while (mi < m.size() && m[mi] == "*") ++mi;
    return mi == m.size();
}

std::string Trim(std::string_view s) {
    size_t e = s.size();
    while (e > 0 && s[e - 1] == ' ') --e;
    return std::string(s.substr(0, e));
}

std::string LTrim(std::string_view s) {
    size_t b = 0;
    while (b < s.size() && s[b] == ' ') ++b;
    return std::string(s.substr(b));
}

std::string AllTrim(std::string_view s) {
    return LTrim(Trim(s));
}

std::string_view trimView(std::string_view s, std::string_view chars) {
    const size_t first = s.find_first_not_of(chars);
    if (first == std::string_view::npos) return {};
    // A kept byte exists here, so the second search always finds one: "--a-b--" without "-" has
    // first 2 and last 4, giving 3 bytes, "a-b".
    return s.substr(first, s.find_last_not_of(chars) - first + 1);
}

std::string_view trimRightView(std::string_view s, std::string_view chars) {
    const size_t last = s.find_last_not_of(chars);
    return last == std::string_view::npos ? std::string_view() : s.substr(0, last + 1);
}

std::string Replicate(std::string_view s, long long times) {
    std::string r;
    if (times <= 0) return r;
    r.reserve(s.size() * static_cast<size_t>(times));
    for (long long i = 0; i < times; ++i) r += s;
    return r;
}

std::string StrTran(std::string_view s, std::string_view what, std::string_view with) {
    // An empty `what` would be found at every position without moving on, and the loop would not
    // end.
    if (what.empty()) return std::string(s);
    std::string r;
    r.reserve(s.size());
    size_t pos = 0;
    for (;;) {
        const size_t hit = s.find(what, pos);
        if (hit == std::string_view::npos) break;
        r.append(s.substr(pos, hit - pos));
        r.append(with);
        // The search goes on behind the hit in `s`, so inserted text is not searched again: "aaa"
        // with "aa" turned into "a" gives "aa".
        pos = hit + what.size();
    }
    r.append(s.substr(pos));
    return r;
}

std::string percentEncoded(std::string_view bytes, std::string_view keep) {
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(bytes.size());
    for (const char ch : bytes) {
        // A signed char of 0x80 or more would give a negative index into `hex`; as unsigned, 0xE9
        // gives 14 and 9, so "%E9".
        const auto c = static_cast<unsigned char>(ch);
        if (IsAlpha(ch) || IsDigit(ch) || keep.find(ch) != std::string_view::npos) {
            out += ch;
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

}  // namespace zorv
