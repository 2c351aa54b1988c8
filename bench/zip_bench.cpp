// Adding and extracting a generated tree: the archive object with an owner
// that takes every progress call and pumps events, against the zip and
// unzip commands on the same tree, run in turn; medians of the rounds.
//   zip_bench [FOLDER [MB [FILES [ROUNDS]]]]
// FOLDER defaults to zip_bench beside the build's bench folder (the tree,
// the archives and the extracted copies go there and are removed at the end).

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "lib/zip/kiv_array.h"
#include "lib/zip/kiv_zip_file.h"
#include "lib/zip/kiv_zip_owner.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Random, text and CSV files in folders of 100, `megabytes` in all.
void makeTree(const fs::path& root, uint64_t megabytes, uint32_t files) {
    // The fixed seed repeats the same number sequence in each run, so runs of one build work on
    // the same tree.
    std::mt19937_64 rng(20240611);
    const char* words[] = {"zorv",    "archive", "table",  "export", "value",   "record",
                           "grovik",  "folder",  "entry",  "line",   "account", "amount",
                           "invoice", "date",    "client", "total",  "and",     "the"};
    const uint64_t total = megabytes << 20;
    // sizes spread around the mean, a few large ones
    std::vector<uint64_t> sizes(files);
    uint64_t sum = 0;
    std::exponential_distribution<double> spread(1.0);
    // Draws weights averaging about 1000. The + 1 keeps each above zero, so sum can be divided by.
    for (auto& s : sizes) sum += s = uint64_t(spread(rng) * 1000) + 1;
    // Scales the weights to the total, rounding down, so the tree may fall short by less than a
    // byte per file. With 200 MB and a sum of 3,003,000, a weight of 1501 becomes 104,822 bytes.
    for (auto& s : sizes) s = s * total / sum;
    std::string buf;
    for (uint32_t i = 0; i < files; ++i) {
        // File 250 lands in d2 and, as 250 % 3 is 1, is written as f250.txt.
        const fs::path dir = root / ("d" + std::to_string(i / 100));
        fs::create_directories(dir);
        buf.clear();
        const int kind = int(i % 3);
        if (kind == 0) {
            buf.resize(sizes[i]);
            // Whole 8-byte steps keep the copy inside the buffer; a remainder of up to 7 bytes
            // stays zero from the resize.
            for (size_t k = 0; k + 8 <= buf.size(); k += 8) {
                const uint64_t r = rng();
                std::memcpy(&buf[k], &r, 8);
            }
        } else if (kind == 1) {
            // Fills past the wanted size and then cuts back to it, so the last word or line may be
            // incomplete.
            while (buf.size() < sizes[i]) {
                buf += words[rng() % std::size(words)];
                buf += rng() % 12 == 0 ? "\r\n" : " ";
            }
            buf.resize(sizes[i]);
        } else {
            char line[96];
            while (buf.size() < sizes[i]) {
                // The longest row is 36 bytes, well inside line, so n is the length really
                // written. The order in which the rng calls of one argument list run is up to the
                // compiler, so another one may produce other rows.
                const int n = std::snprintf(
                    line, sizeof line, "%llu;%s;%.2f;2024-%02d-%02d\r\n",
                    (unsigned long long)(rng() % 1000000), words[rng() % std::size(words)],
                    double(rng() % 10000000) / 100.0, int(rng() % 12 + 1), int(rng() % 28 + 1));
                buf.append(line, size_t(n));
            }
            buf.resize(sizes[i]);
        }
        const char* ext[] = {".bin", ".txt", ".csv"};
        std::ofstream(dir / ("f" + std::to_string(i) + ext[kind]), std::ios::binary)
            .write(buf.data(), std::streamsize(buf.size()));
    }
}

double seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Runs argv in `dir`; its time in seconds, -1 when it failed.
double timeProcess(const std::vector<std::string>& argv, const fs::path& dir) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The commands name the tree and the archives relative to dir, so the child has to start
    // there. Only standard output is discarded; error text still shows.
    posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    // posix_spawnp wants writable pointers but does not change the strings, which argv keeps alive
    // throughout the call.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const auto start = Clock::now();
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    return seconds(start);
}

// This process's peak resident memory in MB since the last reset.
double peakMb() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return -1;
}
// Writing 5 to clear_refs sets VmHWM back to the current resident size. Without it peakMb would
// report the highest point of all earlier phases instead of the one just measured.
void resetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}

// One owner serves every archive object of the run, so its counters add up over all rounds, adding
// and extracting alike.
struct Owner : zorv::Window, zorv::KivZipProgressOwner, zorv::KivZipMessageOwner {
    QWidget* widget() const override { return nullptr; }
    zorv::Value OnKivZipProgress(const zorv::Symbol&, const std::string&, uint32_t value) override {
        ++calls;
        bytes += value;
        // Runs inside the timed spans, so the cost of pumping events is part of the engine's
        // figures.
        QCoreApplication::processEvents();
        return zorv::Value(false);
    }
    zorv::Value OnKivZipMessage(int32_t code, const std::string& text) override {
        if (code != 0) std::fprintf(stderr, "message %d: %s\n", code, text.c_str());
        return zorv::Value();
    }
    uint64_t calls = 0, bytes = 0;
};

// Makes a fresh object for each operation, so no options carry over from one to the next. The
// caller still has to set the options, the file names and, for extraction, the target folder.
std::shared_ptr<zorv::KivZipFile> archiveObject(const std::shared_ptr<Owner>& owner,
                                                const fs::path& archive) {
    auto zip = zorv::KivZipFile::create(zorv::Value(),
                                        zorv::Value(std::static_pointer_cast<zorv::Window>(owner)));
    zip->Unattended(true);
    zip->FileName(zorv::Value(archive.string()));
    return zip;
}

// Wraps a single name or pattern in the array form that FilesArg is given here.
void filesArg(zorv::KivZipFile& zip, const std::string& name) {
    auto a = std::make_shared<zorv::KivArray>();
    a->Add(zorv::Value(name));
    zip.FilesArg(zorv::Value(a));
}

