// The workbook record reader: cell values, formula results, dates and times,
// shared strings over CONTINUE records, BIFF5 texts and damaged streams.
// Workbooks are written by python3-xlwt at test time or built record by record.

#include <sys/wait.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>

#include "platform/sql/xls_source.h"
#include "platform/sql/xls_workbook.h"
#include "sql_test_support.h"
#include "support/zorv_test.h"

using namespace zorv;
using namespace zorv::sql;
using namespace zorv::test;

namespace {

// Helpers for the workbook scripts: `formula` writes a formula cell that
// keeps a result as a spreadsheet program stores it (xlwt itself stores none).
const char* scriptPrelude = R"PY(
import sys, struct, datetime, xlwt
from xlwt import Cell as XC
def string_record(text):
    wide = any(ord(ch) > 255 for ch in text)
    chars = text.encode('utf-16-le' if wide else 'latin-1')
    body = struct.pack('<HB', len(chars) // 2 if wide else len(chars), 1 if wide else 0) + chars
    return struct.pack('<2H', 0x0207, len(body)) + body
class Cached(XC.FormulaCell):
    __slots__ = ['result']
    def get_biff_data(self):
        kind = self.result[0]
        extra = b''
        if kind == 'num':
            res = struct.pack('<d', self.result[1])
        else:
            code = {'text': 0, 'bool': 1, 'err': 2, 'empty': 3}[kind]
            val = int(self.result[1]) if kind in ('bool', 'err') else 0
            res = bytes([code, 0, val, 0, 0, 0, 0xFF, 0xFF])
            if kind == 'text': extra = string_record(self.result[1])
        body = struct.pack('<3H', self.rowx, self.colx, self.xf_idx) + res + struct.pack('<HL', 0, 0) + self.frmla.rpn()
        return struct.pack('<2H', 0x0006, len(body)) + body + extra
def formula(s, r, c, expr, result, style=xlwt.Style.default_style):
    s.write(r, c, xlwt.Formula(expr), style)
    cells = s.row(r)._Row__cells
    f = cells[c]
    cached = Cached(f.rowx, f.colx, f.xf_idx, f.frmla, f.calc_flags)
    cached.result = result
    cells[c] = cached
def fmt(f): return xlwt.easyxf(num_format_str=f)
wb = xlwt.Workbook(encoding='utf-8')
)PY";

// The same workbook is stored twice: as a whole .xls file for tests that go through XlsSource or a
// connection, and as the bare record stream for tests that load XlsWorkbook directly or damage
// single bytes.
const char* scriptEnd = R"PY(
wb.save(sys.argv[1])
open(sys.argv[2], 'wb').write(wb.get_biff_data())
)PY";

// Both members are empty if the script failed, so tests assert on one of them before going
// further.
struct Made {
    std::string file;    // the .xls file
    std::string stream;  // its workbook stream
};

// Gives the exit code of the shell command, or -1 if it did not end by itself, for instance after
// a signal. Callers take anything but 0 as failure.
int run(const std::string& cmd) {
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A workbook written by `body` (Python, with the prelude's names).
Made makeWorkbook(const std::string& body, const std::string& name = "book.xls") {
    // The script, the workbook and the stream share one directory. The paths reach Python as
    // arguments, so the script text itself needs no quoting of them.
    const auto dir = tempDir();
    // The order matters: the prelude creates `wb`, the body fills it and the end saves it.
    writeFile(dir / "make.py", std::string(scriptPrelude) + body + scriptEnd);
    Made m;
    m.file = (dir / name).string();
    // The Debian interpreter, which has the xlwt package.
    if (run("/usr/bin/python3 '" + (dir / "make.py").string() + "' '" + m.file + "' '" +
            (dir / "stream.bin").string() + "'") != 0)
        return {};
    // Read after the exit code has been checked, so a stream is present only for a script that ran
    // to its end.
    m.stream = readFile(dir / "stream.bin");
    return m;
}

// A workbook file around a stream made here, in the compound-file layout xlwt writes.
std::string wrapStream(const std::string& stream, const std::string& name = "built.xls") {
    const auto dir = tempDir();
    // The stream is wrapped without being interpreted, so damaged records reach the reader exactly
    // as the test built them.
    writeFile(dir / "stream.bin", stream);
    const std::string file = (dir / name).string();
    if (run("/usr/bin/python3 -c \"import sys, xlwt.CompoundDoc as C; "
            "C.XlsDoc().save(sys.argv[2], open(sys.argv[1], 'rb').read())\" '" +
            (dir / "stream.bin").string() + "' '" + file + "'") != 0)
        return {};
    // A failed run has already returned an empty name, which the caller must check for.
    return file;
}

// A value as the tests write it: I:whole, F:number, D:date, T:date-time, S:text, N:null.
std::string show(const Cell& c) {
    // Long enough for the shortest form of a double and for a date with its time.
    char buf[64];
    switch (c.kind) {
        case Cell::Kind::Integer:
            return "I:" + std::to_string(c.integer);
        case Cell::Kind::Float: {
            // to_chars gives the shortest digits that read back as the same double, so 12.34 shows
            // as "12.34" whatever the locale. It writes no end mark, hence the length taken from
            // r.ptr.
            const auto r = std::to_chars(buf, buf + sizeof buf, c.number);
            return "F:" + std::string(buf, r.ptr);
        }
        case Cell::Kind::Date:
        case Cell::Kind::DateTime: {
            // The day is packed as yyyymmdd in the integer: 20200102 / 10000 is 2020, 20200102 /
            // 100 % 100 is 1 and 20200102 % 100 is 2.
            const auto d = c.integer;
            int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", static_cast<int>(d / 10000),
                                  static_cast<int>(d / 100 % 100), static_cast<int>(d % 100));
            // n is the length of the date part; the time below is written from that place on, over
            // the end mark of the date.
            if (c.kind == Cell::Kind::Date) return "D:" + std::string(buf, n);
            // A date-time keeps the seconds since midnight in `number`: 11045 is 3 * 3600 + 4 * 60
            // + 5, shown as 03:04:05.
            const int s = static_cast<int>(c.number);
            std::snprintf(buf + n, sizeof buf - n, " %02d:%02d:%02d", s / 3600, s / 60 % 60,
                          s % 60);
            return "T:" + std::string(buf);
        }
        case Cell::Kind::Text:
            // The text is copied, so the result stays valid after the cell or a time buffer is
            // gone.
            return "S:" + std::string(c.text);
        default:
            return "N";
    }
}

// Every row of table `index`, each cell shown.
std::vector<std::vector<std::string>> rowsOf(XlsSource& src, size_t index) {
    std::string error;
    auto cursor = src.open(index, error);
    // EXPECT and a return rather than ASSERT, because ASSERT macros work only in functions that
    // return void. The caller's check of the row count then stops the test.
    EXPECT_TRUE(cursor) << error;
    std::vector<std::vector<std::string>> rows;
    if (!cursor) return rows;
    // The width comes from the catalogue, so each row has one entry per listed field and an empty
    // cell shows as "N". The heading row gives the field names and is not among the rows.
    const int fields = static_cast<int>(src.tables()[index].fields.size());
    while (cursor->next()) {
        std::vector<std::string> row;
        for (int f = 0; f < fields; ++f) row.push_back(show(cursor->cell(f)));
        rows.push_back(std::move(row));
    }
    return rows;
}

// Little-endian pieces and records of a hand-made workbook stream.
std::string le16(unsigned v) {
    // The low byte goes first: 0x0809 becomes 09 08. Bits above the sixteenth are dropped.
    return {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)};
}
// The low half goes first, so 0x00010000 becomes 00 00 01 00.
std::string le32(uint32_t v) {
    return le16(v & 0xFFFF) + le16(v >> 16);
}
// The bytes are copied as they lie in memory, which matches the file format on a little-endian
// machine with IEEE doubles.
std::string f64(double v) {
    std::string s(8, '\0');
    std::memcpy(s.data(), &v, 8);
    return s;
}
// A record is a 4-byte header, type and data length, followed by the data. The length has 16 bits,
// so data must stay below 65536 bytes. The offset sums in this file count these 4 bytes.
std::string record(unsigned type, const std::string& data) {
    return le16(type) + le16(static_cast<unsigned>(data.size())) + data;
}
// A BIFF8 BOF has 16 bytes of data and a BIFF5 one has 8, so whole records take 20 and 12 bytes.
// The kind is 0x0005 for the globals, 0x0010 for a worksheet and 0x0020 for a chart.
std::string bof(unsigned version, unsigned kind) {
    return record(0x0809,
                  le16(version) + le16(kind) + std::string(version == 0x0600 ? 12 : 4, '\0'));
}
// A header without data, 4 bytes long; the offset sums rely on that size.
std::string eof() {
    return record(0x000A, "");
}
// The 6 bytes that open the cell records. Row and column count from 0 and are not checked, so a
// test can ask for column 256, one past the last.
std::string cellHead(unsigned row, unsigned col, unsigned xf = 0) {
    return le16(row) + le16(col) + le16(xf);
}

