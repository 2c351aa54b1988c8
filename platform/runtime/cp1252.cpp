#include "platform/runtime/cp1252.h"

#include "platform/runtime/text.h"

namespace zorv {
namespace {

// 0x80 to 0x9F; the unassigned bytes 0x81, 0x8D, 0x8F, 0x90, 0x9D keep their own value.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char ansiOrQuestion(char32_t cp)
{
    const int b = unicodeToCp1252(cp);
    return b < 0 ? '?' : static_cast<char>(b);
}

}  // namespace

char32_t cp1252ToUnicode(unsigned char byte)
{
    if (byte >= 0x80 && byte <= 0x9F) return kHigh[byte - 0x80];
    return byte;
}

int unicodeToCp1252(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (kHigh[i] == cp) return 0x80 + i;
    return -1;
}

void ansiToUtf8(std::string_view ansi, std::string& out)
{
    // At most three bytes per character: write through a pointer, then cut.
    out.resize(ansi.size() * 3);
    char* o = out.data();
    for (char c : ansi) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            *o++ = c;
            continue;
        }
        const char32_t cp = cp1252ToUnicode(b);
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

std::string ansiToUtf8(std::string_view ansi)
{
    std::string out;
    ansiToUtf8(ansi, out);
    return out;
}

void utf8ToAnsi(std::string_view s, std::string& out)
{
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

std::string utf8ToAnsi(std::string_view s)
{
    std::string out;
    utf8ToAnsi(s, out);
    return out;
}

QString toQString(std::string_view ansi)
{
    QString out;
    out.reserve(static_cast<qsizetype>(ansi.size()));
    for (char c : ansi) out.append(QChar(static_cast<char16_t>(cp1252ToUnicode(static_cast<unsigned char>(c)))));
    return out;
}

std::string fromQString(const QString& s)
{
    std::string out;
    out.reserve(static_cast<size_t>(s.size()));
    for (qsizetype i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c.isHighSurrogate() && i + 1 < s.size() && s.at(i + 1).isLowSurrogate()) {
            out += '?';
            ++i;
            continue;
        }
        out += ansiOrQuestion(c.unicode());
    }
    return out;
}

QString toWidgetText(std::string_view ansi) { return toQString(StrTran(ansi, "\r\n", "\n")); }

std::string fromWidgetText(const QString& s) { return StrTran(fromQString(s), "\n", "\r\n"); }

}  // namespace zorv
