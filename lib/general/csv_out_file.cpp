/*
 * Builds each field as quoted text, writes it and keeps the row and field counters that decide on
 * commas and on the width check.
 */
#include "lib/general/csv_out_file.h"

#include "lib/general/message.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/text.h"

namespace zorv {

CsvOutFile& CsvOutFile::SchrijfElement(const Value& uWaarde, std::string_view cOptions) {
    ZORV_ROUTINE("CSVOUTFILE:SCHRIJFELEMENT");
    std::string field = elementNr_ > 0 ? "," : "";
    field += '"';
    if (uWaarde.isString()) {
        // Inner double quotes become single ones, so they cannot end the field early: say "hi" is
        // written as say 'hi'.
        field += StrTran(uWaarde.asString(), "\"", "'");
    } else if (uWaarde.isNumber()) {
        field += NTrim(uWaarde.asNumber());
    } else {
        ZORV_LINE();
        ToonMelding("SU", "Type van waarde is onverwacht.");
    }
    field += '"';
    ++elementNr_;
    if (elementNr_ > maxElementNr_) {
        maxElementNr_ = elementNr_;
        // Row 1 sets the width freely. If it has 3 fields, a fourth in row 2 is reported and
        // raises the maximum to 4, so row 3 may have 4 without a message.
        if (regelNr_ != 1) {
            ZORV_LINE();
            ToonMelding("SU", "Maximum aantal elementen overschreden in regel " +
                                  std::to_string(regelNr_) + " gezet op " +
                                  std::to_string(maxElementNr_));
        }
    }
    if (Contains(cOptions, "HRT")) {
        SchrijfHrt(field);
        ++regelNr_;
        elementNr_ = 0;
    } else {
        Schrijf(field);
    }
    return *this;
}

}  // namespace zorv
