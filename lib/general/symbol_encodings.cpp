/*
 * Converts whole numbers to texts of a fixed width and back, using separate digit systems.
 * Dword2Asc and Asc2Dword share one alphabet in which the index of a symbol is its digit value,
 * while AscCijfer uses consecutive character codes and counts on the digits themselves, without
 * first making one number of them. Input that cannot be converted is reported through a trace and
 * answered with a fallback such as stars, 0 or a neutral value, so a 0 alone does not prove that a
 * text was read correctly.
 */
#include "lib/general/symbol_encodings.h"

#include <vector>

#include "lib/general/message.h"
#include "lib/general/number_texts.h"
#include "lib/general/text_parts.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

constexpr uint32_t kMaxBase = 95;
constexpr uint64_t kMaxDword = 4294967295u;

void trace(const std::string& text) {
    ToonMelding("SU", text, Value(AlgShellWindow()));
}

const std::string& digitAlphabet() {
    // The order is the encoding: 10 digits, 26 small letters, 26 capitals and 33 other symbols
    // make the 95 that kMaxBase allows. Moving or repeating a symbol would change what existing
    // texts stand for.
    static const std::string digits = LeesAscString("|Cyf|abc|ABC|Byz|");
    return digits;
}

uint32_t checkedBase(uint32_t base) {
    // A larger base would index past the alphabet. Bases 0 and 1 pass and are handled by
    // cappedPower.
    if (base <= kMaxBase) return base;
    trace("Maximale stelsel lengte is " + std::to_string(kMaxBase) + " nu wordt " +
          std::to_string(base) + " gevraagd.<.>" + std::to_string(kMaxBase) +
          " wordt aangehouden.");
    return kMaxBase;
}

// base ** power, held at 2**32 once it no longer fits in 32 bits.
uint64_t cappedPower(uint32_t base, uint32_t power) {
    if (base <= 1) return power == 0 ? 1 : base;
    uint64_t result = 1;
    // Stopping at the first result over 32 bits keeps the 64-bit product from overflowing; 10**10
    // comes back as 4294967296.
    for (uint32_t k = 0; k < power && result <= kMaxDword; ++k) result *= base;
    return result > kMaxDword ? kMaxDword + 1 : result;
}

void tooBigTrace(std::string_view text) {
    trace("Waarde van " + LeesMarkString(text) + " past niet in 32 bits.");
}

}  // namespace

std::string Dword2Asc(uint32_t nGetal, uint32_t nBasis, uint32_t nBreedte) {
    ZORV_ROUTINE("DWORD2ASC");
    const uint32_t base = checkedBase(nBasis);
    // For a width above 0, base 0 has power 0, so any number is refused here and the division
    // below never meets a zero factor.
    if (nGetal >= cappedPower(base, nBreedte)) {
        trace("Getal " + std::to_string(nGetal) + " is te groot om in " + std::to_string(nBreedte) +
              " posities om te zetten met een stelsel basis van " + std::to_string(base));
        return std::string(nBreedte, '*');
    }
    std::string out;
    uint64_t rest = nGetal;
    // From the highest position down: 255 in base 16 and width 4 is divided by 4096, 256, 16 and
    // 1, which gives "00ff".
    for (uint32_t power = nBreedte; power-- > 0;) {
        const uint64_t factor = cappedPower(base, power);
        if (factor > kMaxDword) {
            trace("Faktor wordt te groot bij " + std::to_string(base) + "**" +
                  std::to_string(power));
            // The number is smaller than this factor, so the digit is 0 and `rest` stays as it is.
            out += digitAlphabet()[0];
            continue;
        }
        out += digitAlphabet()[rest / factor];
        rest %= factor;
    }
    return out;
}

