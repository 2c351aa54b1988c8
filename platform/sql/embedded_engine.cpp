/*
 * Lets SQLite run queries over a data source by presenting each of its tables as a virtual table
 * in an in-memory database. The engine registers the module with itself as client data, creates
 * the tables by their index in the source, and then installs an authorizer that refuses everything
 * but reading. During a query SQLite opens a cursor, calls the filter to start or restart the
 * scan, then tests for the end, reads columns and steps on. The name lookups lead back from
 * SQLite's names to the source's field descriptions.
 */
#include "platform/sql/embedded_engine.h"

#include <sqlite3.h>
#include <strings.h>

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/runtime/cp1252.h"
#include "platform/sql/source_values.h"

namespace zorv::sql {

namespace {

// SQLite knows just the address of `base`, and the callbacks cast it back to this type, so `base`
// must stay the first member.
struct SourceVtab {
    sqlite3_vtab base{};
    EmbeddedEngine* engine = nullptr;
    DataSource* source = nullptr;
    size_t index = 0;
};

// As in SourceVtab, `base` must come first for the casts. The source cursor is opened by the first
// filter call and kept until the SQLite cursor closes.
struct SourceVcursor {
    sqlite3_vtab_cursor base{};
    std::unique_ptr<SourceCursor> cursor;
    std::string utf8;  // Windows-1252 text converted for SQLite
    sqlite3_int64 rowid = 0;
    bool eof = true;
};

// The declared type sets how SQLite compares the column. Dates fall under TEXT because vtabColumn
// hands them over as text.
const char* affinity(const SourceField& f) {
    switch (f.type) {
        case 'N':
            return "NUMERIC";
        case 'L':
            return "INTEGER";
        default:
            return "TEXT";
    }
}

int vtabConnect(sqlite3* db, void* aux, int argc, const char* const* argv, sqlite3_vtab** out,
                char** err) {
    auto* engine = static_cast<EmbeddedEngine*>(aux);
    DataSource* source = &engine->source();
    // SQLite passes the module, database and table names first, so the table number is argv[3]. As
    // xCreate and xConnect are the same function, SQLite may also connect the module under its own
    // name with no argument; that is refused here.
    if (argc < 4) return SQLITE_ERROR;
    const size_t index = std::strtoul(argv[3], nullptr, 10);
    if (index >= source->tables().size()) return SQLITE_ERROR;
    // SQLite ignores the name x. The columns follow the order of the fields, so a column number is
    // also a field index: NAME of type C and AGE of type N give ("NAME" TEXT, "AGE" NUMERIC).
    std::string decl = "CREATE TABLE x(";
    const auto& fields = source->tables()[index].fields;
    for (size_t i = 0; i < fields.size(); ++i) {
        if (i) decl += ", ";
        decl += quoteIdentifier(fields[i].name) + " " + affinity(fields[i]);
    }
    decl += ")";
    const int rc = sqlite3_declare_vtab(db, decl.c_str());
    // SQLite releases the message with sqlite3_free, so it has to be allocated by sqlite3_mprintf.
    if (rc != SQLITE_OK) {
        *err = sqlite3_mprintf("%s", sqlite3_errmsg(db));
        return rc;
    }
    // Ownership passes to SQLite on release; vtabDisconnect deletes the object.
    auto vt = std::make_unique<SourceVtab>();
    vt->engine = engine;
    vt->source = source;
    vt->index = index;
    *out = &vt.release()->base;
    return SQLITE_OK;
}

int vtabDisconnect(sqlite3_vtab* vt) {
    delete reinterpret_cast<SourceVtab*>(vt);
    return SQLITE_OK;
}

// No constraint is taken over, so the filter gets no arguments, each scan reads the whole table
// and SQLite tests the WHERE terms itself.
int vtabBestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
    info->estimatedCost = 1e6;
    return SQLITE_OK;
}

int vtabOpen(sqlite3_vtab*, sqlite3_vtab_cursor** out) {
    *out = &(new SourceVcursor)->base;
    return SQLITE_OK;
}

int vtabClose(sqlite3_vtab_cursor* cur) {
    delete reinterpret_cast<SourceVcursor*>(cur);
    return SQLITE_OK;
}

// The message belongs to the table and must come from SQLite's allocator; the previous one is
// freed first. The "%s" keeps percent signs in the message from being read as formats.
int failWith(sqlite3_vtab* vt, const std::string& message) {
    sqlite3_free(vt->zErrMsg);
    vt->zErrMsg = sqlite3_mprintf("%s", message.c_str());
    return SQLITE_ERROR;
}

int vtabNext(sqlite3_vtab_cursor* base) {
    auto* cur = reinterpret_cast<SourceVcursor*>(base);
    // A false next() means either the end or a failure; the error text tells them apart. Both set
    // eof, so no column is read afterwards.
    if (!cur->cursor || !cur->cursor->next()) {
        cur->eof = true;
        if (cur->cursor && !cur->cursor->error().empty())
            return failWith(base->pVtab, cur->cursor->error());
        return SQLITE_OK;
    }
    // the source's own row position where it has one, so that a result can read the row again
    const int64_t position = cur->cursor->position();
    // Without a position the rows are counted 1, 2, 3 from the 0 set in vtabFilter. Where there is
    // a position, EmbeddedResult passes this number to seek().
    cur->rowid = position >= 0 ? position : cur->rowid + 1;
    return SQLITE_OK;
}

int vtabFilter(sqlite3_vtab_cursor* base, int, const char*, int, sqlite3_value**) {
    auto* cur = reinterpret_cast<SourceVcursor*>(base);
    auto* vt = reinterpret_cast<SourceVtab*>(base->pVtab);
    std::string error;
    if (cur->cursor)
        cur->cursor->rewind();  // an inner loop of a join starts again
    else
        cur->cursor = vt->source->open(vt->index, error);
    cur->rowid = 0;
    cur->eof = false;
    if (!cur->cursor) {
        cur->eof = true;
        return failWith(base->pVtab, error);
    }
    // SQLite asks vtabEof directly after the filter, so the cursor must already stand on the first
    // row or at the end.
    return vtabNext(base);
}

int vtabEof(sqlite3_vtab_cursor* base) {
    return reinterpret_cast<SourceVcursor*>(base)->eof;
}

int vtabColumn(sqlite3_vtab_cursor* base, sqlite3_context* ctx, int i) {
    auto* cur = reinterpret_cast<SourceVcursor*>(base);
    const Cell c = cur->cursor->cell(i);
    switch (c.kind) {
        case Cell::Kind::Integer:
            sqlite3_result_int64(ctx, c.integer);
            break;
        case Cell::Kind::Float:
            // NaN and infinity are no value: NULL, as SQLite makes of NaN itself.
            if (std::isfinite(c.number)) {
                sqlite3_result_double(ctx, c.number);
            } else {
                sqlite3_result_null(ctx);
            }
            break;
        case Cell::Kind::Date:
        case Cell::Kind::DateTime: {
            // The text is a local string, so SQLITE_TRANSIENT is needed to have SQLite copy it
            // before it goes away.
            const std::string text = cellDateOrTimeText(c);
            sqlite3_result_text(ctx, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
            break;
        }
        // ASCII bytes are the same in both encodings and skip the conversion. An empty text
        // without a data pointer is passed as "", since a null pointer would turn it into NULL.
        case Cell::Kind::Text: {
            std::string_view text = c.text;
            if (c.ansi && !isAscii(text)) {
                ansiToUtf8(text, cur->utf8);
                text = cur->utf8;
            }
            // SQLite copies the text; its own buffer is reused row after row.
            sqlite3_result_text(ctx, text.data() ? text.data() : "", static_cast<int>(text.size()),
                                SQLITE_TRANSIENT);
            break;
        }
        default:
            sqlite3_result_null(ctx);
            break;
    }
    return SQLITE_OK;
}

int vtabRowid(sqlite3_vtab_cursor* base, sqlite3_int64* rowid) {
    *rowid = reinterpret_cast<SourceVcursor*>(base)->rowid;
    return SQLITE_OK;
}

// xUpdate stays null, which makes SQLite refuse writes to these tables with the "may not be
// modified" message that EmbeddedRoute::execute looks for.
sqlite3_module makeModule() {
    sqlite3_module m{};
    m.iVersion = 1;
    m.xCreate = vtabConnect;
    m.xConnect = vtabConnect;
    m.xBestIndex = vtabBestIndex;
    m.xDisconnect = vtabDisconnect;
    m.xDestroy = vtabDisconnect;
    m.xOpen = vtabOpen;
    m.xClose = vtabClose;
    m.xFilter = vtabFilter;
    m.xNext = vtabNext;
    m.xEof = vtabEof;
    m.xColumn = vtabColumn;
    m.xRowid = vtabRowid;
    return m;
}

// SQLite keeps the pointer to the module, so it needs static lifetime.
const sqlite3_module sourceModule = makeModule();

// Once the tables exist, statements may only read.
int readOnlyAuthorizer(void*, int action, const char*, const char*, const char*, const char*) {
    // SQLite asks this while preparing a statement; a denial makes the preparation fail with
    // SQLITE_AUTH.
    switch (action) {
        case SQLITE_SELECT:
        case SQLITE_READ:
        case SQLITE_FUNCTION:
        case SQLITE_RECURSIVE:
            return SQLITE_OK;
        default:
            return SQLITE_DENY;
    }
}

}  // namespace

std::string quoteIdentifier(std::string_view name) {
    std::string q = "\"";
    for (char c : name) {
        if (c == '"') q += '"';
        q += c;
    }
    return q + "\"";
}

EmbeddedEngine::EmbeddedEngine(std::unique_ptr<DataSource> source) : source_(std::move(source)) {
    if (sqlite3_open_v2(":memory:", &db_,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_MEMORY | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // `reachable_` stays empty on this path, so tableIndex finds no table.
        error_ = "The SQL engine cannot start.";
        return;
    }
    sqlite3_limit(db_, SQLITE_LIMIT_ATTACHED, 0);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    // The module keeps `this` as its client data, so the engine must not move while the database
    // is open.
    sqlite3_create_module(db_, "zorv_source", &sourceModule, this);
    const auto& tables = source_->tables();
    for (size_t i = 0; i < tables.size(); ++i) {
        const std::string sql = "CREATE VIRTUAL TABLE " + quoteIdentifier(tables[i].name) +
                                " USING zorv_source(" + std::to_string(i) + ")";
        // A table SQLite cannot hold (a reserved or repeated name) stays out of reach.
        reachable_.push_back(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, nullptr) ==
                             SQLITE_OK);
    }
    // This must follow the loop, as the authorizer would deny the CREATE statements too.
    sqlite3_set_authorizer(db_, readOnlyAuthorizer, nullptr);
}

// SQLite can leave a handle even when opening fails, so that one is closed too. The body runs
// before `source_` is destroyed, so the source still exists while the database closes.
EmbeddedEngine::~EmbeddedEngine() {
    if (db_) sqlite3_close_v2(db_);
}

// Names are compared without regard to ASCII case, as SQLite does. Tables that could not be
// created are skipped, so a repeated name leads to the one SQLite holds.
int EmbeddedEngine::tableIndex(const char* name) const {
    if (!name) return -1;
    const auto& tables = source_->tables();
    for (size_t i = 0; i < tables.size() && i < reachable_.size(); ++i)
        if (reachable_[i] && strcasecmp(tables[i].name.c_str(), name) == 0)
            return static_cast<int>(i);
    return -1;
}

// The pointer leads into the source's own field list and is valid as long as that list is
// unchanged.
const SourceField* EmbeddedEngine::originField(const char* table, const char* column) const {
    const int t = tableIndex(table);
    if (t < 0 || !column) return nullptr;
    for (const auto& f : source_->tables()[static_cast<size_t>(t)].fields)
        if (strcasecmp(f.name.c_str(), column) == 0) return &f;
    return nullptr;
}

}  // namespace zorv::sql
