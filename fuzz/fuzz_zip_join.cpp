// Any bytes as a split set: the input is cut into up to three part files at
// the lengths in its first bytes, then the set is joined from its last part.
// The join must end in success or a read error, never in a loop or a crash,
// and a failed join leaves no joined file.

#include <cstdint>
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
    if (size < 2) return 0;
    const size_t parts = 1 + data[0] % 3;
    const size_t cut = data[1];
    std::string rest(reinterpret_cast<const char*>(data + 2), size - 2);
    const auto dir = fuzz::scratch() / "join";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir / "out");
    std::string last;
    for (size_t i = 1; i <= parts; ++i) {
        const size_t n = i == parts ? rest.size() : std::min(rest.size(), cut * 64);
        last = (dir / ("S00" + std::to_string(i) + ".ZIP")).string();
        fuzz::writeFile(last, std::string_view(rest).substr(0, n));
        rest.erase(0, n);
    }
    auto zip = KivZipFile::create();
    zip->Unattended(true);
    std::string out = (dir / "out").string() + "/";
    const int32_t result = zip->ReadSpan(last, out);
    if (result != 0 && (!out.empty() || !std::filesystem::is_empty(dir / "out")))
        __builtin_trap();
    return 0;
}
