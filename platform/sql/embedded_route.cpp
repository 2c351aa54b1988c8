/*
 * Answers catalogue requests from the source's table descriptions and runs one reading SQL
 * statement at a time on the embedded engine. After preparing and checking the text, execution
 * takes one of three ways: a plain select of one table is read straight from a source cursor; a
 * statement showing fields with more digits than a double holds is prepared again with a hidden
 * row column, so that the digits can be looked up; anything else is stepped by SQLite as it
 * stands. Each result shares ownership of the engine and describes its columns from the prepared
 * statement. A row must be fetched before its values are read.
 */
#include "platform/sql/embedded_route.h"

#include <sqlite3.h>
#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/runtime/cp1252.h"
#include "platform/sql/source_values.h"
#include "platform/sql/statement_text.h"

namespace zorv::sql {

namespace {

const char* const readOnlyMessage = "Only statements that read data can run.";

struct StatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

// Takes the tail that SQLite leaves behind the first statement. For `SELECT 1; ;` the tail is ` ;`
// and passes; a null tail passes too.
bool onlyBlanksAndSemicolons(const char* p) {
    for (; p && *p; ++p)
        if (*p != ';' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
    return true;
}

// A value as the select object gives it: logic and dates by the field's type.
Value toValue(const Cell& c, char type) {
    // Both kinds of result go through here, so a cell read directly and one that passed through
    // SQLite give the same value. A type of 0, used for expressions, turns nothing into a logic
    // value or a date.
    switch (c.kind) {
        case Cell::Kind::Integer:
            // SQLite has no logic type and returns such fields as integers; the field's type turns
            // them back.
            if (type == 'L') return Value(c.integer != 0);
            return Value(static_cast<int64_t>(c.integer));
        case Cell::Kind::Float:
            if (!std::isfinite(c.number)) return Value();  // as the engine gives NULL
            return Value(c.number);
        case Cell::Kind::DateTime:
            return Value(cellDateTimeText(c));
        case Cell::Kind::Date:
            // The integer holds the date as yyyymmdd: for 20240315, / 10000 gives 2024, / 100 %
            // 100 gives 3 and % 100 gives 15.
            if (type == 'D')
                return Value(Date::fromYmd(static_cast<int>(c.integer / 10000),
                                           static_cast<int>(c.integer / 100 % 100),
                                           static_cast<int>(c.integer % 100)));
            return Value(cellDateText(c));
        case Cell::Kind::Text:
            // Dates that came through SQLite are ISO text such as 2024-03-15. Text that does not
            // parse as a date falls through and stays text.
            if (type == 'D' && c.text.size() == 10) {  // a date without a time of day
                const Date d = parseIsoDate(c.text);
                if (!d.isNull()) return Value(d);
            }
            // String values are handed out in Windows-1252, so just the UTF-8 cells need
            // converting.
            return c.ansi ? Value(c.text) : Value(ansiFromUtf8(c.text));
        default:
            return Value();
    }
}

// A text cell in the encoding asked for; a date field's ISO text as a date.
FieldText textField(const Cell& c, char type, bool utf8, std::string& scratch) {
    // The returned text points either into the cell's own buffer or into `scratch`, so it holds no
    // longer than the one it points to stays unchanged.
    FieldText f;
    if (type == 'D' && c.text.size() == 10) {
        f.setDate(parseIsoDate(c.text));
        if (!f.date.isNull()) {
            f.kind = FieldText::Kind::Date;
            return f;
        }
    }
    f.kind = FieldText::Kind::Text;
    // The first test is true when the cell already has the wanted encoding: ANSI with `utf8`
    // false, or UTF-8 with `utf8` true. ASCII text reads the same in both, so it needs no copy
    // either.
    if (c.ansi == !utf8 || isAscii(c.text)) {
        f.text = c.text;
    } else {
        if (c.ansi)
            ansiToUtf8(c.text, scratch);
        else
            utf8ToAnsi(c.text, scratch);
        f.text = scratch;
    }
    return f;
}

// The result columns of a prepared statement, described by their fields.
class EngineResult : public ResultSet {
public:
    /// The first `shown` columns of the statement are the result's (all when -1).
    EngineResult(std::shared_ptr<EmbeddedEngine> engine, StatementPtr stmt, int shown = -1)
        : engine_(std::move(engine)), stmt_(std::move(stmt)) {
        // `shown` leaves out the row column that withRowColumn puts at the end; the statement then
        // has one column more than the result.
        const int n = shown >= 0 ? shown : sqlite3_column_count(stmt_.get());
        origins_.resize(n);
        for (int i = 0; i < n; ++i) {
            // SQLite gives null names for a column that is an expression, and originField turns
            // those into a null field. These name functions exist only in an SQLite built with
            // column metadata.
            const SourceField* f = engine_->originField(sqlite3_column_table_name(stmt_.get(), i),
                                                        sqlite3_column_origin_name(stmt_.get(), i));
            origins_[i] = f;
            ResultColumn c;
            const char* name = sqlite3_column_name(stmt_.get(), i);
            c.name = utf8ToAnsi(name ? name : "");
            // A column without a field keeps the default description here; EmbeddedResult fills it
            // in when the first row arrives.
            if (f) {
                c.type = f->type;
                c.length = f->length;
                c.decimals = f->decimals;
                c.layoutDeclared = f->layoutDeclared;
                // Dates are written as ISO text: 10 characters, 19 with a time of day.
                if (c.type == 'D') c.length = std::max(c.length, f->sqlType == 93 ? 19 : 10);
            }
            columns_.push_back(std::move(c));
        }
    }

    std::vector<std::string> warnings(size_t& count) const override {
        // The warnings belong to the shared source, not to this result: the next execute on the
        // same engine clears them.
        count = engine_->source().warningCount();
        std::vector<std::string> out;
        for (const std::string& w : engine_->source().warnings()) out.push_back(utf8ToAnsi(w));
        return out;
    }

protected:
    // 0 stands for an expression and matches none of the type letters tested in this file.
    char typeOf(int i) const { return origins_[i] ? origins_[i]->type : 0; }

    // Members are destroyed in reverse order, so the statement is finalized before this reference
    // is dropped and the engine can close its database.
    std::shared_ptr<EmbeddedEngine> engine_;
    StatementPtr stmt_;
    std::vector<const SourceField*> origins_;
};

// Rows as SQLite steps through them.  A number column of a field whose text
// holds more digits than a double shows that text when the statement's last
// column is the row of `table` the value comes from.
class EmbeddedResult : public EngineResult {
public:
    EmbeddedResult(std::shared_ptr<EmbeddedEngine> engine, StatementPtr stmt, int shown = -1,
                   int table = -1)
        : EngineResult(std::move(engine), std::move(stmt), shown) {
        const size_t n = columns_.size();
        storedField_.assign(n, -1);
        // Without a table there is no row column, and every entry of `storedField_` stays -1.
        if (table < 0) return;
        // The shown columns take the numbers 0 to n - 1, so the row column is n: with three shown
        // columns it is column 3.
        rowColumn_ = static_cast<int>(n);
        table_ = static_cast<size_t>(table);
        // The constructor's `engine` and `stmt` have been moved into the base by now, so the
        // members must be used.
        const auto& fields = engine_->source().tables()[table_].fields;
        for (size_t i = 0; i < n; ++i) {
            const int column = static_cast<int>(i);
            // The table is checked before the subtraction because both pointers must lie in the
            // same field list for the difference to be the field's index.
            if (origins_[i] && origins_[i]->digitsBeyondDouble &&
                engine_->tableIndex(sqlite3_column_table_name(stmt_.get(), column)) == table)
                storedField_[i] = static_cast<int>(origins_[i] - fields.data());
        }
    }

    // A false result with `error` untouched means the rows have ended; otherwise `error` holds
    // SQLite's message.
    bool fetch(std::string& error) override {
        const int rc = sqlite3_step(stmt_.get());
        if (rc == SQLITE_ROW) {
            // SQLite knows the type of an expression's value only once a row is there, so the
            // description of such columns is settled by the first fetch and not before.
            if (first_) describeExpressions();
            first_ = false;
            return true;
        }
        if (rc != SQLITE_DONE) error = utf8ToAnsi(sqlite3_errmsg(engine_->db()));
        return false;
    }

    Value value(int i) const override {
        sqlite3_stmt* s = stmt_.get();
        switch (sqlite3_column_type(s, i)) {
            case SQLITE_INTEGER:
                return toValue(Cell::whole(sqlite3_column_int64(s, i)), typeOf(i));
            case SQLITE_FLOAT:
                return toValue(Cell::real(sqlite3_column_double(s, i)), typeOf(i));
            case SQLITE_TEXT: {
                // The text is asked for before its size, so that sqlite3_column_bytes counts the
                // UTF-8 form just produced.
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                return toValue(Cell::utf8({text, static_cast<size_t>(sqlite3_column_bytes(s, i))}),
                               typeOf(i));
            }
            case SQLITE_BLOB: {
                // SQLite returns a null pointer for a blob of length zero, which becomes an empty
                // string.
                const auto* blob = static_cast<const char*>(sqlite3_column_blob(s, i));
                return Value(std::string(blob ? blob : "", sqlite3_column_bytes(s, i)));
            }
            default:
                return Value();
        }
    }

    // SQLite converts numbers to text itself here. NULL gives an empty string, so the two cannot
    // be told apart in this form.
    std::string utf8(int i) const override {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_.get(), i));
        return text ? std::string(text, sqlite3_column_bytes(stmt_.get(), i)) : std::string();
    }

