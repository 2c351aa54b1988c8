#pragma once
// Window and control style bits as the dialog templates give them, and their
// names for the template files.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zorv {

enum WindowStyle : uint32_t {
    WS_POPUP = 0x80000000,
    WS_CHILD = 0x40000000,
    WS_VISIBLE = 0x10000000,
    WS_DISABLED = 0x08000000,
    WS_CAPTION = 0x00C00000,
    WS_BORDER = 0x00800000,
    WS_DLGFRAME = 0x00400000,
    WS_VSCROLL = 0x00200000,
    WS_HSCROLL = 0x00100000,
    WS_SYSMENU = 0x00080000,
    WS_THICKFRAME = 0x00040000,
    WS_GROUP = 0x00020000,
    WS_TABSTOP = 0x00010000,
    WS_MINIMIZEBOX = 0x00020000,
    WS_MAXIMIZEBOX = 0x00010000,
};

enum DialogStyle : uint32_t {
    DS_SETFONT = 0x40,
    DS_MODALFRAME = 0x80,
    DS_3DLOOK = 0x4,
    DS_CENTER = 0x800,
};

enum ExtendedStyle : uint32_t {
    WS_EX_CLIENTEDGE = 0x200,
    WS_EX_STATICEDGE = 0x20000,
};

enum ButtonStyle : uint32_t {
    BS_PUSHBUTTON = 0x0,
    BS_DEFPUSHBUTTON = 0x1,
    BS_CHECKBOX = 0x2,
    BS_AUTOCHECKBOX = 0x3,
    BS_ICON = 0x40,
    BS_BITMAP = 0x80,
    BS_MULTILINE = 0x2000,
};

enum EditStyle : uint32_t {
    ES_LEFT = 0x0,
    ES_CENTER = 0x1,
    ES_RIGHT = 0x2,
    ES_MULTILINE = 0x4,
    ES_UPPERCASE = 0x8,
    ES_PASSWORD = 0x20,
    ES_AUTOVSCROLL = 0x40,
    ES_AUTOHSCROLL = 0x80,
    ES_READONLY = 0x800,
    ES_WANTRETURN = 0x1000,
};

enum StaticStyle : uint32_t {
    SS_LEFT = 0x0,
    SS_CENTER = 0x1,
    SS_RIGHT = 0x2,
    SS_ALIGNMASK = 0x3,
    SS_CENTERIMAGE = 0x200,
    SS_SUNKEN = 0x1000,
};

enum ListBoxStyle : uint32_t {
    LBS_NOTIFY = 0x1,
    LBS_SORT = 0x2,
    LBS_MULTIPLESEL = 0x8,
    LBS_NOINTEGRALHEIGHT = 0x100,
    LBS_EXTENDEDSEL = 0x800,
    LBS_DISABLENOSCROLL = 0x1000,
};

enum ComboBoxStyle : uint32_t {
    CBS_SIMPLE = 0x1,
    CBS_DROPDOWN = 0x2,
    CBS_DROPDOWNLIST = 0x3,
    CBS_TYPEMASK = 0x3,
    CBS_SORT = 0x100,
    CBS_DISABLENOSCROLL = 0x800,
};

enum ListViewStyle : uint32_t {
    LVS_REPORT = 0x1,
    LVS_SINGLESEL = 0x4,
    LVS_SHOWSELALWAYS = 0x8,
};

enum DateTimePickerStyle : uint32_t {
    DTS_SHOWNONE = 0x2,
    DTS_LONGDATEFORMAT = 0x4,
};

enum ProgressBarStyle : uint32_t {
    PBS_SMOOTH = 0x1,
};

/// The bits of a style name ("WS_CHILD", "ES_PASSWORD", ...) or of a number
/// text ("0x50010001", "80"); nothing for an unknown name.
std::optional<uint32_t> styleBits(std::string_view name);

/// Whether a style name belongs to the extended styles (WS_EX_...).
bool isExtendedStyleName(std::string_view name);

}  // namespace zorv
