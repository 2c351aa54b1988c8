// Split sets, run by hand: `Add` with `DiskSpan` and `MaxVolumeSize`
// 10,000,000 of a generated tree against `zip -r -q -6 -s 10m`, and `Extract`
// from that set against `zip -s 0` followed by `unzip -q`, in the same run.
//   zip_span_bench [MB of the tree, default 200] [work folder, default build/]
// Prints seconds, the ratios and this process's peak resident memory.

#include <sys/resource.h>

#include <QApplication>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>

#include "bench/bench_process.h"
#include "lib/zip/kiv_zip_file.h"
#include "lib/zip/kiv_zip_owner.h"

namespace fs = std::filesystem;
using namespace zorv;

namespace {

struct Owner : Window, KivZipProgressOwner {
    QWidget* widget() const override { return nullptr; }
    Value OnKivZipProgress(const Symbol&, const std::string&, uint32_t) override {
        QCoreApplication::processEvents();
        return Value(false);
    }
};

// About 15 files per MB in 30 folders: random, text and CSV data (fixed seed).
void makeTree(const fs::path& root, size_t megabytes) {
    std::mt19937_64 gen(20240611);
    const size_t files = megabytes * 15;
    const size_t each = megabytes * 1000000 / files;
    std::string block;
    for (size_t i = 0; i < files; ++i) {
        const fs::path dir = root / ("d" + std::to_string(i % 30));
        fs::create_directories(dir);
        block.clear();
        const size_t size = each / 2 + gen() % each;
        switch (i % 3) {
            case 0:
                while (block.size() < size) block += static_cast<char>(gen());
                break;
            case 1:
                while (block.size() < size)
                    block += "Line " + std::to_string(gen() % 100000) + " of the report text\n";
                break;
            default:
                while (block.size() < size)
                    block += std::to_string(gen() % 1000) + ";" + std::to_string(gen() % 97) +
                             ";name" + std::to_string(gen() % 50) + "\n";
        }
        std::ofstream(dir / ("f" + std::to_string(i) + (i % 3 == 2 ? ".csv" : ".txt")),
                      std::ios::binary)
            .write(block.data(), static_cast<std::streamsize>(block.size()));
    }
}

template <class F>
double seconds(F&& f) {
    const auto t0 = std::chrono::steady_clock::now();
    f();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double peakMb() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const size_t mb = argc > 1 ? std::stoul(argv[1]) : 200;
    const fs::path work = fs::absolute(argc > 2 ? argv[2] : "build") / "zip_span_bench";
    fs::remove_all(work);
    makeTree(work / "tree", mb);
    fs::create_directories(work / "ours");
    fs::create_directories(work / "tool");
    fs::create_directories(work / "tmp");
    auto owner = std::make_shared<Owner>();

    auto zip = KivZipFile::create(Value(), Value(std::static_pointer_cast<Window>(owner)));
    zip->Unattended(true);
    zip->TempDir((work / "tmp").string());
    zip->FileName(Value((work / "ours/DATA.ZIP").string()));
    zip->CompressionLevel(Value(6));
    zip->AddOptions.DiskSpan(true);
    zip->AddOptions.RecurseDirs(true);
    zip->AddOptions.DirNames(true);
    zip->MaxVolumeSize(10000000);
    auto files = std::make_shared<KivArray>();
    files->Add(Value(std::string("tree")));
    zip->FilesArg(Value(files));
    fs::current_path(work);
    const double addOurs = seconds([&] { zip->Add(); });
    const double addTool = seconds([&] {
        bench::runProcess({"/usr/bin/zip", "-r", "-q", "-6", "-s", "10m", "tool/DATA.zip", "tree"},
                          work);
    });

    std::string last;
    for (int n = 1; n < 1000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "ours/DATA%03d.ZIP", n);
        if (!fs::exists(work / name)) break;
        last = (work / name).string();
    }
    fs::create_directories(work / "x_ours");
    fs::create_directories(work / "x_tool");
    auto set = KivZipFile::create(Value(), Value(std::static_pointer_cast<Window>(owner)));
    set->Unattended(true);
    set->TempDir((work / "tmp").string());
    set->FileName(Value(last));
    set->ExtractDir(Value((work / "x_ours").string()));
    set->ExtractOptions.DirNames(true);
    set->ExtractOptions.OverWrite(true);
    auto all = std::make_shared<KivArray>();
    all->Add(Value(std::string("*.*")));
    set->FilesArg(Value(all));
    const double extractOurs = seconds([&] { set->Extract(); });
    const double extractTool = seconds([&] {
        bench::runProcess({"/usr/bin/zip", "-q", "-s", "0", "tool/DATA.zip", "--out", "tool/J.zip"},
                          work);
        bench::runProcess({"/usr/bin/unzip", "-q", "-o", "../tool/J.zip"}, work / "x_tool");
    });
    std::printf(
        "tree %zu MB: add %.2f s (%u files) vs zip -s 10m %.2f s: %.2f; extract %.2f s "
        "(%u files) vs zip -s 0 + unzip %.2f s: %.2f; peak memory %.1f MB\n",
        mb, addOurs, zip->FilesOperated(), addTool, addOurs / addTool, extractOurs,
        set->FilesOperated(), extractTool, extractOurs / extractTool, peakMb());
    fs::current_path(work.parent_path());
    fs::remove_all(work);
    return 0;
}
