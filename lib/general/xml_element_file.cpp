#include "lib/general/xml_element_file.h"

#include <filesystem>
#include <fstream>
#include <iterator>

#include "lib/general/message.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/cp1252.h"

namespace zorv {
namespace {

enum class ReadResult { Ok, Missing, Unreadable };

// The whole content of a file, byte for byte.
ReadResult readWhole(const std::string& ansiName, std::string& content)
{
    const std::filesystem::path path(ansiToUtf8(ansiName));
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return ReadResult::Missing;
    std::ifstream in(path, std::ios::binary);
    if (!in) return ReadResult::Unreadable;
    content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return in.bad() ? ReadResult::Unreadable : ReadResult::Ok;
}

}  // namespace

XmlElementFile::XmlElementFile(const Value& cFileNm, const Value& lSpecialKarOmzetten)
{
    ZORV_ROUTINE("XMLELEMENTFILE:INIT");
    if (!Empty(cFileNm)) {
        const std::string name = cFileNm.isString() ? cFileNm.asString() : std::string();
        std::string content;
        switch (readWhole(name, content)) {
            case ReadResult::Ok: setText(std::move(content)); break;
            case ReadResult::Missing:
                ToonMelding("I", "Het bestand " + name + " bestaat niet.<.><.>XML element kan niet gemaakt worden.");
                break;
            case ReadResult::Unreadable:
                ToonMelding("I", "Het bestand " + name + " kan niet gelezen worden.<.><.>XML element kan niet gemaakt worden.");
                break;
        }
    }
    setSpecialFlag(lSpecialKarOmzetten);
}

}  // namespace zorv
