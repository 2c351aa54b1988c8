// DBF tables ordered and searched through NTX index files against SQLite
// holding the same data in a file database (synchronous=OFF), in one run:
//   build   an index on NAAM (C 12)          vs CREATE INDEX
//   seek    100,000 existing keys, reading each record's fields
//                                            vs an indexed prepared SELECT
//   walk    every record in index order      vs SELECT ... ORDER BY naam
//   filter  GoTop/Skip through the records passing
//           BEDRAG > 5000 .AND. "7" $ NAAM   vs the same WHERE, stepped
// Prints each time, the ratio (ours / SQLite) and the peak memory of each
// phase above the memory at its start.
//
// Usage: dbf_index_bench <folder> [rows]   (files are written into folder and
// removed afterwards)

#include <sqlite3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/dbf/dbf_table.h"
#include "platform/runtime/value.h"

namespace {

// Keeps the sums of the read fields alive, so no read is optimised away.
volatile double g_sink = 0;

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

struct FieldSpec {
    const char* name;
    char type;
    int length;
    int decimals;
};

// The order here is the layout of the record. writeTable() puts the values in this same order, and
// the SQLite table has its columns in it too, so field 1 here is column 0 there. A changed length
// or position must be carried through to all of them.
const FieldSpec kFields[] = {{"NAAM", 'C', 12, 0},  {"BEDRAG", 'N', 9, 2},  {"PLAATS", 'C', 15, 0},
                             {"CODE", 'C', 5, 0},   {"OMSCHR", 'C', 30, 0}, {"AANTAL", 'N', 8, 0},
                             {"PRIJS", 'N', 10, 3}, {"DATUM", 'D', 8, 0},   {"GEBOREN", 'D', 8, 0},
                             {"ACTIEF", 'L', 1, 0}};
constexpr int kFieldCount = sizeof kFields / sizeof kFields[0];

// One record's values, made from its number alone.
struct Row {
    // Twelve characters, the width of NAAM, and the closing zero; code and the two dates are sized
    // the same way.
    char naam[13];
    double bedrag;
    const char* plaats;
    char code[6];
    const char* omschr;
    int aantal;
    double prijs;
    char datum[9];
    char geboren[9];
    bool actief;
};

// Scrambles a number by steps that can each be undone (shift-xor, multiplication by an odd number
// modulo 2^32), so different inputs give different results. Unsigned arithmetic wraps by
// definition, which makes the values the same in each run.
uint32_t mix(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Depends on nothing but r, so the DBF file, the SQLite table and the seek keys can each make the
// same row for themselves without keeping the data in memory.
Row rowOf(uint32_t r) {
    static const char* const places[] = {"Amsterdam", "Utrecht", "Groningen", "Li\xE8ge", "Zwolle"};
    Row row{};
    const uint32_t h = mix(r);
    // Names in an order unlike the record order, some of them shared.
    std::snprintf(row.naam, sizeof row.naam, "%c%c%09u", 'A' + h % 26, 'a' + (h >> 5) % 26,
                  mix(r % 900000 + 1) % 1000000000);
    // The signed cast comes before the subtraction, which would wrap in unsigned arithmetic. The
    // amounts run from -1000.00 to 9999.99, so at most eight characters go into the nine of
    // BEDRAG.
    row.bedrag = double(int64_t(h % 1100000) - 100000) / 100.0;
    row.plaats = places[r % 5];
    std::snprintf(row.code, sizeof row.code, "C%04u", r % 10000);
    // Each seventh record has an empty text, which becomes an all-blank field in the table.
    row.omschr = r % 7 ? "Een omschrijving met woorden" : "";
    row.aantal = int(r % 1000);
    row.prijs = (r % 977) / 7.0;
    // Days stop at 28, so that each month has them. Record 30 gives 2000 + 5, 1 + 6 and 1 + 2,
    // which is "20050703".
    std::snprintf(row.datum, sizeof row.datum, "%04u%02u%02u", 2000 + r % 25, 1 + r % 12,
                  1 + r % 28);
    std::snprintf(row.geboren, sizeof row.geboren, "%04u%02u%02u", 1950 + r % 50, 1 + h % 12,
                  1 + h % 28);
    row.actief = r % 2;
    return row;
}

// Lowest byte first, as the DBF header wants its numbers: 1000000 is 0x000F4240 and is stored as
// 40 42 0F 00. The string must already reach to at + bytes.
void putLe(std::string& s, size_t at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) s[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// A dBASE III table written straight from bytes.
bool writeTable(const std::string& path, uint32_t rows) {
    // One byte for the deletion mark, then the field widths: 1 + 106 = 107 bytes per record.
    int recLen = 1;
    for (const auto& f : kFields) recLen += f.length;
    // A 32-byte file header, 32 bytes per field and one terminator: 353 bytes for ten fields. The
    // zero fill also ends the field names, which are copied without their closing zero.
    std::string header(32 + 32 * kFieldCount + 1, '\0');
    header[0] = 0x03;
    // The date of last update as years since 1900, month and day. It is fixed, so the same row
    // count gives the same file.
    header[1] = 125, header[2] = 1, header[3] = 1;
    putLe(header, 4, rows, 4);
    putLe(header, 8, static_cast<uint32_t>(header.size()), 2);
    putLe(header, 10, static_cast<uint32_t>(recLen), 2);
    header[29] = 0x57;  // Windows-1252
    for (int i = 0; i < kFieldCount; ++i) {
        std::memcpy(&header[32 + 32 * i], kFields[i].name, std::strlen(kFields[i].name));
        header[32 + 32 * i + 11] = kFields[i].type;
        header[32 + 32 * i + 16] = static_cast<char>(kFields[i].length);
        header[32 + 32 * i + 17] = static_cast<char>(kFields[i].decimals);
    }
    header.back() = 0x0D;
    std::ofstream out(path, std::ios::binary);
    out << header;
    std::string rec(size_t(recLen), ' ');
    char buf[64];
    for (uint32_t r = 1; r <= rows; ++r) {
        const Row row = rowOf(r);
        // Blanks the whole record first, because put() and putRight() write only the characters
        // they have and leave the padding alone. The blank at position 0 marks the record as not
        // deleted.
        std::fill(rec.begin(), rec.end(), ' ');
        size_t at = 1;
        // Left-aligned, cut off at the field width. The position advances by the width and not by
        // the text length, so the calls below must follow the order of kFields.
        auto put = [&](const char* text, int len) {
            std::memcpy(&rec[at], text, std::min<size_t>(std::strlen(text), size_t(len)));
            at += size_t(len);
        };
        // Right-aligned, as numbers are stored in a DBF. The text must not be longer than the
        // field: nothing is cut here, and the start position would fall before the field. "12.50"
        // in nine places starts at offset 4.
        auto putRight = [&](const char* text, int len) {
            const size_t l = std::strlen(text);
            std::memcpy(&rec[at + size_t(len) - l], text, l);
            at += size_t(len);
        };
        put(row.naam, 12);
        std::snprintf(buf, sizeof buf, "%.2f", row.bedrag);
        putRight(buf, 9);
        put(row.plaats, 15);
        put(row.code, 5);
        put(row.omschr, 30);
        std::snprintf(buf, sizeof buf, "%d", row.aantal);
        putRight(buf, 8);
        std::snprintf(buf, sizeof buf, "%.3f", row.prijs);
        putRight(buf, 10);
        put(row.datum, 8);
        put(row.geboren, 8);
        put(row.actief ? "T" : "F", 1);
        out.write(rec.data(), recLen);
    }
    out.put(0x1A);
    return bool(out);
}

// Owns the connection. Statements made on it must be finalized before it closes, so each Stmt
// lives in a scope that ends earlier.
struct Sql {
    sqlite3* db = nullptr;
    ~Sql() { sqlite3_close(db); }
    bool exec(const char* text) {
        char* err = nullptr;
        if (sqlite3_exec(db, text, nullptr, nullptr, &err) == SQLITE_OK) return true;
        std::fprintf(stderr, "sqlite: %s: %s\n", text, err ? err : "?");
        sqlite3_free(err);
        return false;
    }
};

// Owns one prepared statement. When preparing fails, s stays null: stepping it then returns an
// error code, so the loops below end and their counts come out wrong, and finalizing null does
// nothing.
struct Stmt {
    sqlite3_stmt* s = nullptr;
    Stmt(sqlite3* db, const char* text) {
        if (sqlite3_prepare_v2(db, text, -1, &s, nullptr) != SQLITE_OK)
            std::fprintf(stderr, "sqlite: %s: %s\n", text, sqlite3_errmsg(db));
    }
    ~Stmt() { sqlite3_finalize(s); }
};

// Fills the table with the rows of writeTable(), in one transaction. Without BEGIN each INSERT
// would be a transaction of its own, which is far slower.
bool fillSqlite(Sql& sql, uint32_t rows) {
    if (!sql.exec("PRAGMA synchronous=OFF") ||
        !sql.exec("CREATE TABLE t(naam TEXT, bedrag REAL, plaats TEXT, code TEXT, omschr TEXT, "
                  "aantal INTEGER, prijs REAL, datum TEXT, geboren TEXT, actief INTEGER)") ||
        !sql.exec("BEGIN"))
        return false;
    Stmt ins(sql.db, "INSERT INTO t VALUES(?,?,?,?,?,?,?,?,?,?)");
    for (uint32_t r = 1; r <= rows; ++r) {
        const Row row = rowOf(r);
        // The arrays inside row are copied by SQLite (SQLITE_TRANSIENT), since row ends with this
        // pass while the binding stays. plaats and omschr point to string literals, which last, so
        // SQLITE_STATIC spares the copy.
        sqlite3_bind_text(ins.s, 1, row.naam, -1, SQLITE_TRANSIENT);
        sqlite3_bind_double(ins.s, 2, row.bedrag);
        sqlite3_bind_text(ins.s, 3, row.plaats, -1, SQLITE_STATIC);
        sqlite3_bind_text(ins.s, 4, row.code, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins.s, 5, row.omschr, -1, SQLITE_STATIC);
        sqlite3_bind_int(ins.s, 6, row.aantal);
        sqlite3_bind_double(ins.s, 7, row.prijs);
        sqlite3_bind_text(ins.s, 8, row.datum, -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(ins.s, 9, row.geboren, -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(ins.s, 10, row.actief);
        if (sqlite3_step(ins.s) != SQLITE_DONE) return false;
        // A statement must be reset before new values can be bound to it; the last reset also
        // leaves no insert pending at COMMIT.
        sqlite3_reset(ins.s);
    }
    return sql.exec("COMMIT");
}

// Memory of this process in kB ("VmRSS:", "VmHWM:").
long statusKb(const char* key) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(key, 0) == 0)
            return std::strtol(line.c_str() + std::strlen(key), nullptr, 10);
    return -1;
}

// Starts a phase: the peak resident memory is reset to the current one.
long phaseStart() {
    // The temporary stream closes at the end of this statement, so the reset has taken place
    // before the current size is read. Without it, a peak from an earlier phase would be counted
    // in this one.
    std::ofstream("/proc/self/clear_refs") << "5";
    return statusKb("VmRSS:");
}

// Times are in seconds. goal is the highest ratio ours / theirs that still counts as met, and
// peakMb covers our side alone.
struct Phase {
    const char* name;
    double ours = 0;
    double theirs = 0;
    double goal = 0;
    double peakMb = 0;
};

double timed(const std::function<bool()>& work, bool& ok) {
    const auto start = Clock::now();
    // work() stands first so that it runs even when an earlier phase has failed; the other way
    // round, && would skip it and time nothing.
    ok = work() && ok;
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Reads every field of the current record, as a caller showing it would.
size_t readFields(const zorv::DbfTable& t) {
    size_t n = 0;
    for (int f = 1; f <= kFieldCount; ++f) n += t.fieldGet(f).isNil() ? 0 : 1;
    return n;
}

// Reads every column of the current row: the count of values not NULL.
size_t readColumns(sqlite3_stmt* s) {
    size_t n = 0;
    double sum = 0;
    for (int c = 0; c < kFieldCount; ++c) {
        // Fetches each value in its stored type, so that no conversion is timed. The sum goes to
        // g_sink, and a NULL adds nothing to either total.
        switch (sqlite3_column_type(s, c)) {
            case SQLITE_TEXT:
                sum += sqlite3_column_bytes(s, c) + (sqlite3_column_text(s, c) ? 0 : 1);
                ++n;
                break;
            case SQLITE_FLOAT:
                sum += sqlite3_column_double(s, c);
                ++n;
                break;
            case SQLITE_INTEGER:
                sum += double(sqlite3_column_int64(s, c));
                ++n;
                break;
            default:
                break;
        }
    }
    g_sink = sum;
    return n;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: dbf_index_bench <folder> [rows]\n");
        return 2;
    }
    const fs::path folder = fs::path(argv[1]) / "dbf_index_bench";
    const uint32_t rows =
        argc > 2 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 1000000;
    // Only the subfolder of this benchmark is emptied, not the folder the caller named.
    fs::remove_all(folder);
    fs::create_directories(folder);
    const std::string table = (folder / "BENCH.DBF").string();
    const std::string ntx = (folder / "BENAAM.NTX").string();
    const std::string dbPath = (folder / "bench.sqlite").string();
    if (!writeTable(table, rows)) return 1;
    Sql sql;
    if (sqlite3_open(dbPath.c_str(), &sql.db) != SQLITE_OK || !fillSqlite(sql, rows)) return 1;
    // Flushed and reread from the same cache state for both.
    sql.exec("PRAGMA wal_checkpoint");

    // Keys of existing records, in random order.
    std::vector<std::string> keys;
    keys.reserve(100000);
    // The remainder plus 1 lies in 1..rows, so each key belongs to a record that exists. A record
    // may be drawn more than once; found counts keys, not records.
    for (uint32_t i = 0; i < 100000; ++i) keys.emplace_back(rowOf(1 + mix(i + 7) % rows).naam);

    std::vector<Phase> phases;
    bool ok = true;
    zorv::DbfTable t;
    if (!t.open(zorv::pathToUtf8(table), zorv::DbfTable::OpenMode::Exclusive)) {
        std::fprintf(stderr, "open: %s\n", t.lastStatus().description().c_str());
        return 1;
    }

    {
        // The index made here also serves the seeks and the walk that follow, so this phase has to
        // come first.
        Phase p{"build index on NAAM vs CREATE INDEX", 0, 0, 1.0, 0};
        const long start = phaseStart();
        p.ours = timed([&] { return bool(t.createIndex(zorv::pathToUtf8(ntx), "NAAM")); }, ok);
        // Read before SQLite starts, so that its memory is not added to ours. The other phases
        // keep this order too.
        p.peakMb = (statusKb("VmHWM:") - start) / 1024.0;
        p.theirs = timed([&] { return sql.exec("CREATE INDEX t_naam ON t(naam)"); }, ok);
        phases.push_back(p);
    }
    {
        Phase p{"100,000 seeks reading the fields", 0, 0, 1.5, 0};
        size_t found = 0, sqlFound = 0, fields = 0, columns = 0;
        const long start = phaseStart();
        p.ours = timed(
            [&] {
                for (const std::string& k : keys)
                    if (t.seek(zorv::Value(k))) {
                        ++found;
                        fields += readFields(t);
                    }
                return found == keys.size();
            },
            ok);
        p.peakMb = (statusKb("VmHWM:") - start) / 1024.0;
        // Prepared outside the timed part: the figure covers binding, stepping and reading only.
        Stmt q(sql.db, "SELECT * FROM t WHERE naam = ?");
        p.theirs = timed(
            [&] {
                for (const std::string& k : keys) {
                    sqlite3_bind_text(q.s, 1, k.c_str(), int(k.size()), SQLITE_STATIC);
                    // One step per key: for a name that several records share, just the first row
                    // is read, as with the single seek above.
                    if (sqlite3_step(q.s) == SQLITE_ROW) {
                        ++sqlFound;
                        columns += readColumns(q.s);
                    }
                    // Ends the search for this key; without it the next bind would be refused.
                    sqlite3_reset(q.s);
                }
                return sqlFound == keys.size();
            },
            ok);
        std::printf("seek: %zu found, %zu values; SQLite %zu found, %zu values\n", found, fields,
                    sqlFound, columns);
        phases.push_back(p);
    }
    {
        Phase p{"walk in index order vs ORDER BY", 0, 0, 2.0, 0};
        size_t count = 0, sqlCount = 0, fields = 0;
        std::string previous, sqlPrevious;
        bool ordered = true, sqlOrdered = true;
        const long start = phaseStart();
        p.ours = timed(
            [&] {
                for (t.goTop(); !t.eof(); t.skip(1)) {
                    ++count;
                    fields += readFields(t);
                    const std::string_view naam = t.rawField(1);
                    // Strictly less, so equal names next to each other are in order. The
                    // comparison goes byte by byte, as does SQLite's default collation.
                    if (naam < previous) ordered = false;
                    previous.assign(naam);
                }
                return count == rows;
            },
            ok);
        p.peakMb = (statusKb("VmHWM:") - start) / 1024.0;
        Stmt q(sql.db, "SELECT * FROM t ORDER BY naam");
        p.theirs = timed(
            [&] {
                while (sqlite3_step(q.s) == SQLITE_ROW) {
                    ++sqlCount;
                    readColumns(q.s);
                    const char* naam = reinterpret_cast<const char*>(sqlite3_column_text(q.s, 0));
                    if (naam < sqlPrevious) sqlOrdered = false;
                    // Copies the text, because the pointer from SQLite is valid only until the
                    // next step.
                    sqlPrevious = naam;
                }
                return sqlCount == rows;
            },
            ok);
        std::printf("walk: %zu records in order %s; SQLite %zu rows in order %s\n", count,
                    ordered ? "yes" : "NO", sqlCount, sqlOrdered ? "yes" : "NO");
        ok = ok && ordered && sqlOrdered;
        phases.push_back(p);
    }
    {
        Phase p{"filter BEDRAG > 5000 .AND. \"7\" $ NAAM vs WHERE", 0, 0, 2.0, 0};
        size_t count = 0, sqlCount = 0;
        // Goes back to record order, since the NTX order of the earlier phases would make this a
        // walk through the index. Both calls come before the clock starts, so setting the filter
        // is not part of the time.
        if (!t.setOrder(0) || !t.setFilter("BEDRAG > 5000 .AND. \"7\" $ NAAM")) {
            std::fprintf(stderr, "filter: %s\n", t.lastStatus().description().c_str());
            return 1;
        }
        const long start = phaseStart();
        p.ours = timed(
            [&] {
                for (t.goTop(); !t.eof(); t.skip(1)) {
                    ++count;
                    readFields(t);
                }
                // There is no count known beforehand to test against; the two sides are compared
                // with each other below.
                return true;
            },
            ok);
        p.peakMb = (statusKb("VmHWM:") - start) / 1024.0;
        // The same condition in SQL. BEDRAG exceeds 5000 when h % 1100000 is above 600000, which
        // is about 45 in 100 of the possible values; the digit test then thins these out further.
        Stmt q(sql.db, "SELECT * FROM t WHERE bedrag > 5000 AND instr(naam, '7') > 0");
        p.theirs = timed(
            [&] {
                while (sqlite3_step(q.s) == SQLITE_ROW) {
                    ++sqlCount;
                    readColumns(q.s);
                }
                return true;
            },
            ok);
        std::printf("filter: %zu records; SQLite %zu rows\n", count, sqlCount);
        // Two empty results would agree as well, so at least one record has to pass.
        ok = ok && count == sqlCount && count > 0;
        phases.push_back(p);
    }
    t.close();

    std::printf("\n%u records, 10 fields\n", rows);
    std::printf("%-48s %9s %9s %7s %6s %9s\n", "", "ours s", "SQLite s", "ratio", "goal",
                "peak MB");
    for (const Phase& p : phases) {
        // A ratio equal to the goal meets it: 3.0 s against 2.0 s is 1.5 and passes a goal of 1.5.
        // A missed goal is only printed; the exit status depends on ok, the correctness of the
        // results.
        const double ratio = p.ours / p.theirs;
        std::printf("%-48s %9.3f %9.3f %7.2f %6.2f %9.1f %s\n", p.name, p.ours, p.theirs, ratio,
                    p.goal, p.peakMb, ratio <= p.goal ? "" : "(goal missed)");
    }
    fs::remove_all(folder);
    if (!ok) std::fprintf(stderr, "a result was not as expected\n");
    return ok ? 0 : 1;
}