    FieldText field(int i, bool utf8, std::string& scratch) const override {
        sqlite3_stmt* s = stmt_.get();
        switch (sqlite3_column_type(s, i)) {
            case SQLITE_INTEGER: {
                if (typeOf(i) == 'L') return ResultSet::field(i, utf8, scratch);
                // its digits: a double holds only 15
                const sqlite3_int64 v = sqlite3_column_int64(s, i);
                FieldText f;
                f.kind = FieldText::Kind::Number;
                // The number may be rounded while the text stays exact: 9007199254740993 becomes
                // 9007199254740992 as a double, but the text keeps the final 3.
                f.number = static_cast<double>(v);
                scratch = std::to_string(v);
                f.text = scratch;
                return f;
            }
            case SQLITE_FLOAT: {
                FieldText f;
                f.kind = FieldText::Kind::Number;
                f.number = sqlite3_column_double(s, i);
                // A field whose double is all it holds gives its own value; a
                // field's digits come from its row; anything else is the engine's.
                if (!storedDigits(i, f, scratch))
                    f.computed = !origins_[i] || origins_[i]->digitsBeyondDouble;
                return f;
            }
            case SQLITE_TEXT:
                break;
            default:
                return ResultSet::field(i, utf8, scratch);
        }
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
        return textField(Cell::utf8({text, static_cast<size_t>(sqlite3_column_bytes(s, i))}),
                         typeOf(i), utf8, scratch);
    }

private:
    // Sets the text of `f` to the stored digits of column i's field in the
    // value's row, when they give the engine's value; false when they do not.
    bool storedDigits(int i, FieldText& f, std::string& scratch) const {
        // The caller must have set `f.number`, which is compared below. `field` is tested first
        // because without a row column `rowColumn_` is -1, which is no column number.
        const int field = storedField_[static_cast<size_t>(i)];
        if (field < 0 || sqlite3_column_type(stmt_.get(), rowColumn_) != SQLITE_INTEGER)
            return false;
        const int64_t row = sqlite3_column_int64(stmt_.get(), rowColumn_);
        // The table is read through a second cursor, separate from the one SQLite is scanning
        // with. It is opened at the first need, and a failure is remembered so that later rows do
        // not try again; they show the engine's number instead.
        if (!reader_) {
            if (readerFailed_) return false;
            std::string why;
            reader_ = engine_->openTable(table_, why);
            readerFailed_ = !reader_;
            if (!reader_) return false;
        }
        // Several columns of one row share a single seek. The position is set to -1 before
        // seeking, so a failed seek cannot leave the old row number standing for a cursor that may
        // have moved.
        if (row != readerRow_) {
            readerRow_ = -1;
            if (!reader_->seek(row)) return false;
            readerRow_ = row;
        }
        const Cell c = reader_->cell(field);
        if (c.text.empty()) return false;
        // The stored number must equal the double from SQLite, or the digits would belong to
        // another value. An integer is converted to double first, as the comparison is made in
        // that form.
        if (c.kind == Cell::Kind::Float
                ? c.number != f.number
                : c.kind != Cell::Kind::Integer || static_cast<double>(c.integer) != f.number)
            return false;
        // The digits are copied because the cell's text belongs to the reader, which moves on with
        // the next row.
        scratch.assign(c.text);
        f.text = scratch;
        f.layoutKept = c.layoutKept;
        return true;
    }

