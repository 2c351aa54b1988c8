/*
 * Converts between Windows-1252 bytes, UTF-8 and QString, with two treatments of what Windows-1252
 * cannot hold. The data conversions put "?" in its place, while pathFromUtf8 keeps it behind a
 * marker byte, so that pathToUtf8 can restore the original bytes. keptAt is the one place that
 * recognises these marks, and it has to accept exactly what pathFromUtf8 writes. The path side
 * decodes through utf8Sequence, and both directions of the byte mapping share the table kHigh.
 */
#include "platform/runtime/cp1252.h"

#include "platform/runtime/name_chars.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

// 0x80 to 0x9F; the unassigned bytes 0x81, 0x8D, 0x8F, 0x90, 0x9D keep their own value.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char ansiOrQuestion(char32_t cp) {
    const int b = unicodeToCp1252(cp);
    return b < 0 ? '?' : static_cast<char>(b);
}

// Both markers are bytes that Windows-1252 leaves unassigned, so no printable character loses its
// byte to them.
constexpr unsigned char kKeptChar = 0x81;  // a character outside Windows-1252 follows as UTF-8
constexpr unsigned char kKeptByte = 0x8D;  // a byte that is not UTF-8 follows

// The length of the valid UTF-8 sequence at s[i] (0 when none) and its code point.
size_t utf8Sequence(std::string_view s, size_t i, char32_t& cp) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        cp = b;
        return 1;
    }
    // 0xC0 and 0xC1 could only begin overlong forms, and bytes above 0xF4 only code points past
    // 0x10FFFF, so they start no sequence, and neither does a continuation byte.
    const int extra = b >= 0xC2 && b < 0xE0    ? 1
                      : b >= 0xE0 && b < 0xF0  ? 2
                      : b >= 0xF0 && b <= 0xF4 ? 3
                                               : -1;
    // i + extra is the index of the last byte needed; a sequence cut off by the end of the text
    // counts as none.
    if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) return 0;
    // The mask keeps the payload bits of the lead byte. For E2 82 AC it leaves 2, and the loop
    // then makes 0x82 and 0x20AC.
    cp = b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        const auto c = static_cast<unsigned char>(s[i + static_cast<size_t>(k)]);
        if ((c & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    const bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
    if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return static_cast<size_t>(extra) + 1;
}

// Accepts capitals only, matching the digits pathFromUtf8 writes.
int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The length of a kept character or byte at ansi[i] (0 when there is none);
// `bytes` receives the bytes it stands for.
size_t keptAt(std::string_view ansi, size_t i, std::string_view& bytes) {
    // For a kept byte, `bytes` points at this buffer, so the caller must use it before the next
    // keptAt call on the same thread. For a kept character it points into `ansi`.
    static thread_local char byte;
    const auto b = static_cast<unsigned char>(ansi[i]);
    if (i + 1 >= ansi.size()) return 0;
    if (b == kKeptByte) {
        if (i + 2 >= ansi.size()) return 0;
        const int hi = hexDigit(ansi[i + 1]), lo = hexDigit(ansi[i + 2]);
        // Bytes below 0x80 are valid UTF-8 by themselves and never get marked, so a first digit
        // under 8 means this is no mark.
        if (hi < 8 || lo < 0) return 0;
        byte = static_cast<char>(hi * 16 + lo);
        bytes = std::string_view(&byte, 1);
        return 3;
    }
    if (b != kKeptChar) return 0;
    char32_t cp = 0;
    const size_t n = utf8Sequence(ansi, i + 1, cp);
    const int inAnsi = unicodeToCp1252(cp);
    // Accepts only characters that pathFromUtf8 would have marked. 0x81 followed by C3 A9 is no
    // mark, because U+00E9 has its own byte 0xE9. The two marker values are let through, since as
    // characters they are stored in marked form too.
    if (n < 2 || (inAnsi >= 0 && inAnsi != kKeptChar && inAnsi != kKeptByte)) return 0;
    bytes = ansi.substr(i + 1, n);
    return n + 1;
}

}  // namespace

