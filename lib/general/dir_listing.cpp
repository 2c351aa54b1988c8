/*
 * Builds name lists, a recursive search and a mask delete on top of Directory, which does the
 * reading, matching and sorting. FindFiles prepares the start folder and hands it to findIn, which
 * appends the matches of one folder to a shared result and then calls itself for each subfolder.
 * Folder texts in the search end in "/", because masks and names are simply appended to them.
 */
#include "lib/general/dir_listing.h"

#include <sys/stat.h>
#include <unistd.h>

#include "lib/general/paths.h"
#include "lib/general/shell_folders.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/text.h"
#include "platform/ui/ui_service.h"

namespace zorv {
namespace {

constexpr std::string_view kAllowed =
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_^$~!#%&-{}()@'";

bool allAllowed(std::string_view s) {
    return s.find_first_not_of(kAllowed) == std::string_view::npos;
}

bool isLinkedFolder(const std::string& path) {
    struct stat st {};
    // lstat looks at the link itself; stat would follow it and report the folder behind it.
    return os::lstat(pathToUtf8(path), &st) == 0 && S_ISLNK(st.st_mode);
}

// One folder of the search; `caption` is set when a status line is open.
void findIn(std::string_view mask, const std::string& folder, const std::string* caption,
            std::vector<FoundFile>* out) {
    if (caption) ui().status(*caption, PadCompress(folder));
    ui().pumpEvents();
    // Without attributes this pass gives ordinary files only. Subfolders need a second listing
    // with "*.*", because their names need not fit the mask.
    for (DirRow& row : Directory(folder + std::string(mask))) {
        FoundFile f;
        static_cast<DirRow&>(f) = std::move(row);
        f.folder = folder;
        out->push_back(std::move(f));
    }
    for (const DirRow& row : Directory(folder + "*.*", "DHS")) {
        // Skipping names that begin with "." leaves out "." and "..", which would make the
        // recursion endless, and hidden folders with them.
        if (!StartsWith(row.attributes, "D") || StartsWith(row.name, ".")) continue;
        const std::string sub = folder + row.name;
        // A linked folder can lead back up the tree: never follow one.
        if (isLinkedFolder(sub)) continue;
        findIn(mask, sub + "/", caption, out);
    }
}

}  // namespace

std::vector<std::string> FileList(std::string_view cMask) {
    std::vector<std::string> names;
    for (const DirRow& row : Directory(cMask.empty() ? std::string_view("*.*") : cMask))
        if (row.attributes != "D") names.push_back(Upper(row.name));
    return names;
}

std::vector<std::string> SubDirList() {
    std::vector<std::string> names;
    for (const DirRow& row : Directory("*.*", "D"))
        if (row.attributes == "D" && row.name != ".") names.push_back(Upper(row.name));
    return names;
}

bool ValidFileName(std::string_view name) {
    // Eight characters, a dot and three more make 12.
    if (name.size() > 12) return false;
    const size_t dot = name.find('.');
    if (dot == std::string_view::npos && name.size() > 8) return false;
    const std::string_view base = name.substr(0, dot);
    const std::string_view ext =
        dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
    if (base.size() > 8 || ext.size() > 3) return false;
    // The split is at the first dot and a dot is not in kAllowed, so a second one is refused:
    // "a.b.c" leaves "b.c" as extension.
    return allAllowed(base) && allAllowed(ext);
}

bool DelFiles(std::string_view cMask) {
    const std::vector<DirRow> rows = Directory(cMask);
    if (rows.empty()) return false;
    // Rows carry bare names, so the mask's folder must be put back in front; otherwise the delete
    // would look in the working folder.
    const std::string folder = LeesAlleenFileDir(cMask);
    for (const DirRow& row : rows) os::unlink(pathToUtf8(folder + row.name));
    return true;
}

std::vector<FoundFile> FindFiles(std::string_view cMask, std::string_view cStartDir,
                                 std::string_view cOptions) {
    std::string folder = AllTrim(cStartDir);
    if (folder.empty()) folder = CurDriveDir();
    if (folder.back() != '/') folder += '/';
    const bool progress = Contains(cOptions, "PROGRESS");
    const std::string caption = "Zoeken " + std::string(cMask);
    std::vector<FoundFile> out;
    // A null caption tells findIn to leave the status line alone at each level.
    findIn(cMask, folder, progress ? &caption : nullptr, &out);
    if (progress) ui().status(caption, "");
    return out;
}

}  // namespace zorv
