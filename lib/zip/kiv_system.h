#pragma once
// Temporary files and folders, the configured Windows and system folders, the
// current folder, the wait cursor, percentages and byte copies.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/ui/ui_service.h"

namespace zorv {

/// Creates a new empty file of this user only (mode 0600) in `folder` (empty:
/// the temporary folder), named the first three characters of `prefix`,
/// hexadecimal digits and ".TMP"; a name that is taken gives another, and no
/// link is followed.  The file is kept.  TRUE with its full path in `name`.
bool KivGetTempFile(std::string& name, std::string_view prefix = "Kiv",
                    std::string_view folder = {});
/// `KivGetTempFile` trying the numbers from `start` upward (wrapping at 16 bits).
bool kivCreateTempFile(std::string& name, std::string_view prefix, std::string_view folder,
                       unsigned start);
/// $TMPDIR, else /tmp, with a trailing "/"; FALSE (and `path` untouched) unless 1 to 259 characters
/// long.
bool KivGetTempPath(std::string& path);
/// The setting [Zip] WindowsFolder ("" when unset).
std::string KivGetWindowsDir();
/// The setting [Zip] SystemFolder ("" when unset).
std::string KivGetSystemDir();
/// The working folder.
std::string KivGetCurrentDir();
/// Shows the wait cursor; returns the cursor it replaced.
CursorShape KivCursorWait();
/// part * 100 / total in unsigned 32-bit arithmetic, both divided by 8 while
/// part is above 10,000,000; 0 when total is 0.
uint32_t KivGetPercent(uint32_t part, uint32_t total);
/// Copies a zero-terminated text with its terminator; returns `target`.
char* KivPszCopy(char* target, const char* source);
/// Copies the text's bytes (no terminator) to `target`.
void KivMemCopyString(void* target, std::string_view text);
/// The address `n` bytes after `address`.
inline const std::byte* KivAdd2Ptr(const void* address, std::ptrdiff_t n) {
    return static_cast<const std::byte*>(address) + n;
}

}  // namespace zorv