    // Expressions have no field description: their first value decides.
    void describeExpressions() {
        for (size_t i = 0; i < columns_.size(); ++i) {
            // Columns with a field were described in the constructor and keep that description.
            if (origins_[i]) continue;
            ResultColumn& c = columns_[i];
            switch (sqlite3_column_type(stmt_.get(), static_cast<int>(i))) {
                case SQLITE_INTEGER:
                case SQLITE_FLOAT:
                    c = {c.name, 'N', 20, 0, false};
                    break;
                // NULL lands here too, so an expression whose first value is NULL is described as
                // text even if numbers follow.
                default:
                    c = {c.name, 'C', 255, 0, false};
                    break;
            }
        }
    }

    bool first_ = true;
    int rowColumn_ = -1;  // the hidden column of the rows of `table_`
    size_t table_ = 0;
    std::vector<int> storedField_;  // per column: the field whose digits it shows, -1 none
    // This and the next two members are mutable because the const field() opens and moves the
    // reader as needed.
    mutable std::unique_ptr<SourceCursor> reader_;  // reads the rows of `table_` again
    mutable int64_t readerRow_ = -1;
    mutable bool readerFailed_ = false;
};

// Rows of a plain scan of one table, read straight from the source; the
// statement stays prepared (never stepped) for its description.  Values,
// texts and errors are those the engine would give.
class DirectResult : public EngineResult {
public:
    DirectResult(std::shared_ptr<EmbeddedEngine> engine, StatementPtr stmt, size_t table,
                 std::vector<int> fields)
        : EngineResult(std::move(engine), std::move(stmt)),
          table_(table),
          fields_(std::move(fields)),
          repeated_(fields_.size(), false) {
        // Marks columns whose field appears more than once: `SELECT A, B, A` has the fields {0, 1,
        // 0} and gives {true, false, true}. The inner loop stops at the first match.
        for (size_t i = 0; i < fields_.size(); ++i)
            for (size_t k = 0; k < fields_.size() && !repeated_[i]; ++k)
                repeated_[i] = k != i && fields_[k] == fields_[i];
    }

