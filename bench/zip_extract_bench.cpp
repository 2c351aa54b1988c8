// Extracting every entry of a 2,000-entry archive through the archive
// object, plain and with its comment full of forged end records that each
// name the real central directory, interleaved round by round in one run.
//   zip_extract_bench [rounds, default 5] [work folder, default the build folder]
// Prints the median of each and their ratio (forged / plain).

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lib/zip/kiv_zip_file.h"
#include "lib/zip/kiv_zip_owner.h"
#include "tests/support/forged_archive.h"

namespace fs = std::filesystem;
using namespace zorv;

namespace {

constexpr uint32_t kEntries = 2000;

struct Owner : Window, KivZipMessageOwner {
    QWidget* widget() const override { return nullptr; }
    Value OnKivZipMessage(int32_t, const std::string& text) override {
        std::fprintf(stderr, "message: %s\n", text.c_str());
        return Value(false);
    }
};

fs::path archive(const fs::path& folder, uint32_t forged) {
    const fs::path path = folder / ("extract_" + std::to_string(forged) + ".zip");
    const std::string bytes = test::archiveWithForgedEndRecords(kEntries, forged).bytes;
    std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    return path;
}

// Seconds to extract every entry of `path` into a new folder `out`.
double extractAll(const fs::path& path, const fs::path& out, const std::shared_ptr<Owner>& owner) {
    fs::remove_all(out);
    fs::create_directories(out);
    auto zip = KivZipFile::create(Value(), Value(std::static_pointer_cast<Window>(owner)));
    zip->Unattended(true);
    zip->FileName(Value(path.string()));
    zip->ExtractDir(Value(out.string()));
    auto names = std::make_shared<KivArray>();
    names->Add(Value(std::string("*.*")));
    zip->FilesArg(Value(names));
    const auto t0 = std::chrono::steady_clock::now();
    zip->Extract();
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    if (zip->FilesOperated() != kEntries) {
        std::fprintf(stderr, "%s: %u of %u entries extracted\n", path.c_str(), zip->FilesOperated(),
                     kEntries);
        std::exit(1);
    }
    return took;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
    const fs::path folder =
        argc > 2 ? fs::absolute(argv[2]) : fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path work = folder / "zip_extract_bench";
    fs::create_directories(work);
    const uint32_t forgedCount = 0xFFFF / zipdll::kEndRecordSize;
    const fs::path plain = archive(work, 0);
    const fs::path forged = archive(work, forgedCount);
    auto owner = std::make_shared<Owner>();

    std::vector<double> plainTimes, forgedTimes;
    for (int r = 0; r < rounds; ++r) {
        plainTimes.push_back(extractAll(plain, work / "out", owner));
        forgedTimes.push_back(extractAll(forged, work / "out", owner));
    }
    const double p = median(plainTimes), f = median(forgedTimes);
    std::printf("%u entries, %d rounds (medians)\n", kEntries, rounds);
    std::printf("  plain                    %8.3f s\n", p);
    std::printf("  %4u forged end records   %8.3f s\n", forgedCount, f);
    std::printf("  ratio forged / plain     %8.2f  (goal: within 3)\n", p > 0 ? f / p : 0.0);
    fs::remove_all(work);
    return 0;
}
