/*
 * Brings Dutch membership, bank and postal codes into a standard form and checks them. The number
 * checks lean on one eleven test and deal with zero beforehand, because a sum of 0 would pass it.
 * ValidKnltbNr, ValidMail and ValidBankRek return an empty text for accepted input and a message
 * otherwise, while ValidGeslacht returns the value to use. FormatPostKode signals refusal by an
 * empty result, after a last attempt to read the input as a Belgian code.
 */
#include "lib/general/dutch_checks.h"

#include <cmath>

#include "lib/general/message.h"
#include "lib/general/text_parts.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/text.h"
#include "platform/runtime/value.h"

namespace zorv {
namespace {

void trace(const std::string& text) {
    ToonMelding("SU", text, Value(AlgShellWindow()));
}

// The eleven test on a text of decimal digits: the first digit times the
// number of digits, ..., the last times 1; the sum divisible by 11.
bool elevenTest(std::string_view digits) {
    // For "19" the sum is 1*2 + 9*1 = 11, which passes. Leading zeros add nothing, and the empty
    // text sums to 0 and passes, so callers that need a number must rule that out. Only digits may
    // come in, since each character is turned into its value by subtracting '0'.
    uint64_t sum = 0;
    uint64_t weight = digits.size();
    for (char c : digits) sum += static_cast<uint64_t>(c - '0') * weight--;
    return sum % 11 == 0;
}

bool isIn(std::string_view code, std::string_view set) {
    return !code.empty() && Contains(set, code);
}

bool isUpperLetter(char c) {
    return c >= 'A' && c <= 'Z';
}

// The character at `pos` (from 1) is a blank or passes `test`.
template <class Test>
bool blankOr(std::string_view text, size_t pos, Test test) {
    // The position is not checked: it must lie between 1 and the length of the text.
    const char c = text[pos - 1];
    return c == ' ' || test(c);
}

}  // namespace

bool Is11Proof(uint32_t nGetal) {
    return elevenTest(std::to_string(nGetal));
}

std::string FormatKnltbNr(std::string_view cNr) {
    return LeesLengteTxtKar(AllTrim(cNr), "->L", 8, "0");
}

std::string ValidKnltbNr(std::string_view cNr) {
    const std::string nr = FormatKnltbNr(cNr);
    const double value = Val(nr);
    // Comes before the eleven test, which 0 would pass.
    if (value == 0) return "Nr leeg";
    // A negative number is no member number; it cannot pass the test.
    if (value < 0 || !elevenTest(NTrim(std::trunc(value)))) return "11 proef";
    // Tested last, so a short number that fails the eleven test is reported for that and not for
    // its leading zero.
    if (StartsWith(nr, "0")) return "0 vooraan";
    return {};
}

std::string FormatKlubNr(std::string_view cNr) {
    // "12" becomes "00012" and an empty text "00000"; of a longer number only the last five
    // characters remain.
    return Right("0000000" + AllTrim(cNr), 5);
}

std::string ValidGeslacht(std::string_view cGeslacht, std::string_view cOptions) {
    ZORV_ROUTINE("VALIDGESLACHT");
    if (isIn(cGeslacht, "MV")) return std::string(cGeslacht);
    // Lower case is accepted and raised, but a message points out that the input field let it
    // through.
    if (isIn(cGeslacht, "mv")) {
        trace("Geslacht kan als Lower() ingevoerd worden.<.>Zorg voor picture.");
        return Upper(cGeslacht);
    }
    const bool leeg = Contains(cOptions, "leeg");
    // With "leeg" a blank value is a valid answer, returned as it came and without a message.
    if (leeg && Empty(Value(cGeslacht))) return std::string(cGeslacht);
    if (!Contains(cOptions, "stil"))
        ToonMelding("W",
                    "Bij het geslacht moet u M (voor man) of V (voor vrouw) gebruiken.<.>"
                    "Andere waarden zijn niet toegestaan.");
    // The order decides when options are combined: "leeg" wins over "goed-fout", so "x" with both
    // gives an empty text. Without either, the fallback is "M".
    if (leeg) return {};
    if (Contains(cOptions, "goed-fout")) return "fout";
    return "M";
}

std::string ValidMail(std::string_view cAdres) {
    if (!Contains(cAdres, "@")) return "EMail adres moet in elk geval at teken (@) bevatten.";
    if (!Contains(cAdres, ".")) return "EMail adres moet in elk geval . bevatten.";
    // Tabs, line breaks and other control characters count as blanks: in a
    // mail header they would start a new line or command.
    for (char c : cAdres)
        if (static_cast<unsigned char>(c) <= ' ') return "EMail adres mag geen spaties bevatten.";
    if (Contains(cAdres, "\"") || Contains(cAdres, "'"))
        return "EMail adres mag geen quotes bevatten.";
    return {};
}

std::string FormatBankRek(std::string_view cRek) {
    std::string digits;
    for (char c : cRek)
        if (IsDigit(c)) digits += c;
    return digits;
}

std::string ValidBankRek(std::string_view cRek) {
    // The test runs on the digits themselves, so numbers beyond 32 bits are tested too.
    const std::string digits = FormatBankRek(cRek);
    // npos also comes back for a text without digits, so empty input and all zeros both end here.
    if (digits.find_first_not_of('0') == std::string::npos) return "Nr leeg";
    if (!elevenTest(digits)) return "11 proef";
    return {};
}

std::string FormatPostKode(std::string_view cKode) {
    ZORV_ROUTINE("FORMATPOSTKODE");
    const std::string code(cKode);
    std::string steps = "FormatPostKode(" + code + ")<.>";
    std::string work;
    if (code.size() < 4) {
        steps += "Postkode kleiner dan 4<.>";
    } else if (code.size() < 5 || code[4] == ' ') {
        work = code;
        steps += "Postkode heeft spatie op plaats 5<9>" + code + "<.>";
    } else {
        // "1234ab" becomes "1234 ab"; SubStr counts from 1, so the rest starts at the fifth
        // character.
        work = Left(code, 4) + " " + SubStr(code, 5);
        steps += "Postkode spatie op plaats 5 ingevoegd<9>" + work + "<.>";
    }
    // Fixes the length at 7, filling with blanks or cutting, so the position tests below cannot
    // run past the end.
    work = Left(work + Space(7), 7);
    steps += "Lengte 7 gemaakt: " + LeesMarkString(work) + "<.>";
    work = Upper(work);
    steps += "String upper gemaakt: " + LeesMarkString(work) + "<.>";

    // Position 5 is left out because the steps above have made it a blank. Blanks pass elsewhere
    // too, so "1234" alone is accepted as "1234" and three blanks.
    for (size_t pos : {1, 2, 3, 4, 6, 7}) {
        const bool digitPlace = pos <= 4;
        if (digitPlace ? blankOr(work, pos, IsDigit) : blankOr(work, pos, isUpperLetter)) continue;
        steps += std::to_string(pos) + (digitPlace ? " geen Cyf<.>" : " geen ABC<.>");
        work.clear();
        break;
    }

    std::string result = work;
    // Looks at the original input, because the reshaped text is gone by now: "B1000" became "B100
    // 0", failed on its first character and is returned as "B-1000".
    if (Empty(Value(work)) && IsBuitenlandPostKodeBelgie(code)) result = "B-" + Right(code, 4);
    steps += "Einde met " + LeesMarkString(result) + "<.>";
    trace(steps);
    return result;
}

bool IsBuitenlandPostKodeBelgie(std::string_view cKode) {
    // What stands between the B and the last four characters is not looked at, so "B1000",
    // "B-1000" and "B 1000" all count.
    return StartsWith(cKode, "B") && IsStringGetal(Right(cKode, 4));
}

bool IsBuitenlandPostKodeUk(std::string_view cKode) {
    // Guards the fixed positions below. The form is that of "A1 2BC", and characters after the
    // sixth are not tested.
    if (cKode.size() < 6) return false;
    return blankOr(cKode, 1, isUpperLetter) && blankOr(cKode, 2, IsDigit) && cKode[2] == ' ' &&
           blankOr(cKode, 4, IsDigit) && blankOr(cKode, 5, isUpperLetter) &&
           blankOr(cKode, 6, isUpperLetter);
}

bool IsBuitenlandPostKode(std::string_view cKode) {
    return IsBuitenlandPostKodeUk(cKode) || IsBuitenlandPostKodeBelgie(cKode);
}

std::string LeesValuta(std::string_view cMode) {
    if (Contains(cMode, "HTML")) return "&euro;";
    // The zero character stands in for an empty mode, which matches no letter and falls through to
    // the last line.
    const char first = cMode.empty() ? '\0' : cMode[0];
    if (first == 'F' || first == 'f') return "f";
    if (first == 'E' || first == 'e') return "E";
    // Character 128 is the euro sign in code page 1252.
    return Chr(128);
}

}  // namespace zorv
