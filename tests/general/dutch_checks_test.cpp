/*
 * Table tests for Dutch form checks: numbers with the eleven test, sex codes, mail addresses,
 * postal codes and the currency sign. Most tables pair an input with the formatted text or the
 * complaint, where an empty complaint means valid. The number checks build on each other: a Format
 * function shapes the text, and the matching Valid function reports on the same input. The fixture
 * also gives access to developer traces, which some tests count or compare in full.
 */
#include "lib/general/dutch_checks.h"

#include <gtest/gtest.h>

#include "lib/general/message.h"
#include "platform/ui/ui_service.h"
#include "tests/general/developer_traces.h"

using namespace zorv;

namespace {
using DutchChecksTest = test::TracingTest;
}  // namespace

// The last digit weighs 1, the one before it 2, and so on; the number passes if the weighted sum
// divides by 11. Zero passes with sum 0, so callers must reject an empty number themselves. Ten
// digits also work: 4294967293 gives 297, which is 27 times 11.
TEST_F(DutchChecksTest, ElevenTest) {
    struct Case {
        uint32_t number;
        bool proof;
    };
    const Case cases[] = {
        {123456789, true},               // 9+16+21+24+25+24+21+16+9 = 165
        {123456782, false},              // 158
        {0, true},          {19, true},  // 1*2 + 9*1 = 11
        {91, false},                     // 9*2 + 1 = 19: the first digit weighs most
        {27, true},         {72, false},       {1, false},          {10, false},
        {10000003, true},   {10000004, false}, {4294967293u, true}, {4294967295u, false},
    };
    for (const auto& c : cases) EXPECT_EQ(Is11Proof(c.number), c.proof) << c.number;
}

TEST_F(DutchChecksTest, KnltbNumbers) {
    struct Case {
        const char* nr;
        const char* formatted;
        const char* complaint;
    };
    // Formatting trims, pads with zeros to eight, and marks a longer number with ">" in the last
    // place. The complaints have an order: empty first, then the eleven test, then the leading
    // zero. So 1000005, with sum 12, reports the eleven test although it also has a zero in front.
    const Case cases[] = {
        {"10000003", "10000003", ""},
        {" 10000003 ", "10000003", ""},
        {"10000004", "10000004", "11 proef"},
        {"1000004", "01000004", "0 vooraan"},  // seven digits that pass the test
        {"1000005", "01000005", "11 proef"},
        {"", "00000000", "Nr leeg"},
        {"   ", "00000000", "Nr leeg"},
        {"0", "00000000", "Nr leeg"},
        {"abc", "00000abc", "Nr leeg"},
        {"123456789", "1234567>", "11 proef"},  // cut: 1234567 fails the test
        {"-1000004", "-1000004", "11 proef"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatKnltbNr(c.nr), c.formatted) << '"' << c.nr << '"';
        EXPECT_EQ(ValidKnltbNr(c.nr), c.complaint) << '"' << c.nr << '"';
    }
}

TEST_F(DutchChecksTest, ClubNumbers) {
    struct Case {
        const char* nr;
        const char* formatted;
    };
    // Too long a number keeps its last five characters, where the KNLTB number keeps its first
    // seven. Letters are padded like digits, not refused.
    const Case cases[] = {
        {"42", "00042"}, {"1234567", "34567"}, {"12345", "12345"},
        {"", "00000"},   {" 7 ", "00007"},     {"AB", "000AB"},
    };
    for (const auto& c : cases) EXPECT_EQ(FormatKlubNr(c.nr), c.formatted) << c.nr;
}

TEST_F(DutchChecksTest, SexCodesWithoutAWarning) {
    struct Case {
        const char* code;
        const char* options;
        const char* result;
        bool traced;
    };
    // The option words may be separated by a blank or a bar. "leeg" gives an empty result and wins
    // over "goed-fout", which gives "fout"; with neither, a wrong code becomes "M". Blanks under
    // "leeg" come back unchanged. Lower case is accepted with a trace, but the mixed "Mv" is
    // wrong.
    const Case cases[] = {
        {"M", "", "M", false},
        {"V", "", "V", false},
        {"MV", "", "MV", false},
        {"v", "", "V", true},
        {"m", "", "M", true},
        {"mv", "", "MV", true},
        {"", "leeg", "", false},
        {"  ", "leeg", "  ", false},
        {"X", "stil goed-fout", "fout", false},
        {"X", "stil", "M", false},
        {"X", "stil leeg", "", false},
        {"", "stil", "M", false},
        {"Mv", "stil goed-fout", "fout", false},
        {"x", "stil|leeg|goed-fout", "", false},
    };
    for (const auto& c : cases) {
        // Traces pile up over the rows, so only the difference belongs to this call.
        const size_t before = traceCount();
        EXPECT_EQ(ValidGeslacht(c.code, c.options), c.result)
            << '"' << c.code << "\" " << c.options;
        EXPECT_EQ(traceCount() - before, c.traced ? 1u : 0u) << c.code;
    }
    // Still the trace of the "mv" row, since the rows after it add none.
    EXPECT_EQ(lastTrace(), "Geslacht kan als Lower() ingevoerd worden.\r\nZorg voor picture.");
    EXPECT_TRUE(test::ui().boxes().empty());
}

