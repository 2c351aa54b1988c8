/*
 * Covers cutting texts at a separator or count, turning values and arrays into text, padding to a
 * fixed length and classifying characters. Tests on the TextPartsTest fixture run in test mode, so
 * a call that cannot do its work can be checked by its trace; the plain tests look at results
 * alone. A trace holds a message line with more lines after it, and lastTrace() hands out just the
 * message.
 */
#include "lib/general/text_parts.h"

#include <gtest/gtest.h>

#include "lib/general/message.h"
#include "platform/runtime/text.h"
#include "tests/support/zorv_test.h"

using namespace zorv;

namespace {

struct TextPartsTest : ::testing::Test {
    // Traces are recorded only in test mode.
    void SetUp() override { TestVersie(true); }
    // Test mode outlasts a single test, so it is switched off again for the tests without this
    // fixture.
    void TearDown() override { TestVersie(false); }
    // Without a line break find() gives npos and substr() returns the whole text; without a trace
    // the result is empty.
    std::string lastTrace() const {
        const auto t = test::ui().traces();
        if (t.empty()) return {};
        const std::string& text = t.back().text;
        return text.substr(0, text.find("\r\n"));
    }
    size_t traceCount() const { return test::ui().traces().size(); }
};

struct PartCase {
    const char* text;
    Value part;
    const char* left;
    const char* right;
    bool traced;
};

}  // namespace

// The left part ends at the first separator and the right part starts after it: a.b.c gives a and
// b.c. A separator that does not occur stands for its length, so X takes one character off the end
// or the start. Case counts: .DBF is not found in DATA.dbf, and dropping four characters leaves
// DATA on the left and .dbf on the right. A count of 2.9 works as 2. Dropping all characters is
// quiet, dropping more leaves a trace.
TEST_F(TextPartsTest, LeftAndRightPartsBySeparatorAndCount) {
    const PartCase cases[] = {
        {"C:\\DATA\\KLANT.DBF", "\\", "C:", "DATA\\KLANT.DBF", false},
        {"ABCDEF", 2, "ABCD", "CDEF", false},
        {"ABCDEF", 6, "", "", false},
        {"ABCDEF", 7, "", "", true},
        {"ABCDEF", "X", "ABCDE", "BCDEF", false},
        {"ABCDEF", "XY", "ABCD", "CDEF", false},
        {"DATA.dbf", ".DBF", "DATA", ".dbf", false},
        {"AB", "ABC", "", "", true},
        {"", "X", "", "", true},
        {"ABCDEF", "", "ABCDEF", "ABCDEF", false},
        {"ABCDEF", "AB", "", "CDEF", false},
        {"a.b.c", ".", "a", "b.c", false},
        {"ABCDEF", 2.9, "ABCD", "CDEF", false},
        {"GROVIK.EXE C:\\X.MDB", ".EXE", "GROVIK", " C:\\X.MDB", false},
    };
    for (const auto& c : cases) {
        const size_t before = traceCount();
        EXPECT_EQ(LeesLinksVan(c.text, c.part), c.left) << c.text;
        EXPECT_EQ(LeesRechtsVan(c.text, c.part), c.right) << c.text;
        EXPECT_EQ(traceCount() - before, c.traced ? 2u : 0u) << c.text;
    }
}

// A separator that does not occur is reported by its length, 3 for ABC, just like a count.
TEST_F(TextPartsTest, TooShortTextsNameTheLengthsInTheTrace) {
    LeesLinksVan("AB", "ABC");
    EXPECT_EQ(lastTrace(), ">>AB<< niet lang genoeg om er 3 af te halen");
    LeesRechtsVan("AB", "ABC");
    EXPECT_EQ(lastTrace(), ">>AB<< (met lengte 2) is niet lang genoeg om er 3 af te halen");
    LeesLinksVan("ABCDEF", 7);
    EXPECT_EQ(lastTrace(), ">>ABCDEF<< niet lang genoeg om er 7 af te halen");
    LeesRechtsVan("ABCDEF", 7);
    EXPECT_EQ(lastTrace(), ">>ABCDEF<< (met lengte 6) is niet lang genoeg om er 7 af te halen");
}

// Empty, zero, negative, logic, date and array arguments are refused with an empty result. The
// trace shows them as Usual2String() writes them, so zero appears as nothing.
TEST_F(TextPartsTest, OddPartsAreUnexpectedCalls) {
    struct Case {
        Value part;
        const char* shown;
    } cases[] = {
        {Value(), ""},
        {Value(0), ""},
        {Value(-3), "           -3.000000"},  // Usual2String without options: width 20
        {Value(true), "TRUE"},
        {Value(Date::fromYmd(2008, 3, 3)), "03/03/2008"},
        {Value::array({1}), "Array 1 lang"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LeesLinksVan("ABC", c.part), "");
        EXPECT_EQ(lastTrace(),
                  std::string("LeesLinksVan(ABC,") + c.shown + ") Onverwachte aanroep!!");
        EXPECT_EQ(LeesRechtsVan("ABC", c.part), "");
        EXPECT_EQ(lastTrace(),
                  std::string("LeesRechtsVan(ABC,") + c.shown + ") Onverwachte aanroep!!");
    }
}

