// Any bytes as a split set, joined from its last part.  Input layout:
//   byte 0       bits 0-2: number of parts - 1; bit 3: names of the zip
//                command (S.z01 ... S.zip) instead of the engine's (S001.ZIP ...)
//   then         a 3-byte little-endian length for each part but the last
//   the rest     the parts' bytes one after the other; the last takes what is left
// fuzz_zip_join_seed.sh packs real sets in this layout.  The join must end in
// success or a read error, never in a loop or a crash, and a failed join
// leaves no joined file.

#include <cstdint>
#include <cstdio>
#include <string>

#include "fuzz_support.h"
#include "lib/zip/kiv_zip_file.h"
#include "platform/ui/recording_ui.h"
#include "platform/ui/ui_service.h"

using namespace zorv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        fuzz::scratch();
        setUi(std::make_unique<RecordingUi>());
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    const size_t parts = 1 + (data[0] & 7);
    const bool toolNames = (data[0] & 8) != 0;
    size_t at = 1;
    std::vector<size_t> lengths;
    for (size_t i = 1; i < parts; ++i) {
        if (at + 3 > size) return 0;
        lengths.push_back(data[at] | size_t{data[at + 1]} << 8 | size_t{data[at + 2]} << 16);
        at += 3;
    }
    std::string_view rest(reinterpret_cast<const char*>(data + at), size - at);
    const auto dir = fuzz::scratch() / "join";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "out");
    std::string last;
    for (size_t i = 1; i <= parts; ++i) {
        const size_t n = i == parts ? rest.size() : std::min(rest.size(), lengths[i - 1]);
        char name[16];
        if (toolNames && i == parts)
            std::snprintf(name, sizeof name, "S.zip");
        else if (toolNames)
            std::snprintf(name, sizeof name, "S.z%02zu", i);
        else
            std::snprintf(name, sizeof name, "S%03zu.ZIP", i);
        last = (dir / name).string();
        fuzz::writeFile(last, rest.substr(0, n));
        rest.remove_prefix(n);
    }
    auto zip = KivZipFile::create();
    zip->Unattended(true);
    std::string out = (dir / "out").string() + "/";
    const int32_t result = zip->ReadSpan(last, out);
    if (result != 0 && (!out.empty() || !std::filesystem::is_empty(dir / "out"))) __builtin_trap();
    return 0;
}
