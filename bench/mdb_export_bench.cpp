// The export of an Access table: Grovik's commands-file run writing every row
// of a table of a real database to CSV (a process per run), and the same
// SELECT * read in this process through SQLSelect with every value as text.
//   ZORV_BENCH_MDB        the database (default ../shared/fixtures/mdb/nwind.mdb)
//   ZORV_BENCH_MDB_TABLE  the table (default "Order Details", the one with the most rows)
//   ZORV_BENCH_DIR        folder for the copy of the database and the export files

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_process.h"
#include "platform/sql/sql_connection.h"
#include "platform/sql/sql_select.h"

namespace fs = std::filesystem;

namespace {

std::string envOr(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

fs::path buildDir() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path();
}

// A copy of the database in the bench folder, so the export files land there.
fs::path database() {
    const fs::path source = envOr(
        "ZORV_BENCH_MDB",
        envOr("ZORV_SHARED_FIXTURES", ZORV_SOURCE_DIR "/../shared/fixtures") + "/mdb/nwind.mdb");
    const fs::path dir = fs::path(envOr("ZORV_BENCH_DIR", "/tmp/zorv_mdb_bench"));
    std::error_code ec;
    fs::create_directories(dir, ec);
    const fs::path copy = dir / source.filename();
    fs::copy_file(source, copy, fs::copy_options::overwrite_existing, ec);
    return ec ? fs::path() : copy;
}

std::string table() {
    return envOr("ZORV_BENCH_MDB_TABLE", "Order Details");
}

void BM_GrovikMdbCsv(benchmark::State& state) {
    const fs::path file = database();
    if (file.empty()) {
        state.SkipWithError("the database cannot be copied");
        return;
    }
    const fs::path commands = file.parent_path() / "Grovik_commands.XML";
    std::ofstream(commands) << "<ASKTODOCOMMANDS>F</ASKTODOCOMMANDS><FILENM>" << file.string()
                            << "</FILENM><SQLSELECT>SELECT * FROM [" << table()
                            << "]</SQLSELECT><EXPORTTXT>F</EXPORTTXT><EXPORTCSV>T</EXPORTCSV>"
                            << "<EXPORTXML>F</EXPORTXML><DOSQLSELECT>T</DOSQLSELECT>"
                            << "<CLOSEWINDOW>T</CLOSEWINDOW>";
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    const std::string grovik = (buildDir() / "app/Grovik").string();
    double peak = 0;
    for (auto _ : state) {
        peak = zorv::bench::runProcess({grovik, commands.string()}, file.parent_path());
        if (peak < 0) state.SkipWithError("Grovik failed");
    }
    state.counters["peak_rss_mb"] = peak;
}

void BM_SelectAllMdb(benchmark::State& state) {
    const fs::path file = database();
    zorv::SQLConnection conn;
    if (file.empty() ||
        !conn.DriverConnect(nullptr, 3,
                            "Driver=Microsoft Access Driver (*.mdb);Dbq=" + file.string())) {
        state.SkipWithError("the database cannot be opened");
        return;
    }
    size_t rows = 0, bytes = 0;
    for (auto _ : state) {
        zorv::SQLSelect s("SELECT * FROM [" + table() + "]", conn);
        for (; !s.eof(); s.skip(), ++rows)
            for (int i = 1; i <= s.numResultColumns(); ++i) bytes += s.getDataUtf8(i).size();
        if (s.status().failed()) state.SkipWithError(s.status().description().c_str());
    }
    state.counters["rows"] =
        benchmark::Counter(static_cast<double>(rows), benchmark::Counter::kIsRate);
    benchmark::DoNotOptimize(bytes);
}

}  // namespace

BENCHMARK(BM_GrovikMdbCsv)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_SelectAllMdb)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