// A BIFF8 stream: globals with `globals` records and one sheet per entry of `sheets`.
std::string biff8(const std::string& globals, const std::vector<std::string>& sheets) {
    // BOUNDSHEET records are 8 bytes of data plus the name "S1", "S2"...
    std::string head = bof(0x0600, 0x0005) + globals;
    // Record header, then offset and flags, then name length and character width, then the two
    // characters of the name: 14 bytes in all.
    const size_t boundSize = 4 + 6 + 2 + 2;
    // A BOUNDSHEET names the place in the stream where its sheet's BOF starts, so the offsets must
    // be known before the records are written. The first sheet follows the head, the BOUNDSHEET
    // records and the 4-byte EOF. With no extra globals and one sheet that is 20 + 14 + 4 = 38.
    size_t offset = head.size() + boundSize * sheets.size() + 4;
    std::string bounds;
    for (size_t i = 0; i < sheets.size(); ++i) {
        // Only the first digit is kept, so that names stay two characters long as boundSize
        // demands. From the tenth sheet on names repeat: number 10 is "S1" again.
        const std::string name = "S" + std::to_string(i + 1).substr(0, 1);
        bounds += record(0x0085, le32(static_cast<uint32_t>(offset)) + std::string(2, '\0') +
                                     std::string(1, static_cast<char>(name.size())) + '\0' + name);
        // The next sheet starts after this one's BOF, body and EOF. An 18-byte NUMBER record as
        // the body moves the offset by 20 + 18 + 4 = 42.
        offset += bof(0x0600, 0x0010).size() + sheets[i].size() + 4;
    }
    // The parts must follow in the order and sizes counted above, or the offsets point into the
    // middle of a record.
    std::string s = head + bounds + eof();
    for (const auto& body : sheets) s += bof(0x0600, 0x0010) + body + eof();
    return s;
}

// Where the records of `type` start in a well-formed stream.
std::vector<size_t> recordsOf(const std::string& s, unsigned type) {
    std::vector<size_t> at;
    // A header must fit in full before it is read. The walk goes from header to header, so a type
    // number that happens to occur inside data is not taken for a record.
    for (size_t p = 0; p + 4 <= s.size();) {
        // The casts to unsigned char keep bytes of 0x80 and above, such as the 0xFC of a shared
        // string table, from turning negative where char is signed.
        const unsigned t = static_cast<unsigned char>(s[p]) | static_cast<unsigned char>(s[p + 1])
                                                                  << 8;
        const unsigned n =
            static_cast<unsigned char>(s[p + 2]) | static_cast<unsigned char>(s[p + 3]) << 8;
        if (t == type) at.push_back(p);
        // Steps over the header and the data to the next header.
        p += 4 + n;
    }
    return at;
}

// Every cell of every sheet, shown, after a successful load.
std::string allCells(const XlsWorkbook& book) {
    std::string out;
    for (const auto& sheet : book.sheets()) {
        out += sheet.name + ":";
        for (const auto& c : sheet.cells) {
            // Room for a time such as 03:04:05 and its end mark. The buffer lives through the call
            // of show, which makes its own string.
            char time[9];
            out += show(book.value(c, time)) + "|";
        }
    }
    return out;
}

}  // namespace

