#pragma once
// An XmlElement over the whole content of a file.

#include <string>
#include <string_view>

#include "lib/general/xml_element.h"

namespace zorv {

class XmlElementFile : public XmlElement {
public:
    /// Reads the file `cFileNm` whole; a missing file gives a message and an empty element.
    explicit XmlElementFile(const Value& cFileNm = {}, const Value& lSpecialKarOmzetten = {});
};

/// The library text of an XML file's bytes.  A byte-order mark (UTF-8 or
/// UTF-16) or the encoding of the XML declaration decides; without either,
/// bytes that are valid UTF-8 and hold a non-ASCII byte are UTF-8, anything
/// else Windows-1252.  Characters outside Windows-1252 (and bytes that are not
/// UTF-8 in a UTF-8 file) are kept as pathFromUtf8 keeps them.
std::string xmlFileText(std::string_view bytes);

}  // namespace zorv
