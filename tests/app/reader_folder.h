#pragma once
// Grovik run with a program folder of its own: its library is linked there
// and loaded from there (LD_LIBRARY_PATH), so that the Access reader Grovik
// starts is a script the test writes beside it.

#include <filesystem>
#include <string>
#include <system_error>

#include "support/zorv_test.h"

namespace zorv::test {

/// Makes `folder` with Grovik's library in it; returns it.
inline std::filesystem::path grovikProgramFolder(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    fs::create_directories(folder);
    std::error_code ec;
    fs::create_hard_link(ZORV_LIBRARY, folder / ZORV_LIBRARY_SONAME, ec);
    if (ec) fs::copy_file(ZORV_LIBRARY, folder / ZORV_LIBRARY_SONAME);
    return folder;
}

/// Puts the reader script `body` (run by /bin/sh) into the program folder.
inline void writeReaderScript(const std::filesystem::path& folder, const std::string& body) {
    namespace fs = std::filesystem;
    fs::permissions(writeFile(folder / "zorv_mdb_reader", "#!/bin/sh\n" + body),
                    fs::perms::owner_all);
}

}  // namespace zorv::test
