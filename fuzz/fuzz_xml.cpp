// The XML reader: any text, searched for elements and attributes by name,
// nested, from every position; and any bytes read as a file's text.

#include <cstddef>
#include <cstdint>
#include <string>

#include "lib/general/xml_element.h"
#include "lib/general/xml_element_file.h"

using namespace zorv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    // The first byte holds options and the rest is the text: bit 0 sets `special`, bit 1 passes
    // the text through xmlFileText first. A first byte of 3 does both.
    const bool special = data[0] & 1;
    const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);
    static const char* const names[] = {"A", "FILENM", "SQLSELECT", "x", "", "a b", "!--", "?xml"};
    XmlElement doc{Value(data[0] & 2 ? xmlFileText(text) : text), Value(special)};
    (void)doc.Waarde();
    (void)doc.IsLeeg();
    (void)XmlElement::XmlTrim(text);
    for (const char* name : names) {
        XmlElement e = doc.LeesElementVanafEerstePositie(name);
        (void)e.Waarde();
        (void)e.Attribuut("id");
        (void)e.Attribuut("");
        // Nothing checks that `e` was found, so the nested search also runs on an empty element.
        XmlElement inner = e.LeesElementVanafEerstePositie("x");
        (void)inner.Waarde();
        // The cap of eight bounds the work for one name even if the search keeps giving elements;
        // the first empty one ends it sooner.
        for (int i = 0; i < 8; ++i) {
            XmlElement next = doc.LeesElementVanafHuidigePositie(name);
            if (next.IsLeeg()) break;
            (void)next.Waarde();
        }
        (void)doc.LeesElementInhoud(name, static_cast<uint32_t>(size / 2));
        (void)doc.LeesElement(name, static_cast<uint32_t>(size + 5));
    }
    return 0;
}