TEST_F(TextPartsTest, TracesCarryTheCallStackOfTheCaller) {
    LeesLinksVan("AB", 3);
    // The raw text is needed here, because lastTrace() cuts off the ruled line that comes after
    // the message.
    const std::string text = test::ui().traces().back().text;
    EXPECT_NE(text.find(std::string(50, '=') + "\r\n"), std::string::npos);
}

// Zero, false, an empty value and a text of blanks become an empty text; NIET LEEG turns that into
// one blank for zero and the empty value. Numbers get six decimals in a width of 20, so 5 has
// twelve blanks in front. TRIM takes blanks from the end, ALLTRIM from both ends.
TEST(TextParts, Usual2StringOfEveryKindOfValue) {
    struct Case {
        Value v;
        const char* options;
        const char* text;
    } cases[] = {
        {Value(0), "", ""},
        {Value(false), "", ""},
        {Value(), "", ""},
        {Value("   "), "", ""},
        {Value(0), "NIET LEEG", " "},
        {Value(), "NIET LEEG", " "},
        {Value(1.5), "ALLTRIM", "1.500000"},
        {Value(5), "", "            5.000000"},
        {Value(true), "", "TRUE"},
        {Value(" ab "), "", " ab "},
        {Value(" ab "), "TRIM", " ab"},
        {Value(" ab "), "ALLTRIM", "ab"},
        {Value(Date::fromYmd(2008, 12, 31)), "", "31/12/2008"},
        {Value::array({1, 2, 3}), "", "Array 3 lang"},
        {Value(Symbol("x")), "", "#: onverwacht Type onbekend"},
    };
    for (const auto& c : cases) EXPECT_EQ(Usual2String(c.v, c.options), c.text) << c.text;
}

// The format set by the caller is not put back: after the call, dates keep the four-digit year for
// the code that follows.
TEST(TextParts, Usual2StringWritesDatesLongAndSetsTheStandardAgain) {
    setDateFormat("DD/MM/YY");
    EXPECT_EQ(Usual2String(Value(Date::fromYmd(2008, 1, 2))), "02/01/2008");
    EXPECT_EQ(dateFormat(), "DD/MM/YYYY");
}

// Two levels are written out and a third is reduced to its length. Long texts are cut by level: 61
// characters become 30 with << at the top and 60 with >> one level down. Symbols come out in upper
// case.
TEST(TextParts, Array2StringDumpsEveryElement) {
    const Value a = Value::array({
        "kort",
        std::string(61, 'L'),
        12.5,
        Date::fromYmd(2008, 3, 3),
        true,
        Symbol("new"),
        Value(),
        Value::array({"x", 7, Value::array({1, 2}), std::string(61, 'M'), false,
                      Date::fromYmd(2000, 1, 1), Value()}),
    });
    const std::string expected =
        "De array is 8 lang<.><.>"
        " 1 STRING<9>kort<.>"
        " 2 STRING<9>" +
        std::string(30, 'L') +
        "<<<.>"
        " 3 NUMERIC<9>12.5<.>"
        " 4 DATE<9><9>03/03/2008<.>"
        " 5 LOGIC<9><9>T<.>"
        " 6 SYMBOL<9><9>NEW<.>"
        " 7 ANDERS<.>"
        " 8 ARRAY <9>1 STRING  <9>x<.>"
        "<9><9>2 NUMERIC<9>7<.>"
        "<9><9>3 ARRAY  <9>lengte = 2, niet verder uitgesplitst<.>"
        "<9><9>4 STRING  <9>" +
        std::string(60, 'M') +
        ">><.>"
        "<9><9>5 LOGIC   <9>F<.>"
        "<9><9>6 DATE   <9>01/01/2000<.>"
        "<9><9>7 ANDERS<.>";
    EXPECT_EQ(Array2String(a), expected);
}

// The number column is two places wide for the 8 elements above and three for 101, which keeps the
// numbers aligned.
TEST(TextParts, Array2StringWidensNumbersBeyondAHundredElements) {
    Array big(101, Value(1));
    const std::string text = Array2String(Value(big));
    EXPECT_TRUE(StartsWith(text, "De array is 101 lang<.><.>  1 NUMERIC<9>1<.>"));
    EXPECT_NE(text.find("101 NUMERIC"), std::string::npos);
    EXPECT_EQ(Array2String(Value(Array{})), "De array is 0 lang<.><.>");
}

