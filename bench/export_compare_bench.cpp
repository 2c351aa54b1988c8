// Grovik's commands-file export against the usual command-line converters,
// whole processes side by side: a 1,000,000-row dBASE table against
// `dbview -b -t`, the largest table of the Access fixture against
// `mdb-export`, a 65,000-row workbook against `xls2csv`, and the start-up of
// a 10-row run.  Runs alternate; each figure is the median of RUNS runs
// (default 9), with the peak resident memory of the process (the largest of
// the runs).
//   export_compare_bench [RUNS]
//   ZORV_BENCH_DIR   folder for the generated files (default: bench-data in the
//                    build folder); removed at the end unless ZORV_BENCH_KEEP=1
//   ZORV_BENCH_ROWS  rows of the large table (default 1000000)
//   ZORV_SHARED_FIXTURES  the fixtures folder holding mdb/nwind.mdb
//   ZORV_BENCH_GROVIK     the Grovik program to time (default: this build's)
//   ZORV_BENCH_BASELINE   another Grovik (e.g. an earlier build) timed beside it
//                         on the dBASE runs
//   ZORV_BENCH_ONLY_DBF=1 only the dBASE runs

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_process.h"

namespace fs = std::filesystem;

namespace {

struct Run {
    double seconds = -1;
    double peakMb = -1;
};

struct Contender {
    std::string label;
    std::vector<std::string> argv;
    fs::path dir;
    fs::path out;
    std::vector<Run> runs;
};

fs::path buildDir() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path();
}

std::string env(const char* name, const std::string& fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::string(v) : fallback;
}

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string a, b, c;
    in >> a >> b >> c;
    return a + " " + b + " " + c;
}

// The child's peak memory is taken by /usr/bin/time: a child spawned from
// this process would count this process's own pages in its peak.
Run timed(const Contender& c) {
    const fs::path peakFile = c.dir / "peak.txt";
    std::vector<std::string> argv = {"/usr/bin/time", "-q", "-f", "%M", "-o", peakFile.string()};
    argv.insert(argv.end(), c.argv.begin(), c.argv.end());
    const auto start = std::chrono::steady_clock::now();
    const bool ok = zorv::bench::runProcess(argv, c.dir, c.out) >= 0;
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    double kb = -1;
    std::ifstream(peakFile) >> kb;
    if (!ok || kb < 0) return {};
    return {took.count(), kb / 1024.0};
}

Run median(std::vector<Run> runs) {
    if (runs.empty()) return {};
    for (const Run& r : runs)
        if (r.seconds < 0) return {};
    std::sort(runs.begin(), runs.end(),
              [](const Run& a, const Run& b) { return a.seconds < b.seconds; });
    Run m = runs[runs.size() / 2];
    for (const Run& r : runs) m.peakMb = std::max(m.peakMb, r.peakMb);
    return m;
}

// `contenders`, and the baseline's run when a baseline program is named.
std::vector<Contender*> withBaseline(std::vector<Contender*> contenders, Contender& base,
                                     const std::string& baseline) {
    if (!baseline.empty()) contenders.push_back(&base);
    return contenders;
}

// The contenders run in turn, `runs` rounds.
void alternate(std::vector<Contender*> contenders, int runs) {
    for (int i = 0; i < runs; ++i)
        for (Contender* c : contenders) c->runs.push_back(timed(*c));
}

void report(const std::string& what, const Contender& grovik, const Contender* other,
            const std::string& goal) {
    const Run g = median(grovik.runs);
    std::printf("%-44s grovik %7.3f s %6.1f MB", what.c_str(), g.seconds, g.peakMb);
    if (other) {
        const Run o = median(other->runs);
        std::printf("  %-14s %7.3f s %6.1f MB  ratio %5.2f", other->label.c_str(), o.seconds,
                    o.peakMb, g.seconds > 0 && o.seconds > 0 ? g.seconds / o.seconds : -1.0);
    }
    std::printf("  (goal %s)\n", goal.c_str());
    std::fflush(stdout);
}

bool runTool(const std::vector<std::string>& argv, const fs::path& dir) {
    return zorv::bench::runProcess(argv, dir, dir / "tool.log") >= 0;
}