// One workbook holds all the cases, a row each, so the Python interpreter starts once and a
// failing row is still reported under its own name.
TEST(XlsReader, CellValuesFormulaResultsDatesAndTimes) {
    struct Case {
        const char* name;
        const char* python;  // writes column 1 of row r of sheet s
        const char* expected;
    };
    // A logic value shows as the integer 1 or 0 and an error as its text. The number format
    // decides whether a number is a date: below 1 it is a time alone, given as text, and at
    // midnight a date without time. Quoted or escaped letters and colours in a format do not make
    // one. Serial 59 is 28 February and 61 is 1 March 1900, as 60 stands for a 29th that never
    // was. 86399.6 seconds round to 86400, so day 43832 becomes the next day at midnight.
    const std::vector<Case> cases = {
        {"whole number", "s.write(r, 1, 42)", "I:42"},
        {"negative whole number", "s.write(r, 1, -7)", "I:-7"},
        {"hundredths", "s.write(r, 1, 12.34)", "F:12.34"},
        {"many decimals", "s.write(r, 1, 1234567.89012345)", "F:1234567.89012345"},
        {"large number", "s.write(r, 1, 2**40 + 0.5)", "F:1099511627776.5"},
        {"logic", "s.write(r, 1, True)", "I:1"},
        {"error value", "s.row(r).set_cell_error(1, '#DIV/0!')", "S:#DIV/0!"},
        {"accented shared text", "s.write(r, 1, 'Ça va € Ω')", "S:Ça va € Ω"},
        {"rich text", "s.write_rich_text(r, 1, [('bold', xlwt.easyfont('bold true')), ' plain'])",
         "S:bold plain"},
        {"formula number", "formula(s, r, 1, '6*7+0.5', ('num', 42.5))", "F:42.5"},
        {"formula text", "formula(s, r, 1, '\"ab\"&\"cd\"', ('text', 'abcd'))", "S:abcd"},
        {"formula wide text", "formula(s, r, 1, '\"x\"', ('text', 'Łódź €'))", "S:Łódź €"},
        {"formula text beyond 16 bits", "formula(s, r, 1, '\"x\"', ('text', 'a\\U0001F600b'))",
         "S:a\U0001F600b"},
        {"formula empty text", "formula(s, r, 1, '\"x\"', ('text', ''))", "S:"},
        {"formula logic", "formula(s, r, 1, '1=2', ('bool', False))", "I:0"},
        {"formula division by zero", "formula(s, r, 1, '1/0', ('err', 0x07))", "S:#DIV/0!"},
        {"formula not available", "formula(s, r, 1, 'NA()', ('err', 0x2A))", "S:#N/A"},
        {"formula bad name", "formula(s, r, 1, '1+1', ('err', 0x1D))", "S:#NAME?"},
        {"formula without result", "formula(s, r, 1, '1+1', ('empty', 0))", "N"},
        {"formula date-time result", "formula(s, r, 1, '1+1', ('num', 43831.5), fmt('yyyy-mm-dd'))",
         "T:2020-01-01 12:00:00"},
        {"time format with a day",
         "s.write(r, 1, datetime.datetime(2020, 1, 2, 3, 4, 5), fmt('hh:mm:ss'))",
         "T:2020-01-02 03:04:05"},
        {"time alone", "s.write(r, 1, datetime.time(3, 4, 5), fmt('hh:mm:ss'))", "S:03:04:05"},
        {"date format with a time of day",
         "s.write(r, 1, datetime.datetime(2020, 1, 2, 3, 4, 5), fmt('yyyy-mm-dd'))",
         "T:2020-01-02 03:04:05"},
        {"date-time format at midnight",
         "s.write(r, 1, datetime.datetime(2020, 1, 2), fmt('yyyy-mm-dd hh:mm'))", "D:2020-01-02"},
        {"built-in date format", "s.write(r, 1, datetime.date(1999, 12, 31), fmt('M/D/YY'))",
         "D:1999-12-31"},
        {"built-in time format", "s.write(r, 1, datetime.time(13, 30), fmt('h:mm AM/PM'))",
         "S:13:30:00"},
        {"first day", "s.write(r, 1, 1, fmt('yyyy-mm-dd'))", "D:1900-01-01"},
        {"last day before the 29th of February 1900", "s.write(r, 1, 59, fmt('yyyy-mm-dd'))",
         "D:1900-02-28"},
        {"first of March 1900", "s.write(r, 1, 61, fmt('yyyy-mm-dd'))", "D:1900-03-01"},
        {"elapsed hours", "s.write(r, 1, 1.5, fmt('[h]:mm:ss'))", "T:1900-01-01 12:00:00"},
        {"a second rounded up into the next day",
         "s.write(r, 1, 43832 + 86399.6 / 86400, fmt('hh:mm:ss'))", "D:2020-01-03"},
        {"negative number in a date format", "s.write(r, 1, -1.5, fmt('yyyy-mm-dd'))", "F:-1.5"},
        {"letters in quotes", "s.write(r, 1, 2.5, fmt('0.0 \"days\"'))", "F:2.5"},
        {"escaped letter", "s.write(r, 1, 2.5, fmt('0.0\\\\h'))", "F:2.5"},
        {"colour in brackets", "s.write(r, 1, 2.5, fmt('[Red]0.00'))", "F:2.5"},
    };
    // Row 0 is the heading, from which the reader takes the field names.
    std::string body = "s = wb.add_sheet('Cells')\ns.write(0, 0, 'Case'); s.write(0, 1, 'Value')\n";
    for (size_t i = 0; i < cases.size(); ++i) {
        // Case i goes to sheet row i + 1 and comes back as rows[i]. Its name is put in a Python
        // literal between single quotes and so must not hold one itself.
        body += "r = " + std::to_string(i + 1) + "\ns.write(r, 0, '" + cases[i].name + "')\n" +
                cases[i].python + "\n";
    }
    const Made m = makeWorkbook(body);
    ASSERT_FALSE(m.file.empty()) << "python3-xlwt could not write the workbook";
    std::string error;
    XlsSource src(test::osPath(m.file), error);
    // The constructor reports a failure through `error`, so this has to be checked before the
    // tables are used.
    ASSERT_EQ(error, "");
    const auto rows = rowsOf(src, 0);
    // An ASSERT, as the loop below indexes rows by case number.
    ASSERT_EQ(rows.size(), cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // The case name is read back as well, so a lost or shifted row shows as such and not as a
        // wrong value.
        EXPECT_EQ(rows[i][0], std::string("S:") + cases[i].name);
        EXPECT_EQ(rows[i][1], cases[i].expected);
    }
}

