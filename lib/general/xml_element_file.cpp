#include "lib/general/xml_element_file.h"

#include "lib/general/message.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"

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

}  // namespace

XmlElementFile::XmlElementFile(const Value& cFileNm, const Value& lSpecialKarOmzetten) {
    ZORV_ROUTINE("XMLELEMENTFILE:INIT");
    if (!Empty(cFileNm)) {
        const std::string name = cFileNm.isString() ? cFileNm.asString() : std::string();
        std::string content;
        switch (readWhole(name, content)) {
            case ReadResult::Ok:
                setText(std::move(content));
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
