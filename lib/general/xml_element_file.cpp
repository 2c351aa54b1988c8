/*
 * Loads a file into the text that the base class searches, after bringing its bytes to one
 * internal encoding. The constructor reads the bytes with readWhole, has xmlFileText choose the
 * encoding and stores the result with setText. Failure to read leaves the element empty after a
 * message, and the conversion flag is handled last in either case.
 */
#include "lib/general/xml_element_file.h"

#include <QStringDecoder>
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
    // A directory or other thing that is not a regular file also counts as missing.
    if (!os::is_regular_file(path)) return ReadResult::Missing;
    auto in = os::ifstream(path, std::ios::binary | std::ios::ate);
    if (!in) return ReadResult::Unreadable;
    // The stream was opened at its end, so the read position is the file size; hence the seek back
    // to 0 before reading.
    const std::streamoff size = in.tellg();
    if (size < 0) return ReadResult::Unreadable;
    content.resize(static_cast<size_t>(size));
    in.seekg(0);
    in.read(content.data(), size);
    // Cuts the buffer to what was really read, in case the file yields fewer bytes than its size
    // promised. Such a short read still counts as Ok.
    content.resize(static_cast<size_t>(in.gcount()));
    return in.bad() ? ReadResult::Unreadable : ReadResult::Ok;
}

// The encoding the XML declaration at the start names, in capitals; "" without one.
std::string declaredEncoding(std::string_view text) {
    if (!text.starts_with("<?xml")) return {};
    // Only the declaration is searched, so the word "encoding" further on has no influence. For
    // `<?xml version="1.0" encoding='utf-8'?>` the result is UTF-8; either kind of quote will do,
    // if the same kind closes it.
    const std::string declaration = Upper(text.substr(0, text.find("?>")));
    const size_t at = declaration.find("ENCODING");
    if (at == std::string::npos) return {};
    const size_t quote = declaration.find_first_of("\"'", at);
    if (quote == std::string::npos) return {};
    const size_t close = declaration.find(declaration[quote], quote + 1);
    if (close == std::string::npos) return {};
    return declaration.substr(quote + 1, close - quote - 1);
}

// UTF-16 (after its byte-order mark) as UTF-8; a lone surrogate becomes "?".
std::string utf16ToUtf8(std::string_view bytes, bool bigEndian) {
    QStringDecoder decode(bigEndian ? QStringConverter::Utf16BE : QStringConverter::Utf16LE);
    const QString text = decode(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return text.toStdString();
}

bool isAsciiText(std::string_view text) {
    // The cast matters where char is signed: a byte such as 0xE9 would be negative there and pass
    // for ASCII.
    for (const char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

}  // namespace

std::string xmlFileText(std::string_view bytes) {
    // The byte-order marks are tested before the declaration and thus overrule it; the mark itself
    // is cut off and does not reach the text.
    if (bytes.starts_with("\xEF\xBB\xBF")) return pathFromUtf8(bytes.substr(3));
    if (bytes.starts_with("\xFF\xFE")) return pathFromUtf8(utf16ToUtf8(bytes.substr(2), false));
    if (bytes.starts_with("\xFE\xFF")) return pathFromUtf8(utf16ToUtf8(bytes.substr(2), true));
    const std::string declared = declaredEncoding(bytes);
    // A declared UTF-16 is treated like no declaration: the "<?xml" was recognised byte by byte,
    // so the text cannot be in two-byte units. The bytes then decide: C3 A9 is valid UTF-8 and
    // gets converted, a lone E9 is not and stays as it is.
    const bool utf8 = declared == "UTF-8" || declared == "UTF8" ||
                      ((declared.empty() || declared.starts_with("UTF-16")) &&
                       !isAsciiText(bytes) && isValidUtf8(bytes));
    return utf8 ? pathFromUtf8(bytes) : std::string(bytes);
}

XmlElementFile::XmlElementFile(const Value& cFileNm, const Value& lSpecialKarOmzetten) {
    ZORV_ROUTINE("XMLELEMENTFILE:INIT");
    // An empty name is accepted silently and gives an empty element, as with the default argument.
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
