/*
 * Exercises the XML scanner on short literal texts: finding an element by name, taking its value
 * or attribute, and tracking the position where the next search goes on. A successful search moves
 * the position to just past the end tag, and a failed one leaves it alone. Values are taken from
 * the found text in a further step, which decodes entities and, if the flag is on, converts
 * special characters. Failures return empty strings and leave their explanation in traces, which
 * the tests see after TestVersie(true), or in the log once it is switched on.
 */
#include "lib/general/xml_element.h"

#include <random>

#include "lib/general/diagnostic_log.h"
#include "lib/general/message.h"
#include "tests/support/zorv_test.h"

namespace zorv {
namespace {

using test::ui;

// Looks for the part in every recorded trace, so it does not matter which other traces were
// written before or after.
bool traced(const std::string& part) {
    for (const UiCall& c : ui().traces())
        if (c.text.find(part) != std::string::npos) return true;
    return false;
}

// Offsets used by the tests below: the first B starts at 3 and ends before 11, the second starts
// at 11 and ends before 19, and the whole text has 23 characters.
const char* const kAB = "<A><B>x</B><B>y</B></A>";

TEST(XmlElement, SuccessiveElementsOfOneName) {
    XmlElement doc{Value(kAB)};
    EXPECT_EQ(doc.LeesElementVanafEerstePositie("B").Inhoud(), "<B>x</B>");
    // The search above may have moved the position of doc, so the walk starts on a fresh object at
    // zero.
    XmlElement fresh{Value(kAB)};
    EXPECT_EQ(fresh.LeesElementVanafHuidigePositie("B").Waarde(), "x");
    EXPECT_EQ(fresh.Positie(), 11u);
    EXPECT_EQ(fresh.LeesElementVanafHuidigePositie("B").Waarde(), "y");
    EXPECT_EQ(fresh.Positie(), 19u);
    // With no third B the result is empty and the position stays at 19, so a loop over the
    // elements ends without losing its place.
    EXPECT_TRUE(fresh.LeesElementVanafHuidigePositie("B").IsLeeg());
    EXPECT_EQ(fresh.Positie(), 19u);
}

TEST(XmlElement, ScannerCases) {
    // Names match without regard to case, accented letters included (0xC9 and 0xE9). The name in a
    // start tag must be followed by a space or by the closing bracket: BB is not B, and a tab
    // after the name does not count. Nested elements of one name are not paired, so the first end
    // tag closes the outer A. Text that breaks off before the end tag is complete gives an empty
    // string.
    struct Case {
        const char* text;
        const char* name;
        const char* found;
    } cases[] = {
        {"<A><B>x</B></A>", "b", "<B>x</B>"},
        {"<a><b>x</B ></a>", "B", "<b>x</B >"},
        {"<A><B>x</  B></A>", "B", "<B>x</  B>"},
        {"<A><B/><B>z</B></A>", "B", "<B>z</B>"},
        {"<A><B /></A>", "B", "<B />"},
        {"<A><B id='1'/></A>", "B", "<B id='1'/>"},
        {"<A>1<A>2</A>3</A>", "A", "<A>1<A>2</A>"},
        {"<BB>n</BB><B>m</B>", "B", "<B>m</B>"},
        {"<B\tid='1'>t</B>", "B", ""},
        {"<B v='a>b'>t</B>", "B", "<B v='a>b'>t</B>"},
        {"<?xml version=\"1.0\"?>\r\n<CMD>x</CMD>", "CMD", "<CMD>x</CMD>"},
        {"<A><B>x", "B", ""},
        {"<A><B>x</", "B", ""},
        {"<A><B", "B", ""},
        {"<", "B", ""},
        {"", "B", ""},
        {">>>>", "B", ""},
        {"<CAF\xC9>x</caf\xE9>", "caf\xE9", "<CAF\xC9>x</caf\xE9>"},
    };
    for (const Case& c : cases) {
        XmlElement e{Value(c.text)};
        EXPECT_EQ(e.LeesElementInhoud(c.name, 0), c.found) << c.text;
    }
}

// Comments, CDATA sections, processing instructions and the document type
// declaration are no elements, and an end tag inside them ends nothing.
TEST(XmlElement, CommentsCdataAndInstructionsHoldNoElements) {
    // Each construct ends only at its own terminator. The four dashes of an empty comment suffice,
    // a double dash inside a comment does not end it, and the document type runs past the brackets
    // inside its quoted entity value. A found element keeps comments and CDATA sections in its
    // text as they were written.
    struct Case {
        const char* text;
        const char* found;
    } cases[] = {
        {"<!-- <B>c</B> --><B>d</B>", "<B>d</B>"},
        {"<A><!--<B>c</B>--></A><B>d</B>", "<B>d</B>"},
        {"<!-- <B>c</B> -->", ""},
        {"<!-- <B>c</B> <B>e</B>", ""},  // never closed: the rest is comment
        {"<!----><B>d</B>", "<B>d</B>"},
        {"<!-- a -- b --><!-- <B>c</B> --> <B>d</B>", "<B>d</B>"},
        {"<B>d<!-- </B> --></B>", "<B>d<!-- </B> --></B>"},
        {"<![CDATA[<B>c</B>]]><B>d</B>", "<B>d</B>"},
        {"<B><![CDATA[x</B>]]></B>", "<B><![CDATA[x</B>]]></B>"},
        {"<B><![CDATA[x]]]]><![CDATA[>y]]></B>", "<B><![CDATA[x]]]]><![CDATA[>y]]></B>"},
        {"<?app <B>c</B> ?><B>d</B>", "<B>d</B>"},
        {"<?xml version=\"1.0\"?><B>d</B>", "<B>d</B>"},
        {"<!DOCTYPE A [ <!ENTITY e \"<B>c</B>\"> ]><B>d</B>", "<B>d</B>"},
        {"<!DOCTYPE A SYSTEM \"a.dtd\"><B>d</B>", "<B>d</B>"},
        {"<!-- x --><B>d</B><!-- <B>e</B> -->", "<B>d</B>"},
    };
    for (const Case& c : cases) {
        XmlElement e{Value(c.text)};
        EXPECT_EQ(e.LeesElementInhoud("B", 0), c.found) << c.text;
    }
    // Walking the elements of one name passes over the commented ones.
    XmlElement walk{Value("<B>1</B><!-- <B>2</B> --><B>3</B><![CDATA[<B>4</B>]]>")};
    // The second search passes over the commented 2 and lands on 3; the third finds only the CDATA
    // section and returns empty.
    EXPECT_EQ(walk.LeesElementVanafHuidigePositie("B").Waarde(), "1");
    EXPECT_EQ(walk.LeesElementVanafHuidigePositie("B").Waarde(), "3");
    EXPECT_TRUE(walk.LeesElementVanafHuidigePositie("B").IsLeeg());
}

TEST(XmlElement, StartAfterPosition) {
    XmlElement e{Value(kAB)};
    // The given start is included: from 3 the bracket of the first B is still seen, while from 4
    // the next start tag is the one at 11.
    EXPECT_EQ(e.LeesElementInhoud("B", 3), "<B>x</B>");
    EXPECT_EQ(e.LeesElementInhoud("B", 4), "<B>y</B>");
    // A start beyond the end of the text is allowed and finds nothing; the position keeps the 19
    // of the previous find.
    EXPECT_EQ(e.LeesElementInhoud("B", 1000), "");
    EXPECT_EQ(e.Positie(), 19u);
}

TEST(XmlElement, StartTagWithoutCloseLeavesPosition) {
    XmlElement e{Value("<A>x</A><B")};
    // This find puts the position at 8, the length of the whole A element, so the failed search
    // for B has a value other than zero to leave untouched.
    e.LeesElementInhoud("A", 0);
    EXPECT_EQ(e.Positie(), 8u);
    EXPECT_EQ(e.LeesElementInhoud("B", 0), "");
    EXPECT_EQ(e.Positie(), 8u);
}

TEST(XmlElement, EndTagWithoutCloseGivesTrace) {
    TestVersie(true);
    XmlElement e{Value("<A>x</A ")};
    EXPECT_EQ(e.LeesElementInhoud("A", 0), "");
    // The start tag was found, but the element counts as not found until its end tag is closed, so
    // the position has not moved.
    EXPECT_EQ(e.Positie(), 0u);
    EXPECT_TRUE(traced("Geen eindmarkering > gevonden vanaf positie 7 ?\?\?\r\n\r\nA "));
}

TEST(XmlElement, Values) {
    // Entities are decoded in a single pass, so &amp;lt; becomes &lt; and not a bracket. A BR tag
    // turns into a line break, surrounding spaces are kept and inner elements come back with their
    // tags. Without a complete pair of tags the value is empty, as for <V>ab.
    const std::pair<const char*, const char*> cases[] = {
        {"<V>&amp;</V>", "&"},
        {"<V>a<BR>b</V>", "a\r\nb"},
        {"<V>  x </V>", "  x "},
        {"<V>&amp;lt;</V>", "&lt;"},
        {"<V>Caf&eacute; &euro;</V>", "Caf\xE9 \x80"},
        {"<V><W>i</W></V>", "<W>i</W>"},
        {"<V />", ""},
        {"<V></V>", ""},
        {"<V>", ""},
        {"<V>ab", ""},
        {"", ""},
        {"</V>x", ""},
    };
    for (const auto& [text, value] : cases)
        EXPECT_EQ(XmlElement(Value(text)).Waarde(), value) << text;
}

TEST(XmlElement, SpecialCharactersFollowTheFlag) {
    const char* text = "<A><V>\xB7x\xC2\xA0y</V></A>";
    XmlElement on{Value(text)};
    // With the flag on, its default, the byte 0xB7 is dropped and the pair 0xC2 0xA0 becomes one
    // space.
    EXPECT_EQ(on.LeesElementVanafEerstePositie("V").Waarde(), "x y");
    XmlElement off{Value(text), Value(false)};
    EXPECT_FALSE(off.lSpecialKarOmzetten());
    XmlElement child = off.LeesElementVanafEerstePositie("V");
    // A child element takes over the flag of the element it was read from; otherwise the value
    // below would be converted after all.
    EXPECT_FALSE(child.lSpecialKarOmzetten());
    EXPECT_EQ(child.Waarde(), "\xB7x\xC2\xA0y");
}

// A character outside Windows-1252 kept in a name (0x81 and its UTF-8
// bytes) or a kept byte (0x8D and hex) is one unit: the special-character
// conversion, which maps 0x81, 0x97 and 0xA2 on their own, leaves it whole.
TEST(XmlElement, KeptCharactersPassTheSpecialConversionWhole) {
    // The first row has 0x97 as the middle byte of a kept character, where it must survive, while
    // the separate 0x97 in the third row becomes 0xF9. In the second row only the last 0x81, which
    // has no UTF-8 bytes after it, is converted to 0xFC.
    const struct {
        const char* value;
        const char* expected;
    } cases[] = {
        {"\x81\xE6\x97\xA5", "\x81\xE6\x97\xA5"},  // 日
        {"\x81\xD0\x9A\x81", "\x81\xD0\x9A\xFC"},  // К, then a lone 0x81
        {"caf\x8D"
         "E9 \x97",
         "caf\x8D"
         "E9 \xF9"},                                     // a Latin-1 byte, then 0x97
        {"\x81\xE4\xB8\x9A\xB7x", "\x81\xE4\xB8\x9Ax"},  // 业, then a dropped 0xB7
    };
    for (const auto& c : cases) {
        const std::string text = std::string("<V>") + c.value + "</V>";
        EXPECT_EQ(XmlElement(Value(text)).Waarde(), c.expected) << c.value;
    }
}

TEST(XmlElement, Attributes) {
    // Attribute names match without regard to case, spaces around the equals sign are allowed, and
    // a value without quotes ends at the next space, so nr=7 gives 7. Entities in values are
    // decoded, as in element text.
    struct Case {
        const char* text;
        const char* name;
        const char* value;
    } cases[] = {
        {"<EL a='een' b=\"twee\">", "a", "een"},
        {"<EL a='een' b=\"twee\">", "B", "twee"},
        {"<EL a = 'een'>", "a", "een"},
        {"<EL nr=7 x='y'>", "nr", "7"},
        {"<EL XID=\"1\" ID=\"2\">", "ID", "1"},
        {"<EL s=\"a&amp;b\" />", "s", "a&b"},
        {"<EL s=\"Caf&eacute;\"/>", "s", "Caf\xE9"},
        {"<EL e=\"\">", "e", ""},
        {"<EL | k='v'>", "k", "v"},
        {"<EL Naam='Gem\xEB' >x</EL>", "naam", "Gem\xEB"},
        {"<A id='1' b='2'>", "id", ""},
        {"<A id='1' b='2'>", "b", "2"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(XmlElement(Value(c.text)).Attribuut(c.name), c.value) << c.text;
}

TEST(XmlElement, AttributeFailuresGiveTraces) {
    TestVersie(true);
    // The log has to be switched on as well, because one of the messages below goes there and not
    // to the traces.
    LogInfo("ONOFF", "ON");
    EXPECT_EQ(XmlElement(Value("<EL>x</EL>")).Attribuut("a"), "");
    EXPECT_TRUE(traced("Element heeft geen attributen:\r\n<EL>x</EL>"));
    EXPECT_EQ(XmlElement(Value("<EL b='1'>")).Attribuut("a"), "");
    EXPECT_TRUE(traced("Element heeft geen attribuut met de naam a."));
    // Clears the traces of the earlier calls, since the check below expects none from the lookup
    // of BankRekening, whose absence is only logged.
    ui().clear();
    EXPECT_EQ(XmlElement(Value("<EL b='1'>")).Attribuut("BankRekening"), "");
    EXPECT_TRUE(ui().traces().empty());
    bool logged = false;
    for (const LogEntry& l : LogEntries())
        logged |= l.text ==
                  "Element heeft geen attribuut met de naam BankRekening. Aanwezige attributen "
                  "zijn: b='1' ";
    EXPECT_TRUE(logged);
    // The opening quote has no partner, so the value has no end; the result is empty and the trace
    // names the missing character by its code, 39 for the apostrophe.
    EXPECT_EQ(XmlElement(Value("<EL a='open b=2>")).Attribuut("a"), "");
    EXPECT_TRUE(traced("Het teken >>'<< is Asc(39) komt niet voor in het attribuut vanaf 3"));
}

TEST(XmlElement, CurrentPositionSearchIsLogged) {
    LogInfo("ONOFF", "ON");
    XmlElement e{Value(kAB)};
    e.LeesElementVanafHuidigePositie("B");
    std::vector<std::string> texts;
    for (const LogEntry& l : LogEntries()) texts.push_back(l.text);
    // The log gives the position before the search and the one after it: 0, then 11, just past the
    // first B.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Element B zoeken vanaf positie 0"),
              texts.end());
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Element B loopt totaan positie 11"),
              texts.end());
}

TEST(XmlElement, WrongArgumentTypesGiveTraces) {
    TestVersie(true);
    // Arguments of the wrong type do not stop construction: the number is treated as empty text
    // and the string leaves the conversion flag at its default, on.
    XmlElement e{Value(12), Value("ja")};
    EXPECT_TRUE(e.IsLeeg());
    EXPECT_TRUE(e.lSpecialKarOmzetten());
    EXPECT_TRUE(traced("Parameter is geen string."));
    EXPECT_TRUE(traced("Parameter is geen logic."));
}

TEST(XmlElement, EmptinessAndTrim) {
    EXPECT_TRUE(XmlElement().IsLeeg());
    EXPECT_TRUE(XmlElement(Value(" \r\n\t")).IsLeeg());
    EXPECT_FALSE(XmlElement(Value("<A/>")).IsLeeg());
    // XmlTrim takes tabs, carriage returns and form feeds from both ends but leaves spaces and
    // line feeds, as the row with "\na\r" shows. IsLeeg is broader: it also counts a text of only
    // spaces and line breaks as empty.
    const std::pair<const char*, const char*> cases[] = {
        {"\tinner\t", "inner"}, {"x", "x"}, {" x ", " x "},
        {"\r\f\t", ""},         {"", ""},   {"\na\r", "\na"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(XmlElement::XmlTrim(in), out);
}

// Random fragments of tag characters: every call ends, nothing reads out of bounds.
TEST(XmlElement, RandomInputNeverCrashesOrHangs) {
    const std::string alphabet = "<>/ ='\"abAB|&;\r\n";
    // The fixed seed repeats the same texts on every run with the same standard library, so a
    // failing round can be reproduced.
    std::mt19937 rng(20081);
    std::uniform_int_distribution<size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<size_t> length(0, 40);
    for (int round = 0; round < 5000; ++round) {
        std::string text;
        // The length is drawn once, as the start value of the loop, giving texts of 0 to 40
        // characters.
        for (size_t i = length(rng); i > 0; --i) text += alphabet[pick(rng)];
        XmlElement e{Value(text)};
        // The empty name is tried too, and the start position, round % 50, can reach 49 and so lie
        // beyond the end of the text.
        for (const char* name : {"a", "AB", ""}) {
            XmlElement child = e.LeesElementVanafHuidigePositie(name);
            (void)child.Waarde();
            (void)child.Attribuut("b");
            (void)e.LeesElementInhoud(name, static_cast<uint32_t>(round % 50));
        }
        (void)e.Waarde();
        (void)e.Attribuut("a");
        // Whatever the input, the position may equal the length of the text but never exceed it.
        EXPECT_LE(e.Positie(), text.size());
    }
}

}  // namespace
}  // namespace zorv