fs::path writeCommands(const fs::path& dir, const fs::path& data, const std::string& select,
                       bool all) {
    const fs::path commands = dir / "Grovik_commands.XML";
    std::ofstream(commands) << "<ASKTODOCOMMANDS>F</ASKTODOCOMMANDS><FILENM>" << data.string()
                            << "</FILENM><SQLSELECT>" << select << "</SQLSELECT>"
                            << "<EXPORTTXT>" << (all ? "T" : "F")
                            << "</EXPORTTXT><EXPORTCSV>T</EXPORTCSV>"
                            << "<EXPORTXML>" << (all ? "T" : "F")
                            << "</EXPORTXML><EXPORTOPEN>F</EXPORTOPEN>"
                            << "<DOSQLSELECT>T</DOSQLSELECT><CLOSEWINDOW>T</CLOSEWINDOW>";
    return commands;
}

Contender grovik(const fs::path& dir, const fs::path& data, const std::string& select, bool all,
                 const std::string& program = "") {
    fs::create_directories(dir);
    const fs::path commands = writeCommands(dir, data, select, all);
    const std::string run =
        program.empty() ? env("ZORV_BENCH_GROVIK", (buildDir() / "app/Grovik").string()) : program;
    return {"grovik", {run, commands.string()}, dir, dir / "grovik.out", {}};
}

fs::path makeDbf(const fs::path& dir, long rows) {
    fs::create_directories(dir);
    const fs::path file = dir / "BENCH.DBF";
    if (!fs::exists(file) && !runTool({(buildDir() / "tools/demo/zorv_make_dbf").string(),
                                       file.string(), std::to_string(rows)},
                                      dir))
        return {};
    return file;
}

// A workbook of one sheet "Data": a heading row, then `rows` rows of a text,
// a whole number, a decimal number and a date, written by xlwt.
fs::path makeWorkbook(const fs::path& dir, long rows) {
    fs::create_directories(dir);
    const fs::path script = dir / "make_xls.py", file = dir / "BOOK.xls";
    std::ofstream(script)
        << "import sys, datetime, xlwt\n"
           "wb = xlwt.Workbook()\n"
           "s = wb.add_sheet('Data')\n"
           "d = xlwt.easyxf(num_format_str='YYYY-MM-DD')\n"
           "for c, h in enumerate(['NAME', 'QTY', 'PRICE', 'DAY']): s.write(0, c, h)\n"
           "for r in range(1, int(sys.argv[2]) + 1):\n"
           "    s.write(r, 0, 'Item %d' % r)\n"
           "    s.write(r, 1, r % 1000)\n"
           "    s.write(r, 2, (r % 10000) / 100.0)\n"
           "    s.write(r, 3, datetime.date(2000, 1, 1) + datetime.timedelta(days=r % 9000), d)\n"
           "wb.save(sys.argv[1])\n";
    if (!runTool({"/usr/bin/python3", script.string(), file.string(), std::to_string(rows)}, dir))
        return {};
    return file;
}

}  // namespace

