#pragma once
// Whole numbers written as short texts of symbols, and read back.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/runtime/value.h"

namespace zorv {

/// `nGetal` in base `nBasis` (at most 95) as exactly `nBreedte` digits of
/// "0-9a-zA-Z" and punctuation; `nBreedte` "*" when it does not fit.
std::string Dword2Asc(uint32_t nGetal, uint32_t nBasis, uint32_t nBreedte);
/// The number a text of Dword2Asc digits in base `nBasis` stands for.
uint32_t Asc2Dword(std::string_view cText, uint32_t nBasis);
/// Counting (`nErbij` not 0, or an empty text): the text of `cText` plus
/// `nErbij`, `nBreedte` digits wide.  Reading: the number `cText` stands for.
/// Digits are consecutive character codes: 40 to 125 with "KORT", else 20 to 249.
Value AscCijfer(std::string_view cText, int32_t nErbij, uint32_t nBreedte,
                std::string_view cOptions = {});
/// `nGetal` in decimal in `nBreedte` positions, "0" written "_" and 1 to 9 as "A" to "I".
std::string Dword2Abc(uint32_t nGetal, uint32_t nBreedte);

}  // namespace zorv
