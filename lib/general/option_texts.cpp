/*
 * Turns option texts into logic, number and text values, with a default for blank texts, and a
 * logic value back into one of two texts. The number conversions share wholeWithin, and isEmpty
 * decides when a default applies.
 */
#include "lib/general/option_texts.h"

#include <cmath>

#include "lib/general/message.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/value.h"

namespace zorv {
namespace {

bool isEmpty(std::string_view text) {
    return Empty(Value(text));
}

// The leading number, cut to a whole number and held within [lowest, highest].
double wholeWithin(std::string_view text, double lowest, double highest) {
    // Limits are applied before the callers cast, since casting a double outside the target's
    // range is undefined. For the unsigned range "3.9" gives 3 and "5000000000" gives 4294967295.
    const double n = std::trunc(Val(text));
    return n < lowest ? lowest : n > highest ? highest : n;
}

}  // namespace

bool OptieTxt2Logic(std::string_view cTxtVal, bool lVoor0, bool lVoor1, bool lVoorLeeg) {
    ZORV_ROUTINE("OPTIETXT2LOGIC");
    if (cTxtVal == "0") return lVoor0;
    if (cTxtVal == "1") return lVoor1;
    // A text of length zero does not count as blank here: it falls through to the trace and gives
    // FALSE instead of lVoorLeeg.
    if (!cTxtVal.empty() && isEmpty(cTxtVal)) return lVoorLeeg;
    ToonMelding("SU", "Onverwachte waarde voor cTxtVal: " + std::string(cTxtVal) + ".",
                Value(AlgShellWindow()));
    return false;
}

uint32_t OptieTxt2Word(std::string_view cTxtVal, uint32_t nDefault) {
    if (isEmpty(cTxtVal)) return nDefault;
    // A negative value has no unsigned form: it becomes 0 rather than wrapping round.
    return static_cast<uint32_t>(wholeWithin(cTxtVal, 0, 4294967295.0));
}

int32_t OptieTxt2Long(std::string_view cTxtVal, int32_t nDefault) {
    if (isEmpty(cTxtVal)) return nDefault;
    return static_cast<int32_t>(wholeWithin(cTxtVal, -2147483648.0, 2147483647.0));
}

std::string OptieTxt2String(std::string_view cTxtVal, std::string_view cDefault) {
    return std::string(isEmpty(cTxtVal) ? cDefault : cTxtVal);
}

std::string OptieLogic2Txt(bool lWaarde, std::string_view cVoorTrue, std::string_view cVoorFalse) {
    return std::string(lWaarde ? cVoorTrue : cVoorFalse);
}

}  // namespace zorv