    bool fetch(std::string& error) override {
        // The table is opened by the first fetch, so a failure to open is reported there, as it
        // would be when SQLite steps the statement.
        if (!cursor_) {
            std::string why;
            cursor_ = engine_->openTable(table_, why);
            if (!cursor_) {
                error = utf8ToAnsi(why);
                return false;
            }
            // planRow may have been called before there was a cursor; its choice of fields is
            // passed on now.
            cursor_->plan(plannedFields_);
        }
        if (cursor_->next()) return true;
        if (!cursor_->error().empty()) error = utf8ToAnsi(cursor_->error());
        return false;
    }

    // The cursor exists only after a fetch, so nothing may be read from a row before one has
    // succeeded.
    Value value(int i) const override { return toValue(cursor_->cell(fields_[i]), typeOf(i)); }
    bool streamsFromSource() const override { return true; }

    FieldText field(int i, bool utf8, std::string& scratch) const override {
        // Column numbers are those of the result and the cursor counts the table's fields, so each
        // access goes through `fields_`.
        const Cell c = cursor_->cell(fields_[i]);
        const char type = typeOf(i);
        FieldText f;
        switch (c.kind) {
            case Cell::Kind::Integer:
                if (type == 'L') {
                    f.kind = FieldText::Kind::Logic;
                    f.logic = c.integer != 0;
                } else {
                    f.kind = FieldText::Kind::Number;
                    f.number = static_cast<double>(c.integer);
                    // The source's own text goes along with the number, so digits beyond a double
                    // are kept without the row lookup EmbeddedResult needs.
                    f.text = c.text;
                    f.layoutKept = c.layoutKept;
                }
                return f;
            case Cell::Kind::Float:
                // NaN and infinity leave `f` as it was constructed, without a number, matching the
                // NULL that SQLite gets for them.
                if (std::isfinite(c.number)) {
                    f.kind = FieldText::Kind::Number;
                    f.number = c.number;
                    f.text = c.text;
                    f.layoutKept = c.layoutKept;
                }
                return f;
            case Cell::Kind::DateTime:
                scratch = cellDateTimeText(c);
                f.kind = FieldText::Kind::Text;
                f.text = scratch;
                return f;
            case Cell::Kind::Date:
                if (type == 'D') {
                    f.setDate(Date::fromYmd(static_cast<int>(c.integer / 10000),
                                            static_cast<int>(c.integer / 100 % 100),
                                            static_cast<int>(c.integer % 100)));
                    // A date that cannot be formed leaves the kind unset, so it is not passed off
                    // as a date.
                    if (!f.date.isNull()) f.kind = FieldText::Kind::Date;
                    return f;
                }
                scratch = cellDateText(c);
                f.kind = FieldText::Kind::Text;
                f.text = scratch;
                return f;
            case Cell::Kind::Text:
                f = textField(c, type, utf8, scratch);
                // If the text already lies in `scratch`, it was converted there and is a copy of
                // its own; just a view into the cursor's buffer has to be copied.
                if (repeated_[i] && f.kind == FieldText::Kind::Text &&
                    f.text.data() != scratch.data()) {
                    // the cursor keeps one text per field: each column of a repeated field gets its
                    // own copy
                    scratch.assign(f.text);
                    f.text = scratch;
                }
                return f;
            default:
                return f;
        }
    }

