#pragma once
// Starting a program and waiting for it with a time-out.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

/// Starts the program with the parameter text as its one argument (none
/// when empty) and waits up to (2 x seconds + 1) half seconds.  TRUE when it
/// ended in time; a program still running then is left to run on.
bool WaitForProcess(std::string_view cProgram, std::string_view cParameters, int32_t nSeconds);
/// The same with a list of arguments.
bool WaitForProcess(std::string_view cProgram, const std::vector<std::string>& aArguments,
                    int32_t nSeconds);

}  // namespace zorv
