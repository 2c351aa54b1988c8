/*
 * Offers the DBF files of a folder as tables and reads their rows. The DbfSource constructor opens
 * each file once to list its fields; open() opens it again for a cursor, after checking that the
 * fields are still the listed ones. A DbfCursor owns its table, so each cursor has its own current
 * row. It reads a row field by field with cell(), or all planned fields with cells(), which takes
 * the common types straight from the record's bytes and leaves the rest to cell(). next() or
 * seek() must come before a read, and plan() before cells().
 */
#include "platform/sql/dbf_source.h"

#include <strings.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "platform/dbf/dbf_table.h"
#include "platform/runtime/byte_order.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/text.h"
#include "platform/sql/source_values.h"

namespace zorv::sql {

namespace {

// Folds the file's types into the few letters of SourceField: F, I, Y and B become N, T becomes D,
// V becomes C, and an unknown type is listed as CHAR. The values after the ODBC code are, in
// order, nullable, layoutDeclared and digitsBeyondDouble.
SourceField describe(const DbfField& f) {
    const std::string name = ansiToUtf8(f.name);
    switch (f.type) {
        // Digits as text: a double keeps 15 of them.
        case 'N':
            return {name, 'N', f.length, f.decimals, "NUMERIC", 2, true, true, f.length > 15};
        case 'F':
            return {name, 'N', f.length, f.decimals, "FLOAT", 6, true, true, f.length > 15};
        case 'D':
            return {name, 'D', 8, 0, "DATE", 91, true};
        case 'L':
            return {name, 'L', 1, 0, "LOGICAL", -7, true};
        case 'M':
            return {name, 'M', 10, 0, "MEMO", -1, true};
        // Binary numbers: the decimals are only a display hint, the value is exact.
        case 'I':
            return {name, 'N', 11, 0, "INTEGER", 4, true, false};
        // Currency: four decimals always, an exact value of ten-thousandths.
        case 'Y':
            return {name, 'N', 20, 4, "CURRENCY", 3, true, true, true};
        case 'T':
            return {name, 'D', 8, 0, "DATETIME", 93, true};
        case 'B':
            return {name, 'N', 20, f.decimals, "DOUBLE", 8, true, false};
        case 'V':
            return {name, 'C', f.length, 0, "VARCHAR", 12, true};
        default:
            return {name, 'C', f.length, 0, "CHAR", 1, true};
    }
}

// Plain decimal text of at most 15 digits ("-12.50", "7"): its value as
// from_chars gives it (a whole number, or digits over a power of ten, both
// exact in a double, so one correctly rounded division); false for anything
// else, left to from_chars.  Marks the text as kept when it already has the
// layout of a field with `declared` decimals.
bool shortDecimal(std::string_view t, Cell& cell, int declared) {
    // The index cannot pass 15, as decimals are counted among the at most 15 digits.
    static constexpr double kTens[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                       1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    size_t i = 0;
    const bool negative = !t.empty() && t[0] == '-';
    if (negative) i = 1;
    uint64_t digits = 0;
    int count = 0, decimals = -1, whole = 0;
    bool leadingZero = false;
    for (; i < t.size(); ++i) {
        const char c = t[i];
        if (c >= '0' && c <= '9') {
            // Leading zeros count too, so a longer text is refused even when its value is small.
            if (++count > 15) return false;
            digits = digits * 10 + static_cast<uint64_t>(c - '0');
            if (decimals >= 0) {
                ++decimals;
            } else {
                // Set at the second whole digit when the first was "0": "07" is marked, "0.7" is
                // not, as its point comes first.
                if (whole == 1 && t[i - 1] == '0') leadingZero = true;
                ++whole;
            }
        } else if (c == '.' && decimals < 0) {
            decimals = 0;
        } else {
            return false;
        }
    }
    // Refuses "", "-" and ".". Up to here `cell` is untouched, so the caller can try another
    // reading.
    if (count == 0) return false;
    // The point decides the kind, not the value: "7" is a whole number, "7." a floating one.
    if (decimals < 0) {
        const auto v = static_cast<int64_t>(digits);
        cell = Cell::whole(negative ? -v : v);
    } else {
        // "-12.50" gives digits 1250 and decimals 2, so 1250 / 100 = 12.5, negated on the next
        // line.
        const double v = static_cast<double>(digits) / kTens[decimals];
        cell = Cell::real(negative ? -v : v);
    }
    // A view of the caller's bytes, not a copy.
    cell.text = t;
    // "-12.50" is kept for 2 declared decimals but not for 3. ".50" is not kept for want of a
    // whole digit, nor "-0.00" because of its sign.
    cell.layoutKept = whole > 0 && !leadingZero && !(negative && digits == 0) &&
                      (decimals < 0 ? declared == 0 : declared > 0 && decimals == declared);
    return true;
}

// Whether the plain decimal text `t` ("-12.50", "7") already has the layout of
// a field with `declared` decimals, as shortDecimal() marks it; `point` says
// whether it has decimals.  Its value is not worked out.
bool keptDigits(std::string_view t, int declared, bool& point) {
    // Must accept just the texts that shortDecimal() marks as kept, since cells() skips working
    // out the value on the strength of it; change the two together.
    const size_t sign = !t.empty() && t[0] == '-' ? 1 : 0;
    const size_t decimals = static_cast<size_t>(declared);
    point = declared > 0;
    // the point, when there are decimals, stands right before them
    const size_t whole = t.size() - sign - (point ? decimals + 1 : 0);
    // `whole` wraps around when the text is too short, so the length is tested before it is used.
    // "-12.50" with 2 decimals has 6 - 1 - 3 = 2 whole digits and its point at index 3.
    if (t.size() < sign + (point ? decimals + 1 : 0) + 1 || whole + decimals > 15) return false;
    if (point && t[sign + whole] != '.') return false;
    if (whole > 1 && t[sign] == '0') return false;  // a leading zero
    bool digits = true, nonZero = false;
    for (size_t i = sign; i < t.size(); ++i) {
        if (point && i == sign + whole) continue;
        // Characters below "0" wrap to large values, so one comparison rejects those on either
        // side of the digits.
        const auto d = static_cast<unsigned char>(t[i] - '0');
        digits &= d < 10;
        nonZero |= d != 0;
    }
    // A minus before nothing but zeros is not kept.
    return digits && (sign == 0 || nonZero);
}

// A number field read straight from its bytes; false when it needs the table's own reading.
bool numberCell(std::string_view raw, Cell& cell, int decimals) {
    // A field of blanks is NULL, not zero.
    const size_t first = raw.find_first_not_of(' ');
    if (first == std::string_view::npos) {
        cell = Cell::null();
        return true;
    }
    raw = raw.substr(first, raw.find_last_not_of(' ') + 1 - first);
    if (shortDecimal(raw, cell, decimals)) return true;
    const char* end = raw.data() + raw.size();
    int64_t whole = 0;
    // Whole numbers too long for shortDecimal() stay exact here as long as they fit 64 bits:
    // "1234567890123456" does. Longer ones fail and go on to the double.
    auto r = std::from_chars(raw.data(), end, whole);
    // The whole text must be used up; "1e5" stops at the "e" here and is read as a double below.
    if (r.ec == std::errc() && r.ptr == end) {
        cell = Cell::whole(whole);
        cell.text = raw;
        return true;
    }
    double d = 0;
    auto rd = std::from_chars(raw.data(), end, d);
    if (rd.ec == std::errc() && rd.ptr == end) {
        cell = std::isfinite(d) ? Cell::real(d) : Cell::null();  // "nan", "inf": no number
        if (std::isfinite(d)) cell.text = raw;
        return true;
    }
    return false;
}

// Repeated names (any case) get "_2", "_3", ... until the name is free.
void makeNamesUnique(SourceTable& t) {
    // Looks at later fields as well as earlier ones. With NAME, NAME, NAME_2 the second field
    // becomes NAME_3, because NAME_2 belongs to the third.
    auto taken = [&t](const std::string& name, size_t self) {
        for (size_t k = 0; k < t.fields.size(); ++k)
            if (k != self && strcasecmp(t.fields[k].name.c_str(), name.c_str()) == 0) return true;
        return false;
    };
    t.remarks.assign(t.fields.size(), std::string());
    for (size_t i = 0; i < t.fields.size(); ++i) {
        bool repeated = false;
        // Only earlier fields make a name repeated, so the first holder keeps its name.
        for (size_t k = 0; k < i && !repeated; ++k)
            repeated = strcasecmp(t.fields[k].name.c_str(), t.fields[i].name.c_str()) == 0;
        if (!repeated) continue;
        const std::string original = t.fields[i].name;
        std::string name;
        for (int n = 2;; ++n) {
            name = original + "_" + std::to_string(n);
            if (!taken(name, i)) break;
        }
        t.fields[i].name = name;
        t.remarks[i] = "Field " + std::to_string(i + 1) + " is named " + original +
                       " in the file, like an earlier field; renamed " + name + ".";
    }
}

// The field without its trailing blanks and NUL padding; a plain loop, as
// this runs for every text cell of a scan.
std::string_view trimPadding(std::string_view raw) {
    size_t n = raw.size();
    // eight blanks at a time first: fixed-width text fields are mostly padding
    constexpr uint64_t kBlanks = 0x2020202020202020ULL;
    // Copied with memcpy because the record's bytes need not be aligned for a 64-bit read. NULs
    // are left to the byte loop.
    uint64_t word;
    while (n >= 8 && (std::memcpy(&word, raw.data() + n - 8, 8), word == kBlanks)) n -= 8;
    while (n > 0 && (raw[n - 1] == ' ' || raw[n - 1] == '\0')) --n;
    return raw.substr(0, n);
}

bool sameLayout(const std::vector<DbfField>& a, const std::vector<DbfField>& b) {
    // The order of the fields counts and names are compared with their case. The number of rows is
    // not looked at, so added records do not matter.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].type != b[i].type || a[i].length != b[i].length ||
            a[i].decimals != b[i].decimals)
            return false;
    return true;
}

// Walks one table, hiding deleted records. Texts it returns are views, either of the table's
// record or of the strings in texts_ and rowTexts_, so a caller must use or copy them before the
// next move or repeated read.
class DbfCursor : public SourceCursor {
public:
    DbfCursor(std::unique_ptr<DbfTable> table, DataSource& source)
        : table_(std::move(table)), source_(source), ansi_(table_->codePage() == 1252) {
        for (const auto& f : table_->fields()) {
            types_.push_back(f.type);
            decimals_.push_back(f.decimals);
        }
        // Sized once for all fields, so reading one field never moves the text of another.
        texts_.resize(types_.size());
    }

