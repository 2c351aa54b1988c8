#pragma once
// Handing files and addresses to the desktop: "open" through xdg-open,
// "print" through lp, web addresses through the desktop's URL handling, a
// file with a chosen program.  Each answers in the shell's terms: a code
// above 32 on success, else an error code of the shell's table (2 file not
// found, 8 out of memory, 11 bad program, 31 no program for it, ...).

#include <string>

namespace zorv {

/// The code above 32 that stands for success.
inline constexpr int kShellOk = 42;

/// Opens a file or file: address with the desktop's program for it (xdg-open).
int desktopOpen(const std::string& target);
/// Starts `program` with `argument` as its one argument.
int desktopOpenWith(const std::string& program, const std::string& argument);
/// Prints a file on the default printer (lp).
int desktopPrint(const std::string& path);
/// Opens an address (http:, https:, tel:, ...) with the desktop's handler.
int desktopOpenUrl(const std::string& url);

}  // namespace zorv
