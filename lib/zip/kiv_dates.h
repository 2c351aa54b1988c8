#pragma once
// The MS-DOS date and time words of the zip format.

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/runtime/date.h"

namespace zorv {

/// (year - 1980) << 9 | month << 5 | day; 0 before 1980; later years wrap in 7 bits.
uint16_t KivDate2PackedWord(Date date);
/// A time text hh:mm:ss as hours << 11 | minutes << 5 | seconds / 2.
uint16_t KivTime2PackedWord(std::string_view time);
/// The date of a date word; the null date when the word holds no date.
Date KivPackedWord2Date(uint16_t word);
/// The time text hh:mm:ss of a time word.
std::string KivPackedWord2Time(uint16_t word);
/// The local last-write time of the first file matching `name` (wildcards
/// allowed), date word high, time word low; 0 when none matches, for a folder
/// or when the time cannot be packed.
uint32_t KivGetFileDateTime(std::string_view name);

/// A moment as local date and time words (date high); 0 when it cannot be packed.
uint32_t kivPackLocalTime(time_t moment);
/// The moment of local date and time words; false when they hold no date and time.
bool kivUnpackLocalTime(uint32_t packed, time_t& moment);

}  // namespace zorv
