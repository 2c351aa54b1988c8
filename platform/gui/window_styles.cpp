/*
 * Turns a style text into its bits, first by name from a constant table and otherwise as a decimal
 * or hexadecimal number. A separate prefix test tells whether a name belongs to the extended
 * styles, which the bits alone cannot show.
 */
#include "platform/gui/window_styles.h"

#include <array>
#include <charconv>
#include <utility>

namespace zorv {
namespace {

// The size must match the number of rows: too many do not compile, and too few leave rows with an
// empty name and 0 bits, which would make styleBits accept an empty text. The table works from
// name to bits only, since names share values: WS_GROUP and WS_MINIMIZEBOX are both 0x00020000.
constexpr std::array<std::pair<std::string_view, uint32_t>, 63> kNames{{
    {"WS_POPUP", WS_POPUP},
    {"WS_CHILD", WS_CHILD},
    {"WS_VISIBLE", WS_VISIBLE},
    {"WS_DISABLED", WS_DISABLED},
    {"WS_CAPTION", WS_CAPTION},
    {"WS_BORDER", WS_BORDER},
    {"WS_DLGFRAME", WS_DLGFRAME},
    {"WS_VSCROLL", WS_VSCROLL},
    {"WS_HSCROLL", WS_HSCROLL},
    {"WS_SYSMENU", WS_SYSMENU},
    {"WS_THICKFRAME", WS_THICKFRAME},
    {"WS_GROUP", WS_GROUP},
    {"WS_TABSTOP", WS_TABSTOP},
    {"WS_MINIMIZEBOX", WS_MINIMIZEBOX},
    {"WS_MAXIMIZEBOX", WS_MAXIMIZEBOX},
    {"DS_SETFONT", DS_SETFONT},
    {"DS_MODALFRAME", DS_MODALFRAME},
    {"DS_3DLOOK", DS_3DLOOK},
    {"DS_CENTER", DS_CENTER},
    {"WS_EX_CLIENTEDGE", WS_EX_CLIENTEDGE},
    {"WS_EX_STATICEDGE", WS_EX_STATICEDGE},
    {"BS_PUSHBUTTON", BS_PUSHBUTTON},
    {"BS_DEFPUSHBUTTON", BS_DEFPUSHBUTTON},
    {"BS_CHECKBOX", BS_CHECKBOX},
    {"BS_AUTOCHECKBOX", BS_AUTOCHECKBOX},
    {"BS_ICON", BS_ICON},
    {"BS_BITMAP", BS_BITMAP},
    {"BS_MULTILINE", BS_MULTILINE},
    {"ES_LEFT", ES_LEFT},
    {"ES_CENTER", ES_CENTER},
    {"ES_RIGHT", ES_RIGHT},
    {"ES_MULTILINE", ES_MULTILINE},
    {"ES_UPPERCASE", ES_UPPERCASE},
    {"ES_PASSWORD", ES_PASSWORD},
    {"ES_AUTOVSCROLL", ES_AUTOVSCROLL},
    {"ES_AUTOHSCROLL", ES_AUTOHSCROLL},
    {"ES_READONLY", ES_READONLY},
    {"ES_WANTRETURN", ES_WANTRETURN},
    {"SS_LEFT", SS_LEFT},
    {"SS_CENTER", SS_CENTER},
    {"SS_RIGHT", SS_RIGHT},
    {"SS_CENTERIMAGE", SS_CENTERIMAGE},
    {"SS_SUNKEN", SS_SUNKEN},
    {"LBS_NOTIFY", LBS_NOTIFY},
    {"LBS_SORT", LBS_SORT},
    {"LBS_MULTIPLESEL", LBS_MULTIPLESEL},
    {"LBS_NOINTEGRALHEIGHT", LBS_NOINTEGRALHEIGHT},
    {"LBS_EXTENDEDSEL", LBS_EXTENDEDSEL},
    {"LBS_DISABLENOSCROLL", LBS_DISABLENOSCROLL},
    {"CBS_SIMPLE", CBS_SIMPLE},
    {"CBS_DROPDOWN", CBS_DROPDOWN},
    {"CBS_DROPDOWNLIST", CBS_DROPDOWNLIST},
    {"CBS_SORT", CBS_SORT},
    {"CBS_DISABLENOSCROLL", CBS_DISABLENOSCROLL},
    {"LVS_REPORT", LVS_REPORT},
    {"LVS_SINGLESEL", LVS_SINGLESEL},
    {"LVS_SHOWSELALWAYS", LVS_SHOWSELALWAYS},
    {"DTS_SHOWNONE", DTS_SHOWNONE},
    {"DTS_LONGDATEFORMAT", DTS_LONGDATEFORMAT},
    {"PBS_SMOOTH", PBS_SMOOTH},
    {"ES_NUMBER", 0x2000},
    {"LVS_SORTASCENDING", 0x10},
    {"WS_EX_TOOLWINDOW", 0x80},
}};

}  // namespace

// Names must match exactly, case included. A result of 0 is a real value, as for ES_LEFT, so test
// the optional and not the number.
std::optional<uint32_t> styleBits(std::string_view name) {
    for (const auto& [n, bits] : kNames)
        if (n == name) return bits;
    int base = 10;
    if (name.starts_with("0x") || name.starts_with("0X")) {
        // from_chars does not take the prefix itself. "0x50" gives 80, as does "80"; "0x" alone is
        // left empty and gives nothing.
        name.remove_prefix(2);
        base = 16;
    }
    if (name.empty()) return std::nullopt;
    uint32_t value = 0;
    const auto [end, ec] = std::from_chars(name.data(), name.data() + name.size(), value, base);
    // Rejects "12ab", where parsing stops at the a, and "0x100000000", which does not fit in 32
    // bits.
    if (ec != std::errc() || end != name.data() + name.size()) return std::nullopt;
    return value;
}

// Values overlap between the two kinds: WS_EX_STATICEDGE equals WS_GROUP. Only the prefix counts,
// so an unlisted WS_EX_ name passes and a number text never does.
bool isExtendedStyleName(std::string_view name) {
    return name.starts_with("WS_EX_");
}

}  // namespace zorv
