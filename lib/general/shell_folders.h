#pragma once
// The user's special folders and the "MyDocs/" short form of paths under the
// documents folder.

#include <cstdint>
#include <string>
#include <string_view>

namespace zorv {

/// Special-folder numbers understood by GetShellFolder.
enum ShellFolder : int32_t {
    CSIDL_DESKTOP = 0x00,
    CSIDL_PERSONAL = 0x05,
    CSIDL_MYMUSIC = 0x0d,
    CSIDL_MYVIDEO = 0x0e,
    CSIDL_DESKTOPDIRECTORY = 0x10,
    CSIDL_FONTS = 0x14,
    CSIDL_TEMPLATES = 0x15,
    CSIDL_APPDATA = 0x1a,
    CSIDL_LOCAL_APPDATA = 0x1c,
    CSIDL_INTERNET_CACHE = 0x20,
    CSIDL_MYPICTURES = 0x27,
    CSIDL_PROFILE = 0x28,
};

/// The special folder's path without trailing "/"; "" for an unknown number,
/// or when the folder does not exist and `lCreate` is FALSE (or creating it fails).
std::string GetShellFolder(int32_t nFolder, bool lCreate = false);
/// The user's documents folder with a trailing "/"; "/" alone when there is none.
std::string GetMyDocuments();

/// The path with the documents folder replaced by "MyDocs/".
std::string PadCompress(std::string_view cPath);
/// A path that begins with "MyDocs/" (or "MyDocs\") with the documents folder put back.
std::string PadExpand(std::string_view cPath);

}  // namespace zorv
