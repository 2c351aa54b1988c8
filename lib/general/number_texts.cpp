/*
 * Converts between numbers and texts and steps through a sequence of fixed-length identifiers.
 * String2Real reads the parts before and after the separator apart and joins them, FormatGetal
 * builds on the runtime's Str and inserts one thousands mark, and LeesVolgendeId counts with
 * zeroPadded until the digits run out and then with letters. The functions keep no state between
 * calls; identifiers that cannot be stepped give an empty text and a developer trace.
 */
#include "lib/general/number_texts.h"

#include <algorithm>
#include <climits>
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

// Held at INT_MAX because a larger unsigned value would turn negative in the cast.
int asWidth(uint32_t n) {
    return static_cast<int>(std::min<uint32_t>(n, INT_MAX));
}

// The runtime's Str, except that a width of 0 gives the empty text.
std::string fixed(double n, uint32_t width, uint32_t decimals) {
    if (width == 0) return {};
    return Str(n, asWidth(width), asWidth(decimals));
}

// The value of a fraction part: its leading digits as decimals.
double fraction(std::string_view part) {
    // Reading stops at the first character that is no digit, and leading zeros count in the
    // divisor: "05 kg" gives 5 / 100 = 0.05. Without any digit the result is 0.
    std::string digits = LTrim(part);
    digits.erase(std::find_if_not(digits.begin(), digits.end(), IsDigit), digits.end());
    return digits.empty() ? 0 : Val(digits) / std::pow(10.0, static_cast<double>(digits.size()));
}

// Characters of the identifier sequence after the numbers.
const std::string& idAlphabet() {
    static const std::string letters = LeesAscString("|abc|ABC|");
    return letters;
}

}  // namespace

std::string zeroPadded(double n, uint32_t width) {
    const std::string sign = n < 0 ? "-" : "";
    const std::string digits = NTrim(std::abs(std::trunc(n)));
    // This test must come before the padding, where the unsigned subtraction would wrap round.
    // With width 4, -7 becomes "-007"; with width 3, 12345 becomes "***".
    if (sign.size() + digits.size() > width) return std::string(width, '*');
    return sign + std::string(width - sign.size() - digits.size(), '0') + digits;
}

double String2Real(std::string_view cText) {
    const bool dot = Contains(cText, ".");
    const bool comma = Contains(cText, ",");
    std::string whole(cText);
    std::string part;
    // Split only when exactly one kind of separator occurs: "12,50" gives 12 + 50 / 100 = 12.5.
    // With both kinds or neither, the text goes to Val unsplit and the fraction stays 0.
    if (dot != comma) {
        const Value sep(dot ? "." : ",");
        whole = LeesLinksVan(cText, sep);
        part = LeesRechtsVan(cText, sep);
    }
    const double value = Val(whole);
    const double add = fraction(part);
    // The fraction takes the sign of the whole part, "-0,5" included.
    return StartsWith(LTrim(whole), "-") ? value - add : value + add;
}

std::string FormatGetal(double nGetal, uint32_t nWidth, uint32_t nDecimals,
                        std::string_view cOptions) {
    // Characters taken by the decimals and their point. The 64-bit sum cannot overflow, even for
    // the largest nDecimals.
    const uint64_t p = nDecimals == 0 ? 0 : uint64_t{nDecimals} + 1;
    std::string out;
    // Four whole digits, the mark and the decimals need p + 5 characters; a narrower field gets no
    // mark.
    if (nWidth < p + 5) {
        out = fixed(nGetal, nWidth, nDecimals);
    } else {
        // One character is kept free for the mark. For 12345 in width 8 without decimals, t is "
        // 12345", the thousands position is 4 and holds "2", and the result is "  12.345". Only
        // one mark is placed, so a million and more shows as "1234.567".
        const std::string t = fixed(nGetal, nWidth - 1, nDecimals);
        // 1-based position of the thousands digit (width - p - 4).
        const size_t thousands = t.size() >= p + 4 ? t.size() - p - 3 : 0;
        if (thousands > 0 && IsDigit(t[thousands - 1]))
            out = t.substr(0, thousands) + "." + t.substr(t.size() - (p + 3));
        else
            out = fixed(nGetal, nWidth, nDecimals);
    }
    if (Contains(Upper(cOptions), "ALLTRIM")) out = AllTrim(out);
    return out;
}

std::string FormatDword(uint32_t nGetal, uint32_t nWidth, std::string_view cOptions) {
    return FormatGetal(nGetal, nWidth, 0, cOptions);
}

std::string LeesVolgendeId(std::string_view cBasis, uint32_t nLengte) {
    ZORV_ROUTINE("LEESVOLGENDEID");
    const std::string base(cBasis);
    if (base.size() > nLengte) {
        trace("De basiswaarde " + base + " is langer dan de maximum lengte " +
              std::to_string(nLengte));
        return {};
    }
    if (Empty(Value(base))) return zeroPadded(1, nLengte);
    if (IsStringGetal(base)) {
        // All nines must be caught before adding 1, because the sum no longer fits and would give
        // asterisks: with length 3, "998" gives "999" and "999" gives "aaa".
        if (base == std::string(nLengte, '9')) return std::string(nLengte, 'a');
        return zeroPadded(std::trunc(Val(base)) + 1, nLengte);
    }
    if (base == std::string(nLengte, 'Z')) {
        trace("De basiswaarde " + base + " is niet verder naar boven bij te stellen.");
        return {};
    }
    // A shorter base is filled on the left with "a", the lowest letter.
    std::string id = std::string(nLengte - base.size(), 'a') + base;
    const std::string& alphabet = idAlphabet();
    // Counts up from the right. In "aaZ" the "Z" returns to "a" and the carry moves on to the
    // middle letter. A text of only "Z" was refused above, so some position always takes the carry
    // and ends the loop.
    for (size_t i = id.size(); i-- > 0;) {
        if (id[i] == 'Z') {
            id[i] = 'a';
            continue;
        }
        const size_t at = alphabet.find(id[i]);
        // A character outside the alphabet becomes "a" and takes no carry further.
        id[i] = at == std::string::npos ? 'a' : alphabet[at + 1];
        break;
    }
    return id;
}

}  // namespace zorv