    // The cursor reads the whole row in one loop; texts need no copy per
    // repeated column, as each planned field has its own.
    void planRow(std::span<const int> columns) override {
        // The base keeps the column list as `planned_`, which row() goes through in the same order
        // as `plannedFields_` and `cells_`; the three must stay in step.
        ResultSet::planRow(columns);
        plannedFields_.clear();
        // With `SELECT B, A` and a table whose fields are A, B, planning column 0 asks the cursor
        // for field 1. A column number out of range throws.
        for (const int i : columns) plannedFields_.push_back(fields_.at(static_cast<size_t>(i)));
        cells_.assign(columns.size(), Cell());
        // Without a cursor nothing is lost, as fetch() passes the plan on when it opens one.
        if (cursor_) cursor_->plan(plannedFields_);
    }

    // Needs planRow() and a successful fetch() beforehand. `out` and `scratch` are indexed by the
    // place in the plan, not by column number, and need one entry for each planned column.
    void row(bool utf8, FieldText* out, std::string* scratch) override {
        cursor_->cells(cells_.data());
        const std::span<const int> columns(planned_);
        // Only the members of each kind are written (see SQLSelect::getRow).
        for (size_t k = 0; k < columns.size(); ++k) {
            const Cell& c = cells_[k];
            const char type = typeOf(columns[k]);
            FieldText& f = out[k];
            switch (c.kind) {
                case Cell::Kind::Text:
                    // Text already in the wanted encoding is passed on as a view without being
                    // examined. Date fields are excluded because their text may be an ISO date,
                    // which textField recognizes.
                    if (type != 'D' && c.ansi == !utf8) {
                        f.kind = FieldText::Kind::Text;
                        f.text = c.text;
                    } else {
                        f = textField(c, type, utf8, scratch[k]);
                    }
                    break;
                case Cell::Kind::Integer:
                    if (type == 'L') {
                        f.kind = FieldText::Kind::Logic;
                        f.logic = c.integer != 0;
                        break;
                    }
                    // Integers that are not logic values are filled in by the number code below.
                    [[fallthrough]];
                case Cell::Kind::Float:
                    // The number of a pending cell is not looked at, neither here nor below: it is
                    // reported as 0 with `numberPending` set, and the cell's text goes along with
                    // it.
                    if (c.kind == Cell::Kind::Float && !c.pending && !std::isfinite(c.number)) {
                        f.kind = FieldText::Kind::Nil;
                        break;
                    }
                    f.kind = FieldText::Kind::Number;
                    f.text = c.text;
                    f.layoutKept = c.layoutKept;
                    f.numberPending = c.pending;
                    // `out` may still hold the previous row's members, so flags such as this one
                    // must be written even when false.
                    f.computed = false;
                    f.number = c.pending                       ? 0
                               : c.kind == Cell::Kind::Integer ? static_cast<double>(c.integer)
                                                               : c.number;
                    break;
                case Cell::Kind::Date:
                    if (type == 'D') {
                        f.kind = FieldText::Kind::Date;
                        // No Date is built for the row: `date` is left null and `ymd` carries the
                        // packed number, such as 20240315 for 15 March 2024.
                        f.date = Date();
                        f.ymd = static_cast<int32_t>(c.integer);
                    } else {
                        scratch[k] = cellDateText(c);
                        f.kind = FieldText::Kind::Text;
                        f.text = scratch[k];
                    }
                    break;
                case Cell::Kind::Null:
                    f.kind = FieldText::Kind::Nil;
                    break;
                default:
                    // Kinds without a branch of their own, such as a date with a time of day, take
                    // the general way. field() expects the column number, while `scratch` still
                    // goes by the place in the plan.
                    f = field(columns[k], utf8, scratch[k]);
                    break;
            }
        }
    }

