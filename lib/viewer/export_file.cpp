/*
 * Turns names and cell texts into forms that file names, XML and CSV accept. The append functions
 * add to a buffer the caller owns, and xmlEscaped, cdataSafe and csvCell wrap them to return a
 * string. The XML text functions share the table kAttention: each picks the bits that matter to it
 * with a mask, so that unmarked runs can be copied whole. `ansi` stands for a Windows-1252 file
 * and must be false for UTF-8 text, where a byte such as 0x81 can be an ordinary part of a
 * character.
 */
#include "lib/viewer/export_file.h"

#include <array>
#include <cstdint>

#include "platform/runtime/cp1252.h"
#include "platform/runtime/name_chars.h"

namespace zorv {
namespace {

bool isNameStart(unsigned char c) {
    // 0xD7 and 0xF7 are the multiplication and division signs, which sit among the accented
    // letters.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == ':' ||
           (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

bool isNameChar(unsigned char c) {
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 0xB7;
}

}  // namespace

std::string safeFileNamePart(std::string_view name) {
    std::string out(name);
    for (char& c : out) {
        const unsigned char u = static_cast<unsigned char>(c);
        // Replaced one for one, so the length stays the same: "a/b:c" becomes "a_b_c".
        if (u < 0x20 || u == 0x7F ||
            std::string_view("/\\*?:\"<>|").find(c) != std::string_view::npos)
            c = '_';
    }
    return out;
}

std::string exportFileName(std::string_view dataFile, std::string_view tableName,
                           std::string_view extension) {
    // Cuts the last four bytes, whatever they are. Only the table name is cleaned, so folders in
    // dataFile survive: "out/sales.dbf", "a/b" and ".csv" give "out/sales_a_b.csv".
    const std::string_view stem =
        dataFile.substr(0, dataFile.size() >= 4 ? dataFile.size() - 4 : 0);
    return std::string(stem) + "_" + safeFileNamePart(tableName) + std::string(extension);
}

namespace {

// Control characters that XML 1.0 does not allow anywhere.
constexpr bool forbiddenInXml(unsigned char c) {
    return c < 0x20 && c != '\t' && c != '\n' && c != '\r';
}

// The bytes Windows-1252 leaves undefined: a strict reader of that code page refuses them.
constexpr bool undefinedInAnsi(unsigned char c) {
    return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D;
}

// The default answers for 0x9D, so call this only for a byte that undefinedInAnsi accepts.
const char* characterReference(unsigned char c) {
    switch (c) {
        case 0x81:
            return "&#x81;";
        case 0x8D:
            return "&#x8D;";
        case 0x8F:
            return "&#x8F;";
        case 0x90:
            return "&#x90;";
        default:
            return "&#x9D;";
    }
}

}  // namespace

std::string xmlEscaped(std::string_view text, bool ansi) {
    std::string out;
    appendXmlEscaped(out, text, ansi);
    return out;
}

namespace {

// Per byte what it may need: 1 escaping in XML text (& < >), 2 dropping
// (a control character XML refuses), 4 a character reference in a
// Windows-1252 file, 8 a look for a CDATA end ("]").
constexpr std::array<uint8_t, 256> kAttention = [] {
    std::array<uint8_t, 256> t{};
    for (int c = 0; c < 256; ++c) {
        const auto u = static_cast<unsigned char>(c);
        if (u == '&' || u == '<' || u == '>') t[u] |= 1;
        if (forbiddenInXml(u)) t[u] |= 2;
        if (undefinedInAnsi(u)) t[u] |= 4;
        if (u == ']') t[u] |= 8;
    }
    return t;
}();

}  // namespace

void appendXmlEscaped(std::string& out, std::string_view text, bool ansi) {
    // Plain runs are copied whole; only what XML needs is replaced.
    const uint8_t mask = ansi ? 1 | 2 | 4 : 1 | 2;
    // `from` marks the start of the run not yet copied. A control character matches neither branch
    // below and is thereby dropped: "a<b", the byte 0x01 and "c" give "a&lt;bc".
    size_t from = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!(kAttention[c] & mask)) continue;
        const bool special = c == '&' || c == '<' || c == '>';
        const bool undefined = ansi && c >= 0x81 && undefinedInAnsi(c);
        out.append(text.data() + from, i - from);
        if (special)
            out.append(c == '&' ? "&amp;" : c == '<' ? "&lt;" : "&gt;");
        else if (undefined)
            out.append(characterReference(c));
        from = i + 1;
    }
    out.append(text.data() + from, text.size() - from);
}

// With `cdata` a lone "]" already gives false, so false means that the text must go through the
// append function, not that it will change there. The characters & < > count only outside CDATA.
// An empty text is plain.
bool xmlPlain(std::string_view text, bool cdata, bool ansi) {
    const uint8_t mask = static_cast<uint8_t>((cdata ? 2 | 8 : 1 | 2) | (ansi ? 4 : 0));
    uint8_t seen = 0;
    for (const char c : text) seen |= kAttention[static_cast<unsigned char>(c)];
    return !(seen & mask);
}

std::string cdataSafe(std::string_view text, bool ansi) {
    std::string out;
    appendCdataSafe(out, text, ansi);
    return out;
}

void appendCdataSafe(std::string& out, std::string_view text, bool ansi) {
    const uint8_t mask = ansi ? 2 | 4 | 8 : 2 | 8;
    size_t from = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (!(kAttention[c] & mask)) continue;
        const bool split = c == ']' && text.substr(i, 3) == "]]>";
        const bool control = c < 0x20 && forbiddenInXml(c);
        const bool undefined = ansi && c >= 0x81 && undefinedInAnsi(c);
        // A "]" that does not begin "]]>" stays in the pending run, because `from` does not move.
        if (!split && !control && !undefined) continue;
        out.append(text.data() + from, i - from);
        if (split) {
            // One section ends after "]]" and the next begins with ">", so neither holds the end
            // mark: "a]]>b" becomes "a]]]]><![CDATA[>b". The step of 2 passes over the rest of the
            // mark.
            out += "]]]]><![CDATA[>";
            i += 2;
        } else if (undefined) {
            // A reference is not interpreted inside CDATA, so the section is closed before it and
            // opened again after it.
            out += "]]>";
            out += characterReference(c);
            out += "<![CDATA[";
        }
        from = i + 1;
    }
    out.append(text.data() + from, text.size() - from);
}