    // Deleted records are hidden whatever the table tools' deleted setting is.
    bool next() override {
        // The first call goes to the top; after a seek() the walk goes on from the row sought.
        DbfStatus s = started_ ? table_->skip(1) : table_->goTop();
        started_ = true;
        while (s.ok() && !table_->eof() && table_->deleted()) s = table_->skip(1);
        // The end of the table and a failure both return false; only a failure sets error_.
        if (!s.ok()) error_ = pathToUtf8(s.description()).bytes();
        return s.ok() && !table_->eof();
    }

    // Moves nothing yet: the next call of next() goes to the top.
    void rewind() override { started_ = false; }

    int64_t position() const override { return table_->recNo(); }

    bool seek(int64_t position) override {
        started_ = true;
        // Record numbers start at 1 and have 32 bits; a larger position would be cut by the cast
        // and reach a wrong row.
        if (position < 1 || position > UINT32_MAX) return false;
        // Unlike next(), this does not pass over a deleted record.
        return table_->goToRead(static_cast<uint32_t>(position)).ok() && !table_->eof();
    }

    // One loop over the record for the fields asked; what the plan cannot
    // read straight from the bytes goes through cell().
    void plan(std::span<const int> fields) override {
        SourceCursor::plan(fields);
        plan_.clear();
        const auto& list = table_->fields();
        for (const int f : fields) {
            Slot p;
            p.field = f;
            // Fields are 0-based here and 1-based in DbfTable's calls, hence the + 1 throughout
            // the class.
            p.offset = table_->fieldOffset(f + 1);
            // at() throws for a field number past the end, before the unchecked reads of decimals_
            // and types_ below.
            p.width = static_cast<size_t>(list.at(static_cast<size_t>(f)).length);
            p.decimals = decimals_[static_cast<size_t>(f)];
            p.type = types_[static_cast<size_t>(f)];
            plan_.push_back(p);
        }
        // One text per place in the plan, not per field, as a field may be asked for twice.
        rowTexts_.assign(fields.size(), std::string());
    }