// Takes a copy so that sorting leaves the caller's round order alone. Five values give the third
// smallest; an even count gives the upper of the two middle ones.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    // The last argument 0 keeps a platform already set in the environment. It has to come before
    // QApplication, which reads the variable when it is constructed.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const fs::path folder =
        argc > 1 ? fs::path(argv[1])
                 : fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "zip_bench";
    const uint64_t megabytes = argc > 2 ? std::strtoull(argv[2], nullptr, 10) : 200;
    const uint32_t files = argc > 3 ? uint32_t(std::strtoul(argv[3], nullptr, 10)) : 3000;
    const int rounds = argc > 4 ? std::atoi(argv[4]) : 5;
    QApplication app(argc, argv);
    // Everything in the folder is erased here and again after a successful run, so the argument
    // must name a folder that holds nothing to keep.
    fs::remove_all(folder);
    fs::create_directories(folder);
    // The engine is given the relative name "tree", which resolves against the working folder,
    // just as it does for the zip command.
    fs::current_path(folder);
    makeTree(folder / "tree", megabytes, files);
    std::printf("tree: %u files, %llu MB in %s\n", files, (unsigned long long)megabytes,
                folder.c_str());

    // Drops the peak left by building the tree, so the baseline is the memory held before any
    // archive work.
    resetPeak();
    const double baseline = peakMb();
    auto owner = std::make_shared<Owner>();
    // Index 0 holds the times of level 6 and index 1 those of level 9.
    std::vector<double> zipTime[2], engineAdd[2], unzipTime, engineExtract;
    double peakAdd = 0, peakExtract = 0;
    for (int round = 0; round < rounds; ++round) {
        for (int l = 0; l < 2; ++l) {
            const int level = l == 0 ? 6 : 9;
            // zip updates an archive that already exists, so a leftover file would change what is
            // being timed.
            fs::remove(folder / "tool.zip");
            fs::remove(folder / "engine.zip");
            zipTime[l].push_back(timeProcess(
                {"zip", "-r", "-q", "-" + std::to_string(level), "tool.zip", "tree"}, folder));
            resetPeak();
            // Creating and configuring the object is timed too, as process startup is for the zip
            // command.
            const auto start = Clock::now();
            auto zip = archiveObject(owner, folder / "engine.zip");
            zip->AddOptions.DirNames(true);
            zip->AddOptions.RecurseDirs(true);
            zip->CompressionLevel(zorv::Value(level));
            filesArg(*zip, "tree");
            // The count must equal the number of files alone, whereas the extraction check below
            // compares against files and folders.
            const bool ok = zip->Add() && zip->FilesOperated() == files;
            // A failure is stored as -1 and the rounds go on; the check after the report turns it
            // into exit code 1.
            engineAdd[l].push_back(ok ? seconds(start) : -1);
            peakAdd = std::max(peakAdd, peakMb());
        }
        // both extract the archive zip wrote
        fs::remove_all(folder / "out_tool");
        fs::remove_all(folder / "out_engine");
        fs::create_directories(folder / "out_engine");
        // tool.zip is the level 9 archive here, because the second pass of the inner loop replaced
        // the level 6 one.
        unzipTime.push_back(
            timeProcess({"unzip", "-q", "-o", "tool.zip", "-d", "out_tool"}, folder));
        resetPeak();
        const auto start = Clock::now();
        auto zip = archiveObject(owner, folder / "tool.zip");
        zip->ExtractDir(zorv::Value((folder / "out_engine").string()));
        zip->ExtractOptions.DirNames(true);
        zip->ExtractOptions.OverWrite(true);
        filesArg(*zip, "*.*");
        // With 3000 files, zip -r also stores tree and its 30 subfolders, giving 3031 entries. The
        // pattern has to match the folder names without a dot as well for the counts to agree.
        const uint32_t entries = zip->FilesCount();  // files and folders
        const bool ok = zip->Extract() && zip->FilesOperated() == entries;
        if (!ok) std::fprintf(stderr, "extract: %u of %u entries\n", zip->FilesOperated(), entries);
        engineExtract.push_back(ok ? seconds(start) : -1);
        peakExtract = std::max(peakExtract, peakMb());
        // The next round's relative "tree" depends on this working folder, so it is set again
        // after each extraction.
        fs::current_path(folder);
    }
    const char* names[] = {"add -6", "add -9"};
    for (int l = 0; l < 2; ++l)
        std::printf("%s: zip %.3f s, engine %.3f s, ratio %.2f\n", names[l], median(zipTime[l]),
                    median(engineAdd[l]), median(engineAdd[l]) / median(zipTime[l]));
    std::printf("extract: unzip %.3f s, engine %.3f s, ratio %.2f\n", median(unzipTime),
                median(engineExtract), median(engineExtract) / median(unzipTime));
    std::printf("peak memory: add %.1f MB, extract %.1f MB (%.1f MB before); %llu progress calls\n",
                peakAdd, peakExtract, baseline, (unsigned long long)owner->calls);
    // The medians are printed before this check, so a report can include failed runs. Returning
    // here skips the cleanup and leaves the tree and archives in place.
    for (const auto* v :
         {&zipTime[0], &zipTime[1], &engineAdd[0], &engineAdd[1], &unzipTime, &engineExtract})
        if (std::count(v->begin(), v->end(), -1.0)) {
            std::fprintf(stderr, "a run failed\n");
            return 1;
        }
    // Leaves the folder before removing it, since it is still the working folder.
    fs::current_path("/");
    fs::remove_all(folder);
    return 0;
}
