#include "platform/sql/embedded_route.h"

#include <sqlite3.h>
#include <strings.h>

#include "platform/runtime/cp1252.h"
#include "platform/sql/source_values.h"

namespace zorv::sql {

namespace {

const char* const readOnlyMessage = "Only statements that read data can run.";

struct StatementDeleter {
    void operator()(sqlite3_stmt* s) const { sqlite3_finalize(s); }
};
using StatementPtr = std::unique_ptr<sqlite3_stmt, StatementDeleter>;

bool onlyBlanksAndSemicolons(const char* p) {
    for (; p && *p; ++p)
        if (*p != ';' && *p != ' ' && *p != '\t' && *p != '\r' && *p != '\n') return false;
    return true;
}

class EmbeddedResult : public ResultSet {
public:
    EmbeddedResult(std::shared_ptr<EmbeddedEngine> engine, StatementPtr stmt)
        : engine_(std::move(engine)), stmt_(std::move(stmt)) {
        const int n = sqlite3_column_count(stmt_.get());
        origins_.resize(n);
        for (int i = 0; i < n; ++i) {
            const SourceField* f = engine_->originField(sqlite3_column_table_name(stmt_.get(), i),
                                                        sqlite3_column_origin_name(stmt_.get(), i));
            origins_[i] = f;
            ResultColumn c;
            const char* name = sqlite3_column_name(stmt_.get(), i);
            c.name = utf8ToAnsi(name ? name : "");
            if (f) {
                c.type = f->type;
                c.length = f->length;
                c.decimals = f->decimals;
            }
            columns_.push_back(std::move(c));
        }
    }

    bool fetch(std::string& error) override {
        const int rc = sqlite3_step(stmt_.get());
        if (rc == SQLITE_ROW) {
            if (first_) describeExpressions();
            first_ = false;
            return true;
        }
        if (rc != SQLITE_DONE) error = utf8ToAnsi(sqlite3_errmsg(engine_->db()));
        return false;
    }

    Value value(int i) const override {
        sqlite3_stmt* s = stmt_.get();
        const char type = origins_[i] ? origins_[i]->type : 0;
        switch (sqlite3_column_type(s, i)) {
            case SQLITE_INTEGER:
                if (type == 'L') return Value(sqlite3_column_int64(s, i) != 0);
                return Value(static_cast<int64_t>(sqlite3_column_int64(s, i)));
            case SQLITE_FLOAT:
                return Value(sqlite3_column_double(s, i));
            case SQLITE_TEXT: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
                const std::string_view utf8(text, sqlite3_column_bytes(s, i));
                if (type == 'D') {
                    const Date d = parseIsoDate(utf8);
                    if (!d.isNull()) return Value(d);
                }
                return Value(ansiFromUtf8(utf8));
            }
            case SQLITE_BLOB: {
                const auto* blob = static_cast<const char*>(sqlite3_column_blob(s, i));
                return Value(std::string(blob ? blob : "", sqlite3_column_bytes(s, i)));
            }
            default:
                return Value();
        }
    }

    std::string utf8(int i) const override {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_.get(), i));
        return text ? std::string(text, sqlite3_column_bytes(stmt_.get(), i)) : std::string();
    }

private:
    // Expressions have no field description: their first value decides.
    void describeExpressions() {
        for (size_t i = 0; i < columns_.size(); ++i) {
            if (origins_[i]) continue;
            ResultColumn& c = columns_[i];
            switch (sqlite3_column_type(stmt_.get(), static_cast<int>(i))) {
                case SQLITE_INTEGER:
                    c = {c.name, 'N', 20, 0};
                    break;
                case SQLITE_FLOAT:
                    c = {c.name, 'N', 20, 6};
                    break;
                default:
                    c = {c.name, 'C', 255, 0};
                    break;
            }
        }
    }

    std::shared_ptr<EmbeddedEngine> engine_;
    StatementPtr stmt_;
    std::vector<const SourceField*> origins_;
    bool first_ = true;
};

CatalogRow tableRow(const SourceTable& t) {
    return {Value(), Value(), Value(utf8ToAnsi(t.name)), Value("TABLE"), Value()};
}

CatalogRow columnRow(const SourceTable& t, const SourceField& f, int position) {
    const bool exact = f.type == 'N';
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
            Value(),
            Value(),
            Value(f.sqlType),
            Value(),
            f.type == 'C' || f.type == 'M' ? Value(f.length) : Value(),
            Value(position),
            Value(f.nullable ? "YES" : "NO")};
}

}  // namespace

bool EmbeddedRoute::tables(std::vector<CatalogRow>& rows, std::string&) {
    for (const auto& t : engine_->source().tables()) rows.push_back(tableRow(t));
    return true;
}

bool EmbeddedRoute::columns(std::string_view table, std::vector<CatalogRow>& rows, std::string&) {
    const std::string wanted = ansiToUtf8(table);
    for (const auto& t : engine_->source().tables()) {
        if (strcasecmp(t.name.c_str(), wanted.c_str()) != 0) continue;
        int position = 0;
        for (const auto& f : t.fields) rows.push_back(columnRow(t, f, ++position));
        break;
    }
    return true;  // an unknown table has no columns, as the catalogue calls have it
}

std::unique_ptr<ResultSet> EmbeddedRoute::execute(std::string_view sql, std::string& error) {
    const std::string text = ansiToUtf8(sql);
    sqlite3_stmt* raw = nullptr;
    const char* tail = nullptr;
    const int rc =
        sqlite3_prepare_v2(engine_->db(), text.c_str(), static_cast<int>(text.size()), &raw, &tail);
    StatementPtr stmt(raw);
    if (rc != SQLITE_OK) {
        const std::string message = sqlite3_errmsg(engine_->db());
        // Refused by the authorizer, or a write to a table of the file.
        if (rc == SQLITE_AUTH || message.find("may not be modified") != std::string::npos)
            error = readOnlyMessage;
        else
            error = utf8ToAnsi(message);
        return nullptr;
    }
    if (stmt && !sqlite3_stmt_readonly(stmt.get())) {
        error = readOnlyMessage;
        return nullptr;
    }
    if (!onlyBlanksAndSemicolons(tail)) {
        error = "Only one statement can run at a time.";
        return nullptr;
    }
    if (!stmt) return nullptr;  // no statement at all: no result columns
    return std::make_unique<EmbeddedResult>(engine_, std::move(stmt));
}

}  // namespace zorv::sql
