// Listing an archive of 20,000 entries through the archive object, plain and
// with its comment full of forged end records that each name the real
// central directory (as many as a comment holds), side by side in one run.
//   ZORV_BENCH_DIR  folder for the two archives (default: the build folder)

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "lib/zip/kiv_zip_file.h"
#include "tests/support/forged_archive.h"

namespace fs = std::filesystem;
using namespace zorv;

namespace {

constexpr uint32_t kEntries = 20000;

fs::path archive(uint32_t forged) {
    const char* dir = std::getenv("ZORV_BENCH_DIR");
    const fs::path folder =
        dir && *dir ? fs::path(dir) : fs::read_symlink("/proc/self/exe").parent_path();
    const fs::path path = folder / ("listing_" + std::to_string(forged) + ".zip");
    if (!fs::exists(path)) {
        const std::string bytes = test::archiveWithForgedEndRecords(kEntries, forged).bytes;
        std::ofstream(path, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
    }
    return path;
}

void BM_ListArchive(benchmark::State& state) {
    const auto forged = static_cast<uint32_t>(state.range(0));
    const std::string path = archive(forged).string();
    for (auto _ : state) {
        auto zip = KivZipFile::create();
        zip->Unattended(true);
        zip->FileName(Value(path));
        if (zip->FilesCount() != kEntries) state.SkipWithError(zip->Message().c_str());
    }
    state.counters["forged records"] = forged;
}

}  // namespace

BENCHMARK(BM_ListArchive)
    ->Arg(0)
    ->Arg(0xFFFF / zipdll::kEndRecordSize)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
