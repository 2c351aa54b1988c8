#pragma once
// An XML output file written line by line: every item starts on a new,
// indented line; elements written without content stay open on a stack and
// are closed later in reverse order.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lib/general/out_file.h"

namespace zorv {

class XmlOutFile : public OutFile {
public:
    XmlOutFile();

    /// `cIndent` repeated `nCount` times.
    std::string LeesIndent(uint32_t nCount) const;
    /// The text in a CDATA section.
    std::string LeesCdata(std::string_view cText) const;
    /// The innermost open element's name, or "" when none is open.
    std::string LeesInhoudElementNaamAktueel() const;
    /// One attribute: a blank, the name, "=" and the value in double quotes.
    virtual std::string LeesInhoudAttribuut(std::string_view cAttribuut,
                                            std::string_view cWaarde) const;
    /// An element without attributes; see LeesInhoudElementAttribuut.
    virtual std::string LeesInhoudElement(std::string_view cElement,
                                          std::string_view cInhoud = {}) const;
    /// An element: the start tag alone when the content is empty, else start
    /// tag, content and end tag.  The tag name is written in capitals.
    virtual std::string LeesInhoudElementAttribuut(std::string_view cElement,
                                                   std::string_view cAttribuutTekst,
                                                   std::string_view cInhoud = {}) const;

    /// CR LF and the indentation for `nCount` (none and a trace when no count is given).
    virtual XmlOutFile& SchrijfIndent(std::optional<uint32_t> nCount);
    /// The attribute on the current line.
    virtual XmlOutFile& SchrijfAttribuut(std::string_view cAttribuut, std::string_view cWaarde);
    /// The attribute on a new line at the current level.
    virtual XmlOutFile& SchrijfIndentAttribuut(std::string_view cAttribuut,
                                               std::string_view cWaarde);
    /// The element on a new line at `nCount` levels.
    virtual XmlOutFile& SchrijfElementAttribuut(std::string_view cElement,
                                                std::string_view cAttribuutTekst,
                                                std::string_view cInhoud,
                                                std::optional<uint32_t> nCount);
    virtual XmlOutFile& SchrijfElement(std::string_view cElement, std::string_view cInhoud,
                                       std::optional<uint32_t> nCount);
    /// The element at the current level; without content it stays open and
    /// raises the level (while `lAutoIndent` is TRUE).
    virtual XmlOutFile& SchrijfIndentElementAttribuut(std::string_view cElement,
                                                      std::string_view cAttribuutTekst,
                                                      std::string_view cInhoud = {});
    virtual XmlOutFile& SchrijfIndentElement(std::string_view cElement,
                                             std::string_view cInhoud = {});
    /// An empty element closed in place ("/>"), at the current level.
    virtual XmlOutFile& SchrijfIndentElementAlleenAttribuut(std::string_view cElement,
                                                            std::string_view cAttribuutTekst);
    /// The text unchanged on a new line at the current level.
    virtual XmlOutFile& SchrijfIndentTekst(std::string_view cTekst);
    /// SchrijfIndentTekst of `cTekstAktueel`, which is then emptied.
    virtual XmlOutFile& SchrijfIndentTekstAktueel();
    /// Steps the level back and closes the innermost open element there.
    virtual XmlOutFile& SchrijfIndentElementEindTag();
    /// The end tag of the innermost open element on a new line at `nCount` levels.
    virtual XmlOutFile& SchrijfElementEindTag(std::optional<uint32_t> nCount);

    /// The indentation unit (three blanks).
    const std::string& cIndent() const { return indent_; }
    void cIndent(std::string s) { indent_ = std::move(s); }
    /// Whether elements without content are kept open and raise the level.
    bool lAutoIndent() const { return autoIndent_; }
    void lAutoIndent(bool on) { autoIndent_ = on; }
    /// The current indentation level.
    uint32_t dwAantalIndentAktueel() const { return level_; }
    void dwAantalIndentAktueel(uint32_t n) { level_ = n; }
    /// The open elements, innermost last, as the caller named them.
    const std::vector<std::string>& aElementAktueelOpen() const { return open_; }
    void aElementAktueelOpen(std::vector<std::string> names) { open_ = std::move(names); }
    /// A text held for SchrijfIndentTekstAktueel.
    const std::string& cTekstAktueel() const { return tekstAktueel_; }
    void cTekstAktueel(std::string s) { tekstAktueel_ = std::move(s); }
    /// A text held for the caller.
    const std::string& cAttribuutAktueel() const { return attribuutAktueel_; }
    void cAttribuutAktueel(std::string s) { attribuutAktueel_ = std::move(s); }
    /// The symbol mode for contents and attribute values; "" writes them unconverted.
    const std::string& cXmlSymbolMode() const { return symbolMode_; }
    void cXmlSymbolMode(std::string s) { symbolMode_ = std::move(s); }

private:
    std::string indent_ = "   ";
    bool autoIndent_ = true;
    uint32_t level_ = 0;
    std::vector<std::string> open_;
    std::string tekstAktueel_;
    std::string attribuutAktueel_;
    std::string symbolMode_;
};

}  // namespace zorv
