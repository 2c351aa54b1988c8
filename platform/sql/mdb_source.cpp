#include "platform/sql/mdb_source.h"

#include <glib.h>
#include <mdbtools.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/sql/source_values.h"

namespace zorv::sql {

namespace {

// The catalogue's names and codes per column type, as the Access ODBC driver reports them.
SourceField describe(const MdbColumn* col, bool jet3) {
    SourceField f;
    f.name = col->name;
    switch (col->col_type) {
        case MDB_BOOL:
            f = {f.name, 'L', 1, 0, "BOOL", -7, false};
            break;
        case MDB_BYTE:
            f = {f.name, 'N', 3, 0, "BYTE", -6, true};
            break;
        case MDB_INT:
            f = {f.name, 'N', 6, 0, "INT", 5, true};
            break;
        case MDB_LONGINT:
            f = {f.name, 'N', 11, 0, "LONGINT", 4, true};
            break;
        case MDB_MONEY:
            f = {f.name, 'N', 19, 4, "MONEY", 3, true};
            break;
        case MDB_FLOAT:
            f = {f.name, 'N', 15, 6, "FLOAT", 6, true};
            break;
        case MDB_DOUBLE:
            f = {f.name, 'N', 20, 8, "DOUBLE", 8, true};
            break;
        case MDB_DATETIME:
            f = {f.name, 'D', 8, 0, "DATETIME", 93, true};
            break;
        case MDB_NUMERIC:
            f = {f.name, 'N', col->col_prec + 2, col->col_scale, "NUMERIC", 2, true};
            break;
        case MDB_TEXT:
            f = {f.name, 'C', jet3 ? col->col_size : col->col_size / 2, 0, "TEXT", 12, true};
            break;
        case MDB_MEMO:
            f = {f.name, 'M', 10, 0, "MEMO", -1, true};
            break;
        case MDB_REPID:
            f = {f.name, 'C', 38, 0, "REPID", -11, true};
            break;
        case MDB_BINARY:
            f = {f.name, 'M', 10, 0, "BINARY", -2, true};
            break;
        case MDB_OLE:
            f = {f.name, 'M', 10, 0, "OLE", -4, true};
            break;
        default:
            f = {f.name, 'N', 11, 0, "LONGINT", 4, true};
            break;
    }
    return f;
}

// Columns that libmdb renders as text for us; the others are read from the row.
bool boundAsText(int type) {
    return type == MDB_TEXT || type == MDB_MEMO || type == MDB_BOOL || type == MDB_NUMERIC ||
           type == MDB_REPID;
}

struct TableDefDeleter {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};
using TableDefPtr = std::unique_ptr<MdbTableDef, TableDefDeleter>;

struct HandleDeleter {
    void operator()(MdbHandle* h) const { mdb_close(h); }
};
using HandlePtr = std::unique_ptr<MdbHandle, HandleDeleter>;

// 8 bytes little-endian at `offset` of the handle's page.
int64_t pageInt64(MdbHandle* mdb, int offset) {
    int64_t v = 0;
    std::memcpy(&v, mdb->pg_buf + offset, sizeof v);
    return v;
}

class MdbCursor : public SourceCursor {
public:
    MdbCursor(HandlePtr mdb, TableDefPtr table) : mdb_(std::move(mdb)), table_(std::move(table)) {
        const size_t n = table_->num_cols;
        // libmdb copies at most bind_size bytes into a bound buffer; a text
        // field holds at most 255 characters, a memo is cut at 256 KB.
        size_t size = 2048;
        for (size_t i = 0; i < n; ++i)
            if (static_cast<MdbColumn*>(g_ptr_array_index(table_->columns, i))->col_type ==
                MDB_MEMO)
                size = 1 << 18;
        mdb_set_bind_size(mdb_.get(), size);
        buffers_.resize(n);
        texts_.resize(n);
        lengths_.assign(n, 0);
        for (size_t i = 0; i < n; ++i) {
            auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table_->columns, i));
            if (boundAsText(col->col_type)) {
                buffers_[i] = std::make_unique_for_overwrite<char[]>(size + 1);
                buffers_[i][0] = '\0';
                mdb_bind_column(table_.get(), static_cast<int>(i + 1), buffers_[i].get(),
                                &lengths_[i]);
            }
        }
        mdb_rewind_table(table_.get());
    }

    bool next() override {
        if (mdb_fetch_row(table_.get())) {
            ++fetched_;
            return true;
        }
        // The table's definition counts its rows: fewer means pages are missing.
        if (fetched_ < table_->num_rows)
            error_ = std::string("The table ") + table_->name + " is damaged: only " +
                     std::to_string(fetched_) + " of its " + std::to_string(table_->num_rows) +
                     " rows can be read.";
        return false;
    }
    void rewind() override {
        mdb_rewind_table(table_.get());
        fetched_ = 0;
    }

