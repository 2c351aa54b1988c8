#pragma once
// The export choices of one selection, read once from the six check boxes
// (which the commands file sets).

namespace zorv {

struct ExportOptions {
    bool txt = false;
    bool csv = false;
    bool xml = false;
    bool open = false;      ///< open each written file in the text viewer
    bool utf8 = false;      ///< texts in UTF-8 rather than Windows-1252
    bool xmlCdata = false;  ///< XML cell texts in CDATA sections

    bool anyFile() const { return txt || csv || xml; }
};

}  // namespace zorv
