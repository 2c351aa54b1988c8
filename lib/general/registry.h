#pragma once
// Reading the registry: one text value, and the mail accounts kept for the
// current user.

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "platform/os/registry.h"

namespace zorv {

/// A mail account: {display name, e-mail address, account key}.
using MailAccountRow = std::array<std::string, 3>;

/// The text of a registry value; "" when the key cannot be opened (a developer
/// trace unless the mode holds "STIL") or the value cannot be read.
std::string GetRegValue(HKEY hRoot, std::string_view cKey, std::string_view cValue,
                        std::string_view cMode = {});

/// The default mail account first, then (unless `lDefaultOnly`) every other account with a sender
/// address.
std::vector<MailAccountRow> GetRegDefaultMailInfo(bool lDefaultOnly = false);

}  // namespace zorv
