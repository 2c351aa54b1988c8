/*
 * Runs read statements and catalogue queries through unixODBC and turns the driver's answers into
 * the program's own values. The connection handles are opened once and shared by the route and the
 * result sets it returns, so a result can outlive its route. Every query gets its own statement
 * handle; cells are then fetched as text, whatever their SQL type, and converted by the type the
 * driver described for the column. Statements and names go to the driver as UTF-8, while column
 * names and errors come back as Windows-1252.
 */
#include "platform/sql/odbc_route.h"

#include <sql.h>
#include <sqlext.h>

#include <cstring>

#include "platform/runtime/cp1252.h"
#include "platform/sql/statement_text.h"

namespace zorv::sql {

namespace {

// The first diagnostic record of a handle as Windows-1252 text.
std::string diagnostic(SQLSMALLINT type, SQLHANDLE handle) {
    // Only record 1 is read. A message longer than the buffer is cut, which still counts as
    // success; a null handle ends in the general sentence below.
    SQLCHAR state[8] = {0}, message[1024] = {0};
    SQLINTEGER native = 0;
    SQLSMALLINT len = 0;
    if (!SQL_SUCCEEDED(
            SQLGetDiagRec(type, handle, 1, state, &native, message, sizeof message, &len)))
        return "The ODBC driver reported an error.";
    return utf8ToAnsi(reinterpret_cast<const char*>(message));
}

class Statement {
public:
    // When the allocation fails the handle stays null. Later calls on it then return an error, and
    // error() falls back to the general sentence of diagnostic().
    explicit Statement(SQLHDBC dbc) { SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt_); }
    ~Statement() {
        if (stmt_) SQLFreeHandle(SQL_HANDLE_STMT, stmt_);
    }
    // Two copies would free the same handle twice.
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    SQLHSTMT get() const { return stmt_; }
    std::string error() const { return diagnostic(SQL_HANDLE_STMT, stmt_); }

private:
    SQLHSTMT stmt_ = SQL_NULL_HSTMT;
};

// Column i (1-based) of the current row as text (UTF-8); false for NULL.
bool readText(SQLHSTMT stmt, SQLUSMALLINT i, std::string& out) {
    out.clear();
    char buf[4096];
    // Long cells arrive in pieces, each ended by a NUL. A text of 5000 bytes first reports 5000,
    // which does not fit, so strlen counts the 4095 bytes delivered; the second call reports the
    // remaining 905 and returns SQL_SUCCESS, which ends the loop.
    for (;;) {
        SQLLEN ind = 0;
        const SQLRETURN rc = SQLGetData(stmt, i, SQL_C_CHAR, buf, sizeof buf, &ind);
        // No data after earlier pieces means the cell was already complete.
        if (rc == SQL_NO_DATA) return true;
        if (!SQL_SUCCEEDED(rc) || ind == SQL_NULL_DATA) return false;
        const size_t got = (ind == SQL_NO_TOTAL || ind >= static_cast<SQLLEN>(sizeof buf))
                               ? std::strlen(buf)
                               : static_cast<size_t>(ind);
        out.append(buf, got);
        if (rc == SQL_SUCCESS) return true;
    }
}

ResultColumn describe(const std::string& name, SQLSMALLINT type, SQLULEN size,
                      SQLSMALLINT decimals) {
    // The size is capped while it is still an SQLULEN, so the narrowing to int cannot overflow.
    const int len = static_cast<int>(size > 65535 ? 65535 : size);
    switch (type) {
        case SQL_CHAR:
        case SQL_VARCHAR:
        case SQL_WCHAR:
        case SQL_WVARCHAR:
        case SQL_GUID:
            return {name, 'C', len, 0};
        case SQL_LONGVARCHAR:
        case SQL_WLONGVARCHAR:
        case SQL_BINARY:
        case SQL_VARBINARY:
        case SQL_LONGVARBINARY:
            return {name, 'M', 10, 0};
        case SQL_BIT:
            return {name, 'L', 1, 0};
        case SQL_TINYINT:
            return {name, 'N', 3, 0};
        case SQL_SMALLINT:
            return {name, 'N', 6, 0};
        case SQL_INTEGER:
            return {name, 'N', 11, 0};
        case SQL_BIGINT:
            return {name, 'N', 20, 0};
        case SQL_NUMERIC:
        case SQL_DECIMAL:
            // The precision leaves out the sign and the decimal point, so two places are added:
            // DECIMAL(10,2) becomes width 12 with 2 decimals.
            return {name, 'N', len + 2, decimals};
        case SQL_REAL:
        case SQL_FLOAT:
        case SQL_DOUBLE:
            return {name, 'N', 20, 8};
        // The last two codes are the ODBC 2 forms of the first two. A timestamp is described as a
        // plain date too; its time survives only in the text of the cell.
        case SQL_TYPE_DATE:
        case SQL_TYPE_TIMESTAMP:
        case SQL_DATE:
        case SQL_TIMESTAMP:
            return {name, 'D', 8, 0};
        default:
            return {name, 'C', len, 0};
    }
}

}  // namespace

