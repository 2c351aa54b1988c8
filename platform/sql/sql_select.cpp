/*
 * Runs one statement on a route and hands out its result row by row. The constructor already
 * fetches the first row, so the getters work at once and the first skip() moves to the second row.
 * Field numbers from 1 are checked here and passed on from 0. At the end and after close(), `eof_`
 * is true and the getters return empty values.
 */
#include "platform/sql/sql_select.h"

#include "platform/sql/sql_connection.h"
#include "platform/sql/statement_text.h"

namespace zorv {

namespace sql {

FieldText ResultSet::field(int i, bool utf8, std::string& scratch) const {
    FieldText f;
    const Value v = value(i);
    switch (v.type()) {
        case Value::Type::Nil:
            break;
        case Value::Type::String:
            f.kind = FieldText::Kind::Text;
            // The text goes into the caller's scratch because `v` ends with this call; row()
            // therefore uses a separate scratch for each planned column.
            scratch = utf8 ? this->utf8(i) : v.asString();
            f.text = scratch;
            break;
        case Value::Type::Integer:
        case Value::Type::Float:
            f.kind = FieldText::Kind::Number;
            f.number = v.asNumber();
            break;
        case Value::Type::Logic:
            f.kind = FieldText::Kind::Logic;
            f.logic = v.asLogic();
            break;
        case Value::Type::Date:
            // An empty date leaves `f` as constructed, just as NULL does.
            if (!v.asDate().isNull()) {
                f.kind = FieldText::Kind::Date;
                f.setDate(v.asDate());
            }
            break;
        default:
            f.kind = FieldText::Kind::Other;
            break;
    }
    return f;
}

void ResultSet::row(bool utf8, FieldText* out, std::string* scratch) {
    for (size_t i = 0; i < planned_.size(); ++i) out[i] = field(planned_[i], utf8, scratch[i]);
}

}  // namespace sql

SQLSelect::SQLSelect(std::string_view statement, const SQLConnection& conn)
    : route_(conn.route()), tableName_(sql::firstTableName(statement)) {
    if (!route_) {
        status_.fail("Not connected.");
        return;
    }
    // A NUL byte would end the statement there for the engine, and run only its start.
    if (const size_t nul = statement.find('\0'); nul != std::string_view::npos) {
        status_.fail("The statement holds a NUL byte at character " + std::to_string(nul + 1) +
                     "; it is not run.");
        return;
    }
    std::string error;
    result_ = route_->execute(statement, error);
    if (!result_) {
        // No result and no error text is not a failure: the statement selected nothing, and
        // numResultColumns() gives 0 instead of -1.
        if (!error.empty()) status_.fail(error);
        return;
    }
    fetch();
}

SQLSelect::~SQLSelect() = default;

std::vector<std::string> SQLSelect::warnings(size_t& count) const {
    count = 0;
    return result_ ? result_->warnings(count) : std::vector<std::string>();
}

// Needs a `result_`, which both callers check first. `rows_` grows only when a row arrived, so it
// stays at the total once the end is reached.
bool SQLSelect::fetch() {
    std::string error;
    eof_ = !result_->fetch(error);
    if (!error.empty()) status_.fail(error);
    if (!eof_) ++rows_;
    return !eof_;
}

int SQLSelect::numResultColumns() const {
    if (status_.failed()) return -1;
    return result_ ? static_cast<int>(result_->columns().size()) : 0;
}

const std::vector<sql::ResultColumn>& SQLSelect::structure() const {
    // Static, so that the returned reference stays valid when there is no result.
    static const std::vector<sql::ResultColumn> none;
    return result_ ? result_->columns() : none;
}

Value SQLSelect::getData(int n) const {
    if (eof_ || !result_ || n < 1 || n > static_cast<int>(result_->columns().size()))
        return Value();
    return result_->value(n - 1);
}

std::string SQLSelect::getDataUtf8(int n) const {
    if (eof_ || !result_ || n < 1 || n > static_cast<int>(result_->columns().size())) return {};
    return result_->utf8(n - 1);
}

sql::FieldText SQLSelect::getField(int n, bool utf8, std::string& scratch) const {
    if (eof_ || !result_ || n < 1 || n > static_cast<int>(result_->columns().size())) return {};
    return result_->field(n - 1, utf8, scratch);
}

bool SQLSelect::planRow(std::span<const int> fields) {
    // The old plan is given up first, and a new one counts only when every field fits. With 3
    // columns, {3, 1} is planned as {2, 0}, while {1, 4} is refused and leaves no plan.
    planned_ = false;
    if (!result_) return false;
    const int n = static_cast<int>(result_->columns().size());
    std::vector<int> columns;
    for (const int f : fields) {
        if (f < 1 || f > n) return false;
        columns.push_back(f - 1);
    }
    result_->planRow(columns);
    planned_ = true;
    return true;
}

bool SQLSelect::getRow(bool utf8, sql::FieldText* out, std::string* scratch) {
    if (eof_ || !planned_) return false;
    result_->row(utf8, out, scratch);
    return true;
}

bool SQLSelect::skip() {
    if (eof_ || !result_) return false;
    return fetch();
}

void SQLSelect::close() {
    result_.reset();
    // `planned_` may still be true here; `eof_` is what keeps getRow() from using the released
    // result.
    eof_ = true;
}

}  // namespace zorv