    void cells(Cell* out) override {
        const char* const record = table_->record();
        for (size_t i = 0; i < plan_.size(); ++i) {
            const Slot& p = plan_[i];
            const std::string_view raw(record + p.offset, p.width);
            Cell& c = out[i];
            // Asked first, so the bytes of a field marked null are not read as a value.
            if (table_->isNull(p.field + 1)) {
                c.kind = Cell::Kind::Null;
                continue;
            }
            // A case ends in `continue` once the cell is filled; `break` hands the field to cell()
            // below.
            switch (p.type) {
                case 'C': {
                    c.kind = Cell::Kind::Text;
                    c.text = trimPadding(raw);
                    c.ansi = ansi_;
                    // Plain ASCII needs no conversion and stays a view of the record. Other text
                    // is converted into this place's own string and trimmed again.
                    if (!ansi_ && !isAscii(c.text)) {
                        rowTexts_[i] = table_->originalText(p.field + 1);
                        c.text = trimPadding(rowTexts_[i]);
                    }
                    continue;
                }
                case 'N':
                case 'F': {
                    const std::string_view t = trimBlanks(raw);
                    bool point = false;
                    // "12.50" in a field with 2 decimals goes out as text alone, its value not
                    // worked out. A blank field, or one in another layout such as "12.5", goes to
                    // cell().
                    if (!t.empty() && keptDigits(t, p.decimals, point)) {
                        c.kind = point ? Cell::Kind::Float : Cell::Kind::Integer;
                        c.text = t;
                        c.layoutKept = true;
                        c.pending = true;
                        continue;
                    }
                    break;
                }
                case 'D': {
                    int y = 0, m = 0, d = 0;
                    // A blank or unreadable date is left to cell(), which tells the two apart.
                    if (dbfDate(raw, y, m, d)) {
                        c.kind = Cell::Kind::Date;
                        c.integer = y * 10000 + m * 100 + d;
                        continue;
                    }
                    break;
                }
                case 'L': {
                    const char l = raw.empty() ? ' ' : raw[0];
                    const bool yes = l == 'T' || l == 't' || l == 'Y' || l == 'y';
                    // T and Y give 1, F and N give 0, in either case; anything else, such as "?"
                    // or a blank, is NULL. cell() follows the same rule and must stay in step.
                    c.kind = yes || l == 'F' || l == 'f' || l == 'N' || l == 'n'
                                 ? Cell::Kind::Integer
                                 : Cell::Kind::Null;
                    c.integer = yes;
                    // Whole numbers may be pending, so a mark left from an earlier use of this
                    // cell has to be cleared.
                    c.pending = false;
                    continue;
                }
                default:
                    break;
            }
            // Assigns the whole cell, so nothing of an earlier row is left in it.
            c = cell(p.field);
            // cell() keeps one text per field (a text's, a currency's digits); a
            // repeated field, or one read again, needs its own
            const std::string& kept = texts_[static_cast<size_t>(p.field)];
            // True when the text lies inside texts_. With a memo planned twice, the second cell()
            // would overwrite the text the first one points to.
            if (!c.text.empty() && !kept.empty() && c.text.data() >= kept.data() &&
                c.text.data() < kept.data() + kept.size()) {
                rowTexts_[i].assign(c.text);
                c.text = rowTexts_[i];
            }
        }
    }

