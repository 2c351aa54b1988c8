#pragma once
// An XmlElement over the whole content of a file.

#include "lib/general/xml_element.h"

namespace zorv {

class XmlElementFile : public XmlElement {
public:
    /// Reads the file `cFileNm` whole; a missing file gives a message and an empty element.
    explicit XmlElementFile(const Value& cFileNm = {}, const Value& lSpecialKarOmzetten = {});
};

}  // namespace zorv
