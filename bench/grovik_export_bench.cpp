// Grovik's commands-file run exporting every row of a generated 10-field
// DBF (1,000,000 rows, and 100,000 to show that memory stays flat) to CSV and
// to TXT+CSV+XML, against `dbview -b -t` on the same file.  Each run is a
// process of its own; peak_rss_mb is that process's peak resident memory.
//   ZORV_BENCH_DIR  folder for the generated tables (default /tmp/zorv_grovik_bench)

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "bench/bench_process.h"

namespace fs = std::filesystem;

namespace {

fs::path benchDir() {
    const char* d = std::getenv("ZORV_BENCH_DIR");
    return d ? fs::path(d) : fs::path("/tmp/zorv_grovik_bench");
}

fs::path buildDir() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path();
}

// The table of `rows` rows, written once per folder by the demo's table writer.
fs::path table(long rows) {
    const fs::path dir = benchDir() / std::to_string(rows);
    const fs::path file = dir / "BENCH.DBF";
    if (!fs::exists(file)) {
        fs::create_directories(dir);
        const fs::path writer = buildDir() / "tools/demo/zorv_make_dbf";
        if (zorv::bench::runProcess({writer.string(), file.string(), std::to_string(rows)}, dir,
                                    dir / "make.log") < 0)
            return {};
    }
    return file;
}

void runGrovik(benchmark::State& state, bool all) {
    const long rows = state.range(0);
    const fs::path file = table(rows);
    if (file.empty()) {
        state.SkipWithError("the table could not be written");
        return;
    }
    const fs::path dir = file.parent_path();
    const fs::path commands = dir / "Grovik_commands.XML";
    std::ofstream(commands) << "<ASKTODOCOMMANDS>F</ASKTODOCOMMANDS><FILENM>" << file.string()
                            << "</FILENM><SQLSELECT>SELECT * FROM BENCH</SQLSELECT>"
                            << "<EXPORTTXT>" << (all ? "T" : "F")
                            << "</EXPORTTXT><EXPORTCSV>T</EXPORTCSV>"
                            << "<EXPORTXML>" << (all ? "T" : "F") << "</EXPORTXML>"
                            << "<DOSQLSELECT>T</DOSQLSELECT><CLOSEWINDOW>T</CLOSEWINDOW>";
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string grovik = (buildDir() / "app/Grovik").string();
    double peak = 0;
    for (auto _ : state) {
        peak = zorv::bench::runProcess({grovik, commands.string()}, dir, dir / "grovik.out");
        if (peak < 0) state.SkipWithError("Grovik failed");
    }
    state.counters["peak_rss_mb"] = peak;
    state.counters["rows"] = static_cast<double>(rows);
}

void BM_GrovikCsv(benchmark::State& state) {
    runGrovik(state, false);
}

void BM_GrovikTxtCsvXml(benchmark::State& state) {
    runGrovik(state, true);
}

void BM_DbviewBrief(benchmark::State& state) {
    const fs::path file = table(state.range(0));
    if (file.empty()) {
        state.SkipWithError("the table could not be written");
        return;
    }
    double peak = 0;
    for (auto _ : state) {
        peak = zorv::bench::runProcess({"/usr/bin/dbview", "-b", "-t", file.string()},
                                       file.parent_path(), file.parent_path() / "dbview.out");
        if (peak < 0) state.SkipWithError("dbview failed");
    }
    state.counters["peak_rss_mb"] = peak;
}

}  // namespace

BENCHMARK(BM_DbviewBrief)
    ->Arg(1000000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_GrovikCsv)
    ->Arg(1000000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);
BENCHMARK(BM_GrovikTxtCsvXml)
    ->Arg(1000000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

BENCHMARK_MAIN();