    // A case that can read its field returns; one that breaks out leaves it to the table's own
    // value() after the switch. Returned texts point into the record or into this field's entry of
    // texts_.
    Cell cell(int field) override {
        const int n = field + 1;
        std::string& text = texts_[field];
        if (table_->isNull(n)) return Cell::null();
        switch (types_[field]) {
            case 'C':
            case 'V': {
                const std::string_view raw = trimPadding(table_->storedField(n));
                if (ansi_) return Cell::ansiText(raw);  // the record's own bytes
                if (isAscii(raw)) return Cell::utf8(raw);
                text = table_->originalText(n);
                return Cell::utf8(trimPadding(text));
            }
            case 'M':
                // A blank memo is NULL, not an empty text.
                if (table_->isBlank(n)) return Cell::null();
                text = table_->originalText(n);
                // The status is that of the originalText() call above, so no other table call may
                // come between. A failure only warns; the text is still returned.
                if (!table_->lastStatus().ok())
                    source_.warn("Record " + std::to_string(table_->recNo()) + ": " +
                                 pathToUtf8(table_->lastStatus().description()).bytes());
                return Cell::utf8(text);
            case 'T': {
                const std::string_view raw = table_->rawField(n);
                if (raw.size() < 8) return Cell::null();
                // Two little-endian 32-bit numbers: the Julian day, then the milliseconds since
                // midnight.
                const auto julian = static_cast<int32_t>(readLe32(raw.data()));
                // A day outside this range becomes a null date, and so NULL.
                const Date day =
                    julian >= 1721426 && julian <= 5373484 ? Date::fromJulian(julian) : Date();
                if (day.isNull()) return Cell::null();
                const auto ms = static_cast<int32_t>(readLe32(raw.data() + 4));
                // 86400000 is a day in milliseconds; a time outside the day counts as midnight.
                // Parts of a second are dropped: 45296789 gives 45296, which is 12:34:56.
                const int seconds = ms > 0 && ms < 86400000 ? ms / 1000 : 0;
                // Midnight gives a plain date, without a time of day.
                if (seconds == 0) return Cell::date(day.year(), day.month(), day.day());
                return Cell::dateTime(day.year(), day.month(), day.day(), seconds);
            }
            case 'Y': {
                const std::string_view raw = table_->rawField(n);
                if (raw.size() != 8) break;
                // a number for the query engine, its exact digits for the exports
                const auto scaled = static_cast<int64_t>(readLe64(raw.data()));
                text = currencyText(scaled);
                double value = 0;  // the double nearest to the digits, as a text of them reads
                std::from_chars(text.data(), text.data() + text.size(), value);
                Cell c = Cell::real(value);
                c.text = text;
                c.layoutKept = true;
                return c;
            }
            case 'D': {
                const std::string_view raw = table_->rawField(n);
                int y = 0, m = 0, d = 0;
                if (dbfDate(raw, y, m, d)) return Cell::date(y, m, d);
                // Blank is NULL; other text that is no date goes to the table's own reading.
                if (raw.find_first_not_of(' ') == std::string_view::npos) return Cell::null();
                break;
            }
            case 'N':
            case 'F': {
                Cell c;
                if (numberCell(table_->rawField(n), c, decimals_[field])) return c;
                break;
            }
            case 'L': {
                const std::string_view raw = table_->rawField(n);
                const char c = raw.empty() ? ' ' : raw[0];
                if (c == 'T' || c == 't' || c == 'Y' || c == 'y') return Cell::whole(1);
                if (c == 'F' || c == 'f' || c == 'N' || c == 'n') return Cell::whole(0);
                return Cell::null();
            }
            default:
                break;
        }
        const Value v = table_->value(n);
        if (!table_->lastStatus().ok())  // a memo of another kind out of reach
            source_.warn("Record " + std::to_string(table_->recNo()) + ": " +
                         pathToUtf8(table_->lastStatus().description()).bytes());
        switch (v.type()) {
            case Value::Type::Integer:
                return Cell::whole(v.asInteger());
            case Value::Type::Float:
                // NaN and infinity become NULL, as in numberCell().
                return std::isfinite(v.asNumber()) ? Cell::real(v.asNumber()) : Cell::null();
            case Value::Type::Logic:
                return Cell::whole(v.asLogic() ? 1 : 0);
            case Value::Type::Date:
                if (v.asDate().isNull()) return Cell::null();
                // Given as text in ISO form, not as a Date cell.
                text = isoDate(v.asDate());
                return Cell::utf8(text);
            case Value::Type::String:
                text = v.asString();
                // Strings from value() are marked as Windows-1252, while those from originalText()
                // go out as UTF-8.
                return Cell::ansiText(text);
            default:
                return Cell::null();
        }
    }

private:
    // Where one asked field lies in the record and how it reads.
    struct Slot {
        // Counted from the start of record().
        size_t offset = 0;
        size_t width = 0;
        int field = 0;  // 0-based
        int decimals = 0;
        char type = 'C';
    };