TEST(XlsReader, DatesCountedFrom1904) {
    const Made m = makeWorkbook(R"PY(
wb.dates_1904 = True
s = wb.add_sheet('Dates')
s.write(0, 0, 'When')
s.write(1, 0, datetime.date(2020, 1, 2), fmt('yyyy-mm-dd'))
s.write(2, 0, 0, fmt('yyyy-mm-dd'))
s.write(3, 0, 1.25, fmt('yyyy-mm-dd hh:mm'))
s.write(4, 0, 0.75, fmt('hh:mm'))
)PY");
    ASSERT_FALSE(m.file.empty());
    std::string error;
    XlsSource src(test::osPath(m.file), error);
    ASSERT_EQ(error, "");
    // Day 0 is 1 January 1904 here, so 1.25 is 2 January at 06:00. Serial 0 lies below one day and
    // gives the time 00:00:00 as text, even under a date format.
    const std::vector<std::vector<std::string>> expected = {
        {"D:2020-01-02"}, {"S:00:00:00"}, {"T:1904-01-02 06:00:00"}, {"S:18:00:00"}};
    EXPECT_EQ(rowsOf(src, 0), expected);
}

// The built-in formats a workbook names only by number (no FORMAT record):
// the East Asian date and time formats 27-36 and 50-58 show dates.
TEST(XlsReader, BuiltInEastAsianFormatsAreDates) {
    struct Case {
        unsigned format;
        const char* whole;     // 23459
        const char* fraction;  // 23459.5
    };
    // The ranges give 10 and 9 cases and the neighbours 3, so 22 formats and 44 cells are tested.
    std::vector<Case> cases;
    for (unsigned id = 27; id <= 36; ++id)
        cases.push_back({id, "D:1964-03-23", "T:1964-03-23 12:00:00"});
    for (unsigned id = 50; id <= 58; ++id)
        cases.push_back({id, "D:1964-03-23", "T:1964-03-23 12:00:00"});
    // neighbours that are number and text formats
    for (unsigned id : {3u, 37u, 49u}) cases.push_back({id, "F:23459", "F:23459.5"});
    // One XF per case; row i holds both values in XF i.
    std::string xfs, sheet;
    for (size_t i = 0; i < cases.size(); ++i) {
        // The format number is the second field of the 20-byte XF record. Cells name an XF by its
        // position among the XF records, so these must be written in case order.
        xfs += record(0x00E0, le16(0) + le16(cases[i].format) + std::string(16, '\0'));
        const auto row = static_cast<unsigned>(i);
        const auto xf = static_cast<unsigned>(i);
        sheet += record(0x0203, cellHead(row, 0, xf) + f64(23459)) +
                 record(0x0203, cellHead(row, 1, xf) + f64(23459.5));
    }
    XlsWorkbook book;
    std::string error;
    // The XF records go in as globals, since the formats belong to the workbook and not to a
    // sheet.
    ASSERT_TRUE(book.load(biff8(xfs, {sheet}), error)) << error;
    ASSERT_EQ(book.sheets().size(), 1u);
    const auto& cells = book.sheets()[0].cells;
    // Two cells per case in row order put the whole number of case i at 2 * i and the fraction
    // right after it; the loop depends on this.
    ASSERT_EQ(cells.size(), 2 * cases.size());
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("format " + std::to_string(cases[i].format));
        char time[9];
        EXPECT_EQ(show(book.value(cells[2 * i], time)), cases[i].whole);
        EXPECT_EQ(show(book.value(cells[2 * i + 1], time)), cases[i].fraction);
    }
}

// The type of a field follows the values in the first rows: numbers mixed with text give C, dates
// with or without a time give D, and times alone or no values at all give C. Logic values count as
// numbers.
TEST(XlsReader, CatalogueGuessesFromTheFirstRowsAndDeclaresNoNumberLayout) {
    const Made m = makeWorkbook(R"PY(
s = wb.add_sheet('Mixed')
for c, h in enumerate(['Mixed', 'Decimals', 'Formulas', 'Stamps', 'Times', 'Logic', 2020, 1.5]):
    s.write(0, c, h)
s.write(1, 0, 1); s.write(2, 0, 'two')
s.write(1, 1, 0.1234567891); s.write(2, 1, 3)
formula(s, 1, 2, '1+1', ('num', 2.25)); formula(s, 2, 2, '1+1', ('num', 7))
s.write(1, 3, datetime.datetime(2020, 1, 2, 3, 4, 5), fmt('hh:mm')); s.write(2, 3, datetime.date(2021, 5, 6), fmt('yyyy-mm-dd'))
s.write(1, 4, datetime.time(1, 2, 3), fmt('hh:mm:ss'))
s.write(1, 5, True)
s.write(9, 1, 'text below the guessed rows')
)PY");
    ASSERT_FALSE(m.file.empty());
    std::string error;
    XlsSource src(test::osPath(m.file), error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(src.tables().size(), 1u);
    const auto& fields = src.tables()[0].fields;
    struct Expected {
        const char* name;
        char type;
        int length, decimals;
    };
    // Decimals follow the longest fraction seen, 2 for 2.25, but the ten of 0.1234567891 are
    // listed as 6. A numeric heading becomes its text, so 1.5 names the field "1.5".
    const std::vector<Expected> expected = {
        {"Mixed", 'C', 255, 0}, {"Decimals", 'N', 15, 6}, {"Formulas", 'N', 15, 2},
        {"Stamps", 'D', 8, 0},  {"Times", 'C', 255, 0},   {"Logic", 'N', 15, 0},
        {"2020", 'C', 255, 0},  {"1.5", 'C', 255, 0},
    };
    ASSERT_EQ(fields.size(), expected.size());
    for (size_t i = 0; i < fields.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(fields[i].name, expected[i].name);
        EXPECT_EQ(fields[i].type, expected[i].type);
        EXPECT_EQ(fields[i].length, expected[i].length);
        EXPECT_EQ(fields[i].decimals, expected[i].decimals);
        EXPECT_FALSE(fields[i].layoutDeclared);
    }
    const auto rows = rowsOf(src, 0);
    // The last used sheet row is 9 and the heading is row 0, so nine rows come back, the empty
    // ones in between included.
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[0][3], "T:2020-01-02 03:04:05");
    // The guess limits the catalogue and not the values: a text in a column listed as N is still
    // read as text.
    EXPECT_EQ(rows[8][1], "S:text below the guessed rows");
}

