#pragma once
// Window and control style bits as the dialog templates give them, and their
// names for the template files.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zorv {

// Window styles.
inline constexpr uint32_t WS_POPUP = 0x80000000;
inline constexpr uint32_t WS_CHILD = 0x40000000;
inline constexpr uint32_t WS_VISIBLE = 0x10000000;
inline constexpr uint32_t WS_DISABLED = 0x08000000;
inline constexpr uint32_t WS_CAPTION = 0x00C00000;
inline constexpr uint32_t WS_BORDER = 0x00800000;
inline constexpr uint32_t WS_DLGFRAME = 0x00400000;
inline constexpr uint32_t WS_VSCROLL = 0x00200000;
inline constexpr uint32_t WS_HSCROLL = 0x00100000;
inline constexpr uint32_t WS_SYSMENU = 0x00080000;
inline constexpr uint32_t WS_THICKFRAME = 0x00040000;
inline constexpr uint32_t WS_GROUP = 0x00020000;
inline constexpr uint32_t WS_TABSTOP = 0x00010000;
inline constexpr uint32_t WS_MINIMIZEBOX = 0x00020000;
inline constexpr uint32_t WS_MAXIMIZEBOX = 0x00010000;

// Dialog styles.
inline constexpr uint32_t DS_SETFONT = 0x40;
inline constexpr uint32_t DS_MODALFRAME = 0x80;
inline constexpr uint32_t DS_3DLOOK = 0x4;
inline constexpr uint32_t DS_CENTER = 0x800;

// Extended styles.
inline constexpr uint32_t WS_EX_CLIENTEDGE = 0x200;
inline constexpr uint32_t WS_EX_STATICEDGE = 0x20000;

// Button styles.
inline constexpr uint32_t BS_PUSHBUTTON = 0x0;
inline constexpr uint32_t BS_DEFPUSHBUTTON = 0x1;
inline constexpr uint32_t BS_CHECKBOX = 0x2;
inline constexpr uint32_t BS_AUTOCHECKBOX = 0x3;
inline constexpr uint32_t BS_ICON = 0x40;
inline constexpr uint32_t BS_BITMAP = 0x80;
inline constexpr uint32_t BS_MULTILINE = 0x2000;

// Edit styles.
inline constexpr uint32_t ES_LEFT = 0x0;
inline constexpr uint32_t ES_CENTER = 0x1;
inline constexpr uint32_t ES_RIGHT = 0x2;
inline constexpr uint32_t ES_MULTILINE = 0x4;
inline constexpr uint32_t ES_UPPERCASE = 0x8;
inline constexpr uint32_t ES_PASSWORD = 0x20;
inline constexpr uint32_t ES_AUTOVSCROLL = 0x40;
inline constexpr uint32_t ES_AUTOHSCROLL = 0x80;
inline constexpr uint32_t ES_READONLY = 0x800;
inline constexpr uint32_t ES_WANTRETURN = 0x1000;

// Static text styles.
inline constexpr uint32_t SS_LEFT = 0x0;
inline constexpr uint32_t SS_CENTER = 0x1;
inline constexpr uint32_t SS_RIGHT = 0x2;
inline constexpr uint32_t SS_ALIGNMASK = 0x3;
inline constexpr uint32_t SS_CENTERIMAGE = 0x200;
inline constexpr uint32_t SS_SUNKEN = 0x1000;

// List box styles.
inline constexpr uint32_t LBS_NOTIFY = 0x1;
inline constexpr uint32_t LBS_SORT = 0x2;
inline constexpr uint32_t LBS_MULTIPLESEL = 0x8;
inline constexpr uint32_t LBS_NOINTEGRALHEIGHT = 0x100;
inline constexpr uint32_t LBS_EXTENDEDSEL = 0x800;
inline constexpr uint32_t LBS_DISABLENOSCROLL = 0x1000;

// Combo box styles.
inline constexpr uint32_t CBS_SIMPLE = 0x1;
inline constexpr uint32_t CBS_DROPDOWN = 0x2;
inline constexpr uint32_t CBS_DROPDOWNLIST = 0x3;
inline constexpr uint32_t CBS_TYPEMASK = 0x3;
inline constexpr uint32_t CBS_SORT = 0x100;
inline constexpr uint32_t CBS_DISABLENOSCROLL = 0x800;

// List view styles.
inline constexpr uint32_t LVS_REPORT = 0x1;
inline constexpr uint32_t LVS_SINGLESEL = 0x4;
inline constexpr uint32_t LVS_SHOWSELALWAYS = 0x8;

// Date picker styles.
inline constexpr uint32_t DTS_SHOWNONE = 0x2;
inline constexpr uint32_t DTS_LONGDATEFORMAT = 0x4;

// Progress bar styles.
inline constexpr uint32_t PBS_SMOOTH = 0x1;

/// The bits of a style name ("WS_CHILD", "ES_PASSWORD", ...) or of a number
/// text ("0x50010001", "80"); nothing for an unknown name.
std::optional<uint32_t> styleBits(std::string_view name);

/// Whether a style name belongs to the extended styles (WS_EX_...).
bool isExtendedStyleName(std::string_view name);

}  // namespace zorv
