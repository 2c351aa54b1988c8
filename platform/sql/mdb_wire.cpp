/*
 * Packs and unpacks the messages exchanged with the reader process: a kind byte, the payload
 * length in the machine's own byte order, then the payload. Writer gathers the payload and
 * message() puts the head before it. Reader takes values off the front of a payload, checking the
 * remaining length before each. readCatalogue() and readBlock() build on it: they bound counts
 * before reserving memory, stop at the first bad value and accept a payload only when it is used
 * up.
 */
#include "platform/sql/mdb_wire.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/runtime/date.h"
#include "platform/sql/source_values.h"

namespace zorv::sql::mdbwire {

namespace {
constexpr int32_t julianOf18991230 = 2415019;
// Field types and their lengths are small; anything larger is not a field.
constexpr int32_t maxFieldNumber = 1 << 20;
}  // namespace

// The order here is the order in which Reader::fields() takes the values back, so the two must
// change together.
void Writer::fields(const std::vector<SourceField>& fields) {
    u32(static_cast<uint32_t>(fields.size()));
    for (const auto& f : fields) {
        text(f.name);
        u8(static_cast<uint8_t>(f.type));
        i32(f.length);
        i32(f.decimals);
        text(f.typeName);
        i32(f.sqlType);
        u8(f.nullable ? 1 : 0);
    }
}

// Leaves the gathered payload in place.
std::string Writer::message(Kind kind) const {
    std::string m;
    m.reserve(HeadSize + out_.size());
    m.push_back(kind);
    const auto n = static_cast<uint32_t>(out_.size());
    m.append(reinterpret_cast<const char*>(&n), sizeof n);
    m += out_;
    return m;
}

// On a short payload neither `p` nor the position changes. Values are copied out because they may
// lie at unaligned addresses.
bool Reader::raw(void* p, size_t n) {
    if (rest_.size() < n) return false;
    std::memcpy(p, rest_.data(), n);
    rest_.remove_prefix(n);
    return true;
}

// `t` is a view into the payload, not a copy. When the text is cut short its length has already
// been consumed, so the caller must give up on the payload.
bool Reader::text(std::string_view& t) {
    uint32_t n = 0;
    if (!u32(n) || rest_.size() < n) return false;
    t = rest_.substr(0, n);
    rest_.remove_prefix(n);
    return true;
}

bool Reader::fields(std::vector<SourceField>& fields) {
    uint32_t n = 0;
    // Each field takes at least 19 bytes: a count beyond the payload is a lie.
    if (!u32(n) || n > rest_.size() / 19) return false;
    fields.clear();
    fields.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        SourceField f;
        std::string_view name, typeName;
        uint8_t type = 0, nullable = 0;
        if (!text(name) || !u8(type) || !i32(f.length) || !i32(f.decimals) || !text(typeName) ||
            !i32(f.sqlType) || !u8(nullable))
            return false;
        // strchr also matches the terminating zero of its list, so type 0 needs its own test.
        if (std::strchr("CNDLM", type) == nullptr || type == 0 || nullable > 1 || f.length < 0 ||
            f.length > maxFieldNumber || f.decimals < 0 || f.decimals > maxFieldNumber)
            return false;
        f.name = name;
        f.type = static_cast<char>(type);
        f.typeName = typeName;
        f.nullable = nullable == 1;
        fields.push_back(std::move(f));
    }
    return true;
}

bool readCatalogue(std::string_view payload, std::vector<SourceTable>& tables) {
    Reader r(payload);
    uint32_t n = 0;
    // A table takes at least 8 bytes, a name length and a field count, so an 80-byte payload can
    // announce no more than 10.
    if (!r.u32(n) || n > payload.size() / 8) return false;
    tables.clear();
    tables.reserve(n);
    for (uint32_t i = 0; i < n; ++i) {
        SourceTable t;
        std::string_view name;
        if (!r.text(name) || !r.fields(t.fields)) return false;
        t.name = name;
        tables.push_back(std::move(t));
    }
    return r.atEnd();
}

// The whole part counts days from 30 December 1899 and the fraction is the time of day, also for
// negative values. So 2.5 is noon on 1 January 1900, and -1.25 is 06:00 on 29 December 1899.
Cell accessDateCell(double days) {
    // The bound keeps the conversion to int32_t in range and still lies beyond the last day of
    // year 9999.
    if (!std::isfinite(days) || std::fabs(days) > 3e6) return Cell::null();
    const double whole = std::trunc(days);
    const Date d = Date::fromJulian(julianOf18991230 + static_cast<int32_t>(whole));
    if (d.isNull() || d.year() < 1 || d.year() > 9999) return Cell::null();
    long secs = std::lround(std::fabs(days - whole) * 86400.0);
    // A fraction just below 1 can round up to 86400; it is held at 23:59:59 instead of moving to
    // the next day.
    if (secs >= 86400) secs = 86399;
    if (secs == 0) return Cell::date(d.year(), d.month(), d.day());
    return Cell::dateTime(d.year(), d.month(), d.day(), static_cast<int>(secs));
}

// Cells are filled row by row. On failure `cells` may be partly filled, so its content must not be
// used.
bool readBlock(std::string_view payload, size_t columns, std::vector<Cell>& cells, size_t& rows,
               std::deque<std::string>& digits) {
    Reader r(payload);
    uint32_t n = 0;
    // Every value takes at least its tag byte.
    if (!r.u32(n) || (columns > 0 && n > payload.size() / columns) || (columns == 0 && n > 0))
        return false;
    cells.clear();
    digits.clear();
    cells.reserve(static_cast<size_t>(n) * columns);
    for (size_t i = 0; i < static_cast<size_t>(n) * columns; ++i) {
        uint8_t tag = 0;
        if (!r.u8(tag)) return false;
        switch (tag) {
            case Null:
                cells.push_back(Cell::null());
                break;
            case Whole: {
                int64_t v = 0;
                if (!r.i64(v)) return false;
                cells.push_back(Cell::whole(v));
                break;
            }
            case Real: {
                double v = 0;
                if (!r.f64(v)) return false;
                cells.push_back(Cell::real(v));
                break;
            }
            case Text: {
                std::string_view t;
                if (!r.text(t)) return false;
                cells.push_back(Cell::utf8(t));
                break;
            }
            case AccessDate: {
                double v = 0;
                if (!r.f64(v)) return false;
                cells.push_back(accessDateCell(v));
                break;
            }
            case Single: {
                float v = 0;
                if (!r.f32(v)) return false;
                // The shortest decimal form of the single, so 0.15 stays 0.15.
                char buf[32];
                // Widened directly, a single 0.15 would become about 0.150000006; seven
                // significant digits bring back 0.15.
                std::snprintf(buf, sizeof buf, "%.7g", v);
                cells.push_back(Cell::real(std::strtod(buf, nullptr)));
                break;
            }
            case Money: {
                int64_t v = 0;
                if (!r.i64(v)) return false;
                // a number for the query engine, its exact digits for the exports
                digits.push_back(currencyText(v));
                Cell c = Cell::real(0);
                std::from_chars(digits.back().data(), digits.back().data() + digits.back().size(),
                                c.number);
                // A view into `digits`, valid until the next readBlock() on the same deque clears
                // it.
                c.text = digits.back();
                c.layoutKept = true;
                cells.push_back(c);
                break;
            }
            default:
                // The size of an unknown value is not known, so it cannot be skipped and the whole
                // block is refused.
                return false;
        }
    }
    rows = n;
    return r.atEnd();
}

}  // namespace zorv::sql::mdbwire
