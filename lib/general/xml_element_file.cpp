#include "lib/general/xml_element_file.h"

#include <string>

#include "lib/general/message.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

enum class ReadResult { Ok, Missing, Unreadable };

// The whole content of a file, byte for byte.
ReadResult readWhole(const std::string& ansiName, std::string& content) {
    const OsPath path = pathToUtf8(ansiName);
    if (!os::is_regular_file(path)) return ReadResult::Missing;
    auto in = os::ifstream(path, std::ios::binary | std::ios::ate);
    if (!in) return ReadResult::Unreadable;
    const std::streamoff size = in.tellg();
    if (size < 0) return ReadResult::Unreadable;
    content.resize(static_cast<size_t>(size));
    in.seekg(0);
    in.read(content.data(), size);
    content.resize(static_cast<size_t>(in.gcount()));
    return in.bad() ? ReadResult::Unreadable : ReadResult::Ok;
}

// The encoding the XML declaration at the start names, in capitals; "" without one.
std::string declaredEncoding(std::string_view text) {
    if (!text.starts_with("<?xml")) return {};
    const std::string declaration = Upper(text.substr(0, text.find("?>")));
    const size_t at = declaration.find("ENCODING");
    if (at == std::string::npos) return {};
    const size_t quote = declaration.find_first_of("\"'", at);
    if (quote == std::string::npos) return {};
    const size_t close = declaration.find(declaration[quote], quote + 1);
    if (close == std::string::npos) return {};
    return declaration.substr(quote + 1, close - quote - 1);
}

// UTF-16 (after its byte-order mark) as UTF-8; a lone surrogate or odd last byte is U+FFFD.
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    const auto unit = [&](size_t i) -> char32_t {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    const auto put = [&](char32_t cp) {
        if (cp < 0x80) {
            out += static_cast<char>(cp);
        } else if (cp < 0x800) {
            out += static_cast<char>(0xC0 | (cp >> 6));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += static_cast<char>(0xE0 | (cp >> 12));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (cp >> 18));
            out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (cp & 0x3F));
        }
    };
    size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const char32_t u = unit(i);
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
            const char32_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                put(0x10000 + ((u - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        put(u >= 0xD800 && u < 0xE000 ? 0xFFFD : u);
    }
    if (i < bytes.size()) put(0xFFFD);
    return out;
}

bool isAsciiText(std::string_view text) {
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

std::string xmlFileText(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) return pathFromUtf8(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE")) return pathFromUtf8(utf16ToUtf8(bytes.substr(2), false));
    if (bytes.starts_with("\xFE\xFF")) return pathFromUtf8(utf16ToUtf8(bytes.substr(2), true));
    const std::string declared = declaredEncoding(bytes);
    const bool utf8 = declared == "UTF-8" || declared == "UTF8" ||
                      ((declared.empty() || declared.starts_with("UTF-16")) &&
                       !isAsciiText(bytes) && isValidUtf8(bytes));
    return utf8 ? pathFromUtf8(bytes) : std::string(bytes);
}

XmlElementFile::XmlElementFile(const Value& cFileNm, const Value& lSpecialKarOmzetten) {
    ZORV_ROUTINE("XMLELEMENTFILE:INIT");
    if (!Empty(cFileNm)) {
        const std::string name = cFileNm.isString() ? cFileNm.asString() : std::string();
        std::string content;
        switch (readWhole(name, content)) {
            case ReadResult::Ok:
                setText(xmlFileText(content));
                break;
            case ReadResult::Missing:
                ToonMelding("I", "Het bestand " + name +
                                     " bestaat niet.<.><.>XML element kan niet gemaakt worden.");
                break;
            case ReadResult::Unreadable:
                ToonMelding(
                    "I", "Het bestand " + name +
                             " kan niet gelezen worden.<.><.>XML element kan niet gemaakt worden.");
                break;
        }
    }
    setSpecialFlag(lSpecialKarOmzetten);
}

}  // namespace zorv