int main(int argc, char** argv) {
    const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 9;
    const long rows = std::strtol(env("ZORV_BENCH_ROWS", "1000000").c_str(), nullptr, 10);
    const fs::path root = env("ZORV_BENCH_DIR", (buildDir() / "bench-data").string());
    const fs::path fixtures = env("ZORV_SHARED_FIXTURES", "/work/shared/fixtures");
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::printf("runs %d, load average at start %s\n", runs, loadAverage().c_str());

    // 1. The large dBASE table, and a tenth of it for the memory's flatness.
    const fs::path big = makeDbf(root / "dbf", rows);
    const fs::path tenth = makeDbf(root / "dbf10", rows / 10);
    if (big.empty() || tenth.empty()) {
        std::fprintf(stderr, "the dBASE tables could not be written\n");
        return 1;
    }
    Contender csv = grovik(root / "dbf", big, "SELECT * FROM BENCH", false);
    Contender all = grovik(root / "dbf-all", big, "SELECT * FROM BENCH", true);
    Contender small = grovik(root / "dbf10", tenth, "SELECT * FROM BENCH", false);
    Contender dbview{"dbview -b -t",
                     {"/usr/bin/dbview", "-b", "-t", big.string()},
                     root / "dbf",
                     root / "dbf/dbview.out",
                     {}};
    const std::string baseline = env("ZORV_BENCH_BASELINE", "");
    Contender baseCsv = grovik(root / "dbf-base", big, "SELECT * FROM BENCH", false, baseline);
    Contender baseAll = grovik(root / "dbf-base-all", big, "SELECT * FROM BENCH", true, baseline);
    std::vector<Contender*> contenders = {&dbview, &csv, &all, &small};
    if (!baseline.empty()) contenders.insert(contenders.end(), {&baseCsv, &baseAll});
    alternate(contenders, runs);
    const std::string n = std::to_string(rows);
    report(n + "-row DBF, CSV", csv, &dbview, "ratio <= 0.5, <= 24 MB");
    report(n + "-row DBF, TXT+CSV+XML", all, &dbview, "ratio <= 1.0");
    report(std::to_string(rows / 10) + "-row DBF, CSV (memory flat)", small, nullptr,
           "peak as for the full table");
    if (!baseline.empty()) {
        report(n + "-row DBF, CSV, baseline", baseCsv, &dbview, "");
        report(n + "-row DBF, TXT+CSV+XML, baseline", baseAll, &dbview, "");
    }
    std::error_code ec;
    if (env("ZORV_BENCH_ONLY_DBF", "") == "1") {
        std::printf("load average at end %s\n", loadAverage().c_str());
        if (env("ZORV_BENCH_KEEP", "") != "1") fs::remove_all(root, ec);
        return 0;
    }

    // 2. The Access table with the most rows, from a copy beside its exports.
    const fs::path mdbDir = root / "mdb";
    fs::create_directories(mdbDir);
    const fs::path mdb = mdbDir / "nwind.mdb";
    fs::copy_file(fixtures / "mdb/nwind.mdb", mdb, fs::copy_options::overwrite_existing, ec);
    if (ec) {
        std::printf("Access: SKIPPED, %s not found (ZORV_SHARED_FIXTURES)\n",
                    (fixtures / "mdb/nwind.mdb").c_str());
    } else {
        Contender access = grovik(mdbDir, mdb, "SELECT * FROM [Order Details]", false);
        Contender baseAccess =
            grovik(root / "mdb-base", mdb, "SELECT * FROM [Order Details]", false, baseline);
        Contender mdbExport{"mdb-export",
                            {"/usr/bin/mdb-export", mdb.string(), "Order Details"},
                            mdbDir,
                            mdbDir / "mdb.out",
                            {}};
        alternate(withBaseline({&mdbExport, &access}, baseAccess, baseline), runs);
        report("Access [Order Details] (2155 rows), CSV", access, &mdbExport, "ratio <= 1.0");
        if (!baseline.empty())
            report("Access [Order Details], baseline", baseAccess, &mdbExport, "");
    }

    // 3. A 65,000-row workbook.
    const fs::path book = makeWorkbook(root / "xls", 65000);
    if (book.empty()) {
        std::printf("workbook: SKIPPED, /usr/bin/python3 with xlwt could not write it\n");
    } else {
        Contender sheet = grovik(root / "xls", book, "SELECT * FROM [Data$]", false);
        Contender baseSheet =
            grovik(root / "xls-base", book, "SELECT * FROM [Data$]", false, baseline);
        Contender xls2csv{"xls2csv",
                          {"/usr/bin/xls2csv", book.string()},
                          root / "xls",
                          root / "xls/xls2csv.out",
                          {}};
        alternate(withBaseline({&xls2csv, &sheet}, baseSheet, baseline), runs);
        report("65000-row workbook, CSV", sheet, &xls2csv, "ratio <= 1.0");
        if (!baseline.empty()) report("65000-row workbook, baseline", baseSheet, &xls2csv, "");
    }

    // 4. Start-up: a 10-row table.
    const fs::path tiny = makeDbf(root / "tiny", 10);
    Contender start = grovik(root / "tiny", tiny, "SELECT * FROM BENCH", false);
    Contender baseStart = grovik(root / "tiny-base", tiny, "SELECT * FROM BENCH", false, baseline);
    alternate(withBaseline({&start}, baseStart, baseline), runs);
    report("10-row DBF, CSV (start-up)", start, nullptr, "<= 0.1 s, <= 30 MB");
    if (!baseline.empty()) report("10-row DBF, CSV (start-up), baseline", baseStart, nullptr, "");

    std::printf("load average at end %s\n", loadAverage().c_str());
    if (env("ZORV_BENCH_KEEP", "") != "1") fs::remove_all(root, ec);
    return 0;
}