uint32_t Asc2Dword(std::string_view cText, uint32_t nBasis) {
    ZORV_ROUTINE("ASC2DWORD");
    const uint32_t base = checkedBase(nBasis);
    const std::string_view digits = std::string_view(digitAlphabet()).substr(0, base);
    uint64_t total = 0;
    uint64_t weight = 1;
    bool tooBig = false;
    // From the right, with the weight growing by the base: "ff" in base 16 is 15 * 1 + 15 * 16 =
    // 255.
    for (size_t i = cText.size(); i-- > 0;) {
        const size_t value = digits.find(cText[i]);
        if (value == std::string_view::npos) {
            trace("In " + std::string(cText) + " zit op plaats " + std::to_string(i + 1) +
                  " een karakter " + LeesMarkString(cText.substr(i, 1)) + " dat niet voorkomt in " +
                  std::string(digits));
            // The weight does not move for a skipped character, so "1?2" in base 10 reads as 12.
            continue;
        }
        // Zero digits cannot make the number too big, so a long run of leading zeros is accepted.
        if (value > 0) {
            total += value * weight;
            tooBig = tooBig || weight > kMaxDword || total > kMaxDword;
        }
        weight = weight > kMaxDword ? weight : weight * base;
    }
    if (tooBig) {
        tooBigTrace(cText);
        return 0;
    }
    return static_cast<uint32_t>(total);
}

Value AscCijfer(std::string_view cText, int32_t nErbij, uint32_t nBreedte,
                std::string_view cOptions) {
    ZORV_ROUTINE("ASCCIJFER");
    const bool kort = Contains(cOptions, "KORT");
    const int64_t base = kort ? 86 : 230;
    const int offset = kort ? 40 : 20;
    // An empty text with `nErbij` 0 also counts, and gives a text of zero digits in the full
    // width.
    const bool counting = nErbij != 0 || cText.empty();
    const Value neutral = counting ? Value("") : Value(0);

    // The digits, right-aligned in the width; a text that does not fit or a
    // character outside the system's digits is a wrong call.
    std::vector<int64_t> digit(nBreedte, 0);
    bool fits = nBreedte > 0 && cText.size() <= nBreedte;
    for (size_t i = 0; fits && i < cText.size(); ++i) {
        // Without the unsigned cast, codes above 127 could turn negative and be refused.
        const int64_t value = static_cast<unsigned char>(cText[i]) - offset;
        fits = value >= 0 && value < base;
        if (fits) digit[nBreedte - cText.size() + i] = value;
    }
    if (!fits) {
        trace("AscCijfer(" + std::string(cText) + "," + std::to_string(nErbij) + "," +
              std::to_string(nBreedte) + ") Onverwachte aanroep!!");
        return neutral;
    }

    if (!counting) {
        int64_t total = 0;
        for (int64_t d : digit) {
            total = total * base + d;
            // Testing at each digit keeps the next multiplication within 64 bits.
            if (total > INT32_MAX) {
                tooBigTrace(cText);
                return neutral;
            }
        }
        return Value(static_cast<int>(total));
    }

    // The whole step goes into the last digit and is then carried left. With "KORT" and width 2,
    // "(}" holds digits 0 and 85; adding 1 gives 0 and 86, which becomes 1 and 0, written ")(".
    digit.back() += nErbij;
    for (size_t i = digit.size() - 1; i > 0; --i) {
        int64_t carry = digit[i] / base;
        digit[i] %= base;
        // The remainder of a negative number is negative in C++, so one is borrowed from the left:
        // digits 1 and -1 become 0 and 85.
        if (digit[i] < 0) {
            digit[i] += base;
            --carry;
        }
        digit[i - 1] += carry;
    }
    // The first digit has no neighbour to carry to, so leaving its range means the result does not
    // fit the width.
    if (digit[0] < 0) {
        trace("Waarde op positie 1 te klein");
        return neutral;
    }
    if (digit[0] > base - 1) {
        trace("Waarde op positie 1 te groot");
        return neutral;
    }
    std::string out;
    for (int64_t d : digit) out += static_cast<char>(d + offset);
    return Value(out);
}

std::string Dword2Abc(uint32_t nGetal, uint32_t nBreedte) {
    // For example, 105 in five positions is "00105" and becomes "__A_E".
    std::string out = zeroPadded(nGetal, nBreedte);
    for (char& c : out) {
        if (c == '0' || c == ' ')
            c = '_';
        else if (c >= '1' && c <= '9')
            c = static_cast<char>('A' + (c - '1'));
    }
    return out;
}

}  // namespace zorv
