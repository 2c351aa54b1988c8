// The settings reader on any bytes: no crash, no line end inside a section,
// key or value, no "=" in a key, and the same sections on a second read.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/settings/settings.h"

using namespace zorv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto sections = Settings::parse(text);
    for (const auto& [section, values] : sections) {
        if (section.find('\n') != std::string::npos) std::abort();
        for (const auto& [key, value] : values) {
            if (key.find('=') != std::string::npos || key.find('\n') != std::string::npos)
                std::abort();
            if (value.find('\n') != std::string::npos) std::abort();
        }
    }
    if (Settings::parse(text) != sections) std::abort();
    return 0;
}
