#pragma once
// Reads values out of XML text without building a tree: the object holds the
// text of one element (or a whole document) and a scan position, and hands
// out the elements it finds by name as new objects.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/value.h"

namespace zorv {

class XmlElement {
public:
    /// An element over `cElement` (a text; other values give a trace and an
    /// empty element); `lSpecialKarOmzetten` (a logic) defaults to TRUE.
    explicit XmlElement(const Value& cElement = {}, const Value& lSpecialKarOmzetten = {});
    virtual ~XmlElement();

    /// The value of attribute `cNaam`, converted; "" when absent.
    std::string Attribuut(std::string_view cNaam) const;
    /// The first element named `cNaam` (any case) beginning after position `dwStart`.
    XmlElement LeesElement(std::string_view cNaam, uint32_t dwStart);
    /// The next element named `cNaam` after the scan position.
    XmlElement LeesElementVanafHuidigePositie(std::string_view cNaam);
    /// The first element named `cNaam` in the text.
    XmlElement LeesElementVanafEerstePositie(std::string_view cNaam);
    /// The text of the first element named `cNaam` beginning after position
    /// `dwStart`, or ""; on a find the scan position moves to its last character.
    std::string LeesElementInhoud(std::string_view cNaam, uint32_t dwStart);
    /// The text without leading and trailing TAB, form feed and CR.
    static std::string XmlTrim(std::string_view cText);
    /// The position of the last character of the element found last.
    uint32_t Positie() const { return position_; }
    /// The text between the start tag and the last end tag, converted.
    std::string Waarde() const;
    /// The element's whole text.
    const std::string& Inhoud() const { return text_; }
    /// TRUE when the text is empty or white space only.
    bool IsLeeg() const;

    /// Whether values and attributes also pass through SpecialKarOmzetten.
    bool lSpecialKarOmzetten() const { return special_; }
    void lSpecialKarOmzetten(bool on) { special_ = on; }

protected:
    void setText(std::string text) { text_ = std::move(text); }
    /// Takes a special-character flag given at creation.
    void setSpecialFlag(const Value& lSpecialKarOmzetten);

private:
    std::string convert(std::string_view raw) const;

    std::string text_;
    uint32_t position_ = 0;
    bool special_ = true;
};

}  // namespace zorv