// The mode ->L pads on the left and ->R on the right, but a text that is too long keeps its first
// n - 1 characters plus a > in either mode. A longer fill is repeated and cut on its outer side,
// so three places of xy before AB read yxy.
TEST_F(TextPartsTest, FixedLengths) {
    struct Case {
        const char* text;
        const char* mode;
        uint32_t n;
        const char* fill;
        const char* result;
    } cases[] = {
        {"ABC", "->L", 5, "0", "00ABC"}, {"ABC", "->R", 5, "0", "ABC00"},
        {"ABC", "->L", 3, "0", "ABC"},   {"ABCDEF", "->L", 4, " ", "ABC>"},
        {"ABCDEF", "", 4, " ", "ABC>"},  {"ABCDEF", "->R", 1, " ", ">"},
        {"ABCDEF", "->R", 0, " ", ""},   {"AB", "->L", 5, "xy", "yxyAB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LeesLengteTxtKar(c.text, c.mode, c.n, c.fill), c.result) << c.text;
    EXPECT_EQ(LeesLengteTxt("AB", "->L", 4), "  AB");
    EXPECT_EQ(LeesLengteTxt("ABCDEF", "->R", 4), "ABC>");
    EXPECT_EQ(traceCount(), 0u);
    // An unknown mode returns the short text unpadded and leaves a trace.
    EXPECT_EQ(LeesLengteTxt("AB", "links", 4), "AB");
    EXPECT_EQ(lastTrace(), "Vreemde cMode: links.");
    EXPECT_EQ(LeesKortTxt("ABCDEF", 6), "ABCDEF");
    EXPECT_EQ(LeesKortTxt("ABCDEF", 4), "ABC>");
    EXPECT_EQ(LeesKortTxt("ABCDEF", 0), "");
}

// A name's kept character (0x81 + UTF-8) counts as one character and is
// never cut in two.
TEST_F(TextPartsTest, FixedLengthsKeepCharactersOfNamesWhole) {
    const std::string ye = "\x81\xE4\xB8\x9A";          // 业
    // Built from two pieces because a hex escape takes in all hex digits that follow, so the two
    // letters F would become part of it.
    const std::string ff = "\x8D" + std::string("FF");  // a byte that is not UTF-8
    struct Case {
        std::string text, mode;
        uint32_t n;
        std::string result;
    };
    // The width counts characters, not bytes: a with one kept byte is 2 characters in 4 bytes, so
    // ->L to 4 still adds two blanks.
    const Case cases[] = {
        {ye + ye + ye, "->R", 3, ye + ye + ye}, {ye + ye + ye + ye, "->R", 3, ye + ye + ">"},
        {"a" + ff, "->L", 4, "  a" + ff},       {"a" + ff, "->R", 3, "a" + ff + " "},
        {ye + "abc", "->R", 2, ye + ">"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LeesLengteTxt(c.text, c.mode, c.n), c.result) << c.text;
        // A result ending in > was cut, and LeesKortTxt() must cut it the same way. Calling back()
        // needs a non-empty result, so a row with n 0 does not belong in this table.
        if (c.mode == "->R" && c.result.back() == '>') {
            EXPECT_EQ(LeesKortTxt(c.text, c.n), c.result) << c.text;
        }
    }
    EXPECT_EQ(LeesKortTxt(ye + ye, 2), ye + ye);
}

TEST(TextParts, CharacterListing) {
    EXPECT_EQ(LeesKarakterString(""), "");
    EXPECT_EQ(LeesKarakterString("   "), "");
    // The explicit length keeps the zero byte and what follows it; the constructor would otherwise
    // stop there. The heading shows that byte as the digit 0.
    const std::string text("a\t\0\r\n", 5);
    EXPECT_EQ(LeesKarakterString(text), std::string("a\t0\r\n") + "<.><.>lengte: 5 karakters<.>" +
                                            "<9>1<9>a<9>97<.>"
                                            "<9>2<9>TAB<9>9<.>"
                                            "<9>3<9>CHR(0)<9>0<.>"
                                            "<9>4<9>CR<9>13<.>"
                                            "<9>5<9>LF<9>10<.>");
}

// The sets come out in a fixed order, not that of the request: ABC is named first, yet the lower
// case letters lead.
TEST(TextParts, CharacterSetsAndTests) {
    EXPECT_EQ(LeesAscString("|Cyf|reken|"), "0123456789.,-+");
    EXPECT_EQ(LeesAscString("ABC abc Spat"),
              "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ ");
    EXPECT_EQ(LeesAscString("niets"), "");
    EXPECT_EQ(LeesAscString("Byz"), "~!@#$%^&*()_+`-={}|[]\\:\";<>?,./ '");

    // IsStringGetal() judges which characters occur, not their order: with outer blanks ignored,
    // digits, commas and signs pass, so an empty text, a lone - and 1-2+3 count as numbers.
    // ZitCijferInString() tells whether there is a digit at all.
    struct Case {
        const char* text;
        bool number;
        bool digit;
    } cases[] = {
        {"  12,50  ", true, true}, {"1-2+3", true, true}, {"12a", false, true},  {"", true, false},
        {"   ", true, false},      {"1 2", false, true},  {"abc", false, false}, {"-", true, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsStringGetal(c.text), c.number) << c.text;
        EXPECT_EQ(ZitCijferInString(c.text), c.digit) << c.text;
    }
    EXPECT_EQ(LeesMarkString("x"), ">>x<<");
    EXPECT_EQ(ChrScheid(), "\xB3");
}
