#pragma once
// The zip engine's message texts, numbered 10101 to 11047, compiled into the
// library.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zorv {

/// Longest text `KivLoadStr` gives (its buffer holds 1024 bytes with the terminator).
constexpr size_t kKivLoadStrMax = 1023;

/// The text with this number; "" when the table has none.
std::string KivLoadStr(int32_t id);

/// The numbers the table holds, ascending.
std::vector<int32_t> kivStringTableIds();

}  // namespace zorv
