// The DBF browse window (offscreen) on a large and a small table of the same
// fields, in one run; the small table is the baseline.  Per order (natural,
// an NTX order on NAAM, a filter passing one record in ten) it times:
//   open     the window built, shown and its first screen painted
//   bottom   GoBottom, painted
//   pages    200 PageDowns (the key table's command) from the top, each painted
//   jump     the scroll bar set to its middle, painted
// and prints each time, the ratio (large / small) per step and the peak
// memory of each run.  Every run is a process of its own, so each peak is
// its own.  Then full walks in the NTX order from the top to the end, by
// Skip(1) and by Skip(25) (the window's PageDown), on each table opened
// shared (as the window opens a file) beside the same walk opened
// exclusive, the baseline, in wall and CPU time; and the system calls per
// Skip(1) of each walk on the large table, as strace counts them.
//
// Usage: dbf_browse_bench <folder> [large=1000000] [small=1000] [runs=3] [walks]
// (the tables are written into folder and removed afterwards; "walks" runs
// the walks alone, without the window).  Pin it to one
// core (taskset -c N): on a virtual machine a walk whose process moves between
// cores can take half as long again.

#include <QApplication>
#include <QScrollBar>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "bench/bench_process.h"
#include "lib/dbf/db_server.h"
#include "lib/dbf/dbf_browser.h"
#include "lib/dbf/frm_browse_data.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

struct FieldSpec {
    const char* name;
    char type;
    int length;
    int decimals;
};

const FieldSpec kFields[] = {{"NR", 'N', 7, 0},      {"NAAM", 'C', 12, 0}, {"BEDRAG", 'N', 9, 2},
                             {"PLAATS", 'C', 15, 0}, {"DATUM", 'D', 8, 0}, {"OK", 'L', 1, 0}};
constexpr int kFieldCount = sizeof kFields / sizeof kFields[0];
const char* const kFilter = "NR % 10 = 3";
const char* const kSteps[] = {"open", "bottom", "pages", "jump"};

uint32_t mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