    Cell cell(int field) override {
        auto* col = static_cast<MdbColumn*>(g_ptr_array_index(table_->columns, field));
        const bool null = col->cur_value_len == 0;
        if (boundAsText(col->col_type)) {
            const char* text = buffers_[field].get();
            const int len = lengths_[field];
            switch (col->col_type) {
                case MDB_BOOL:
                    return Cell::whole(text[0] == '1' ? 1 : 0);
                case MDB_NUMERIC:
                    if (len == 0) return Cell::null();
                    return Cell::real(std::strtod(text, nullptr));
                default:
                    if (len == 0 && null) return Cell::null();
                    return Cell::utf8(text[len] == '\0' ? std::string_view(text)
                                                        : std::string_view(text, len));
            }
        }
        if (null) return Cell::null();
        MdbHandle* mdb = mdb_.get();
        const int at = col->cur_value_start;
        if (at < 0 || at + col->cur_value_len > static_cast<int>(mdb->fmt->pg_size))
            return Cell::null();
        switch (col->col_type) {
            case MDB_BYTE:
                return Cell::whole(mdb_get_byte(mdb->pg_buf, at));
            case MDB_INT:
                return Cell::whole(static_cast<int16_t>(mdb_get_int16(mdb->pg_buf, at)));
            case MDB_LONGINT:
            case MDB_COMPLEX:
                return Cell::whole(static_cast<int32_t>(mdb_get_int32(mdb->pg_buf, at)));
            case MDB_MONEY:
                return Cell::real(pageInt64(mdb, at) / 10000.0);
            case MDB_FLOAT: {
                // Shortest decimal form of the single, so 0.15 stays 0.15.
                char buf[32];
                std::snprintf(buf, sizeof buf, "%.7g", mdb_get_single(mdb->pg_buf, at));
                return Cell::real(std::strtod(buf, nullptr));
            }
            case MDB_DOUBLE:
                return Cell::real(mdb_get_double(mdb->pg_buf, at));
            case MDB_DATETIME:
                texts_[field] = accessDateText(mdb_get_double(mdb->pg_buf, at));
                if (texts_[field].empty()) return Cell::null();
                return Cell::utf8(texts_[field]);
            default:
                return Cell::null();  // OLE and binary data are not read
        }
    }


private:
    HandlePtr mdb_;
    TableDefPtr table_;
    std::vector<std::unique_ptr<char[]>> buffers_;
    std::vector<int> lengths_;
    std::vector<std::string> texts_;  // dates as text, per field
    unsigned long fetched_ = 0;
};

}  // namespace

struct MdbSource::Handle {
    HandlePtr mdb;
    std::string path;
};

MdbSource::MdbSource(const std::string& path, std::string& error)
    : handle_(std::make_unique<Handle>()) {
    handle_->path = path;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "The file " + path + " cannot be read.";
        return;
    }
    handle_->mdb.reset(mdb_open(path.c_str(), MDB_NOFLAGS));
    if (!handle_->mdb) {
        error = "The file " + path + " is not an Access database.";
        return;
    }
    MdbHandle* mdb = handle_->mdb.get();
    // A database is whole pages; anything else was cut off.
    if (mdb->fmt->pg_size == 0 || st.st_size % mdb->fmt->pg_size != 0) {
        error = "The file " + path + " is damaged: it is not made of whole pages.";
        handle_->mdb.reset();
        return;
    }
    mdb_set_boolean_fmt_numbers(mdb);
    if (!mdb_read_catalog(mdb, MDB_TABLE)) {
        error = "The file " + path + " is not an Access database or is damaged.";
        return;
    }
    const bool jet3 = mdb->f->jet_version == MDB_VER_JET3;
    bool systemTables = false;
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type != MDB_TABLE) continue;
        if (mdb_is_system_table(entry)) {
            systemTables = true;
            continue;
        }
        TableDefPtr table(mdb_read_table(entry));
        if (!table || !mdb_read_columns(table.get())) {
            error = "The file " + path + " is damaged: the table " + entry->object_name +
                    " cannot be read.";
            tables_.clear();
            return;
        }
        SourceTable t;
        t.name = entry->object_name;
        for (unsigned c = 0; c < table->num_cols; ++c)
            t.fields.push_back(
                describe(static_cast<MdbColumn*>(g_ptr_array_index(table->columns, c)), jet3));
        tables_.push_back(std::move(t));
    }
    if (!systemTables) error = "The file " + path + " is damaged: its catalogue cannot be read.";
}

MdbSource::~MdbSource() = default;

std::unique_ptr<SourceCursor> MdbSource::open(size_t index, std::string& error) {
    // Each cursor has its own handle: libmdb keeps the current page in the handle.
    HandlePtr mdb(mdb_open(handle_->path.c_str(), MDB_NOFLAGS));
    if (!mdb || !mdb_read_catalog(mdb.get(), MDB_TABLE)) {
        error = "The file " + handle_->path + " cannot be read any more.";
        return nullptr;
    }
    mdb_set_boolean_fmt_numbers(mdb.get());
    std::string name = tables_.at(index).name;
    TableDefPtr table(mdb_read_table_by_name(mdb.get(), name.data(), MDB_TABLE));
    if (!table || !mdb_read_columns(table.get()) ||
        table->num_cols != tables_[index].fields.size()) {
        error = "The table " + name + " cannot be read.";
        return nullptr;
    }
    return std::make_unique<MdbCursor>(std::move(mdb), std::move(table));
}

}  // namespace zorv::sql
