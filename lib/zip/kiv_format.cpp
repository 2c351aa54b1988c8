/*
 * Fills a printf-like format from an array of run-time values in one pass from left to right.
 * KivFormatCString copies plain characters, resolves escapes and parses each conversion as flags,
 * width, precision, long mark and letter, with Kivatoi reading the numbers. The helper convert
 * turns one value into text, through KivValueText for text conversions and bitsOf for numeric
 * ones, and its caller then cuts and pads that text. Nothing is kept between calls.
 */
#include "lib/zip/kiv_format.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "platform/runtime/numbers.h"

namespace zorv {
namespace {

// Widths beyond this are held here, so that a damaged format cannot ask for
// gigabytes of padding.
constexpr int32_t kMaxWidth = 65535;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The low 32 bits of a numeric value (0 for other values).
uint32_t bitsOf(const Value& v) {
    if (v.isInteger()) return static_cast<uint32_t>(v.asInteger());
    if (v.isFloat()) {
        const double d = v.asNumber();
        // Converting a double outside the int64_t range is undefined, so such values give 0. The
        // test is written as a negated "inside" so that NaN, which fails both comparisons, gives 0
        // too.
        if (!(d > -9.2e18 && d < 9.2e18)) return 0;
        // Going through int64_t drops the fraction and wraps negatives: 3.9 gives 3, -1.0 gives
        // 4294967295.
        return static_cast<uint32_t>(static_cast<int64_t>(d));
    }
    return 0;
}

std::string hexOf(uint32_t n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%x", n);
    return buf;
}

std::string convert(char conv, bool isLong, bool alternate, const Value& v) {
    switch (conv) {
        case 'c': {
            // Takes the first character of the text form, not a character code: the integer 65
            // gives "6".
            const std::string t = KivValueText(v, "NIL");
            return t.substr(0, 1);
        }
        case 's':
            return KivValueText(v, "NIL");
        case 'd':
        case 'i':
            if (isLong) return std::to_string(static_cast<int32_t>(bitsOf(v)));
            // Without "l" only the low 16 bits count, read as signed: 70000 shows as 4464 and
            // 40000 as -25536.
            return std::to_string(static_cast<int16_t>(bitsOf(v) & 0xFFFF));
        case 'u':
            if (isLong) return std::to_string(bitsOf(v));
            return std::to_string(static_cast<int32_t>(bitsOf(v)));
        case 'x':
        case 'X': {
            std::string t = (alternate ? "0x" : "") + hexOf(bitsOf(v));
            // The prefix is raised along with the digits, so 255 under "%#X" gives "0XFF".
            if (conv == 'X')
                for (char& c : t) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
            return t;
        }
        default:
            // An unknown letter, or the '\0' of a format that ends too early, yields no text.
            return {};
    }
}

}  // namespace

int32_t Kivatoi(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    std::string taken;
    bool sign = false;
    for (char c : text) {
        if (isDigit(c)) {
            taken += c;
        } else if ((c == '+' || c == '-') && !sign) {
            // A sign is also taken after digits, but the reading below stops there: "5-3" is
            // collected whole and gives 5.
            sign = true;
            taken += c;
        } else {
            break;
        }
    }
    // The taken characters read as a decimal number: a sign in front, then digits.
    size_t i = 0;
    bool negative = false;
    if (i < taken.size() && (taken[i] == '+' || taken[i] == '-')) negative = taken[i++] == '-';
    int64_t n = 0;
    for (; i < taken.size() && isDigit(taken[i]); ++i) {
        n = n * 10 + (taken[i] - '0');
        // Holding n at 2147483648 after each digit keeps long digit runs from overflowing int64_t.
        // The one extra above the maximum lets "-2147483648" come out exactly; the clamp brings a
        // positive 2147483648 down to 2147483647.
        if (n > int64_t{std::numeric_limits<int32_t>::max()} + 1)
            n = int64_t{std::numeric_limits<int32_t>::max()} + 1;
    }
    if (negative) n = -n;
    return static_cast<int32_t>(std::clamp<int64_t>(n, std::numeric_limits<int32_t>::min(),
                                                    std::numeric_limits<int32_t>::max()));
}

std::string KivFormatCString(std::string_view format, const Array& args) {
    // This return comes before any parsing, so without values even "\n" and "%%" stay as written.
    if (args.empty()) return std::string(format);
    std::string out;
    size_t arg = 0;
    const size_t n = format.size();
    size_t i = 0;
    while (i < n) {
        const char c = format[i];
        if (c == '\\') {
            if (i + 1 >= n) {
                out += c;
                break;
            }
            const char e = format[i + 1];
            switch (e) {
                case 'a':
                    // The bell escape is dropped without output.
                    break;
                case 'b':
                    out += '\b';
                    break;
                case 'f':
                    out += '\f';
                    break;
                case 'n':
                    out += "\r\n";
                    break;
                case 'r':
                    out += '\r';
                    break;
                case 't':
                    out += '\t';
                    break;
                case 'v':
                    out += '\v';
                    break;
                case '\\':
                case '\'':
                case '"':
                case '?':
                    out += e;
                    break;
                default:
                    // An unknown escape keeps its backslash: "\q" stays "\q".
                    out += c;
                    out += e;
                    break;
            }
            i += 2;
            continue;
        }
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < n && format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        size_t j = i + 1;
        // Reads past the end give '\0', which matches no flag, digit or letter, so a format cut
        // off inside a conversion needs no further bounds checks.
        const auto at = [&](size_t k) { return k < n ? format[k] : '\0'; };
        const bool left = at(j) == '-';
        if (left) ++j;
        // The flags are looked for once each and in this order: "-", then "#", then "0".
        const bool alternate = at(j) == '#';
        if (alternate) ++j;
        const char pad = at(j) == '0' ? '0' : ' ';
        int32_t width = 0;
        if (isDigit(at(j))) {
            // Kivatoi stops at the first character after the digits, so it can be given the whole
            // rest of the format; the loop then steps over the same digits.
            width = Kivatoi(format.substr(j));
            while (isDigit(at(j))) ++j;
        }
        int32_t precision = 0;
        if (at(j) == '.') {
            ++j;
            precision = Kivatoi(format.substr(j));
            while (isDigit(at(j))) ++j;
        }
        const bool isLong = at(j) == 'l';
        if (isLong) ++j;
        const char conv = at(j);
        // Steps over the letter only if there is one, so j never passes n.
        if (j < n) ++j;
        const Value value = arg < args.size() ? args[arg] : Value();
        // Each conversion uses up a value, even one with an unknown letter. Once the values run
        // out, an empty Value stands in, which numeric conversions show as 0.
        ++arg;
        std::string text = convert(conv, isLong, alternate, value);
        // Precision cuts only text: "%.3s" of "abcdef" gives "abc". A precision of 0 counts as
        // none given.
        if ((conv == 's' || conv == 'c') && precision > 0 &&
            static_cast<size_t>(precision) < text.size())
            text.resize(static_cast<size_t>(precision));
        width = std::min(width, kMaxWidth);
        if (width > 0 && text.size() < static_cast<size_t>(width)) {
            const std::string fill(static_cast<size_t>(width) - text.size(), pad);
            text = left ? text + fill : fill + text;
        }
        out += text;
        i = j;
    }
    return out;
}

std::string KivValueText(const Value& v, std::string_view nilText) {
    switch (v.type()) {
        case Value::Type::String:
            return v.asString();
        case Value::Type::Integer:
            return std::to_string(v.asInteger());
        case Value::Type::Float:
            return NTrim(v.asNumber());
        case Value::Type::Date:
            return DToC(v.asDate());
        case Value::Type::Logic:
            return v.asLogic() ? ".T." : ".F.";
        case Value::Type::Symbol:
            return v.asSymbol().name();
        case Value::Type::Nil:
            return std::string(nilText);
        default:
            return {};
    }
}

}  // namespace zorv