    std::string utf8(int i) const override {
        const Cell c = cursor_->cell(fields_[i]);
        switch (c.kind) {
            case Cell::Kind::Text:
                return c.ansi ? ansiToUtf8(c.text) : std::string(c.text);
            case Cell::Kind::Date:
            case Cell::Kind::DateTime:
                return cellDateOrTimeText(c);
            case Cell::Kind::Integer:
            case Cell::Kind::Float:
                return std::isfinite(c.number) ? numberText(c) : std::string();
            default:
                return {};
        }
    }

private:
    // A number as SQLite writes it as text.
    std::string numberText(const Cell& c) const {
        // Binding the number to `SELECT ?1` and reading the result as text leaves the formatting
        // to SQLite, so a double 2 gives "2.0" and an integer 2 gives "2". The statement is
        // prepared once and kept for later calls.
        if (!echo_) {
            sqlite3_stmt* raw = nullptr;
            sqlite3_prepare_v2(engine_->db(), "SELECT ?1", -1, &raw, nullptr);
            echo_.reset(raw);
        }
        sqlite3_stmt* s = echo_.get();
        // If the statement could not be prepared, the number comes out as an empty string.
        if (!s) return {};
        if (c.kind == Cell::Kind::Integer)
            sqlite3_bind_int64(s, 1, c.integer);
        else
            sqlite3_bind_double(s, 1, c.number);
        std::string text;
        if (sqlite3_step(s) == SQLITE_ROW) {
            const auto* t = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            if (t) text.assign(t, sqlite3_column_bytes(s, 0));
        }
        // SQLite refuses to bind to a statement that is still on a row, so it is reset for the
        // next number. The text was copied first, as the reset makes its pointer invalid.
        sqlite3_reset(s);
        return text;
    }

