// Grovik's commands-file run exporting every row of a generated 10-field
// DBF (1,000,000 rows, and 100,000 to show that memory stays flat) to CSV and
// to TXT+CSV+XML, against `dbview -b -t` on the same file; and the CSV export
// through the query engine (`WHERE ID > 0`) of 1,000,000 F(20,8) numbers of
// 18-19 significant digits against the same of 15 digits.  Each run is a
// process of its own; peak_rss_mb is that process's peak resident memory.
//   ZORV_BENCH_DIR  folder for the generated tables (default /tmp/zorv_grovik_bench)

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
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

// NUMS.DBF of `rows` rows: ID N(8,0) and F8 F(20,8), the numbers of 18 or 19
// significant digits when `wide`, else of 15; written once per folder.
fs::path numbersTable(long rows, bool wide) {
    const fs::path dir = benchDir() / ((wide ? "wide" : "narrow") + std::to_string(rows));
    const fs::path file = dir / "NUMS.DBF";
    if (fs::exists(file)) return file;
    fs::create_directories(dir);
    std::ofstream out(file, std::ios::binary);
    auto le = [&out](unsigned long v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.put(static_cast<char>(v >> (8 * i) & 0xFF));
    };
    out.put(0x03).put(126).put(1).put(1);
    le(static_cast<unsigned long>(rows), 4);
    le(32 + 2 * 32 + 1, 2);
    le(1 + 8 + 20, 2);
    out << std::string(20, '\0');
    const struct {
        const char* name;
        char type;
        int length, decimals;
    } fields[] = {{"ID", 'N', 8, 0}, {"F8", 'F', 20, 8}};
    for (const auto& f : fields) {
        std::string d(32, '\0');
        d.replace(0, std::string(f.name).size(), f.name);
        d[11] = f.type;
        d[16] = static_cast<char>(f.length);
        d[17] = static_cast<char>(f.decimals);
        out << d;
    }
    out.put('\r');
    char record[64];
    for (long id = 1; id <= rows; ++id) {
        // 10 or 11 whole digits and 8 decimals, or 7 and 8
        const long whole = wide ? (id % 2 ? 10000000000L : 1000000000L) + id * 7919 % 900000000L
                                : 1000000 + id * 7919 % 9000000;
        std::snprintf(record, sizeof record, " %8ld%11ld.%08ld", id, whole,
                      id * 104729 % 100000000);
        out.write(record, 29);
    }
    out.put(0x1A);
    return out ? file : fs::path();
}

// Runs Grovik's commands file in the folder of `file`: `select` exported to
// CSV, and to TXT and XML too when `all`.
void runCommands(benchmark::State& state, const fs::path& file, const std::string& select,
                 bool all) {
    if (file.empty()) {
        state.SkipWithError("the table could not be written");
        return;
    }
    const fs::path dir = file.parent_path();
    const fs::path commands = dir / "Grovik_commands.XML";
    std::ofstream(commands) << "<ASKTODOCOMMANDS>F</ASKTODOCOMMANDS><FILENM>" << file.string()
                            << "</FILENM><SQLSELECT>" << select << "</SQLSELECT>"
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
}

void runGrovik(benchmark::State& state, bool all) {
    runCommands(state, table(state.range(0)), "SELECT * FROM BENCH", all);
    state.counters["rows"] = static_cast<double>(state.range(0));
}

void BM_GrovikCsv(benchmark::State& state) {
    runGrovik(state, false);
}

void BM_GrovikTxtCsvXml(benchmark::State& state) {
    runGrovik(state, true);
}

// Arg 0: numbers of 15 significant digits; 1: of 18 and 19.
void BM_GrovikEngineNumbersCsv(benchmark::State& state) {
    const long rows = 1000000;
    runCommands(state, numbersTable(rows, state.range(0) != 0), "SELECT * FROM NUMS WHERE ID > 0",
                false);
    state.counters["rows"] = static_cast<double>(rows);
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

BENCHMARK(BM_GrovikEngineNumbersCsv)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

BENCHMARK_MAIN();
