#pragma once
// Option texts ("0", "1", a blank, a number or a word) turned into program
// values and back.

#include <cstdint>
#include <string>
#include <string_view>

namespace zorv {

/// "0" gives `lVoor0`, "1" gives `lVoor1`, white space only gives `lVoorLeeg`;
/// anything else FALSE with a developer trace.
bool OptieTxt2Logic(std::string_view cTxtVal, bool lVoor0, bool lVoor1, bool lVoorLeeg);
/// The text's leading number made a whole unsigned number; `nDefault` for an empty text.
uint32_t OptieTxt2Word(std::string_view cTxtVal, uint32_t nDefault);
/// The text's leading number made a whole signed number; `nDefault` for an empty text.
int32_t OptieTxt2Long(std::string_view cTxtVal, int32_t nDefault);
/// The text itself; `cDefault` for an empty text.
std::string OptieTxt2String(std::string_view cTxtVal, std::string_view cDefault);
/// `cVoorTrue` or `cVoorFalse`.
std::string OptieLogic2Txt(bool lWaarde, std::string_view cVoorTrue, std::string_view cVoorFalse);

}  // namespace zorv