void putLe(std::string& s, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s[at + size_t(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A dBASE III table written straight from bytes; each record made from its number.
bool writeTable(const fs::path& path, uint32_t rows) {
    int recLen = 1;
    for (const auto& f : kFields) recLen += f.length;
    std::string header(32 + 32 * kFieldCount + 1, '\0');
    header[0] = 0x03;
    header[1] = 125, header[2] = 1, header[3] = 1;
    putLe(header, 4, rows, 4);
    putLe(header, 8, static_cast<uint32_t>(header.size()), 2);
    putLe(header, 10, static_cast<uint32_t>(recLen), 2);
    for (int i = 0; i < kFieldCount; ++i) {
        std::memcpy(&header[size_t(32 + 32 * i)], kFields[i].name, std::strlen(kFields[i].name));
        header[size_t(32 + 32 * i + 11)] = kFields[i].type;
        header[size_t(32 + 32 * i + 16)] = static_cast<char>(kFields[i].length);
        header[size_t(32 + 32 * i + 17)] = static_cast<char>(kFields[i].decimals);
    }
    header.back() = 0x0D;
    std::ofstream out(path, std::ios::binary);
    out << header;
    static const char* const places[] = {"Amsterdam", "Utrecht", "Groningen", "Zwolle", "Delft"};
    std::string rec(size_t(recLen), ' ');
    char buf[128];
    for (uint32_t r = 1; r <= rows; ++r) {
        const uint32_t h = mix(r);
        std::snprintf(buf, sizeof buf, "%7u%c%c%010u%9.2f%-15s%04u%02u%02u%c", r, 'A' + h % 26,
                      'a' + (h >> 5) % 26, mix(h) % 1000000000u, double(h % 1000000) / 100.0,
                      places[h % 5], 1950 + h % 70, 1 + (h >> 3) % 12, 1 + (h >> 7) % 28,
                      h & 1 ? 'T' : 'F');
        std::memcpy(&rec[1], buf, size_t(recLen - 1));
        out.write(rec.data(), std::streamsize(rec.size()));
    }
    out.put('\x1A');
    return bool(out);
}

double peakMb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    return -1;
}

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// Child: builds the NTX on NAAM.
int buildIndex(const std::string& table, const std::string& ntx) {
    zorv::DbServer s;
    if (!s.open(zorv::pathToUtf8(table), zorv::DbfTable::OpenMode::Exclusive).ok()) return 1;
    return s.CreateIndex(ntx, "NAAM") && s.close().ok() ? 0 : 1;
}

// Counts the paint events of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
};

// Child: one window on one table in one order; prints the step times and its peak.
int runWindow(int argc, char** argv) {
    const std::string table = argv[2], how = argv[3], ntx = argc > 4 ? argv[4] : "";
    QApplication app(argc, argv);
    auto server = std::make_shared<zorv::DbServer>();
    if (!server->open(zorv::pathToUtf8(table), zorv::DbfTable::OpenMode::Shared).ok()) return 1;
    if (how == "index" && !server->SetIndex(ntx)) return 1;
    if (how == "filter" && !server->SetFilter(kFilter)) return 1;
    server->goTop();
    double t[4];

    auto start = Clock::now();
    zorv::frmBrowseData w(zorv::WindowPtr(), server);
    w.resize(800, 600);
    zorv::DbfBrowser* grid = w.Browser();
    PaintCounter counter;
    grid->viewport()->installEventFilter(&counter);
    w.show();
    // The first screen: until the grid has painted (the window shows once exposed).
    while (counter.paints == 0 && msSince(start) < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    t[0] = msSince(start);
    if (counter.paints == 0 || grid->shownRecords().empty()) return 1;

    start = Clock::now();
    w.GoBottom();
    grid->viewport()->repaint();
    t[1] = msSince(start);

    w.GoTop();
    grid->viewport()->repaint();
    start = Clock::now();
    for (int i = 0; i < 200; ++i) {
        w.SkipNextMeerdere();  // the key table's PageDown
        grid->viewport()->repaint();
    }
    t[2] = msSince(start);
    const uint32_t afterPages = server->recNo();

    QScrollBar* bar = grid->verticalScrollBar();
    start = Clock::now();
    bar->setValue(bar->maximum() / 2);
    grid->viewport()->repaint();
    t[3] = msSince(start);

    std::printf("%.3f %.3f %.3f %.3f %.2f %u %u %d\n", t[0], t[1], t[2], t[3], peakMb(),
                unsigned(afterPages), unsigned(server->recNo()), counter.paints);
    return 0;
}

double cpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

// Child: walks the table in its NTX order `step` records at a time, to the
// end or for `most` stops; prints the wall and CPU ms and the records stood on.
int runWalk(const std::string& table, const std::string& ntx, bool shared, int step,
            unsigned most) {
    zorv::DbServer s;
    if (!s.open(zorv::pathToUtf8(table),
                shared ? zorv::DbfTable::OpenMode::Shared : zorv::DbfTable::OpenMode::Exclusive)
             .ok() ||
        !s.SetIndex(ntx))
        return 1;
    const auto start = Clock::now();
    const double cpu = cpuMs();
    unsigned records = 0;
    for (s.goTop(); !s.eof() && records < most; s.skip(step)) ++records;
    std::printf("%.3f %.3f %u\n", msSince(start), cpuMs() - cpu, records);
    return 0;
}

// The system calls of a walk child as strace counts them; -1 when it cannot.
long syscallsOf(const std::string& self, const fs::path& folder,
                const std::vector<std::string>& walkArgs) {
    if (!fs::exists("/usr/bin/strace")) return -1;
    const fs::path counts = folder / "strace.txt";
    std::vector<std::string> argv = {"/usr/bin/strace", "-c", "-o", counts.string(), self};
    argv.insert(argv.end(), walkArgs.begin(), walkArgs.end());
    if (zorv::bench::runProcess(argv, folder) < 0) return -1;
    std::ifstream in(counts);
    std::string line, last;
    while (std::getline(in, line))
        if (line.find("total") != std::string::npos) last = line;
    // "100.00    0.123456     1     234567     12 total": the calls are the
    // fourth column.
    std::istringstream fields(last);
    std::string pct, secs, usecs;
    long calls = -1;
    fields >> pct >> secs >> usecs >> calls;
    return calls;
}

// One walk of each mode.
struct Walks {
    double ms[2] = {1e300, 1e300};   // best of the runs: shared, exclusive
    double cpu[2] = {1e300, 1e300};  // CPU ms, best of the runs
    unsigned stops[2] = {0, 0};
    bool ok = false;
};

// The shared and the exclusive walk run in turns, so that both meet the
// same load of the machine.
Walks measureWalks(const std::string& self, const fs::path& folder, const std::string& table,
                   const std::string& ntx, int step, int runs) {
    Walks w;
    const fs::path out = folder / "walk.txt";
    for (int i = 0; i < runs; ++i) {
        for (int m = 0; m < 2; ++m) {
            if (zorv::bench::runProcess({self, "--walk", table, ntx,
                                         m == 0 ? "shared" : "exclusive", std::to_string(step)},
                                        folder, out) < 0)
                return w;
            std::ifstream in(out);
            double ms = 0, cpu = 0;
            if (!(in >> ms >> cpu >> w.stops[m])) return w;
            w.ms[m] = std::min(w.ms[m], ms);
            w.cpu[m] = std::min(w.cpu[m], cpu);
        }
    }
    w.ok = true;
    return w;
}

struct Result {
    double ms[4] = {1e300, 1e300, 1e300, 1e300};  // best of the runs
    double peak = 0;                              // largest of the runs
    unsigned pages = 0, jump = 0;                 // record after the page downs, the jump
    int paints = 0;                               // of the grid, in the last run
    bool ok = false;
};

Result measure(const std::string& self, const fs::path& folder, const std::string& table,
               const std::string& how, const std::string& ntx, int runs) {
    Result r;
    const fs::path out = folder / "run.txt";
    for (int i = 0; i < runs; ++i) {
        std::vector<std::string> argv = {self, "--window", table, how};
        if (how == "index") argv.push_back(ntx);
        if (zorv::bench::runProcess(argv, folder, out) < 0) return r;
        std::ifstream in(out);
        double ms[4], peak;
        if (!(in >> ms[0] >> ms[1] >> ms[2] >> ms[3] >> peak >> r.pages >> r.jump >> r.paints))
            return r;
        for (int s = 0; s < 4; ++s) r.ms[s] = std::min(r.ms[s], ms[s]);
        r.peak = std::max(r.peak, peak);
    }
    r.ok = true;
    return r;
}

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    if (argc >= 4 && std::strcmp(argv[1], "--index") == 0) return buildIndex(argv[2], argv[3]);
    if (argc >= 4 && std::strcmp(argv[1], "--window") == 0) return runWindow(argc, argv);
    if (argc >= 6 && std::strcmp(argv[1], "--walk") == 0)
        return runWalk(argv[2], argv[3], std::strcmp(argv[4], "shared") == 0,
                       std::max(1, std::atoi(argv[5])),
                       argc > 6 ? unsigned(std::strtoul(argv[6], nullptr, 10)) : ~0u);
    if (argc < 2) {
        std::fprintf(stderr, "usage: dbf_browse_bench <folder> [large] [small] [runs]\n");
        return 2;
    }
    const fs::path folder = fs::absolute(fs::path(argv[1]) / "dbf_browse_bench");
    const uint32_t large = argc > 2 ? uint32_t(std::strtoul(argv[2], nullptr, 10)) : 1000000;
    const uint32_t small = argc > 3 ? uint32_t(std::strtoul(argv[3], nullptr, 10)) : 1000;
    const int runs = argc > 4 ? std::max(1, std::atoi(argv[4])) : 3;
    const bool walksOnly = argc > 5 && std::strcmp(argv[5], "walks") == 0;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    fs::remove_all(folder);
    fs::create_directories(folder);

    int rc = 0;
    std::map<uint32_t, std::string> tables, indexes;
    for (const uint32_t rows : {large, small}) {
        tables[rows] = (folder / ("T" + std::to_string(rows) + ".DBF")).string();
        indexes[rows] = (folder / ("T" + std::to_string(rows) + ".NTX")).string();
        const auto start = Clock::now();
        if (!writeTable(tables[rows], rows) ||
            zorv::bench::runProcess({self, "--index", tables[rows], indexes[rows]}, folder) < 0) {
            std::fprintf(stderr, "could not make the %u-record table\n", rows);
            fs::remove_all(folder);
            return 1;
        }
        std::printf("table of %u records and its index made in %.1f s\n", rows,
                    msSince(start) / 1000.0);
    }
    std::printf("best of %d runs per line; window 800 x 600; filter %s\n\n", runs, kFilter);
    std::printf("%-8s %-7s %12s %12s %7s   %9s %9s %7s\n", "order", "step", "ms large", "ms small",
                "ratio", "MB large", "MB small", "diff");
    for (const std::string how : {"natural", "index", "filter"}) {
        if (walksOnly) break;
        const Result big = measure(self, folder, tables[large], how, indexes[large], runs);
        const Result base = measure(self, folder, tables[small], how, indexes[small], runs);
        if (!big.ok || !base.ok) {
            std::printf("%-8s the window run failed\n", how.c_str());
            rc = 1;
            continue;
        }
        for (int s = 0; s < 4; ++s) {
            const double ratio = big.ms[s] / base.ms[s];
            std::printf("%-8s %-7s %12.3f %12.3f %7.2f%s", how.c_str(), kSteps[s], big.ms[s],
                        base.ms[s], ratio, ratio <= 1.5 ? " " : "*");
            if (s == 0)
                std::printf("  %9.1f %9.1f %+7.1f%s", big.peak, base.peak, big.peak - base.peak,
                            big.peak - base.peak <= 16 ? "" : "*");
            std::printf("\n");
        }
        std::printf(
            "%-8s record after the page downs %u / %u, after the jump %u / %u; "
            "grid paints %d / %d\n",
            how.c_str(), big.pages, base.pages, big.jump, base.jump, big.paints, base.paints);
    }
    std::printf("\n%-10s %-8s %12s %12s %7s %12s %12s %7s\n", "walk", "by", "ms shared",
                "ms exclusive", "ratio", "cpu shared", "cpu excl.", "ratio");
    for (const int step : {1, 25}) {
        for (const uint32_t rows : {large, small}) {
            const unsigned stops = (rows + unsigned(step) - 1) / unsigned(step);
            const Walks w = measureWalks(self, folder, tables[rows], indexes[rows], step, runs);
            if (!w.ok || w.stops[0] != stops || w.stops[1] != stops) {
                std::printf("%-10u %-8d the walk failed (%u / %u of %u stops)\n", rows, step,
                            w.stops[0], w.stops[1], stops);
                rc = 1;
                continue;
            }
            const double ratio = w.ms[0] / w.ms[1], cpuRatio = w.cpu[0] / w.cpu[1];
            std::printf("%-10u %-8d %12.1f %12.1f %7.2f%s %12.1f %12.1f %7.2f%s\n", rows, step,
                        w.ms[0], w.ms[1], ratio, ratio <= 1.5 ? " " : "*", w.cpu[0], w.cpu[1],
                        cpuRatio, cpuRatio <= 1.7 ? "" : "*");
        }
    }
    // System calls per Skip(1): a walk of all stops less one of a single stop
    // (the open and the index), per step.
    std::printf("\n%-10s %-10s %14s\n", "walk", "opened", "calls / Skip(1)");
    for (const char* mode : {"shared", "exclusive"}) {
        const long all =
            syscallsOf(self, folder, {"--walk", tables[large], indexes[large], mode, "1"});
        const long one =
            syscallsOf(self, folder, {"--walk", tables[large], indexes[large], mode, "1", "1"});
        if (all < 0 || one < 0) {
            std::printf("%-10u %-10s not counted (no strace)\n", large, mode);
            continue;
        }
        std::printf("%-10u %-10s %14.2f\n", large, mode, double(all - one) / double(large - 1));
    }
    std::printf("\n* goal missed (wall ratio <= 1.5, CPU ratio <= 1.7, memory within 16 MB)\n");
    fs::remove_all(folder);
    return rc;
}
