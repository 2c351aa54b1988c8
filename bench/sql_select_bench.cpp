// Streams SELECT * over a generated 1,000,000-row, 10-field dBASE table
// through SQLSelect, turning every value into text, and times it against
// `dbview -b -t` and `cat` of the same file.  Reports the ratios and the
// peak memory above the start.
//
// Usage: sql_select_bench [folder] [rows]   (the table is written once into folder)

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/runtime/date.h"
#include "platform/runtime/numbers.h"
#include "platform/sql/sql_connection.h"
#include "platform/sql/sql_select.h"

// The run has three stages around one file, BENCH.DBF: writeTable creates it if absent,
// timeProgram runs two outside programs over it as child processes, and main then reads it in this
// process through one connection and one select. Each stage that is timed yields a Timing of wall
// and CPU seconds, from the children's usage for the programs and from this process's own usage
// for the select. Memory comes from /proc/self/status, so the children do not count in it. The
// exit code is 1 when connecting or selecting fails and 2 when the rows read differ from the rows
// asked for.
extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

// One column of the generated table; writeTable turns each into a 32-byte descriptor in the
// header.
struct FieldSpec {
    const char* name;
    char type;
    int length;
    int decimals;
};

// The order and widths are repeated by the put and putRight calls in writeTable, so a change to a
// column needs the matching change there. The lengths add up to 117, which with the flag byte
// gives records of 118 bytes.
const FieldSpec fields[] = {{"NAME", 'C', 20, 0},  {"CITY", 'C', 15, 0},   {"CODE", 'C', 5, 0},
                            {"NOTE", 'C', 30, 0},  {"AMOUNT", 'N', 12, 2}, {"QTY", 'N', 8, 0},
                            {"PRICE", 'N', 10, 3}, {"BORN", 'D', 8, 0},    {"HIRED", 'D', 8, 0},
                            {"ACTIVE", 'L', 1, 0}};

// Overwrites bytes in place, lowest first, so s must already reach at + bytes. 1,000,000 is
// 0x000F4240 and is stored as 40 42 0F 00.
void putLe(std::string& s, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A dBASE III table written straight from bytes, one record at a time.
void writeTable(const std::string& path, uint32_t rows) {
    const int n = sizeof fields / sizeof fields[0];
    // Starts at 1 for the deletion flag that precedes the fields of a record.
    int recLen = 1;
    for (const auto& f : fields) recLen += f.length;
    // The file header, one descriptor per field and the terminator byte: 353 bytes for ten fields.
    // The zero fill also ends the field names, which are copied without their terminator.
    std::string header(32 + 32 * n + 1, '\0');
    header[0] = 0x03;
    header[1] = 126, header[2] = 12, header[3] = 16;
    putLe(header, 4, rows, 4);
    putLe(header, 8, static_cast<uint32_t>(header.size()), 2);
    putLe(header, 10, static_cast<uint32_t>(recLen), 2);
    header[29] = 0x57;  // Windows-1252
    for (int i = 0; i < n; ++i) {
        std::memcpy(&header[32 + 32 * i], fields[i].name, std::strlen(fields[i].name));
        header[32 + 32 * i + 11] = fields[i].type;
        header[32 + 32 * i + 16] = static_cast<char>(fields[i].length);
        header[32 + 32 * i + 17] = static_cast<char>(fields[i].decimals);
    }
    header.back() = 0x0D;
    std::ofstream out(path, std::ios::binary);
    out << header;
    const char* cities[] = {"Amsterdam", "Utrecht", "M\xFCnchen", "S\xE3o Paulo", "Li\xE8ge"};
    std::string rec(recLen, ' ');
    char buf[64];
    for (uint32_t r = 1; r <= rows; ++r) {
        std::fill(rec.begin(), rec.end(), ' ');
        // Byte 0 stays a space, which marks the record as not deleted.
        size_t at = 1;
        // Left-aligned and cut to the field; the spaces already in rec are the padding. The name
        // of record 1,000,000 comes to 21 bytes, so its last digit is dropped.
        auto put = [&](const char* text, int len) {
            const size_t l = std::min<size_t>(std::strlen(text), len);
            std::memcpy(&rec[at], text, l);
            at += len;
        };
        // Right-aligned without a cut, so the text must fit or the copy would start before the
        // field. The largest amount, 124998.75, takes 9 of its 12 bytes.
        auto putRight = [&](const char* text, int len) {
            const size_t l = std::strlen(text);
            std::memcpy(&rec[at + len - l], text, l);
            at += len;
        };
        std::snprintf(buf, sizeof buf, "Caf\xE9 customer %u", r);
        put(buf, 20);
        put(cities[r % 5], 15);
        std::snprintf(buf, sizeof buf, "C%04u", r % 10000);
        put(buf, 5);
        put(r % 7 ? "A note with some words in it" : "", 30);
        std::snprintf(buf, sizeof buf, "%.2f", (r % 100000) * 1.25);
        putRight(buf, 12);
        std::snprintf(buf, sizeof buf, "%u", r % 1000);
        putRight(buf, 8);
        std::snprintf(buf, sizeof buf, "%.3f", (r % 977) / 7.0);
        putRight(buf, 10);
        // Days stop at 28, so the date exists in whichever month comes up; record 1 gets 19510202.
        std::snprintf(buf, sizeof buf, "%04u%02u%02u", 1950 + r % 50, 1 + r % 12, 1 + r % 28);
        put(buf, 8);
        if (r % 11) {
            std::snprintf(buf, sizeof buf, "%04u%02u%02u", 2000 + r % 20, 1 + r % 12, 1 + r % 28);
            put(buf, 8);
        } else {
            at += 8;  // blank date
        }
        put(r % 2 ? "T" : "F", 1);
        out.write(rec.data(), recLen);
    }
    // The end-of-file mark of the dBASE format.
    out.put(0x1A);
}

// CPU seconds (user + system) of this process or of its ended children.
double cpuSeconds(int who) {
    rusage u{};
    getrusage(who, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Timing {
    double wall = -1;
    double cpu = -1;
};

// Wall and CPU seconds that a program takes with its output sent to /dev/null.
Timing timeProgram(std::vector<std::string> argv) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> args;
    for (auto& a : argv) args.push_back(a.data());
    args.push_back(nullptr);
    const auto start = Clock::now();
    // A child's usage is added to RUSAGE_CHILDREN only once it has been waited for, so the second
    // reading has to come after waitpid.
    const double cpuBefore = cpuSeconds(RUSAGE_CHILDREN);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return {};
    }
    int status = 0;
    waitpid(pid, &status, 0);
    posix_spawn_file_actions_destroy(&actions);
    // A program that fails keeps the -1 defaults of Timing, and the ratio in main then comes out
    // as -1.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {};
    return {std::chrono::duration<double>(Clock::now() - start).count(),
            cpuSeconds(RUSAGE_CHILDREN) - cpuBefore};
}

// A line of /proc/self/status in kB ("VmRSS", "VmHWM").
long statusKb(const char* key) {
    // The key works with or without its colon: the one character skipped after it is the tab or
    // the colon. strtol then passes over the blanks and stops before "kB".
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::strtol(line.c_str() + std::strlen(key) + 1, nullptr, 10);
    return -1;
}

// A value as text: numbers right-aligned in the field's length with its
// decimals, dates in the date pattern, logic as T or F, NULL as "".
void toText(const zorv::Value& v, const zorv::sql::ResultColumn& c, std::string& text) {
    if (v.isString()) {
        text = v.asString();
    } else if (v.isNumber()) {
        text = zorv::Str(v.asNumber(), c.length, c.decimals);
    } else if (v.isLogic()) {
        text = v.asLogic() ? "T" : "F";
    } else if (v.isDate()) {
        text = zorv::DToC(v.asDate());
    } else {
        text.clear();
    }
}

}  // namespace

