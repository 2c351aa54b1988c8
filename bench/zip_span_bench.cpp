// Split sets, run by hand: `Add` with `DiskSpan` and `MaxVolumeSize`
// 10,000,000 of a generated tree against `zip -r -q -6 -s 10m`, and `Extract`
// from that set against `zip -s 0` followed by `unzip -q` of the same volumes
// under the zip command's names, interleaved round by round in the same run;
// medians of the rounds.
//   zip_span_bench [MB of the tree, default 100] [rounds, default 5] [work folder, default build/]
// Prints the medians, the ratios and the peak resident memory of this process
// (after the tree was made and at the end) and of the zip and unzip commands.

#include <sys/resource.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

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

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The engine's volumes DATA001.ZIP, DATA002.ZIP, ... in order.
std::vector<fs::path> volumesOf(const fs::path& dir) {
    std::vector<fs::path> volumes;
    for (int n = 1; n < 1000; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "DATA%03d.ZIP", n);
        if (!fs::exists(dir / name)) break;
        volumes.push_back(dir / name);
    }
    return volumes;
}

// The same volumes under the names the zip command gives them (DATA.z01, ...,
// DATA.zip), as hard links.
void linkWithToolNames(const std::vector<fs::path>& volumes, const fs::path& dir) {
    for (size_t i = 0; i < volumes.size(); ++i) {
        char name[32];
        if (i + 1 == volumes.size())
            std::snprintf(name, sizeof name, "DATA.zip");
        else
            std::snprintf(name, sizeof name, "DATA.z%02zu", i + 1);
        fs::create_hard_link(volumes[i], dir / name);
    }
}

// Runs a command and keeps the largest peak memory that GNU time reports for
// it (the child's own figure from wait4 also holds this process's, which a
// spawned child shares until its exec); 0 when time is not installed.
bool runTool(std::vector<std::string> argv, const fs::path& dir, double& peak) {
    const fs::path report = fs::absolute("tool_rss");
    if (fs::exists("/usr/bin/time"))
        argv.insert(argv.begin(), {"/usr/bin/time", "-f", "%M", "-o", report.string()});
    const bool ok = bench::runProcess(argv, dir) >= 0;
    std::ifstream in(report);
    double kb = 0;
    if (in >> kb) peak = std::max(peak, kb / 1024.0);
    fs::remove(report);
    return ok;
}

void fresh(const fs::path& dir) {
    fs::remove_all(dir);
    fs::create_directories(dir);
}

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const size_t mb = argc > 1 ? std::stoul(argv[1]) : 100;
    const int rounds = argc > 2 ? std::stoi(argv[2]) : 5;
    const fs::path work = fs::absolute(argc > 3 ? argv[3] : "build") / "zip_span_bench";
    fs::remove_all(work);
    makeTree(work / "tree", mb);
    const double treePeak = peakMb();
    fs::create_directories(work / "tmp");
    fs::current_path(work);
    auto owner = std::make_shared<Owner>();

    // Extract of a set by the engine, from its last volume into work/<into>.
    const auto engineExtract = [&](const fs::path& last, const std::string& into) {
        auto set = KivZipFile::create(Value(), Value(std::static_pointer_cast<Window>(owner)));
        set->Unattended(true);
        set->TempDir((work / "tmp").string());
        set->FileName(Value(last.string()));
        set->ExtractDir(Value((work / into).string()));
        set->ExtractOptions.DirNames(true);
        set->ExtractOptions.OverWrite(true);
        auto all = std::make_shared<KivArray>();
        all->Add(Value(std::string("*.*")));
        set->FilesArg(Value(all));
        set->Extract();
        fs::current_path(work);  // Extract works in ExtractDir
        return set->FilesOperated();
    };

    std::vector<double> addOurs, addTool, extractOurs, extractTool;
    double toolPeak = 0;
    uint32_t added = 0, extracted = 0;
    bool same = true, toolOk = true, toolSetSame = false;
    for (int round = 0; round < rounds; ++round) {
        fresh(work / "ours");
        fresh(work / "tool");
        const auto ours = [&] {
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
            addOurs.push_back(seconds([&] { zip->Add(); }));
            added = zip->FilesOperated();
        };
        const auto tool = [&] {
            addTool.push_back(seconds([&] {
                runTool({"/usr/bin/zip", "-r", "-q", "-6", "-s", "10m", "tool/DATA.zip", "tree"},
                        work, toolPeak);
            }));
        };
        // Interleaved: each side goes first in every other round.
        if (round % 2 == 0) {
            ours();
            tool();
        } else {
            tool();
            ours();
        }

        fresh(work / "x_ours");
        fresh(work / "x_tool");
        fresh(work / "linked");
        linkWithToolNames(volumesOf(work / "ours"), work / "linked");
        const auto oursX = [&] {
            extractOurs.push_back(seconds(
                [&] { extracted = engineExtract(volumesOf(work / "ours").back(), "x_ours"); }));
        };
        const auto toolX = [&] {
            extractTool.push_back(seconds([&] {
                toolOk = runTool({"/usr/bin/zip", "-q", "-s", "0", "linked/DATA.zip", "--out",
                                  "linked/J.zip"},
                                 work, toolPeak) &&
                         runTool({"/usr/bin/unzip", "-q", "-o", "../linked/J.zip"}, work / "x_tool",
                                 toolPeak) &&
                         toolOk;
            }));
        };
        if (round % 2 == 0) {
            oursX();
            toolX();
        } else {
            toolX();
            oursX();
        }
        if (round == 0)
            same = bench::runProcess({"/usr/bin/diff", "-rq", "tree", "x_ours/tree"}, work) >= 0 &&
                   bench::runProcess({"/usr/bin/diff", "-rq", "tree", "x_tool/tree"}, work) >= 0;
        // The zip command's own set, by the engine (not timed).
        if (round == 0) {
            fresh(work / "x_toolset");
            engineExtract(work / "tool/DATA.zip", "x_toolset");
            toolSetSame =
                bench::runProcess({"/usr/bin/diff", "-rq", "tree", "x_toolset/tree"}, work) >= 0;
            fs::remove_all(work / "x_toolset");
        }
    }
    const double a = median(addOurs), at = median(addTool), x = median(extractOurs),
                 xt = median(extractTool);
    std::printf(
        "tree %zu MB, %d rounds (medians): add %.2f s (%u files) vs zip -s 10m %.2f s: %.2fx; "
        "extract %.2f s (%u files) vs zip -s 0 + unzip %.2f s: %.2fx%s; extracted trees %s\n"
        "peak memory: this process %.1f MB after making the tree, %.1f MB at the end; "
        "zip and unzip commands %.1f MB (GNU time)\n"
        "the zip command's own set extracted by the engine: %s\n",
        mb, rounds, a, added, at, a / at, x, extracted, xt, x / xt,
        toolOk ? "" : " (zip -s 0 or unzip FAILED)",
        same ? "equal to the source" : "DIFFER from the source", treePeak, peakMb(), toolPeak,
        toolSetSame ? "equal to the source" : "DIFFERS from the source");
    for (size_t i = 0; i < addOurs.size(); ++i)
        std::printf("  round %zu: add %.2f / %.2f, extract %.2f / %.2f\n", i + 1, addOurs[i],
                    addTool[i], extractOurs[i], extractTool[i]);
    fs::current_path(work.parent_path());
    fs::remove_all(work);
    return same && toolOk && toolSetSame ? 0 : 1;
}
