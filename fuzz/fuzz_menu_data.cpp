// Any bytes as menu data: the reader either refuses them with a reason or
// gives items whose ids are command ids or separators and that name a method.

#include <cstdint>

#include "lib/zipwindows/menu_data.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string error;
    const auto menu = zorv::readMenuData(
        QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)), &error);
    if (!menu) {
        if (error.empty()) __builtin_trap();
        return 0;
    }
    if (menu->name.empty()) __builtin_trap();
    for (const auto& popup : menu->popups)
        for (const auto& item : popup.items)
            if (item.id == 0 || (item.id != 0xFFFFFFFFu && item.method.empty())) __builtin_trap();
    return 0;
}