// The order of release is fixed by ODBC: disconnect, then the connection handle, then its
// environment. `connected` is kept apart because the connection handle exists before the driver
// has accepted the connection.
struct OdbcRoute::Handles {
    SQLHENV env = SQL_NULL_HENV;
    SQLHDBC dbc = SQL_NULL_HDBC;
    bool connected = false;
    ~Handles() {
        if (connected) SQLDisconnect(dbc);
        if (dbc) SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        if (env) SQLFreeHandle(SQL_HANDLE_ENV, env);
    }
};

namespace {

// Holds one row at a time: fetch() overwrites values_ and texts_, and value() and utf8() read from
// them. Indexes here start at 0, ODBC columns at 1.
class OdbcResult : public ResultSet {
public:
    OdbcResult(std::shared_ptr<OdbcRoute::Handles> handles, std::unique_ptr<Statement> stmt,
               SQLSMALLINT n)
        : handles_(std::move(handles)), stmt_(std::move(stmt)) {
        for (SQLSMALLINT i = 1; i <= n; ++i) {
            SQLCHAR name[256] = {0};
            SQLSMALLINT nameLen = 0, type = 0, decimals = 0, nullable = 0;
            SQLULEN size = 0;
            SQLDescribeCol(stmt_->get(), i, name, sizeof name, &nameLen, &type, &size, &decimals,
                           &nullable);
            columns_.push_back(
                describe(utf8ToAnsi(reinterpret_cast<const char*>(name)), type, size, decimals));
            types_.push_back(type);
        }
        values_.resize(n);
        texts_.resize(n);
    }

    // Returns false at the end of the rows and on a failure alike. Only a failure writes `error`,
    // so the caller must pass it in empty to tell the two apart.
    bool fetch(std::string& error) override {
        const SQLRETURN rc = SQLFetch(stmt_->get());
        if (rc == SQL_NO_DATA) return false;
        if (!SQL_SUCCEEDED(rc)) {
            error = stmt_->error();
            return false;
        }
        // Many drivers hand out columns only in ascending order and each of them once, so the
        // whole row is read and kept here.
        for (size_t i = 0; i < values_.size(); ++i) read(i);
        return true;
    }

    Value value(int i) const override { return values_[i]; }
    std::string utf8(int i) const override { return texts_[i]; }

private:
    void read(size_t i) {
        std::string& text = texts_[i];
        const auto col = static_cast<SQLUSMALLINT>(i + 1);
        if (!readText(stmt_->get(), col, text)) {
            values_[i] = Value();
            text.clear();
            return;
        }
        const ResultColumn& c = columns_[i];
        if (c.type == 'N') {
            // A column without decimals whose text has no point gives an integer, "42" becoming
            // 42. In a DECIMAL(10,2) column "12.50" gives the double 12.5.
            values_[i] = c.decimals == 0 && types_[i] != SQL_REAL && types_[i] != SQL_FLOAT &&
                                 types_[i] != SQL_DOUBLE && text.find('.') == std::string::npos
                             ? Value(static_cast<int64_t>(std::strtoll(text.c_str(), nullptr, 10)))
                             : Value(std::strtod(text.c_str(), nullptr));
        } else if (c.type == 'L') {
            values_[i] = Value(text == "1" || text == "T" || text == "t");
        } else if (c.type == 'D') {
            int y = 0, m = 0, d = 0;
            // The scan stops after the day, so "2024-03-05 10:20:00" gives the date 2024-03-05.
            // Text that yields no date is kept as text instead of being lost.
            const Date date = std::sscanf(text.c_str(), "%d-%d-%d", &y, &m, &d) == 3
                                  ? Date::fromYmd(y, m, d)
                                  : Date();
            values_[i] = date.isNull() ? Value(utf8ToAnsi(text)) : Value(date);
        } else {
            values_[i] = Value(utf8ToAnsi(text));
        }
    }

    // Members are destroyed in reverse order, so the statement is freed before this share of the
    // connection is given up. Swapping handles_ and stmt_ could disconnect while the statement is
    // still open.
    std::shared_ptr<OdbcRoute::Handles> handles_;
    std::unique_ptr<Statement> stmt_;
    std::vector<SQLSMALLINT> types_;
    std::vector<Value> values_;
    std::vector<std::string> texts_;
};

// All rows of a catalogue statement; numbers stay numbers.
bool readCatalog(Statement& stmt, std::vector<CatalogRow>& rows, std::string& error) {
    SQLSMALLINT n = 0;
    SQLNumResultCols(stmt.get(), &n);
    // Only the types are kept from the descriptions; they decide below which cells become numbers.
    std::vector<SQLSMALLINT> types(n);
    for (SQLSMALLINT i = 1; i <= n; ++i) {
        SQLCHAR name[128];
        SQLSMALLINT len = 0, decimals = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeCol(stmt.get(), i, name, sizeof name, &len, &types[i - 1], &size, &decimals,
                       &nullable);
    }
    for (;;) {
        const SQLRETURN rc = SQLFetch(stmt.get());
        if (rc == SQL_NO_DATA) return true;
        if (!SQL_SUCCEEDED(rc)) {
            error = stmt.error();
            return false;
        }
        CatalogRow row;
        std::string text;
        for (SQLSMALLINT i = 1; i <= n; ++i) {
            // A NULL still adds an empty value, which keeps the later columns of the row in their
            // places.
            if (!readText(stmt.get(), static_cast<SQLUSMALLINT>(i), text))
                row.emplace_back();
            else if (types[i - 1] == SQL_SMALLINT || types[i - 1] == SQL_INTEGER)
                row.emplace_back(static_cast<int64_t>(std::strtoll(text.c_str(), nullptr, 10)));
            else
                row.emplace_back(utf8ToAnsi(text));
        }
        rows.push_back(std::move(row));
    }
}

}  // namespace

