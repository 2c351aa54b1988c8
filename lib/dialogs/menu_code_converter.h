#pragma once
// The developer tool that turns the source of a menu class, as a menu editor
// writes it, into source that builds the same menu and toolbar with KX_Menu
// and KX_Toolbar.

#include <string>

#include "platform/ui/window.h"

namespace zorv {

/// The folder of the tool's fixed files: the setting [Developer] TmpFolder,
/// else $XDG_CACHE_HOME/zorv; it must be the user's own (no link, owned by the
/// user, not writable by group or others).  Empty, with `why` set, when not.
std::string menuCodeFolder(std::string* why = nullptr);

/// Reads MEDcode.txt from the tool's folder (CR LF or LF lines), writes
/// KX_Menucode.txt beside it (CR LF lines) under a fresh name renamed into
/// place, and shows that in the text viewer.  Every problem is shown in a
/// box; the conversion then goes on as far as it can.
void Convert_MEDcode_2_KX_menucode(const WindowPtr& oOwner = {});

}  // namespace zorv