// The lengths exceed what one record can hold: 9003 one-byte characters, and 7001 and 5000
// two-byte ones. The short string between them shows that reading goes on at the right place after
// a split one.
TEST(XlsReader, LongSharedStringsSplitOverContinueRecords) {
    // xlwt splits these over CONTINUE records, the wide one in the middle of its characters.
    const Made m = makeWorkbook(R"PY(
s = wb.add_sheet('Long')
s.write(0, 0, 'Text')
s.write(1, 0, 'a' * 9000 + 'end')
s.write(2, 0, 'Ł' * 7000 + 'x')
s.write(3, 0, 'short')
s.write(4, 0, ''.join(chr(0x400 + i % 200) for i in range(5000)))
)PY");
    ASSERT_FALSE(m.file.empty());
    std::string error;
    XlsSource src(test::osPath(m.file), error);
    ASSERT_EQ(error, "");
    const auto rows = rowsOf(src, 0);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0][0], "S:" + std::string(9000, 'a') + "end");
    std::string wide;
    for (int i = 0; i < 7000; ++i) wide += "Ł";
    EXPECT_EQ(rows[1][0], "S:" + wide + "x");
    EXPECT_EQ(rows[2][0], "S:short");
    std::string cyrillic;
    for (int i = 0; i < 5000; ++i) {
        // Repeats the sequence of the script, U+0400 to U+04C7. These code points lie below U+0800
        // and so take two UTF-8 bytes: 0x400 gives 0xC0 | 0x10 = 0xD0 and then 0x80.
        const unsigned cp = 0x400 + i % 200;
        cyrillic += static_cast<char>(0xC0 | cp >> 6);
        cyrillic += static_cast<char>(0x80 | (cp & 0x3F));
    }
    EXPECT_EQ(rows[3][0], "S:" + cyrillic);
}

TEST(XlsReader, HandMadeRecordsOfBiff8) {
    // A shared string table whose second string changes from 8-bit to 16-bit
    // characters where a CONTINUE record begins, with rich-text runs and
    // phonetic data after it; inline LABEL and RSTRING texts; MULRK with an
    // RK times 100; cells out of order, one written twice; an embedded chart.
    const std::string sst = record(0x00FC, le32(3) + le32(3) + le16(2) + '\0' + "ab" +  // "ab"
                                               le16(4) + '\x0C' + le16(1) + le32(2) + "cd") +
                            record(0x003C, std::string("\x01", 1) + le16(0x141) + le16(0x142) +
                                               le32(0x00010000) + "ph") +
                            record(0x003C, le16(1) + '\x01' + le16(0x3A9));
    // The third string, a wide "Ω", starts the last CONTINUE with its own header.
    const std::string sheet =
        record(0x00FD, cellHead(2, 0) + le32(1)) +
        record(0x0204, cellHead(1, 1) + le16(3) + '\0' + "xyz") +
        record(0x00D6,
               cellHead(1, 2) + le16(2) + '\0' + "rs" + le16(1) + le16(0) + le16(0) + le16(0)) +
        record(0x00BD, le16(3) + le16(0) + le16(0) + le32((1234u << 2) | 3) + le16(0) +
                           le32((5u << 2) | 2) + le16(1)) +
        record(0x00FD, cellHead(0, 0) + le32(0)) + record(0x00FD, cellHead(2, 2) + le32(2)) +
        record(0x0203, cellHead(2, 2) + f64(0.5)) + bof(0x0600, 0x0020) +
        record(0x0203, cellHead(0, 7) + f64(9)) + eof();
    const std::string stream = biff8(sst, {sheet});
    XlsWorkbook book;
    std::string error;
    ASSERT_TRUE(book.load(stream, error)) << error;
    ASSERT_EQ(book.sheets().size(), 1u);
    // The MULRK in row 3 gives four rows and the cells in column 2 give three columns. The chart's
    // cell in column 7 lies within the inner BOF and EOF and must not widen the sheet.
    EXPECT_EQ(book.sheets()[0].rowCount, 4u);
    EXPECT_EQ(book.sheets()[0].columnCount, 3u);
    // Cells come out by row and then column, whatever their order in the stream. In row 2, column
    // 2 the later 0.5 replaces the shared "Ω". The low two bits of an RK are flags: 1234 with both
    // set is an integer divided by 100, 12.34, and 5 with only the second set is 5.
    EXPECT_EQ(allCells(book), "S1:S:ab|S:xyz|S:rs|S:cd\xC5\x81\xC5\x82|F:0.5|F:12.34|I:5|");
}