// A whole mark counts as one character, so stepping by this length never splits it; a marker byte
// that starts no mark counts as a single byte. `i` must lie inside the text.
size_t charLength(std::string_view s, size_t i) {
    const auto b = static_cast<unsigned char>(s[i]);
    if (b != kKeptChar && b != kKeptByte) return 1;
    std::string_view kept;
    const size_t n = keptAt(s, i, kept);
    return n == 0 ? 1 : n;
}

char32_t cp1252ToUnicode(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return kHigh[byte - 0x80];
    return byte;
}

int unicodeToCp1252(char32_t cp) {
    // U+0080 to U+009F cannot map straight through: 0x80 is the euro sign, so U+0080 has no byte
    // and ends in -1.
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp) return 0x80 + i;
    return -1;
}

namespace {

// Windows-1252 to UTF-8; with `paths`, the kept characters and bytes of
// pathFromUtf8 are turned back.
template <bool paths>
void toUtf8(std::string_view ansi, std::string& out) {
    // At most three bytes per character: write through a pointer, then cut.
    out.resize(ansi.size() * 3);
    char* o = out.data();
    for (size_t i = 0; i < ansi.size(); ++i) {
        const char c = ansi[i];
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            *o++ = c;
            continue;
        }
        // A marker that begins no valid mark falls through and is converted like other unassigned
        // bytes: 0x81 becomes C2 81.
        if (paths && (b == kKeptChar || b == kKeptByte)) {
            std::string_view kept;
            if (const size_t n = keptAt(ansi, i, kept)) {
                for (char k : kept) *o++ = k;
                // The loop's own ++i makes the last step.
                i += n - 1;
                continue;
            }
        }
        const char32_t cp = cp1252ToUnicode(b);
        // Two or three bytes suffice, as the highest code point in the table is U+2122.
        if (cp < 0x800) {
            *o++ = static_cast<char>(0xC0 | (cp >> 6));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            *o++ = static_cast<char>(0xE0 | (cp >> 12));
            *o++ = static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            *o++ = static_cast<char>(0x80 | (cp & 0x3F));
        }
    }
    out.resize(static_cast<size_t>(o - out.data()));
}

}  // namespace

void ansiToUtf8(std::string_view ansi, std::string& out) {
    toUtf8<false>(ansi, out);
}

std::string ansiToUtf8(std::string_view ansi) {
    std::string out;
    ansiToUtf8(ansi, out);
    return out;
}

OsPath pathToUtf8(std::string_view path) {
    std::string out;
    toUtf8<true>(path, out);
    return OsPath(std::move(out));
}

// `out` is resized before `s` is read, so `s` must not point into it.
void utf8ToAnsi(std::string_view s, std::string& out) {
    out.resize(s.size());  // never longer than its UTF-8
    char* o = out.data();
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            *o++ = static_cast<char>(b);
            ++i;
            continue;
        }
        int extra = b >= 0xF0 && b <= 0xF4 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : -1;
        // The chain above gives these bytes a length of 2, because it tests only for 0xE0 and up;
        // here they become invalid.
        if (b >= 0xF5) extra = -1;
        if (extra < 0 || i + static_cast<size_t>(extra) >= s.size()) {
            *o++ = '?';
            ++i;
            continue;
        }
        char32_t cp = b & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        const bool overlong = (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000);
        if (!ok || overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            *o++ = '?';
            ++i;
            continue;
        }
        *o++ = ansiOrQuestion(cp);
        i += static_cast<size_t>(extra) + 1;
    }
    out.resize(static_cast<size_t>(o - out.data()));
}

std::string utf8ToAnsi(std::string_view s) {
    std::string out;
    utf8ToAnsi(s, out);
    return out;
}