    size_t table_;
    std::vector<int> fields_;     // per result column: the field of the table
    std::vector<bool> repeated_;  // per result column: its field is also another column's
    std::unique_ptr<SourceCursor> cursor_;
    // Mutable because numberText(), which is const, prepares it at first use.
    mutable StatementPtr echo_;
    std::vector<int> plannedFields_;  // the fields of the columns row() reads
    std::vector<Cell> cells_;
};

// For `SELECT * | names FROM table`: the table and, per result column, its
// field; false when the statement is anything else.
bool plainScan(const EmbeddedEngine& engine, const std::string& text, sqlite3_stmt* stmt,
               size_t& table, std::vector<int>& fields) {
    const int n = sqlite3_column_count(stmt);
    // The text is checked as well as the column origins, because origins alone do not show a
    // WHERE, an ORDER BY or a similar clause that a straight scan would ignore.
    if (n == 0 || !isPlainSelect(text)) return false;
    const char* name = sqlite3_column_table_name(stmt, 0);
    const char* database = sqlite3_column_database_name(stmt, 0);
    const int t = engine.tableIndex(name);
    // The source's tables are created in the database "main"; a match on the name alone could be a
    // table from elsewhere.
    if (t < 0 || !database || std::strcmp(database, "main") != 0) return false;
    const auto& source = engine.source().tables()[static_cast<size_t>(t)].fields;
    for (int i = 0; i < n; ++i) {
        // An expression has no origin, and a column of another table has a different name; either
        // one leaves the statement to SQLite.
        const char* tableOf = sqlite3_column_table_name(stmt, i);
        const char* origin = sqlite3_column_origin_name(stmt, i);
        if (!tableOf || !origin || std::strcmp(tableOf, name) != 0) return false;
        int found = -1;
        for (size_t f = 0; f < source.size() && found < 0; ++f)
            if (strcasecmp(source[f].name.c_str(), origin) == 0) found = static_cast<int>(f);
        // A column such as SQLite's own rowid has an origin but no field in the source. `fields`
        // may then be partly filled, so it counts only when the result is true.
        if (found < 0) return false;
        fields.push_back(found);
    }
    table = static_cast<size_t>(t);
    return true;
}

// The statement again with the row of its one table as an extra last column,
// when a column shows a field whose digits a double does not keep; null when
// none does or the statement's rows do not come one from a row of that table.
StatementPtr withRowColumn(const EmbeddedEngine& engine, const std::string& text,
                           sqlite3_stmt* stmt, int& table) {
    const int n = sqlite3_column_count(stmt);
    table = -1;
    for (int i = 0; i < n; ++i) {
        const char* tableOf = sqlite3_column_table_name(stmt, i);
        const SourceField* f = engine.originField(tableOf, sqlite3_column_origin_name(stmt, i));
        // Columns whose double is all they hold need no lookup, so they may come from any table
        // without getting in the way.
        if (!f || !f->digitsBeyondDouble) continue;
        const int t = engine.tableIndex(tableOf);
        // One row column can serve a single table. With two such tables the original statement is
        // used and its numbers are shown as SQLite gives them.
        if (table >= 0 && t != table) return nullptr;  // fields of two tables
        table = t;
    }
    if (table < 0) return nullptr;
    // a name for the row that no field of the table takes
    const auto& fields = engine.source().tables()[static_cast<size_t>(table)].fields;
    // SQLite accepts three names for the row number, but a real column of the same name hides it.
    // A table with a field called _ROWID_ gets "rowid" instead; if all three are taken, the
    // statement is left as it was.
    const char* name = nullptr;
    for (const char* candidate : {"_rowid_", "rowid", "oid"})
        if (!name && std::none_of(fields.begin(), fields.end(), [&](const SourceField& f) {
                return strcasecmp(f.name.c_str(), candidate) == 0;
            }))
            name = candidate;
    const std::string added = name ? withColumnAdded(text, name) : std::string();
    if (added.empty()) return nullptr;
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    const int rc =
        sqlite3_prepare_v2(engine.db(), added.c_str(), static_cast<int>(added.size()), &raw, &tail);
    // Owned at once, so that each return below finalizes the statement.
    StatementPtr withRows(raw);
    // The changed text is checked afresh: it must be a single reading statement with exactly one
    // column more than the original.
    if (rc != SQLITE_OK || !withRows || !onlyBlanksAndSemicolons(tail) ||
        !sqlite3_stmt_readonly(withRows.get()) || sqlite3_column_count(withRows.get()) != n + 1)
        return nullptr;
    // the last column must be that table's own row
    const char* origin = sqlite3_column_origin_name(withRows.get(), n);
    const char* database = sqlite3_column_database_name(withRows.get(), n);
    // SQLite reports the origin as "rowid" whichever of the three names was used, so the
    // comparison does not depend on `name`.
    if (engine.tableIndex(sqlite3_column_table_name(withRows.get(), n)) != table || !origin ||
        strcasecmp(origin, "rowid") != 0 || !database || std::strcmp(database, "main") != 0)
        return nullptr;
    return withRows;
}

CatalogRow tableRow(const SourceTable& t) {
    return {Value(), Value(), Value(utf8ToAnsi(t.name)), Value("TABLE"), Value()};
}

// `position` starts at 1, as it is also reported in the row; the index into the remarks is one
// less.
CatalogRow columnRow(const SourceTable& t, const SourceField& f, int position) {
    const bool exact = f.type == 'N';
    const size_t i = static_cast<size_t>(position - 1);
    // A table may have fewer remarks than fields; the fields beyond the end of the list have none,
    // which is given as a null value.
    const std::string remark = i < t.remarks.size() ? t.remarks[i] : std::string();
    return {Value(),
            Value(),
            Value(utf8ToAnsi(t.name)),
            Value(utf8ToAnsi(f.name)),
            Value(f.sqlType),
            Value(f.typeName),
            Value(f.length),
            Value(f.length),
            exact ? Value(f.decimals) : Value(),
            exact ? Value(10) : Value(),
            Value(f.nullable ? 1 : 0),
            remark.empty() ? Value() : Value(utf8ToAnsi(remark)),
            Value(),
            Value(f.sqlType),
            Value(),
            f.type == 'C' || f.type == 'M' ? Value(f.length) : Value(),
            Value(position),
            Value(f.nullable ? "YES" : "NO")};
}

}  // namespace

