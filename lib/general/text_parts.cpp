/*
 * Cuts, pads and describes texts, and turns values of mixed types into readable text for messages.
 * The left and right part functions accept a separator or a count, and report a call they cannot
 * serve before returning "". Array2String describes elements through outerPart, which hands the
 * elements of a nested array to innerPart, so the dump stops at the second level. The fixed-length
 * functions count with charCount and cut with leftChars and rightChars, not by bytes, and
 * LeesAscString supplies the character sets used for number tests and for symbol encodings.
 */
#include "lib/general/text_parts.h"

#include <cmath>
#include <optional>

#include "lib/general/message.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/name_chars.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/text.h"

namespace zorv {
namespace {

void trace(const std::string& text) {
    ToonMelding("SU", text, Value(AlgShellWindow()));
}

// A positive count made whole (fractions are dropped), or nothing for any other value.
std::optional<uint32_t> wholeCount(const Value& v) {
    // The negated comparison also turns NaN into nothing. A value such as 0.5 passes and becomes
    // the count 0, which takes nothing off.
    if (!v.isNumber() || !(v.asNumber() > 0)) return std::nullopt;
    const double n = std::floor(v.asNumber());
    // Capped first, because casting a double beyond the 32-bit range is undefined.
    return n > 4294967295.0 ? 4294967295u : static_cast<uint32_t>(n);
}

std::string numberText(const Value& v) {
    return NTrim(v.asNumber());
}

// A date in the long format; the standard format is set again afterwards.
std::string longDate(Date d) {
    setDateFormat("DD/MM/YYYY");
    std::string text = DToC(d);
    setDateFormat("DD/MM/YYYY");
    return text;
}

std::string innerPart(const Value& v) {
    switch (v.type()) {
        case Value::Type::Array:
            // Depth ends here: an array inside a nested array is given by its length alone.
            return " ARRAY  <9>lengte = " + std::to_string(v.asArray()->size()) +
                   ", niet verder uitgesplitst<.>";
        case Value::Type::String:
            if (v.asString().size() > 60) return " STRING  <9>" + Left(v.asString(), 60) + ">><.>";
            return " STRING  <9>" + v.asString() + "<.>";
        case Value::Type::Integer:
        case Value::Type::Float:
            return " NUMERIC<9>" + numberText(v) + "<.>";
        case Value::Type::Date:
            return " DATE   <9>" + DToC(v.asDate()) + "<.>";
        case Value::Type::Logic:
            return std::string(" LOGIC   <9>") + (v.asLogic() ? "T" : "F") + "<.>";
        default:
            return " ANDERS<.>";
    }
}

std::string outerPart(const Value& v) {
    switch (v.type()) {
        case Value::Type::String:
            // A text of up to 60 characters is shown whole; a longer one is shown by its first 30.
            if (v.asString().size() > 60) return " STRING<9>" + Left(v.asString(), 30) + "<<<.>";
            return " STRING<9>" + v.asString() + "<.>";
        case Value::Type::Integer:
        case Value::Type::Float:
            return " NUMERIC<9>" + numberText(v) + "<.>";
        case Value::Type::Date:
            return " DATE<9><9>" + DToC(v.asDate()) + "<.>";
        case Value::Type::Logic:
            return std::string(" LOGIC<9><9>") + (v.asLogic() ? "T" : "F") + "<.>";
        case Value::Type::Symbol:
            return " SYMBOL<9><9>" + v.asSymbol().name() + "<.>";
        case Value::Type::Object:
            return " OBJECT<.>";
        case Value::Type::Array: {
            std::string out = " ARRAY <9>";
            const ArrayPtr inner = v.asArray();
            // A null inner array skips the loop and leaves just the heading. The first element
            // stands on the heading's line, later ones are indented below it.
            for (size_t j = 1; inner && j <= inner->size(); ++j) {
                out += (j == 1 ? "" : "<9><9>") + std::to_string(j);
                out += innerPart((*inner)[j - 1]);
            }
            return out;
        }
        default:
            return " ANDERS<.>";
    }
}

}  // namespace

std::string LeesLinksVan(std::string_view cText, const Value& uPart) {
    ZORV_ROUTINE("LEESLINKSVAN");
    const std::string text(cText);
    if (uPart.isString()) {
        const std::string& sep = uPart.asString();
        if (text.size() < sep.size()) {
            trace(">>" + text + "<< niet lang genoeg om er " + std::to_string(sep.size()) +
                  " af te halen");
            return {};
        }
        // At gives a position from 1, with 0 for not found: in "abc=def" the "=" is at 4, so 3
        // characters are kept.
        if (const size_t p = At(sep, text); p > 0) return Left(text, static_cast<long long>(p) - 1);
        // When the separator does not occur, its length is used as a count: "abcdef" with "="
        // gives "abcde".
        return Left(text, static_cast<long long>(text.size() - sep.size()));
    }
    // A count of 0, a negative count or a value of another type gives nothing here and ends in the
    // trace below.
    if (const auto n = wholeCount(uPart)) {
        if (text.size() < *n) {
            trace(">>" + text + "<< niet lang genoeg om er " + numberText(uPart) + " af te halen");
            return {};
        }
        // The length test above keeps this unsigned subtraction from wrapping; a count of 2.7
        // takes off 2 characters.
        return Left(text, static_cast<long long>(text.size() - *n));
    }
    trace("LeesLinksVan(" + text + "," + Usual2String(uPart) + ") Onverwachte aanroep!!");
    return {};
}

std::string LeesRechtsVan(std::string_view cText, const Value& uPart) {
    ZORV_ROUTINE("LEESRECHTSVAN");
    const std::string text(cText);
    if (uPart.isString()) {
        const std::string& sep = uPart.asString();
        if (text.size() < sep.size()) {
            trace(">>" + text + "<< (met lengte " + std::to_string(text.size()) +
                  ") is niet lang genoeg om er " + std::to_string(sep.size()) + " af te halen");
            return {};
        }
        // The part starts right after the separator: for "abc=def" that is position 4 + 1 = 5,
        // giving "def".
        if (const size_t p = At(sep, text); p > 0)
            return SubStr(text, static_cast<long long>(p + sep.size()));
        // Without a match, as many characters as the separator has are dropped from the front:
        // "abcdef" with "=" gives "bcdef".
        return SubStr(text, static_cast<long long>(sep.size()) + 1);
    }
    if (const auto n = wholeCount(uPart)) {
        if (text.size() < *n) {
            trace(">>" + text + "<< (met lengte " + std::to_string(text.size()) +
                  ") is niet lang genoeg om er " + numberText(uPart) + " af te halen");
            return {};
        }
        return SubStr(text, static_cast<long long>(*n) + 1);
    }
    trace("LeesRechtsVan(" + text + "," + Usual2String(uPart) + ") Onverwachte aanroep!!");
    return {};
}

std::string Usual2String(const Value& v, std::string_view cOptions) {
    std::string out;
    // Must come first: empty values of whatever type give "" and never reach the type branches.
    if (Empty(v)) {
        out.clear();
    } else if (v.isString()) {
        out = v.asString();
    } else if (v.isNumber()) {
        // Padded to 20 positions with 6 decimals, so callers that want the bare number pass
        // "ALLTRIM".
        out = Str(v.asNumber(), 20, 6);
    } else if (v.isLogic()) {
        // A FALSE counts as empty and has already ended above, so TRUE is what remains.
        out = "TRUE";
    } else if (v.isDate()) {
        out = longDate(v.asDate());
    } else if (v.isArray()) {
        out = "Array " + std::to_string(v.asArray()->size()) + " lang";
    } else {
        out = std::string(1, v.typeCode()) + ": onverwacht Type onbekend";
    }
    // "ALLTRIM" contains "TRIM", so the longer word has to be tested first.
    if (Contains(cOptions, "ALLTRIM"))
        out = AllTrim(out);
    else if (Contains(cOptions, "TRIM"))
        out = Trim(out);
    // Comes after the trimming, which would otherwise remove this blank again.
    if (Contains(cOptions, "NIET LEEG") && out.empty()) out = " ";
    return out;
}

std::string Array2String(const Value& aArray) {
    const ArrayPtr a = aArray.asArray();
    // A null array is reported as 0 long, and the loop below then never dereferences it.
    const size_t n = a ? a->size() : 0;
    std::string out = "De array is " + std::to_string(n) + " lang<.><.>";
    const int width = n > 100 ? 3 : 2;
    for (size_t i = 1; i <= n; ++i)
        out += Str(static_cast<double>(i), width) + outerPart((*a)[i - 1]);
    return out;
}

std::string LeesMarkString(std::string_view cText) {
    return ">>" + std::string(cText) + "<<";
}

std::string LeesLengteTxtKar(std::string_view cText, std::string_view cMode, uint32_t nLength,
                             std::string_view cFill) {
    ZORV_ROUTINE("LEESLENGTETXTKAR");
    // A kept character of a name counts as one and is never cut (charLength).
    const size_t n = nLength;
    const size_t len = charCount(cText);
    if (len == n) return std::string(cText);
    // The ">" takes one of the `n` positions: "abcdef" at length 4 becomes "abc>". Length 0 has no
    // room even for the mark.
    if (len > n) return n == 0 ? std::string() : std::string(leftChars(cText, n - 1)) + ">";
    // A full length of fill is put in front and the rightmost `n` characters are kept: "7" with
    // fill "0" and length 3 goes through "0007" to "007".
    if (Contains(cMode, "->L"))
        return std::string(rightChars(Replicate(cFill, nLength) + std::string(cText), n));
    // The mirror case: "ab" with fill "." and length 5 goes through "ab....." to "ab...".
    if (Contains(cMode, "->R"))
        return std::string(leftChars(std::string(cText) + Replicate(cFill, nLength), n));
    // Reached only by a text that needs filling; a wrong mode goes unnoticed for texts that fit
    // exactly or are cut. The text comes back shorter than asked.
    trace("Vreemde cMode: " + std::string(cMode) + ".");
    return std::string(cText);
}

std::string LeesLengteTxt(std::string_view cText, std::string_view cMode, uint32_t nLength) {
    return LeesLengteTxtKar(cText, cMode, nLength, " ");
}

std::string LeesKortTxt(std::string_view cText, uint32_t nMax) {
    // Cuts like LeesLengteTxtKar but never fills, so shorter texts keep their length.
    if (charCount(cText) <= nMax) return std::string(cText);
    return nMax == 0 ? std::string() : std::string(leftChars(cText, nMax - 1)) + ">";
}

std::string LeesKarakterString(std::string_view cText) {
    if (Empty(Value(cText))) return {};
    // The explicit length 1 is needed: a view made from the bare literal would end at the zero
    // byte and be empty. The table below still reads `cText`, so it shows the real code 0.
    std::string out = StrTran(cText, std::string_view("\0", 1), "0");
    out += "<.><.>lengte: " + std::to_string(cText.size()) + " karakters<.>";
    for (size_t i = 0; i < cText.size(); ++i) {
        // Made unsigned so that codes above 127 are listed as 128 to 255, not as negative numbers.
        const auto code = static_cast<unsigned char>(cText[i]);
        std::string shown = code == 0    ? "CHR(0)"
                            : code == 9  ? "TAB"
                            : code == 10 ? "LF"
                            : code == 13 ? "CR"
                                         : Chr(code);
        out += "<9>" + std::to_string(i + 1) + "<9>" + shown + "<9>" + std::to_string(code) + "<.>";
    }
    return out;
}

std::string LeesAscString(std::string_view cOptions) {
    // The order of the sets is fixed by the code, not by the order of the option words. Dword2Asc
    // and Asc2Dword rely on it for their digit values.
    std::string out;
    if (Contains(cOptions, "Cyf")) out += "0123456789";
    if (Contains(cOptions, "abc")) out += "abcdefghijklmnopqrstuvwxyz";
    if (Contains(cOptions, "ABC")) out += "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    if (Contains(cOptions, "reken")) out += ".,-+";
    if (Contains(cOptions, "Spat")) out += " ";
    if (Contains(cOptions, "Byz")) {
        static const int codes[] = {126, 33, 64, 35, 36, 37,  94,  38,  42, 40, 41,
                                    95,  43, 96, 45, 61, 123, 125, 124, 91, 93, 92,
                                    58,  34, 59, 60, 62, 63,  44,  46,  47, 32, 39};
        for (int c : codes) out += static_cast<char>(c);
    }
    return out;
}

bool IsStringGetal(std::string_view cText) {
    const std::string allowed = LeesAscString("|Cyf|reken|");
    // Tests characters, not the form of a number: "1-2,3" passes and so does an empty text, while
    // a blank between digits fails.
    for (char c : AllTrim(cText))
        if (allowed.find(c) == std::string::npos) return false;
    return true;
}

bool ZitCijferInString(std::string_view cText) {
    // One digit anywhere is enough; an empty text gives FALSE.
    for (char c : cText)
        if (IsDigit(c)) return true;
    return false;
}

std::string ChrScheid() {
    return Chr(179);
}

}  // namespace zorv