TEST_F(DutchChecksTest, SexCodesOutsideMVWarnUnlessStill) {
    struct Case {
        const char* code;
        const char* options;
        const char* result;
    };
    // "Man" gives "M" as the fallback, just as "X" does, not because of its first letter. "leeg"
    // spares a blank code the warning, but not a wrong one.
    const Case cases[] = {
        {"X", "", "M"}, {"X", "goed-fout", "fout"}, {"X", "leeg", ""},
        {"", "", "M"},  {"Man", "", "M"},
    };
    for (const auto& c : cases) {
        // The answer has to be ready before the call, because the warning box asks for it during
        // the call.
        test::ui().answerBox(IDOK);
        EXPECT_EQ(ValidGeslacht(c.code, c.options), c.result) << c.code << " " << c.options;
    }
    const auto boxes = test::ui().boxes();
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes[0].caption, "Zorv waarschuwing");
    EXPECT_EQ(boxes[0].text,
              "Bij het geslacht moet u M (voor man) of V (voor vrouw) gebruiken.\r\n"
              "Andere waarden zijn niet toegestaan.");
}

TEST_F(DutchChecksTest, MailAddresses) {
    const std::string noAt = "EMail adres moet in elk geval at teken (@) bevatten.";
    const std::string noDot = "EMail adres moet in elk geval . bevatten.";
    const std::string blank = "EMail adres mag geen spaties bevatten.";
    const std::string quote = "EMail adres mag geen quotes bevatten.";
    struct Case {
        // A std::string and not a char pointer, since one row holds a zero byte: 14 characters
        // plus that byte make the length of 15.
        std::string address;
        std::string complaint;
    };
    // Only the first complaint is given, in the order at sign, dot, white space, quotes. An
    // address with both a blank and a quote therefore reports the blank.
    const Case cases[] = {
        {"jan@example.nl", ""},
        {"jos\xe9@caf\xe9.be", ""},
        {"", noAt},
        {"jan example.nl", noAt},  // the "@" is tested first
        {"jan@example", noDot},
        {"jan @example.nl", blank},
        {"jan@exa mple.nl\"", blank},
        {"\"jan\"@example.nl", quote},
        {"o'neil@example.ie", quote},
        // Tabs and line breaks are white space as well: in a mail header they
        // would start a new line.
        {"jan@example.nl\r\nBcc: x@y.z", blank},
        {"jan@example.nl\n", blank},
        {"jan\t@example.nl", blank},
        {std::string("jan@example.nl\0", 15), blank},
    };
    for (const auto& c : cases) EXPECT_EQ(ValidMail(c.address), c.complaint) << c.address;
}

TEST_F(DutchChecksTest, BankAccounts) {
    struct Case {
        const char* account;
        const char* digits;
        const char* complaint;
    };
    // Everything but digits is dropped before the test. "0.000" keeps four digits but still counts
    // as empty, because its value is zero. 4294967296 is 2 to the power 32: in 32 bits it would
    // wrap to 0 and look empty, and 4294967307 would wrap to 11 and fail, while its own digits
    // give 286, or 26 times 11.
    const Case cases[] = {
        {"12.34.56.789", "123456789", ""},
        {"12.34.56.782", "123456782", "11 proef"},
        {"12 34 56 789", "123456789", ""},
        {"0012.34.56.789", "00123456789", ""},  // leading zeros add nothing
        {"NL: 19", "19", ""},
        {"91", "91", "11 proef"},
        {"", "", "Nr leeg"},
        {"abc", "", "Nr leeg"},
        {"0.000", "0000", "Nr leeg"},
        // Beyond 32 bits the test runs on the digits themselves.
        {"4294967296", "4294967296", "11 proef"},
        {"4294967307", "4294967307", ""},
        {"9999999999", "9999999999", ""},  // 9 * 55 = 495
        {"99.99.99.99.98", "9999999998", "11 proef"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatBankRek(c.account), c.digits) << c.account;
        EXPECT_EQ(ValidBankRek(c.account), c.complaint) << c.account;
    }
}

TEST_F(DutchChecksTest, DutchAndBelgianPostalCodes) {
    struct Case {
        const char* code;
        const char* formatted;
    };
    // Two different empty answers: seven blanks for a code of fewer than four characters, and no
    // text at all for a code that is wrong. A blank is allowed among the digits and in the last
    // place, so "12 4AB" and "1234 A" pass. The literal with the accented letter is split because
    // \xe9A would be read as one hex number.
    const Case cases[] = {
        {"1234ab", "1234 AB"},
        {"1234 AB", "1234 AB"},
        {"1234 ab", "1234 AB"},
        {"1234AB", "1234 AB"},
        {"1234", "1234   "},
        {"1234 ", "1234   "},
        {"1234 A", "1234 A "},
        {"12 4AB", "12 4 AB"},
        {"1234 ABC", "1234 AB"},  // cut to seven characters
        {"1234ABCD", "1234 AB"},
        {"12345", ""},  // position 6 holds a digit
        {"1234 5A", ""},
        {"1234 A5", ""},
        {"AB12CD", ""},
        {"123A BC", ""},
        {"1234 \xe9"
         "A",
         ""},  // an accented letter is no letter A to Z
        {"B-1000", "B-1000"},
        {"B1000", "B-1000"},
        {"b-1000", ""},
        {"", "       "},
        {"12", "       "},
        {"abc", "       "},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatPostKode(c.code), c.formatted) << '"' << c.code << '"';
}