TEST(XlsReader, Biff5TextsInTheWorkbooksCodePage) {
    // Excel 5 keeps 8-bit texts in the code page named by CODEPAGE (1251: Cyrillic).
    const std::string name = "\xCB\xE8\xF1\xF2";  // "Лист"
    std::string s = bof(0x0500, 0x0005) + record(0x0042, le16(1251));
    // The stream is put together here because biff8 writes another BOUNDSHEET layout: in BIFF5 the
    // name follows its length directly, with no byte for the character width. The sum is the
    // sheet's offset: the bytes so far, the BOUNDSHEET record and the 4-byte EOF.
    const size_t globalsEnd = s.size() + 4 + 6 + 1 + name.size() + 4;
    s += record(0x0085, le32(static_cast<uint32_t>(globalsEnd)) + le16(0) +
                            static_cast<char>(name.size()) + name) +
         eof();
    // Texts have no width byte here either, and RSTRING counts its formatting runs in one byte
    // where BIFF8 uses two. In code page 1251 the bytes C8 EC FF are "Имя".
    s += bof(0x0500, 0x0010) + record(0x0204, cellHead(0, 0) + le16(4) + "\xC8\xEC\xFF\x21") +
         record(0x00D6, cellHead(1, 0) + le16(2) + "\xE0\xE1" + '\x01' + le16(0)) +
         record(0x027E, cellHead(1, 1) + le32((7u << 2) | 2)) + eof();
    XlsWorkbook book;
    std::string error;
    ASSERT_TRUE(book.load(s, error)) << error;
    EXPECT_EQ(book.biffVersion(), 5);
    EXPECT_EQ(allCells(book), "Лист:S:Имя!|S:аб|I:7|");
}