    // Must stay declared before ansi_: members are set in this order, and ansi_ asks table_ for
    // its code page.
    std::unique_ptr<DbfTable> table_;
    // A reference, so the source has to outlive its cursors.
    DataSource& source_;  // told of values that cannot be read
    const bool ansi_;     // texts are stored in Windows-1252
    std::vector<char> types_;
    std::vector<int> decimals_;
    // Reading a field again may overwrite the text given out for it before.
    std::vector<std::string> texts_;     // per field, reused for each row
    std::vector<Slot> plan_;             // how each planned field reads
    std::vector<std::string> rowTexts_;  // per asked field: its converted text
    bool started_ = false;
};

bool hasDbfExtension(const std::string& name) {
    // A file called just ".dbf" has no extension by this rule and is not listed.
    const size_t dot = name.find_last_of('.');
    return dot != std::string::npos && dot != 0 && strcasecmp(name.c_str() + dot, ".dbf") == 0;
}

// The name of a path without its folder and extension.
std::string stemOf(const std::string& path) {
    // Without a slash, npos + 1 is 0 and the whole path is the name. "/data/a.b.dbf" gives "a.b".
    const std::string name = path.substr(path.find_last_of('/') + 1);
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

}  // namespace

// A file stands for its whole folder: its neighbours are listed as tables too. A failure is told
// through `error` and leaves no tables; a folder without DBF files is no error.
DbfSource::DbfSource(const OsPath& place, std::string& error) {
    OsPath folder = place;
    OsPath named;
    if (!os::is_directory(folder)) {
        if (!os::is_regular_file(folder)) {
            error = os::exists(folder) ? "The file " + place.bytes() +
                                             " is no regular file (a FIFO, device or socket)."
                                       : "The file or folder " + place.bytes() + " does not exist.";
            return;
        }
        named = folder;
        const size_t slash = folder.bytes().find_last_of('/');
        // "/a.dbf" keeps its slash and gives "/"; a bare name gives the current folder.
        folder =
            slash == std::string::npos ? pathToUtf8(".") : folder.substr(0, slash == 0 ? 1 : slash);
    }
    std::vector<OsPath> files;
    for (const OsPath& entry : os::directory_entries(folder)) {
        const OsPath path = folder / entry;
        if (hasDbfExtension(entry.bytes()) && os::is_regular_file(path)) files.push_back(path);
    }
    // Sorted by file name ignoring case, so the order of the tables does not hang on that of the
    // directory listing.
    std::sort(files.begin(), files.end(), [](const OsPath& a, const OsPath& b) {
        return strcasecmp(a.c_str() + a.bytes().find_last_of('/') + 1,
                          b.c_str() + b.bytes().find_last_of('/') + 1) < 0;
    });
    // Compared as files rather than as spellings, so one path written two ways does not list the
    // file twice.
    if (!named.empty() && std::none_of(files.begin(), files.end(),
                                       [&](const OsPath& p) { return os::equivalent(p, named); }))
        files.push_back(named);  // a file with another extension, named on purpose
    for (const auto& path : files) {
        DbfTable table;
        const DbfStatus s = table.open(path, DbfTable::OpenMode::ReadOnly);
        if (!s.ok()) {
            // Only the file asked for by name makes the whole source fail; another one that cannot
            // be opened is left out.
            if (!named.empty() && os::equivalent(path, named)) {
                error = path.bytes() + ": " + pathToUtf8(s.description()).bytes();
                tables_.clear();
                paths_.clear();
                layouts_.clear();
                return;
            }
            continue;
        }
        SourceTable t;
        t.name = stemOf(path.bytes());
        for (const auto& f : table.fields()) t.fields.push_back(describe(f));
        makeNamesUnique(t);
        // tables_, paths_ and layouts_ grow together: one index means the same file in all three.
        tables_.push_back(std::move(t));
        paths_.push_back(path);
        // The fields as the file has them, before any renaming, since open() compares them with
        // freshly read ones.
        layouts_.push_back(table.fields());
    }
}

std::unique_ptr<SourceCursor> DbfSource::open(size_t index, std::string& error) {
    auto table = std::make_unique<DbfTable>();
    // at() throws for an index that is not in the list.
    const DbfStatus s = table->open(paths_.at(index), DbfTable::OpenMode::ReadOnly);
    if (!s.ok()) {
        error = pathToUtf8(s.description()).bytes();
        return nullptr;
    }
    // The file may have been replaced since its fields were listed.
    if (!sameLayout(table->fields(), layouts_.at(index))) {
        error = "The table " + tables_.at(index).name +
                " has changed since the file was opened: its fields are no longer those listed. "
                "Open the file again.";
        return nullptr;
    }
    return std::make_unique<DbfCursor>(std::move(table), *this);
}

}  // namespace zorv::sql
