#pragma once
// The compact binary form in which the Access reader process answers: framed
// messages (a kind byte, a 32-bit length, the payload) holding the catalogue,
// a table's fields, blocks of rows and the end of a table.  The encoder runs
// in the reader, the decoder in the library; the decoder checks every length
// and tag, so a malformed answer is refused, never trusted.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sql/data_source.h"

namespace zorv::sql::mdbwire {

/// Message kinds (reader to library).
enum Kind : char {
    Catalogue = 'C',  ///< the tables and their fields
    Failure = 'X',    ///< a failure the reader could describe: its full text
    Header = 'H',     ///< the fields of the table a row reader opened
    Block = 'B',      ///< rows
    End = 'E',        ///< the end of the table: "" or why it ended early
};

/// Commands (library to row reader), one byte each.
constexpr char NextBlock = 'N';
constexpr char Rewind = 'R';

/// Bytes before a payload: kind and length.
constexpr size_t HeadSize = 5;
/// The largest payload taken (a row of 255 memo fields of 256 KB fits).
constexpr uint32_t MaxPayload = 96u << 20;
/// A block is sent once its rows reach this size.
constexpr size_t BlockTarget = 256u << 10;

/// Value tags in a row.
enum Tag : uint8_t {
    Null = 0,
    Whole = 1,       ///< int64
    Real = 2,        ///< double
    Text = 3,        ///< uint32 length, UTF-8 bytes
    AccessDate = 4,  ///< double: days since 1899-12-30, time as fraction
    Single = 5,      ///< float
    Money = 6,       ///< int64: ten-thousandths
};

/// Builds payloads.
class Writer {
public:
    void u8(uint8_t v) { out_.push_back(static_cast<char>(v)); }
    void u32(uint32_t v) { raw(&v, sizeof v); }
    void i32(int32_t v) { raw(&v, sizeof v); }
    void i64(int64_t v) { raw(&v, sizeof v); }
    void f64(double v) { raw(&v, sizeof v); }
    void f32(float v) { raw(&v, sizeof v); }
    void text(std::string_view t) {
        u32(static_cast<uint32_t>(t.size()));
        out_.append(t.data(), t.size());
    }
    void fields(const std::vector<SourceField>& fields);
    /// Overwrites the 32-bit number written at `at`.
    void patchU32(size_t at, uint32_t v) {
        out_.replace(at, sizeof v, reinterpret_cast<const char*>(&v), sizeof v);
    }
    size_t size() const { return out_.size(); }
    void clear() { out_.clear(); }
    /// The payload framed as a message of `kind`.
    std::string message(Kind kind) const;
    const std::string& payload() const { return out_; }

private:
    void raw(const void* p, size_t n) { out_.append(static_cast<const char*>(p), n); }
    std::string out_;
};

/// Reads payloads; every read checks that the bytes are there.
class Reader {
public:
    explicit Reader(std::string_view payload) : rest_(payload) {}
    bool u8(uint8_t& v) { return raw(&v, sizeof v); }
    bool u32(uint32_t& v) { return raw(&v, sizeof v); }
    bool i32(int32_t& v) { return raw(&v, sizeof v); }
    bool i64(int64_t& v) { return raw(&v, sizeof v); }
    bool f64(double& v) { return raw(&v, sizeof v); }
    bool f32(float& v) { return raw(&v, sizeof v); }
    /// A text that stays inside the payload.
    bool text(std::string_view& t);
    bool fields(std::vector<SourceField>& fields);
    bool atEnd() const { return rest_.empty(); }

private:
    bool raw(void* p, size_t n);
    std::string_view rest_;
};

/// The tables of a catalogue payload; false when it is malformed.
bool readCatalogue(std::string_view payload, std::vector<SourceTable>& tables);

/// The rows of a block payload as cells, `columns` per row, row after row;
/// texts point into `payload`, a currency's exact digits into `digits`.
/// False when it is malformed.
bool readBlock(std::string_view payload, size_t columns, std::vector<Cell>& cells, size_t& rows,
               std::deque<std::string>& digits);

/// An Access date as a cell: a date, a date with its time of day, or NULL
/// when it is out of range.
Cell accessDateCell(double days);

}  // namespace zorv::sql::mdbwire
