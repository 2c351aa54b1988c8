#pragma once
// The progress callback of the zip and unzip backends: reads a callback
// record and turns it into a call of the owner protocol.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace zorv {

/// Handles one record; 1 asks the backend to stop the command, 0 lets it go on.
uint32_t KivZCallback(std::span<const uint8_t> record);

/// The text without up to two trailing CR or LF characters.
std::string KivStripJunkFromString(std::string_view text);

}  // namespace zorv
