#pragma once
// Name lists of files and folders, the 8.3 name check, deleting by mask and
// the recursive file search.

#include <string>
#include <string_view>
#include <vector>

#include "lib/general/directory_rows.h"

namespace zorv {

/// A listing row with the folder (trailing "/") it was found in.
struct FoundFile : DirRow {
    std::string folder;
};

/// Upper-case names of the files a mask fits (default every file of the working folder).
std::vector<std::string> FileList(std::string_view cMask = "*.*");
/// Upper-case names of the ordinary subfolders of the working folder, ".." included.
std::vector<std::string> SubDirList();
/// Whether the name is a valid 8.3 file name.
bool ValidFileName(std::string_view cFileNm);
/// Deletes the files a mask fits; TRUE when at least one file fitted.
bool DelFiles(std::string_view cMask);
/// Files that fit the mask in the start folder (default the working folder)
/// and its subfolders, depth first.  "PROGRESS" in the options shows the
/// folder being searched on a status line.  Links to folders are not followed.
std::vector<FoundFile> FindFiles(std::string_view cMask, std::string_view cStartDir = {},
                                 std::string_view cOptions = {});

}  // namespace zorv