TEST(XlsReader, DamagedStreamsGiveTheirReason) {
    // A valid sheet body, so that in the cases using it the fault is the one named and nothing
    // else.
    const std::string sheet = record(0x0203, cellHead(1, 1) + f64(2.5));
    // `reason` is a part of the expected message, not the whole of it.
    struct Case {
        const char* name;
        std::string stream;
        const char* reason;
    };
    // Each stream breaks one rule. Columns run from 0 to 255, so 256 is the first one refused,
    // also as the second cell of a MULRK that starts at 255. In the last case 0x14 is the end of
    // the 20-byte BOF, where the BOUNDSHEET starts; its offset field lies 4 bytes further, and
    // 0x14 + 14 is the EOF after it.
    const std::vector<Case> cases = {
        {"empty", "", "empty"},
        {"no BOF first", eof() + sheet, "does not start with a BOF"},
        {"Excel 4", record(0x0409, le16(0) + le16(0x10) + le16(0)), "Excel 4 or older"},
        {"record past the end", bof(0x0600, 5) + le16(0x0042) + le16(200) + "xx", "past the end"},
        {"header cut short", bof(0x0600, 5) + "\x42", "header is cut short"},
        {"globals without end", bof(0x0600, 5) + record(0x0042, le16(1252)), "no end"},
        {"encrypted", biff8(record(0x002F, le16(1) + std::string(52, '\0')), {sheet}), "encrypted"},
        {"more shared strings than bytes", biff8(record(0x00FC, le32(1u << 30) + le32(1u << 30) + le16(1) + '\0' + "a"), {sheet}),
         "counts more strings"},
        {"shared string cut short", biff8(record(0x00FC, le32(1) + le32(1) + le16(50) + '\0' + "abc"), {sheet}),
         "cut short"},
        {"missing shared string", biff8("", {record(0x00FD, cellHead(0, 0) + le32(0))}),
         "shared string that is missing"},
        {"column beyond 256", biff8("", {record(0x0203, cellHead(0, 256) + f64(1))}),
         "beyond the last column"},
        {"MULRK beyond 256", biff8("", {record(0x00BD, le16(0) + le16(255) + le16(0) + le32(2) + le16(0) + le32(2) + le16(256))}),
         "beyond the last column"},
        {"short cell record", biff8("", {record(0x0203, cellHead(0, 0))}), "too short"},
        {"sheet without end", biff8("", {sheet}).substr(0, biff8("", {sheet}).size() - 4), "no end"},
        {"sheet past the stream",
         bof(0x0600, 5) + record(0x0085, le32(5000) + le16(0) + std::string("\x01\x00S", 3)) + eof(),
         "past the end"},
        {"two sheets on one place",
         [&] {
             std::string s = biff8("", {sheet});
             // The place must be found before the insert, which moves everything behind it by 14
             // bytes.
             const size_t at = recordsOf(s, 0x0085).at(0);
             s.insert(at, s.substr(at, 14));  // the same BOUNDSHEET twice
             // Two BOUNDSHEET records and the EOF now lie between `at` and the sheet: 20 + 14 + 14
             // + 4 = 52.
             const auto sheetAt = static_cast<uint32_t>(at + 14 + 14 + 4);
             // Both records get the corrected offset, so that the shared place is the only thing
             // wrong. p + 4 skips the record header to the offset field.
             for (size_t p : recordsOf(s, 0x0085)) s.replace(p + 4, 4, le32(sheetAt));
             return s;
         }(),
         "share records"},
        {"sheet offset not at a BOF", biff8("", {sheet}).replace(0x14 + 4, 4, le32(0x14 + 14)),  // the globals' EOF
         "does not start with a BOF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        XlsWorkbook book;
        std::string error;
        EXPECT_FALSE(book.load(c.stream, error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
        // A refused load must leave no sheets behind, also when the fault is found only after the
        // globals have been read.
        EXPECT_TRUE(book.sheets().empty());
    }
}

// The stream is loaded four times per byte, three times changed and once cut, so the work grows
// with the square of its length. Keep the workbook small.
TEST(XlsReader, EveryChangedOrCutByteGivesValuesOrAReason) {
    const Made m = makeWorkbook(R"PY(
s = wb.add_sheet('One')
for c, h in enumerate(['Name', 'Qty', 'When', 'F']): s.write(0, c, h)
for r in range(1, 6):
    s.write(r, 0, 'name %d é' % r); s.write(r, 1, r * 1.5); s.write(r, 2, datetime.datetime(2020, 1, r, r), fmt('yyyy-mm-dd hh:mm'))
    formula(s, r, 3, '1+1', ('text', 'Ω%d' % r))
wb.add_sheet('Two').write(0, 0, 'x' * 300)
)PY");
    ASSERT_FALSE(m.stream.empty());
    XlsWorkbook whole;
    std::string error;
    ASSERT_TRUE(whole.load(m.stream, error)) << error;
    // The values of the undamaged stream, against which each changed one is compared.
    const std::string reference = allCells(whole);
    size_t refused = 0, differing = 0;
    for (size_t at = 0; at < m.stream.size(); ++at) {
        // The three masks turn over a whole byte, its top bit and its lowest bit, which gives
        // large jumps as well as off-by-one lengths, counts and indexes.
        for (const unsigned char flip : {0xFF, 0x80, 0x01}) {
            std::string damaged = m.stream;
            damaged[at] = static_cast<char>(damaged[at] ^ flip);
            XlsWorkbook book;
            std::string why;
            if (!book.load(damaged, why)) {
                // An ASSERT, to stop at the first refusal without a reason rather than report
                // thousands.
                ASSERT_FALSE(why.empty()) << "byte " << at;
                ++refused;
            } else if (allCells(book) != reference) {
                // Reading the cells is part of the test, since a damaged stream that loads must
                // also give its values without trouble. A change with no visible effect is allowed
                // and counted nowhere.
                ++differing;
            }
        }
        XlsWorkbook cut;
        std::string why;
        // `at` stays below the full size, so this is a true prefix each time, beginning with the
        // empty stream. None may load, as the last sheet then lacks its end.
        if (!cut.load(std::string_view(m.stream).substr(0, at), why)) {
            EXPECT_FALSE(why.empty()) << "cut at " << at;
        } else {
            ADD_FAILURE() << "a stream cut at " << at << " loads";
        }
    }
    // Changed bytes in the records that hold the values must show somewhere.
    EXPECT_GT(refused, 0u);
    EXPECT_GT(differing, 0u);
}

TEST(XlsReader, TwelveSheetsWithOneCellAtTheLastRowAndColumn) {
    // Row 65535 and column 255 are the last places of the format, counted from 0.
    const Made m = makeWorkbook(R"PY(
for i in range(12):
    wb.add_sheet('S%d' % (i + 1)).write(65535, 255, 'far %d' % (i + 1))
)PY");
    ASSERT_FALSE(m.file.empty());
    XlsWorkbook book;
    std::string error;
    ASSERT_TRUE(book.load(m.stream, error)) << error;
    ASSERT_EQ(book.sheets().size(), 12u);
    for (const auto& sheet : book.sheets()) {
        SCOPED_TRACE(sheet.name);
        EXPECT_EQ(sheet.cells.size(), 1u);  // nothing is kept for the empty places
        EXPECT_EQ(sheet.rowCount, 65536u);
        EXPECT_EQ(sheet.columnCount, 256u);
    }
    // From here the same workbook is read through SQL, which shows that the far cell can be
    // reached by name too.
    SQLConnection conn;
    ASSERT_TRUE(
        conn.DriverConnect(nullptr, 3, "Driver=Microsoft Excel Driver (*.xls);Dbq=" + m.file))
        << conn.status().description();
    // The heading row is empty, so columns are named by their number: F256 is column index 255.
    // S12 is the last sheet, and the filter drops the empty rows before the one with a value.
    SQLSelect s("SELECT F256 FROM [S12$] WHERE F256 IS NOT NULL", conn);
    // A statement that failed has no such column, and its status then says why.
    ASSERT_EQ(s.numResultColumns(), 1) << s.status().description();
    const auto rows = allRows(s);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0][0].asString(), "far 12");
    SQLSelect count("SELECT COUNT(*) FROM [S3$]", conn);
    ASSERT_EQ(count.numResultColumns(), 1) << count.status().description();
    // The sheet has 65536 rows, less the heading row.
    EXPECT_EQ(count.getData(1).asNumber(), 65535);
}

// One cell in column 255 makes a sheet 256 columns wide. 1024 sheets are 262144 columns and still
// load; one sheet more makes 262400 and is refused.
TEST(XlsReader, ManyFullWidthSheetsAreRefusedBeforeTheyTakeTheMemory) {
    // Each sheet is 40 bytes of stream but 256 columns of catalogue.
    const std::string wide = record(0x0203, cellHead(0, 255) + f64(1));
    XlsWorkbook fits, tooMany;
    std::string error;
    // Sheet names repeat in this stream, as biff8 keeps one digit, and that does not hinder the
    // load.
    EXPECT_TRUE(fits.load(biff8("", std::vector<std::string>(1024, wide)), error)) << error;
    EXPECT_EQ(fits.sheets().size(), 1024u);
    EXPECT_FALSE(tooMany.load(biff8("", std::vector<std::string>(1025, wide)), error));
    EXPECT_NE(error.find("more columns than can be listed"), std::string::npos) << error;
}

TEST(XlsReader, DamagedFilesGiveTheStatusAndTheProcessGoesOn) {
    const Made m = makeWorkbook(R"PY(
s = wb.add_sheet('Data')
for r in range(200):
    s.write(r, 0, 'row %d' % r); s.write(r, 1, r)
)PY");
    ASSERT_FALSE(m.file.empty());
    const std::string bytes = readFile(m.file);
    const auto dir = tempDir();
    // In the stream: the shared string table claims a billion strings.
    std::string badStream = m.stream;
    // Searched in the undamaged stream, where the record lengths can still be followed.
    const auto sst = recordsOf(badStream, 0x00FC);
    // Exactly one table is expected, because only the first one found is changed below.
    ASSERT_EQ(sst.size(), 1u);
    // The header takes 4 bytes and the total count another 4, so + 8 is the count of different
    // strings. The length of the stream does not change.
    badStream.replace(sst[0] + 8, 4, le32(1000000000));
    struct Case {
        const char* name;
        std::string file;
        const char* reason;
    };
    // Two cases wrap a stream that breaks inside a sound compound file, so the fault lies with the
    // records and not the container. In the stream of 600 x's the first header reads as length
    // 0x7878, that is 30840, which runs past the end.
    const std::vector<Case> cases = {
        {"truncated", writeFile(dir / "cut.xls", bytes.substr(0, bytes.size() / 2)).string(), ""},
        {"stream damaged", wrapStream(badStream, "counts.xls"), "counts more strings"},
        {"not a workbook stream", wrapStream(std::string(600, 'x'), "other.xls"), "past the end"},
        {"encrypted",
         wrapStream(biff8(record(0x002F, le16(1) + std::string(52, '\0')), {""}), "locked.xls"),
         "encrypted"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty name means the file could not be built, which would otherwise pass for a
        // refused workbook.
        ASSERT_FALSE(c.file.empty());
        // A new connection for each case, so no status is carried over from the one before.
        SQLConnection conn;
        EXPECT_FALSE(
            conn.DriverConnect(nullptr, 3, "Driver=Microsoft Excel Driver (*.xls);Dbq=" + c.file));
        const std::string status = conn.status().description();
        // rfind from position 0 finds the text only at the very start, so the message must open
        // with the file's name; the reason follows in parentheses.
        EXPECT_EQ(status.rfind("The file " + c.file + " is damaged or not a valid Excel file (", 0),
                  0u)
            << status;
        EXPECT_EQ(status.substr(status.size() - 2), ").") << status;
        EXPECT_NE(status.find(c.reason), std::string::npos) << status;
    }
    // The process goes on: the undamaged file still opens.
    SQLConnection conn;
    ASSERT_TRUE(
        conn.DriverConnect(nullptr, 3, "Driver=Microsoft Excel Driver (*.xls);Dbq=" + m.file))
        << conn.status().description();
    SQLSelect s("SELECT COUNT(*) FROM [Data$]", conn);
    // 200 rows were written and the first serves as heading.
    EXPECT_EQ(s.getData(1).asNumber(), 199);
}

TEST(XlsReader, PlainWorkbookMatchesAnIndependentReader) {
    // The other reader is optional on a machine, so its absence skips the test and does not fail
    // it.
    if (std::system("command -v xls2csv > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "xls2csv (package catdoc) is not installed";
    // Empty strings are not written, so those cells do not exist in the workbook and must come
    // back as null.
    const Made m = makeWorkbook(R"PY(
s = wb.add_sheet('Plain')
rows = [['Name', 'Qty', 'Price', 'Note'],
        ['José', 3, 1.25, 'a,b'], ['Zoë "Z"', -12, 1234567.891, 'Łódź'],
        ['x' * 40, 0, 0.001, '€ sign'], ['last', 65536, -2.5, '']]
for r, row in enumerate(rows):
    for c, v in enumerate(row):
        if v != '': s.write(r, c, v)
t = wb.add_sheet('Other')
t.write(0, 0, 'k'); t.write(1, 0, 7); t.write(2, 0, 'Ω')
)PY");
    ASSERT_FALSE(m.file.empty());
    const auto dir = tempDir();
    ASSERT_EQ(
        run("xls2csv -d utf-8 -q 3 -c ';' '" + m.file + "' > '" + (dir / "out.csv").string() + "'"),
        0);
    // Sheets end with a form feed; every cell is quoted with doubled quotes inside.
    std::vector<std::vector<std::vector<std::string>>> theirs(1);
    // Split by a small state machine: `cell` grows character by character, a separator moves it to
    // `row`, a line end moves the row to the current sheet.
    const std::string text = readFile(dir / "out.csv");
    std::vector<std::string> row;
    std::string cell;
    bool quoted = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        // Within quotes separators and line ends belong to the text, so this is tested before
        // them.
        if (quoted) {
            // Two quotes in a row stand for one: "Zoë ""Z""" is read as Zoë "Z". The extra ++i
            // skips the second, which would otherwise close the cell.
            if (ch == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                cell += '"';
                ++i;
            } else if (ch == '"') {
                quoted = false;
            } else {
                cell += ch;
            }
        } else if (ch == '"') {
            quoted = true;
        } else if (ch == ';') {
            row.push_back(cell);
            cell.clear();
        } else if (ch == '\n') {
            row.push_back(cell);
            cell.clear();
            theirs.back().push_back(row);
            row.clear();
        } else if (ch == '\f') {
            // The form feed after the last sheet also opens an entry, which stays empty. That is
            // why the number of sheets is checked below with GE and not EQ.
            theirs.emplace_back();
        } else if (ch != '\r') {
            cell += ch;
        }
    }
    std::string error;
    XlsSource src(test::osPath(m.file), error);
    ASSERT_EQ(error, "");
    ASSERT_EQ(src.tables().size(), 2u);
    ASSERT_GE(theirs.size(), 2u);
    for (size_t t = 0; t < 2; ++t) {
        SCOPED_TRACE(src.tables()[t].name);
        const auto ours = rowsOf(src, t);
        const auto& other = theirs[t];
        // An ASSERT, since the loop reads other[r + 1] for each of our rows.
        ASSERT_EQ(other.size(), ours.size() + 1);  // they list the heading row too
        for (size_t r = 0; r < ours.size(); ++r) {
            for (size_t c = 0; c < ours[r].size(); ++c) {
                SCOPED_TRACE("row " + std::to_string(r) + " column " + std::to_string(c));
                // r + 1 passes over their heading row. A row may be shorter on their side, and a
                // cell missing there counts as empty.
                const std::string theirCell = c < other[r + 1].size() ? other[r + 1][c] : "";
                const std::string& mine = ours[r][c];
                // The first letter from `show` tells the kind. Texts must agree exactly and a null
                // must be an empty cell; numbers are compared as doubles, since the two programs
                // may write the same value differently. The offset 2 skips the "S:", "I:" or "F:"
                // mark.
                if (mine[0] == 'S')
                    EXPECT_EQ(mine.substr(2), theirCell);
                else if (mine == "N")
                    EXPECT_EQ(theirCell, "");
                else
                    EXPECT_DOUBLE_EQ(std::strtod(mine.c_str() + 2, nullptr),
                                     std::strtod(theirCell.c_str(), nullptr))
                        << mine << " / " << theirCell;
            }
        }
    }
}
