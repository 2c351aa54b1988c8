#pragma once
// What the embedded SQL engine reads a data file through: a list of tables
// with their field descriptions, and forward-only cursors over their rows.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorv::sql {

/// One field as the file describes it.  Texts are UTF-8.
struct SourceField {
    std::string name;
    char type = 'C';       ///< C, N, D, L or M
    int length = 0;        ///< the declared length (the catalogue's column size)
    int decimals = 0;      ///< the declared decimals
    std::string typeName;  ///< the catalogue's type name
    int sqlType = 0;       ///< the ODBC type code of the catalogue
    bool nullable = true;
    bool layoutDeclared =
        true;  ///< false where the file declares no number layout (workbook cells)
    /// A number stored as text that can hold more digits than a double
    /// keeps: a result that shows it reads the text back from its row.
    bool digitsBeyondDouble = false;
};

/// One table of the file.
struct SourceTable {
    std::string name;  ///< UTF-8
    std::vector<SourceField> fields;
    /// Per field, a note for the column catalogue's REMARKS ("" or missing: none).
    std::vector<std::string> remarks;
};

/// One value of the current row: NULL, a whole number, a floating number,
/// a date (as YYYYMMDD in `integer`; the engine sees "YYYY-MM-DD"), or text
/// (logic as 0/1).
struct Cell {
    enum class Kind : uint8_t { Null, Integer, Float, Date, DateTime, Text };
    Kind kind = Kind::Null;
    bool ansi = false;  ///< the text is Windows-1252 rather than UTF-8
    int64_t integer = 0;
    double number = 0;
    /// A text; for a number read from text, the stored digits (or empty).
    /// Valid until the cursor moves or reads this field again.
    std::string_view text;
    /// A number whose `text` already has its field's declared layout (its
    /// decimals, no leading zeros, at most 15 significant digits).
    bool layoutKept = false;
    /// A kept number whose value is not worked out: `integer` and `number`
    /// are unset, `text` holds it (cells() only).
    bool pending = false;

    static Cell null() { return {}; }
    static Cell whole(int64_t v) { return {Kind::Integer, false, v, 0, {}}; }
    static Cell real(double v) { return {Kind::Float, false, 0, v, {}}; }
    static Cell date(int y, int m, int d) {
        return {Kind::Date, false, y * 10000 + m * 100 + d, 0, {}};
    }
    /// A date with a time of day: YYYYMMDD in `integer`, seconds since midnight in `number`.
    static Cell dateTime(int y, int m, int d, int seconds) {
        return {Kind::DateTime, false, y * 10000 + m * 100 + d, static_cast<double>(seconds), {}};
    }
    static Cell utf8(std::string_view t) { return {Kind::Text, false, 0, 0, t}; }
    static Cell ansiText(std::string_view t) { return {Kind::Text, true, 0, 0, t}; }
};

/// A forward-only walk over the rows of one table.
class SourceCursor {
public:
    virtual ~SourceCursor() = default;
    /// Moves to the next row (the first one on the first call); false at the
    /// end or on a read error (then `error()` says why).
    virtual bool next() = 0;
    /// Goes back before the first row.
    virtual void rewind() = 0;
    /// The current row as seek() finds it again; -1 where rows cannot be sought.
    virtual int64_t position() const { return -1; }
    /// Moves to the row at `position`; false when there is none or rows cannot be sought.
    virtual bool seek(int64_t) { return false; }
    /// The current row's value of field `field` (0-based).
    virtual Cell cell(int field) = 0;
    /// Plans cells(): the fields (0-based, a field may repeat) it reads, in order.
    virtual void plan(std::span<const int> fields) {
        planned_.assign(fields.begin(), fields.end());
    }
    /// The current row's values of the planned fields, one into each of
    /// `out`; a text stays valid until the row moves or cells() is called
    /// again.  A kept number may come `pending`.  Only the members a cell's
    /// kind uses are set: the others may keep an earlier row's values.
    virtual void cells(Cell* out) {
        for (size_t i = 0; i < planned_.size(); ++i) out[i] = cell(planned_[i]);
    }
    /// Why the last `next()` failed ("" after a plain end).
    const std::string& error() const { return error_; }

protected:
    std::string error_;
    std::vector<int> planned_;
};

/// The tables of one data file (or folder of files).
class DataSource {
public:
    virtual ~DataSource() = default;
    const std::vector<SourceTable>& tables() const { return tables_; }
    /// A new cursor before the first row of table `index`, or null with `error` set.
    virtual std::unique_ptr<SourceCursor> open(size_t index, std::string& error) = 0;

    /// Values the cursors could not read whole and gave empty (UTF-8), each
    /// once, the first kMaxWarnings of them; warningCount() counts them all.
    const std::vector<std::string>& warnings() const { return warnings_; }
    size_t warningCount() const { return warningCount_; }
    void warn(const std::string& text) {
        for (const std::string& w : warnings_)
            if (w == text) return;
        ++warningCount_;
        if (warnings_.size() < kMaxWarnings) warnings_.push_back(text);
    }
    void clearWarnings() {
        warnings_.clear();
        warningCount_ = 0;
    }
    static constexpr size_t kMaxWarnings = 10;

protected:
    std::vector<SourceTable> tables_;

private:
    std::vector<std::string> warnings_;
    size_t warningCount_ = 0;
};

}  // namespace zorv::sql