bool EmbeddedRoute::tables(std::vector<CatalogRow>& rows, std::string&) {
    // The list comes from the source, so it also names tables that SQLite could not create.
    for (const auto& t : engine_->source().tables()) rows.push_back(tableRow(t));
    return true;
}

bool EmbeddedRoute::columns(std::string_view table, std::vector<CatalogRow>& rows, std::string&) {
    // The source's names are UTF-8, so the wanted name is converted before the comparison, which
    // ignores ASCII case.
    const std::string wanted = pathToUtf8(table).bytes();
    for (const auto& t : engine_->source().tables()) {
        if (strcasecmp(t.name.c_str(), wanted.c_str()) != 0) continue;
        int position = 0;
        for (const auto& f : t.fields) rows.push_back(columnRow(t, f, ++position));
        // When a name is repeated, the columns of the first table with that name are given.
        break;
    }
    return true;  // an unknown table has no columns, as the catalogue calls have it
}

// A null result has two meanings: with `error` set the statement was refused or failed, with
// `error` untouched there was no statement to run.
std::unique_ptr<ResultSet> EmbeddedRoute::execute(std::string_view sql, std::string& error) {
    const std::string text = pathToUtf8(sql).bytes();
    // Cleared before anything is read, so that the warnings seen later come from this statement.
    engine_->source().clearWarnings();
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    const int rc =
        sqlite3_prepare_v2(engine_->db(), text.c_str(), static_cast<int>(text.size()), &raw, &tail);
    StatementPtr stmt(raw);
    if (rc != SQLITE_OK) {
        // Copied at once, since SQLite's message lasts only until the next call on the connection.
        const std::string message = sqlite3_errmsg(engine_->db());
        // Refused by the authorizer, or a write to a table of the file.
        if (rc == SQLITE_AUTH || message.find("may not be modified") != std::string::npos)
            error = readOnlyMessage;
        else
            error = utf8ToAnsi(message);
        return nullptr;
    }
    // A second check behind the authorizer, on the statement as a whole.
    if (stmt && !sqlite3_stmt_readonly(stmt.get())) {
        error = readOnlyMessage;
        return nullptr;
    }
    // SQLite compiles just the first statement and points `tail` at the rest: for `SELECT 1;
    // SELECT 2` that is ` SELECT 2`, and the whole text is refused.
    if (!onlyBlanksAndSemicolons(tail)) {
        error = "Only one statement can run at a time.";
        return nullptr;
    }
    if (!stmt) return nullptr;  // no statement at all: no result columns
    size_t table = 0;
    std::vector<int> fields;
    // Tried first because the direct way already delivers the source's digits and needs no row
    // column.
    if (plainScan(*engine_, text, stmt.get(), table, fields))
        return std::make_unique<DirectResult>(engine_, std::move(stmt), table, std::move(fields));
    // The original statement now serves just for its column count, which hides the added row
    // column from the result.
    int rowsOf = -1;
    if (StatementPtr withRows = withRowColumn(*engine_, text, stmt.get(), rowsOf))
        return std::make_unique<EmbeddedResult>(engine_, std::move(withRows),
                                                sqlite3_column_count(stmt.get()), rowsOf);
    // Reached also when the row column could not be added; numbers with too many digits are then
    // marked as computed in EmbeddedResult::field.
    return std::make_unique<EmbeddedResult>(engine_, std::move(stmt));
}

}  // namespace zorv::sql