TEST_F(DutchChecksTest, PostalCodeTraceListsItsSteps) {
    struct Case {
        const char* code;
        const char* trace;
    };
    // The Dutch form is tried first: B1000 gets its blank, fails at position 1, and only then
    // comes out as the Belgian B-1000. Testing stops at the first wrong position, so the digit at
    // position 6 of "B100 0" is not reported.
    const Case cases[] = {
        {"1234ab",
         "FormatPostKode(1234ab)\r\nPostkode spatie op plaats 5 ingevoegd\t1234 ab\r\n"
         "Lengte 7 gemaakt: >>1234 ab<<\r\nString upper gemaakt: >>1234 AB<<\r\nEinde met >>1234 "
         "AB<<\r\n"},
        {"12",
         "FormatPostKode(12)\r\nPostkode kleiner dan 4\r\nLengte 7 gemaakt: >>       <<\r\n"
         "String upper gemaakt: >>       <<\r\nEinde met >>       <<\r\n"},
        {"1234 5A",
         "FormatPostKode(1234 5A)\r\nPostkode heeft spatie op plaats 5\t1234 5A\r\n"
         "Lengte 7 gemaakt: >>1234 5A<<\r\nString upper gemaakt: >>1234 5A<<\r\n6 geen "
         "ABC\r\nEinde met >><<\r\n"},
        {"B1000",
         "FormatPostKode(B1000)\r\nPostkode spatie op plaats 5 ingevoegd\tB100 0\r\n"
         "Lengte 7 gemaakt: >>B100 0 <<\r\nString upper gemaakt: >>B100 0 <<\r\n1 geen Cyf\r\n"
         "Einde met >>B-1000<<\r\n"},
        {"1234 A5",
         "FormatPostKode(1234 A5)\r\nPostkode heeft spatie op plaats 5\t1234 A5\r\n"
         "Lengte 7 gemaakt: >>1234 A5<<\r\nString upper gemaakt: >>1234 A5<<\r\n7 geen "
         "ABC\r\nEinde met >><<\r\n"},
    };
    for (const auto& c : cases) {
        // The result is dropped on purpose; the call is made for its trace, which holds all steps
        // in one text.
        FormatPostKode(c.code);
        EXPECT_EQ(lastTrace(), c.trace) << c.code;
    }
}

TEST_F(DutchChecksTest, ForeignPostalCodes) {
    struct Case {
        const char* code;
        // Both forms want capitals. The Belgian one is B, an optional hyphen and digits. The
        // British one accepts blanks in its places too, so six blanks pass, but a code of five
        // characters fails.
        bool belgie, uk;
    };
    // past position 6 nothing is tested; position 3 must be a blank
    // clang-format off
    const Case cases[] = {
        {"B-1000", true, false},        {"B1000", true, false},    {"B-10a0", false, false},
        {"b-1000", false, false},       {"B", false, false},       {"W1 1AA", false, true},
        {"w1 1aa", false, false},       {"W1 1AA extra", false, true},
        {"W1  AA", false, true},        {"W11 AA", false, false},  {"W1 1A", false, false},
        {"      ", false, true},        {"1234 AB", false, false}, {"", false, false},
    };
    // clang-format on
    for (const auto& c : cases) {
        EXPECT_EQ(IsBuitenlandPostKodeBelgie(c.code), c.belgie) << '"' << c.code << '"';
        EXPECT_EQ(IsBuitenlandPostKodeUk(c.code), c.uk) << '"' << c.code << '"';
        // The general check is true as soon as one of the two countries fits.
        EXPECT_EQ(IsBuitenlandPostKode(c.code), c.belgie || c.uk) << '"' << c.code << '"';
    }
}

TEST_F(DutchChecksTest, CurrencySign) {
    struct Case {
        const char* mode;
        const char* sign;
    };
    // "HTML" in capitals is looked for first, so "Euro HTML" gives the entity and not "E". After
    // that the first letter decides, in either case: e gives "E", f gives "f". Anything else, even
    // " E" with its leading blank, gives byte 80, the euro sign in Windows-1252.
    const Case cases[] = {
        {"HTML", "&euro;"}, {"Euro HTML", "&euro;"}, {"html", "\x80"}, {"euro", "E"}, {"Euro", "E"},
        {"fl", "f"},        {"Florijn", "f"},        {"f", "f"},       {"1", "\x80"}, {"", "\x80"},
        {" E", "\x80"},
    };
    for (const auto& c : cases) EXPECT_EQ(LeesValuta(c.mode), c.sign) << '"' << c.mode << '"';
}
