#pragma once
// A do-nothing template of the progress callback of the zip and unzip
// libraries, for programs that want their own handling of each action.

#include <cstdint>
#include <span>

namespace zorv {

/// Reads the action of a callback record and handles none; always FALSE (go
/// on).  The record is only read.
bool KivZCallBackSample(std::span<const uint8_t> record);

}  // namespace zorv
