#pragma once
// Raising and dropping a privilege of the own process: "SeSystemtimePrivilege"
// is CAP_SYS_TIME in the effective set.

#include <string_view>

namespace zorv {

/// Raises the privilege; FALSE when it is not permitted or not known.
bool KivEnablePrivilege(std::string_view cPrivilege);
/// Drops the privilege; FALSE when it is not known or cannot be dropped.
bool KivDisablePrivilege(std::string_view cPrivilege);
/// Whether the privilege is raised now.
bool privilegeRaised(std::string_view cPrivilege);

}  // namespace zorv
