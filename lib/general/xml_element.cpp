#include "lib/general/xml_element.h"

#include "lib/general/diagnostic_log.h"
#include "lib/general/message.h"
#include "lib/general/text_parts.h"
#include "lib/general/xml_symbols.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

constexpr size_t npos = std::string::npos;

// The text at 0-based `at`, upper-cased, equals `upperPattern` and is followed by a blank or ">".
bool tagNameAt(const std::string& text, size_t at, std::string_view upperPattern) {
    if (at + upperPattern.size() >= text.size()) return false;
    for (size_t i = 0; i < upperPattern.size(); ++i)
        if (upperChar(text[at + i]) != upperPattern[i]) return false;
    const char next = text[at + upperPattern.size()];
    return next == ' ' || next == '>';
}

}  // namespace

XmlElement::XmlElement(const Value& cElement, const Value& lSpecialKarOmzetten) {
    ZORV_ROUTINE("XMLELEMENT:INIT");
    if (cElement.isString()) {
        text_ = cElement.asString();
    } else if (!cElement.isNil()) {
        ToonMelding("SU", "Parameter is geen string.");
    }
    setSpecialFlag(lSpecialKarOmzetten);
}

XmlElement::~XmlElement() = default;

void XmlElement::setSpecialFlag(const Value& lSpecialKarOmzetten) {
    ZORV_ROUTINE("XMLELEMENT:INIT");
    if (lSpecialKarOmzetten.isLogic()) {
        special_ = lSpecialKarOmzetten.asLogic();
    } else if (!lSpecialKarOmzetten.isNil()) {
        ToonMelding("SU", "Parameter is geen logic.");
    }
}

std::string XmlElement::LeesElementInhoud(std::string_view cNaam, uint32_t dwStart) {
    ZORV_ROUTINE("XMLELEMENT:LEESELEMENTINHOUD");
    const std::string name = Upper(cNaam);
    const std::string startPattern = "<" + name;
    const size_t size = text_.size();
    size_t p = static_cast<size_t>(dwStart);  // 0-based index of position start + 1
    size_t tagStart = npos;
    bool startFound = false;
    for (;;) {
        const char c = p < size ? text_[p] : '\0';
        if (p < size && c == ' ') {
            ++p;
        } else if (!startFound && tagNameAt(text_, p, startPattern)) {
            tagStart = p;
            p = text_.find('>', p + 1);
            if (p == npos) return {};
            if (text_[p - 1] == '/') break;  // empty element, complete at "/>"
            startFound = true;
        } else if (!startFound) {
            p = p + 1 < size ? text_.find('<', p + 1) : npos;
            if (p == npos) return {};
        } else if (tagNameAt(text_, p, name)) {
            const size_t close = text_.find('>', p + 1);
            if (close == npos) {
                ZORV_LINE();
                ToonMelding("SU", "Geen eindmarkering > gevonden vanaf positie " +
                                      std::to_string(p + 1) + " ?\?\?<.><.>" +
                                      text_.substr(p, 100));
                return {};
            }
            p = close;
            break;
        } else {
            p = p + 1 < size ? text_.find("</", p + 1) : npos;
            if (p == npos) return {};
            p += 2;
        }
    }
    position_ = static_cast<uint32_t>(p + 1);
    return text_.substr(tagStart, p - tagStart + 1);
}

XmlElement XmlElement::LeesElement(std::string_view cNaam, uint32_t dwStart) {
    XmlElement child(Value(LeesElementInhoud(cNaam, dwStart)));
    child.special_ = special_;
    return child;
}

XmlElement XmlElement::LeesElementVanafEerstePositie(std::string_view cNaam) {
    return LeesElement(cNaam, 0);
}

XmlElement XmlElement::LeesElementVanafHuidigePositie(std::string_view cNaam) {
    ZORV_ROUTINE("XMLELEMENT:LEESELEMENTVANAFHUIDIGEPOSITIE");
    const std::string name(cNaam);
    LogInfo("ADDINFO", "Element " + name + " zoeken vanaf positie " + std::to_string(position_));
    XmlElement child = LeesElement(cNaam, position_);
    ZORV_LINE();
    LogInfo("ADDINFO", "Element " + name + " loopt totaan positie " + std::to_string(position_));
    return child;
}

std::string XmlElement::convert(std::string_view raw) const {
    const std::string text = XmlSymbols2Kar(raw, "");
    return special_ ? SpecialKarOmzetten(text) : text;
}

std::string XmlElement::Waarde() const {
    const size_t gt = text_.find('>');
    if (gt == npos || gt + 2 >= text_.size()) return {};
    const size_t s = gt + 1;
    const size_t endTag = text_.rfind("</");
    if (endTag == npos || endTag <= s) return {};
    return convert(std::string_view(text_).substr(s, endTag - s));
}

std::string XmlElement::Attribuut(std::string_view cNaam) const {
    ZORV_ROUTINE("XMLELEMENT:ATTRIBUUT");
    const std::string name(cNaam);
    // The attributes begin at the first blank after the third character.
    size_t a = text_.size() > 3 ? text_.find(' ', 3) : npos;
    size_t e = npos;
    if (a != npos) {
        while (a < text_.size() && (text_[a] == ' ' || text_[a] == '|')) ++a;
        e = a < text_.size() ? text_.find('>', a + 1) : npos;
        if (e != npos) {
            --e;
            if (text_.compare(e, 2, "/>") == 0) --e;
            while (e > a && text_[e] == ' ') --e;
        }
    }
    if (a == npos || e == npos || a >= e) {
        ZORV_LINE();
        ToonMelding("SU", "Element heeft geen attributen:<.>" + text_);
        return {};
    }
    const std::string attributes = text_.substr(a, e - a + 1) + " ";
    const std::string upper = Upper(attributes);
    const std::string upperName = Upper(name);
    size_t at = upper.find(upperName + " ");
    if (at == npos) at = upper.find(upperName + "=");
    if (at == npos) {
        ZORV_LINE();
        LogInfo("ADDINFO", "Element heeft geen attribuut met de naam " + name +
                               ". Aanwezige attributen zijn: " + attributes);
        if (name != "BankRekening")
            ToonMelding("SU", "Element heeft geen attribuut met de naam " + name +
                                  ".<.>Aanwezige attributen zijn:<.>" + attributes +
                                  "<.><.>De inhoud van het element is: " + text_);
        return {};
    }
    size_t v = at + upperName.size();
    while (v < attributes.size() && (attributes[v] == ' ' || attributes[v] == '=')) ++v;
    if (v >= attributes.size()) return {};
    const char quote = attributes[v];
    if (quote == '"' || quote == '\'') {
        const size_t close = attributes.find(quote, v + 1);
        if (close == npos) {
            ZORV_LINE();
            ToonMelding("SU", "Het teken " + LeesMarkString(std::string(1, quote)) + " is Asc(" +
                                  std::to_string(static_cast<unsigned char>(quote)) +
                                  ") komt niet voor in het attribuut vanaf " +
                                  std::to_string(v + 1) + "<.><.>" + attributes.substr(v, 1000));
            return {};
        }
        return convert(std::string_view(attributes).substr(v + 1, close - v - 1));
    }
    const size_t blank = attributes.find(' ', v);
    return convert(std::string_view(attributes).substr(v, blank - v));
}

std::string XmlElement::XmlTrim(std::string_view cText) {
    return std::string(trimView(cText, "\t\f\r"));
}

bool XmlElement::IsLeeg() const {
    return text_.find_first_not_of(" \t\r\n") == npos;
}

}  // namespace zorv