OdbcRoute::OdbcRoute(std::shared_ptr<Handles> handles) : handles_(std::move(handles)) {}
OdbcRoute::~OdbcRoute() = default;

std::unique_ptr<OdbcRoute> OdbcRoute::connect(std::string_view connectString, std::string& error) {
    auto h = std::make_shared<Handles>();
    // The ODBC version has to be set on the environment before a connection handle can be
    // allocated from it. If a step fails, the destructor of Handles frees what exists so far.
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h->env)) ||
        !SQL_SUCCEEDED(SQLSetEnvAttr(h->env, SQL_ATTR_ODBC_VERSION,
                                     reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0)) ||
        !SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_DBC, h->env, &h->dbc))) {
        error = "The ODBC driver manager cannot start.";
        return nullptr;
    }
    // Set before connecting, and only a hint: a driver may still accept statements that write,
    // which is why execute() looks at the keyword itself.
    SQLSetConnectAttr(h->dbc, SQL_ATTR_ACCESS_MODE,
                      reinterpret_cast<SQLPOINTER>(SQL_MODE_READ_ONLY), 0);
    std::string text = pathToUtf8(connectString).bytes();
    SQLCHAR out[1024];
    SQLSMALLINT outLen = 0;
    const SQLRETURN rc = SQLDriverConnect(h->dbc, nullptr, reinterpret_cast<SQLCHAR*>(text.data()),
                                          static_cast<SQLSMALLINT>(text.size()), out, sizeof out,
                                          &outLen, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        error = diagnostic(SQL_HANDLE_DBC, h->dbc);
        return nullptr;
    }
    // Set only after success, so the early returns above free the handles without a disconnect.
    h->connected = true;
    return std::unique_ptr<OdbcRoute>(new OdbcRoute(std::move(h)));
}

bool OdbcRoute::tables(std::vector<CatalogRow>& rows, std::string& error) {
    Statement stmt(handles_->dbc);
    // Limits the list to ordinary tables, leaving out views and system tables.
    SQLCHAR type[] = "TABLE";
    if (!SQL_SUCCEEDED(SQLTables(stmt.get(), nullptr, 0, nullptr, 0, nullptr, 0, type, SQL_NTS))) {
        error = stmt.error();
        return false;
    }
    return readCatalog(stmt, rows, error);
}

bool OdbcRoute::columns(std::string_view table, std::vector<CatalogRow>& rows, std::string& error) {
    Statement stmt(handles_->dbc);
    std::string name = pathToUtf8(table).bytes();
    if (!SQL_SUCCEEDED(SQLColumns(stmt.get(), nullptr, 0, nullptr, 0,
                                  reinterpret_cast<SQLCHAR*>(name.data()),
                                  static_cast<SQLSMALLINT>(name.size()), nullptr, 0))) {
        error = stmt.error();
        return false;
    }
    return readCatalog(stmt, rows, error);
}

std::unique_ptr<ResultSet> OdbcRoute::execute(std::string_view sql, std::string& error) {
    // The driver is not asked whether a statement writes: only SELECT goes to it.
    const std::string keyword = firstKeyword(sql);
    // A text without a keyword gives null and leaves `error` alone, so null by itself does not
    // mean failure.
    if (keyword != "SELECT" && keyword != "WITH") {
        if (!keyword.empty()) error = "Only statements that read data can run.";
        return nullptr;
    }
    auto stmt = std::make_unique<Statement>(handles_->dbc);
    std::string text = pathToUtf8(sql).bytes();
    if (!SQL_SUCCEEDED(SQLExecDirect(stmt->get(), reinterpret_cast<SQLCHAR*>(text.data()),
                                     static_cast<SQLINTEGER>(text.size())))) {
        error = stmt->error();
        return nullptr;
    }
    SQLSMALLINT n = 0;
    SQLNumResultCols(stmt->get(), &n);
    // The statement ran but has no columns, so there is nothing to fetch; `error` stays untouched
    // here as well.
    if (n <= 0) return nullptr;
    return std::make_unique<OdbcResult>(handles_, std::move(stmt), n);
}

}  // namespace zorv::sql
