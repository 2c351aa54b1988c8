/*
 * Finds elements by scanning the text for tag names and hands back copies of the matching
 * stretches, each of which can be searched in turn as a new object. LeesElementInhoud does the
 * searching for the other LeesElement methods and is where position_ moves, so that a next search
 * can continue behind the last find. Its helpers step over comments, CDATA sections, processing
 * instructions and document type declarations, so text in them that looks like a tag is not taken
 * for one. Waarde and Attribuut work on the object's own text and pass what they cut out through
 * convert. A search without a result gives empty text.
 */
#include "lib/general/xml_element.h"

#include "lib/general/diagnostic_log.h"
#include "lib/general/message.h"
#include "lib/general/text_parts.h"
#include "lib/general/xml_symbols.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/name_chars.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

constexpr size_t npos = std::string::npos;

// The text at 0-based `at`, upper-cased, equals `upperPattern` and is followed by a blank or ">".
bool tagNameAt(const std::string& text, size_t at, std::string_view upperPattern) {
    // The character after the name must exist too, since it is read below; it keeps a search for
    // "<A" from matching "<AB>". The pattern has to be in capitals already, because only the text
    // is converted here.
    if (at + upperPattern.size() >= text.size()) return false;
    for (size_t i = 0; i < upperPattern.size(); ++i)
        if (upperChar(text[at + i]) != upperPattern[i]) return false;
    const char next = text[at + upperPattern.size()];
    return next == ' ' || next == '>';
}

// Where the comment, CDATA section, processing instruction or document type
// declaration that begins at `at` ends (the index past it): none of them
// holds elements.  `at` when none begins there, npos when it is not closed.
size_t pastMarkup(const std::string& text, size_t at) {
    if (at >= text.size() || text[at] != '<') return at;
    const std::string_view rest = std::string_view(text).substr(at);
    // The search for the close starts behind the opening mark, so that the mark's own characters
    // cannot end it: the dashes of "<!-->" count as opening only.
    const auto through = [&](size_t from, std::string_view close) {
        const size_t end = text.find(close, from);
        return end == npos ? npos : end + close.size();
    };
    if (rest.starts_with("<!--")) return through(at + 4, "-->");
    if (rest.starts_with("<![CDATA[")) return through(at + 9, "]]>");
    if (rest.starts_with("<?")) return through(at + 2, "?>");
    if (!rest.starts_with("<!DOCTYPE")) return at;
    const size_t gt = text.find('>', at);
    const size_t subset = text.find('[', at);
    // In "<!DOCTYPE a [<!ELEMENT b (c)>]>" the first ">" lies inside the brackets; the "[" before
    // it shows that the end must be sought after the "]". A "[" behind the first ">" belongs to
    // later text and is ignored.
    if (gt == npos || subset == npos || subset > gt) return gt == npos ? npos : gt + 1;
    // an internal subset: up to its "]" and the ">" after it
    const size_t close = text.find(']', subset);
    return close == npos ? npos : through(close, ">");
}

// The next "<" after `p` that opens a tag; the markup of pastMarkup (also
// one that begins at `p`) is passed over.  npos when there is none.
size_t nextTag(const std::string& text, size_t p) {
    // The first round tests `p` itself, so that markup beginning there is passed over whole.
    // Otherwise the search starts one character further, which keeps a tag at `p` from being
    // returned again and the callers' loops moving.
    size_t at = p, from = p + 1;
    for (;;) {
        const size_t past = pastMarkup(text, at);
        if (past == npos) return npos;
        if (past != at) from = past;
        at = text.find('<', from);
        if (at == npos || pastMarkup(text, at) == at) return at;
    }
}

