/*
 * Builds pieces of XML as strings in the Lees methods and writes them with the Schrijf methods,
 * which put a line break and indentation before an item rather than after it. Elements started
 * without content through the SchrijfIndentElement methods are pushed on open_ and raise level_;
 * SchrijfIndentElementEindTag undoes both, so calls must be paired from the inside out.
 * SchrijfElementEindTag takes a name off the stack but leaves the level to its caller.
 */
#include "lib/general/xml_out_file.h"

#include "lib/general/message.h"
#include "lib/general/xml_symbols.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/text.h"

namespace zorv {

XmlOutFile::XmlOutFile() = default;

std::string XmlOutFile::LeesIndent(uint32_t nCount) const {
    return Replicate(indent_, nCount);
}

// For "a]]>b" the two sections hold "a]]" and ">b", which a parser joins to the original text
// again.
std::string XmlOutFile::LeesCdata(std::string_view cText) const {
    // A "]]>" inside the text would end the section early: split it over two sections.
    return "<![CDATA[" + StrTran(cText, "]]>", "]]]]><![CDATA[>") + "]]>";
}

std::string XmlOutFile::LeesInhoudElementNaamAktueel() const {
    return open_.empty() ? std::string() : open_.back();
}

std::string XmlOutFile::LeesInhoudAttribuut(std::string_view cAttribuut,
                                            std::string_view cWaarde) const {
    // The value is put between double quotes, so those inside it become single ones: `a"b` is
    // written as `a'b`. This comes before the conversion, which therefore meets no double quotes.
    std::string value = StrTran(cWaarde, "\"", "'");
    // The test is needed because XmlKar2Symbols takes an empty mode to mean every row, whereas
    // here it means no conversion.
    if (!symbolMode_.empty()) value = XmlKar2Symbols(value, symbolMode_);
    return " " + std::string(cAttribuut) + "=\"" + value + "\"";
}

std::string XmlOutFile::LeesInhoudElement(std::string_view cElement,
                                          std::string_view cInhoud) const {
    return LeesInhoudElementAttribuut(cElement, {}, cInhoud);
}

std::string XmlOutFile::LeesInhoudElementAttribuut(std::string_view cElement,
                                                   std::string_view cAttribuutTekst,
                                                   std::string_view cInhoud) const {
    // The attribute text comes from LeesInhoudAttribuut, which converted its values already.
    const std::string tag = Upper(cElement);
    // The attribute text follows the tag name directly, so it must bring its own leading blank, as
    // LeesInhoudAttribuut supplies.
    const std::string start = "<" + tag + std::string(cAttribuutTekst) + ">";
    if (cInhoud.empty()) return start;
    const std::string content =
        symbolMode_.empty() ? std::string(cInhoud) : XmlKar2Symbols(cInhoud, symbolMode_);
    return start + content + "</" + tag + ">";
}

XmlOutFile& XmlOutFile::SchrijfIndent(std::optional<uint32_t> nCount) {
    ZORV_ROUTINE("XMLOUTFILE:SCHRIJFINDENT");
    // The line break comes before the check, so an item written without a count still starts on a
    // new line, only without indentation.
    SchrijfHrt("");
    if (!nCount) {
        ToonMelding("SU", "Aantal tbv indent moet numeric zijn.");
        return *this;
    }
    if (*nCount > 0) Schrijf(LeesIndent(*nCount));
    return *this;
}

XmlOutFile& XmlOutFile::SchrijfAttribuut(std::string_view cAttribuut, std::string_view cWaarde) {
    Schrijf(LeesInhoudAttribuut(cAttribuut, cWaarde));
    return *this;
}

XmlOutFile& XmlOutFile::SchrijfIndentAttribuut(std::string_view cAttribuut,
                                               std::string_view cWaarde) {
    SchrijfIndent(level_);
    // The leading blank of the attribute is trimmed off, since the indentation already separates
    // it and the blank would shift it by one.
    Schrijf(AllTrim(LeesInhoudAttribuut(cAttribuut, cWaarde)));
    return *this;
}

XmlOutFile& XmlOutFile::SchrijfElementAttribuut(std::string_view cElement,
                                                std::string_view cAttribuutTekst,
                                                std::string_view cInhoud,
                                                std::optional<uint32_t> nCount) {
    SchrijfIndent(nCount);
    Schrijf(LeesInhoudElementAttribuut(cElement, cAttribuutTekst, cInhoud));
    return *this;
}

XmlOutFile& XmlOutFile::SchrijfElement(std::string_view cElement, std::string_view cInhoud,
                                       std::optional<uint32_t> nCount) {
    return SchrijfElementAttribuut(cElement, {}, cInhoud, nCount);
}

XmlOutFile& XmlOutFile::SchrijfIndentElementAttribuut(std::string_view cElement,
                                                      std::string_view cAttribuutTekst,
                                                      std::string_view cInhoud) {
    // The start tag is written before the level goes up, so it stands at the old level and what
    // follows one deeper. Content given here closes the element at once, and nothing is pushed.
    SchrijfElementAttribuut(cElement, cAttribuutTekst, cInhoud, level_);
    if (cInhoud.empty() && autoIndent_) {
        open_.emplace_back(cElement);
        ++level_;
    }
    return *this;
}

XmlOutFile& XmlOutFile::SchrijfIndentElement(std::string_view cElement, std::string_view cInhoud) {
    return SchrijfIndentElementAttribuut(cElement, {}, cInhoud);
}

XmlOutFile& XmlOutFile::SchrijfIndentElementAlleenAttribuut(std::string_view cElement,
                                                            std::string_view cAttribuutTekst) {
    // The " /" ends up before the ">" of the start tag, as in `<B ID="7" />`. The call bypasses
    // SchrijfIndentElementAttribuut, which would take the empty content for an element left open.
    return SchrijfElementAttribuut(cElement, std::string(cAttribuutTekst) + " /", {}, level_);
}

XmlOutFile& XmlOutFile::SchrijfIndentTekst(std::string_view cTekst) {
    // The symbol mode is not applied here, so markup such as the result of LeesCdata arrives
    // intact; plain text must be converted beforehand.
    SchrijfIndent(level_);
    Schrijf(cTekst);
    return *this;
}

XmlOutFile& XmlOutFile::SchrijfIndentTekstAktueel() {
    SchrijfIndentTekst(tekstAktueel_);
    tekstAktueel_.clear();
    return *this;
}

XmlOutFile& XmlOutFile::SchrijfIndentElementEindTag() {
    // Lowering the level first lines the end tag up with its start tag. The condition mirrors the
    // one for raising it, and the test against 0 keeps the unsigned level from wrapping round.
    if (level_ > 0 && autoIndent_) --level_;
    return SchrijfElementEindTag(level_);
}

XmlOutFile& XmlOutFile::SchrijfElementEindTag(std::optional<uint32_t> nCount) {
    ZORV_ROUTINE("XMLOUTFILE:SCHRIJFELEMENTEINDTAG");
    const std::string name = LeesInhoudElementNaamAktueel();
    if (name.empty()) {
        ToonMelding("SU", "Er is geen EindTag meer om te schrijven.");
        return *this;
    }
    SchrijfIndent(nCount);
    // Written as its start tag was, in capitals.
    Schrijf("</" + Upper(name) + ">");
    // The name is removed after the check for an empty stack, as pop_back on an empty vector is
    // undefined.
    open_.pop_back();
    return *this;
}

}  // namespace zorv