namespace {

// The code point of one UTF-8 character.
char32_t codePoint(std::string_view utf8) {
    const auto lead = static_cast<unsigned char>(utf8.front());
    // Strips the length bits from the lead byte: the mask is 0x1F, 0x0F or 0x07 for two, three or
    // four bytes. E2 82 AC gives 0x20AC. The view must not be empty.
    char32_t cp = utf8.size() == 1 ? lead : lead & (0x3F >> (utf8.size() - 1));
    for (size_t i = 1; i < utf8.size(); ++i)
        cp = (cp << 6) | (static_cast<unsigned char>(utf8[i]) & 0x3F);
    return cp;
}

// XML's name characters beyond Latin-1 (those of a kept character).
bool isWideNameStart(char32_t cp) {
    return (cp >= 0x100 && cp <= 0x2FF) || (cp >= 0x370 && cp <= 0x1FFF && cp != 0x37E) ||
           cp == 0x200C || cp == 0x200D || (cp >= 0x2070 && cp <= 0x218F) ||
           (cp >= 0x2C00 && cp <= 0x2FEF) || (cp >= 0x3001 && cp <= 0xD7FF) ||
           (cp >= 0xF900 && cp <= 0xFDCF) || (cp >= 0xFDF0 && cp <= 0xFFFD) ||
           (cp >= 0x10000 && cp <= 0xEFFFF);
}

bool isWideNameChar(char32_t cp) {
    return isWideNameStart(cp) || (cp >= 0x300 && cp <= 0x36F) || cp == 0x203F || cp == 0x2040;
}

}  // namespace

std::string xmlElementName(std::string_view name, bool utf8) {
    std::string out;
    out.reserve(name.size() + 1);
    bool first = true, startsWell = false;
    for (size_t i = 0; i < name.size(); ++i) {
        bool start = false, inName = false;
        if (const size_t kept = charLength(name, i); kept > 1) {
            // a character outside Windows-1252 is one unit; a byte that is not UTF-8 no character
            const std::string_view unit = name.substr(i, kept);
            // After the leading 0x81 the rest of the unit is read as UTF-8. When the file is not
            // UTF-8, the whole unit becomes a single "_".
            if (utf8 && unit.front() == '\x81') {
                const char32_t cp = codePoint(unit.substr(1));
                start = isWideNameStart(cp);
                inName = isWideNameChar(cp);
            }
            out += inName ? unit : "_";
            i += kept - 1;
        } else {
            const auto c = static_cast<unsigned char>(name[i]);
            start = isNameStart(c);
            inName = isNameChar(c);
            out += inName ? name[i] : '_';
        }
        if (first) startsWell = start || !inName;  // the "_" put in its place starts well
        first = false;
    }
    // "2nd" becomes "_2nd", "%x" becomes "_x" without a second underscore, and an empty name
    // becomes "_".
    if (!startsWell) out.insert(0, 1, '_');
    return utf8 ? pathToUtf8(out).bytes() : out;
}

std::string utf8ExportText(std::string_view text) {
    return pathToQString(text).toStdString();
}

std::string csvCell(std::string_view text) {
    std::string out;
    appendCsvCell(out, text);
    return out;
}

// Doubles quotes and drops NUL bytes, so O'Neil becomes 'O''Neil' and an empty text ''. Nothing is
// trimmed here. CsvExportWriter::row applies the same quoting with its own code, so a change to
// the rule must be made in both.
void appendCsvCell(std::string& out, std::string_view text) {
    out += '\'';
    // one pass over the bytes: find_first_of would search its set once per byte
    bool plain = true;
    for (const char c : text)
        if (c == '\'' || c == '\0') {
            plain = false;
            break;
        }
    if (plain) {
        out.append(text);
    } else {
        for (char c : text) {
            if (c == '\0') continue;
            out += c;
            if (c == '\'') out += '\'';
        }
    }
    out += '\'';
}

}  // namespace zorv