// The next end tag ("</") after `p`, outside the markup of pastMarkup.
size_t nextEndTag(const std::string& text, size_t p) {
    size_t at = nextTag(text, p);
    while (at != npos && (at + 1 >= text.size() || text[at + 1] != '/')) at = nextTag(text, at);
    return at;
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
    // Nil leaves the flag as it stands, which during construction is the member's initial TRUE;
    // another type is reported and changes nothing either.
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
    // The loop first seeks the start tag and, once startFound is set, an end tag with the same
    // name. For B in "<A><B>x</B></A>" from 0, tagStart becomes 3, p goes to the ">" at 5, then to
    // the name behind "</" at 9 and ends on the ">" at 10. The result is "<B>x</B>" and position_
    // becomes 11.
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
            p = nextTag(text_, p);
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
            p = nextEndTag(text_, p);
            if (p == npos) return {};
            // Behind the "</" the next round compares the bare name; blanks in between are skipped
            // there, so "</ B>" also closes B.
            p += 2;
        }
    }
    // The 1-based position of the closing ">" is also the 0-based index of the character after it,
    // so a search started from position_ begins right behind this element. The empty returns above
    // leave position_ untouched.
    position_ = static_cast<uint32_t>(p + 1);
    return text_.substr(tagStart, p - tagStart + 1);
}

XmlElement XmlElement::LeesElement(std::string_view cNaam, uint32_t dwStart) {
    // When nothing is found the child has empty text, which IsLeeg reports. It scans from its own
    // position_ of 0, independent of this object's, and takes over the conversion flag.
    XmlElement child(Value(LeesElementInhoud(cNaam, dwStart)));
    child.special_ = special_;
    return child;
}

XmlElement XmlElement::LeesElementVanafEerstePositie(std::string_view cNaam) {
    return LeesElement(cNaam, 0);
}

// Repeated calls walk through successive elements of one name. Stop on an empty child: position_
// then still points at the last find.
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
    // Symbols become characters first, so the characters they yield also go through
    // SpecialKarOmzetten when the flag is on.
    const std::string text = XmlSymbols2Kar(raw, "");
    if (!special_) return text;
    // A kept character or byte of a name is one unit: never converted.
    std::string out;
    size_t from = 0;
    // Units longer than one byte are copied as they are, and the stretches between them, beginning
    // at `from`, are converted separately. Converting the text in one go could replace single
    // bytes inside such a unit.
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t n = charLength(text, i);
        if (n == 1) continue;
        out += SpecialKarOmzetten(std::string_view(text).substr(from, i - from));
        out.append(text, i, n);
        i += n - 1;
        from = i + 1;
    }
    return out + SpecialKarOmzetten(std::string_view(text).substr(from));
}

std::string XmlElement::Waarde() const {
    const size_t gt = text_.find('>');
    if (gt == npos || gt + 2 >= text_.size()) return {};
    const size_t s = gt + 1;
    // Taking the last end tag keeps nested elements, tags included, in the value. "<B>x</B>" has s
    // 3 and endTag 4, giving "x"; in "<B></B>" both are 3 and the value is empty.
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
            // From the ">" the end moves back over a closing "/" and trailing blanks to the last
            // character of the attribute text.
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
    // The added blank ends a last value written without quotes, so the search for a blank at the
    // bottom finds one.
    const std::string attributes = text_.substr(a, e - a + 1) + " ";
    // The index found in the capitals is used on the original text, which relies on Upper keeping
    // every character in its place.
    const std::string upper = Upper(attributes);
    const std::string upperName = Upper(name);
    size_t at = upper.find(upperName + " ");
    if (at == npos) at = upper.find(upperName + "=");
    if (at == npos) {
        ZORV_LINE();
        LogInfo("ADDINFO", "Element heeft geen attribuut met de naam " + name +
                               ". Aanwezige attributen zijn: " + attributes);
        // This one name, spelled exactly so, may be absent without a message; the log line above
        // is still written.
        if (name != "BankRekening")
            ToonMelding("SU", "Element heeft geen attribuut met de naam " + name +
                                  ".<.>Aanwezige attributen zijn:<.>" + attributes +
                                  "<.><.>De inhoud van het element is: " + text_);
        return {};
    }
    // With attributes `ID = "7" ` the name is found at 0, v moves from 2 to the quote at 5, the
    // closing quote is at 7 and the value is 7.
    size_t v = at + upperName.size();
    while (v < attributes.size() && (attributes[v] == ' ' || attributes[v] == '=')) ++v;
    if (v >= attributes.size()) return {};
    const char quote = attributes[v];
    if (quote == '"' || quote == '\'') {
        // The value must end with the kind of quote it began with, so the other kind can occur
        // inside it.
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