int main(int argc, char** argv) {
    const std::filesystem::path folder = argc > 1 ? argv[1] : "/tmp/zorv-sql-bench";
    const uint32_t rows =
        argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 1000000;
    std::filesystem::create_directories(folder);
    const std::string table = (folder / "BENCH.DBF").string();
    // A table left by an earlier run is reused as it is, so the rows argument must match the one
    // it was written with for the final count check to pass.
    if (!std::filesystem::exists(table)) writeTable(table, rows);
    const long startKb = statusKb("VmRSS:");

    const Timing cat = timeProgram({"cat", table});
    const Timing dbview = timeProgram({"dbview", "-b", "-t", table});

    // Connecting and preparing the select fall inside the timed span, as program startup does for
    // the children.
    const auto start = Clock::now();
    const double cpuStart = cpuSeconds(RUSAGE_SELF);
    zorv::SQLConnection conn;
    if (!conn.DriverConnect(nullptr, 3, "Driver=Microsoft dBASE Driver (*.dbf);Dbq=" + table)) {
        std::fprintf(stderr, "connect: %s\n", conn.status().description().c_str());
        return 1;
    }
    zorv::SQLSelect s("SELECT * FROM BENCH", conn);
    if (s.numResultColumns() <= 0) {
        std::fprintf(stderr, "select: %s\n", s.status().description().c_str());
        return 1;
    }
    const auto& st = s.structure();
    size_t bytes = 0, count = 0;
    std::string text;
    for (; !s.eof(); s.skip(), ++count) {
        for (int i = 1; i <= s.numResultColumns(); ++i) {
            const zorv::Value v = s.getData(i);
            if (v.isString()) {
                bytes += v.asString().size();  // already text
                continue;
            }
            // getData counts columns from 1, while the structure is indexed from 0.
            toText(v, st[i - 1], text);
            bytes += text.size();
        }
    }
    const Timing select{std::chrono::duration<double>(Clock::now() - start).count(),
                        cpuSeconds(RUSAGE_SELF) - cpuStart};
    // VmHWM is the highest resident size in the whole life of the process, not just during the
    // loop.
    const long peakKb = statusKb("VmHWM:");

    std::printf("rows %zu, text bytes %zu, file %.1f MB\n", count, bytes,
                std::filesystem::file_size(table) / 1048576.0);
    auto ratio = [](double a, double b) { return b > 0 ? a / b : -1.0; };
    std::printf("%-14s %8s %8s\n", "", "wall s", "cpu s");
    std::printf("%-14s %8.3f %8.3f\n", "SQLSelect", select.wall, select.cpu);
    std::printf("%-14s %8.3f %8.3f   ratio SQLSelect/dbview: wall %.2f, cpu %.2f\n", "dbview -b -t",
                dbview.wall, dbview.cpu, ratio(select.wall, dbview.wall),
                ratio(select.cpu, dbview.cpu));
    std::printf("%-14s %8.3f %8.3f   ratio SQLSelect/cat: wall %.1f\n", "cat", cat.wall, cat.cpu,
                ratio(select.wall, cat.wall));
    std::printf("memory: start %ld kB, peak %ld kB, peak above start %.1f MB\n", startKb, peakKb,
                (peakKb - startKb) / 1024.0);
    return count == rows ? 0 : 2;
}