QString toQString(std::string_view ansi) {
    // The string starts uninitialised with one QChar per byte. That is enough because no code
    // point in the table needs a surrogate pair.
    QString out(static_cast<qsizetype>(ansi.size()), Qt::Uninitialized);
    QChar* o = out.data();
    for (const char c : ansi)
        *o++ = QChar(static_cast<char16_t>(cp1252ToUnicode(static_cast<unsigned char>(c))));
    return out;
}

QString pathToQString(std::string_view ansi) {
    QString out;
    out.reserve(static_cast<qsizetype>(ansi.size()));
    for (size_t i = 0; i < ansi.size(); ++i) {
        const auto b = static_cast<unsigned char>(ansi[i]);
        if (b == kKeptChar || b == kKeptByte) {
            std::string_view kept;
            if (const size_t n = keptAt(ansi, i, kept)) {
                // A kept byte has no character to show, so it appears as U+FFFD. The byte cannot
                // be recovered from the resulting QString.
                out.append(b == kKeptChar
                               ? QString::fromUtf8(kept.data(), static_cast<qsizetype>(kept.size()))
                               : QString(QChar::ReplacementCharacter));
                i += n - 1;
                continue;
            }
        }
        out.append(QChar(static_cast<char16_t>(cp1252ToUnicode(b))));
    }
    return out;
}

std::string pathFromUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        char32_t cp = 0;
        const size_t n = utf8Sequence(s, i, cp);
        // The stray byte FF is stored as 8D followed by the digits "FF". Only one byte is
        // consumed, so a valid sequence right after it is still found.
        if (n == 0) {
            static constexpr char kHex[] = "0123456789ABCDEF";
            const auto raw = static_cast<unsigned char>(s[i++]);
            out += static_cast<char>(kKeptByte);
            out += kHex[raw >> 4];
            out += kHex[raw & 15];
            continue;
        }
        const int b = unicodeToCp1252(cp);
        // Unassigned bytes stand for themselves in Windows-1252, but the
        // markers must not be taken for a mark: keep them as characters.
        if (b >= 0 && b != kKeptChar && b != kKeptByte) {
            out += static_cast<char>(b);
        } else {
            // U+0394, in UTF-8 CE 94, is stored as 81 CE 94.
            out += static_cast<char>(kKeptChar);
            out.append(s.substr(i, n));
        }
        i += n;
    }
    return out;
}

std::string pathFromUtf8(const OsPath& osPath) {
    return pathFromUtf8(std::string_view(osPath.bytes()));
}

std::string pathFromQString(const QString& path) {
    return pathFromUtf8(path.toStdString());
}

std::string pathForAnsi(std::string_view path) {
    std::string out;
    out.reserve(path.size());
    for (size_t i = 0; i < path.size(); ++i) {
        std::string_view kept;
        // The whole mark becomes a single "?", so neither its hex digits nor its UTF-8 bytes show
        // up in the text.
        if (const size_t n = keptAt(path, i, kept)) {
            out += '?';
            i += n - 1;
        } else {
            out += path[i];
        }
    }
    return out;
}

bool isValidUtf8(std::string_view text) {
    char32_t cp = 0;
    for (size_t i = 0, n = 0; i < text.size(); i += n)
        if ((n = utf8Sequence(text, i, cp)) == 0) return false;
    return true;
}

std::string fromQString(const QString& s) {
    std::string out;
    out.reserve(static_cast<size_t>(s.size()));
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // A surrogate pair is one character and gives one "?"; a surrogate without its partner
        // falls through and gives its own.
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            out += '?';
            ++i;
            continue;
        }
        out += ansiOrQuestion(c.unicode());
    }
    return out;
}

QString toWidgetText(std::string_view ansi) {
    return toQString(StrTran(ansi, "\r\n", "\n"));
}

// No mark contains CR or LF, so changing the line ends first leaves the marks whole.
QString pathToWidgetText(std::string_view text) {
    return pathToQString(StrTran(text, "\r\n", "\n"));
}

std::string fromWidgetText(const QString& s) {
    return StrTran(fromQString(s), "\n", "\r\n");
}

}  // namespace zorv
