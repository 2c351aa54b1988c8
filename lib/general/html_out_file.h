#pragma once
// A simple HTML report file on the machinery of XmlOutFile: "<HTML>" is
// written on creation and closed on FileClose, and text builders wrap texts
// in the usual inline tags.  Accented letters become named entities.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "lib/general/xml_out_file.h"
#include "platform/runtime/value.h"

namespace zorv {

class HtmlOutFile : public XmlOutFile {
public:
    HtmlOutFile();

    /// Creates the file and writes "<HTML>", which stays open until FileClose.
    bool FileInit(std::string_view cFileNm = {}) override;
    /// Closes "<HTML>" and the file; in test mode, with TRUE, shows it in the
    /// text viewer; with `lVraagOpenen` TRUE asks whether to open it in the
    /// browser, using `aExtensieLinks` ({extension, program} rows) when given.
    HtmlOutFile& FileClose(std::optional<bool> lShow, std::optional<bool> lVraagOpenen,
                           const Value& aExtensieLinks = {});
    /// FileClose without the question.
    HtmlOutFile& FileClose(std::optional<bool> lShow = {}) override;

    /// The text in a FONT element with the attributes given (empty ones left out); "" for "".
    std::string LeesFont(std::string_view cText, std::string_view cFace = {},
                         std::string_view cSize = {}, std::string_view cColor = {}) const;
    /// The text in a B element; "" for "".
    std::string LeesBold(std::string_view cText) const;
    /// The text in an I element; "" for "".
    std::string LeesCursief(std::string_view cText) const;
    /// The text in one, two or three BIG elements; "" for "".
    std::string LeesBig(std::string_view cText) const;
    std::string LeesBig2(std::string_view cText) const;
    std::string LeesBig3(std::string_view cText) const;
    /// The text in one, two or three SMALL elements; "" for "".
    std::string LeesSmall(std::string_view cText) const;
    std::string LeesSmall2(std::string_view cText) const;
    std::string LeesSmall3(std::string_view cText) const;
    /// The text in a heading element H1 to H6; "" for "".
    std::string LeesH1(std::string_view cText) const;
    std::string LeesH2(std::string_view cText) const;
    std::string LeesH3(std::string_view cText) const;
    std::string LeesH4(std::string_view cText) const;
    std::string LeesH5(std::string_view cText) const;
    std::string LeesH6(std::string_view cText) const;
    /// The start tag HR with the attributes given.
    std::string LeesHr(std::string_view cAlign = {}, std::string_view cWidth = {},
                       std::string_view cSize = {}) const;
    /// "&nbsp;" `nCount` times.
    std::string LeesSpaties(uint32_t nCount) const;
    /// "<BR>" `nCount` times.
    std::string LeesHrt(uint32_t nCount) const;
    /// Line breaks ("<.>", CR LF) as "<BR>", tabs ("<9>", TAB) as three "&nbsp;".
    std::string LeesHtmlIpvHrt(std::string_view cText) const;
    /// An A element with title (when given) and href; the start tag alone for an empty text.
    std::string LeesLink(std::string_view cText, std::string_view cAdres,
                         std::string_view cTitle = {}) const;
    /// Marks the object as writing to text when no file is open; returns the mark.
    bool NaarString();
    /// The mark set by NaarString.
    bool InhoudNaarString() const { return naarString_; }

    /// A text held for the caller.
    const std::string& cInhoud() const { return inhoud_; }
    void cInhoud(std::string s) { inhoud_ = std::move(s); }

private:
    std::string wrap(std::string_view tag, std::string_view text) const;

    std::string inhoud_;
    bool naarString_ = false;
};

}  // namespace zorv
