#pragma once
// Names of the volumes of a split set, in both forms: the numbered form
// (DATA001.ZIP, DATA002.ZIP, ...; the last volume numbered too) and the form
// of the common command-line tool (NAME.z01, NAME.z02, ..., the last volume
// NAME.zip).  Volume numbers count from 1.

#include <cstdint>
#include <string>
#include <string_view>

namespace zorv::zipdll {

/// The volume number a path carries: the three digits before the extension, or
/// the digits of a ".zNN" extension; 0 when it carries none.
uint32_t splitVolumeNumber(std::string_view path);

/// The path of volume `n` of the set that `path` belongs to; `last` says that
/// volume `n` is the one that holds the end record.  A name with three digits
/// before its extension has them replaced, unless a ".z01" volume beside it
/// shows the other form.
std::string splitVolumePath(std::string_view path, uint32_t n, bool last);

}  // namespace zorv::zipdll
