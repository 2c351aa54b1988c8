// zorv_mdb_reader: reads an Access database with libmdb in a process of its
// own, under limits, and answers the library in the compact form of
// platform/sql/mdb_wire.h on standard output.
//
//   zorv_mdb_reader <memory bytes> <cpu seconds> catalogue <file>
//   zorv_mdb_reader <memory bytes> <cpu seconds> rows <file> <table>
//
// "catalogue" writes the tables and their fields and ends.  "rows" writes the
// table's fields and then answers the commands read from standard input: N
// (the next block of rows, or the end) and R (back before the first row).

#include <glib.h>
#include <mdbtools.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/sql/mdb_wire.h"

namespace {

using zorv::sql::SourceField;
namespace wire = zorv::sql::mdbwire;

// The catalogue's names and codes per column type, as the Access ODBC driver reports them.
SourceField describe(const MdbColumn* col, bool jet3) {
    // Each case assigns the whole struct, so the name is stored first and passed back in. Types
    // without a case of their own, such as MDB_COMPLEX, are described as LONGINT; RowWriter::put
    // accordingly sends an MDB_COMPLEX value as a 32-bit whole number.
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
            // The column size is in bytes. Jet 3 stores one byte per character, later formats two,
            // so a size of 100 means 100 characters in Jet 3 and 50 otherwise.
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

MdbColumn* column(MdbTableDef* table, size_t i) {
    // g_ptr_array_index checks no bounds: the columns must have been read with mdb_read_columns,
    // and i must be below num_cols.
    return static_cast<MdbColumn*>(g_ptr_array_index(table->columns, i));
}

std::vector<SourceField> fieldsOf(MdbTableDef* table, bool jet3) {
    std::vector<SourceField> fields;
    for (unsigned c = 0; c < table->num_cols; ++c)
        fields.push_back(describe(column(table, c), jet3));
    return fields;
}

// Columns that libmdb renders as text for us; the others are read from the row.
bool boundAsText(int type) {
    // The constructor of RowWriter and put() both go by this list and must agree: a type named
    // here has a buffer, while for the others the buffer pointer stays null.
    return type == MDB_TEXT || type == MDB_MEMO || type == MDB_BOOL || type == MDB_NUMERIC ||
           type == MDB_REPID;
}

struct TableDefDeleter {
    void operator()(MdbTableDef* t) const { mdb_free_tabledef(t); }
};
using TableDefPtr = std::unique_ptr<MdbTableDef, TableDefDeleter>;

// Table definitions refer to their handle, so the handle is declared before the table wherever
// both are used and is therefore closed last.
struct HandleDeleter {
    void operator()(MdbHandle* h) const { mdb_close(h); }
};
using HandlePtr = std::unique_ptr<MdbHandle, HandleDeleter>;

// A write to a pipe may take only part of the data, so the loop goes on from the first byte not
// yet written and repeats a write interrupted by a signal.
void writeAll(const std::string& data) {
    for (size_t done = 0; done < data.size();) {
        const ssize_t n = ::write(STDOUT_FILENO, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) std::_Exit(3);  // the library went away
        done += static_cast<size_t>(n);
    }
}

void send(wire::Kind kind, const wire::Writer& w) {
    writeAll(w.message(kind));
}

int failWith(const std::string& text) {
    // The failure travels as a message, so the exit code is 0 here; other codes are left for cases
    // in which no message is sent.
    wire::Writer w;
    w.text(text);
    send(wire::Failure, w);
    return 0;
}

int catalogue(const std::string& path) {
    // The check for a regular file keeps directories and pipes away from libmdb, and the size
    // found here is needed for the page test below.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return failWith("The file " + path + " cannot be read.");
    HandlePtr handle(mdb_open(path.c_str(), MDB_NOFLAGS));
    if (!handle) return failWith("The file " + path + " is not an Access database.");
    MdbHandle* mdb = handle.get();
    // A database is whole pages; anything else was cut off.
    if (mdb->fmt->pg_size == 0 || st.st_size % mdb->fmt->pg_size != 0)
        return failWith("The file " + path + " is damaged: it is not made of whole pages.");
    mdb_set_boolean_fmt_numbers(mdb);
    if (!mdb_read_catalog(mdb, MDB_TABLE))
        return failWith("The file " + path + " is not an Access database or is damaged.");
    const bool jet3 = mdb->f->jet_version == MDB_VER_JET3;
    bool systemTables = false;
    uint32_t count = 0;
    wire::Writer tables;
    // Holds the place of the table count, which is known only after system tables have been
    // skipped; patchU32 fills it in at offset 0.
    tables.u32(0);
    for (unsigned i = 0; i < mdb->num_catalog; ++i) {
        auto* entry = static_cast<MdbCatalogEntry*>(g_ptr_array_index(mdb->catalog, i));
        if (entry->object_type != MDB_TABLE) continue;
        if (mdb_is_system_table(entry)) {
            // An Access catalogue lists its own system tables too. Finding none shows that the
            // catalogue was not read properly, even if libmdb reported success.
            systemTables = true;
            continue;
        }
        // One unreadable table fails the whole catalogue. The tables gathered so far are only in
        // memory, so the library gets either the complete list or a failure.
        TableDefPtr table(mdb_read_table(entry));
        if (!table || !mdb_read_columns(table.get()))
            return failWith("The file " + path + " is damaged: the table " + entry->object_name +
                            " cannot be read.");
        tables.text(entry->object_name);
        tables.fields(fieldsOf(table.get(), jet3));
        ++count;
    }
    if (!systemTables)
        return failWith("The file " + path + " is damaged: its catalogue cannot be read.");
    tables.patchU32(0, count);
    send(wire::Catalogue, tables);
    return 0;
}

// The rows of one table, block by block as the library asks for them.
class RowWriter {
public:
    RowWriter(MdbHandle* mdb, MdbTableDef* table) : mdb_(mdb), table_(table) {
        const size_t n = table_->num_cols;
        // libmdb copies at most bind_size bytes into a bound buffer; a text
        // field holds at most 255 characters, a memo is cut at 256 KB.
        size_t size = 2048;
        // One size serves all bound columns: a single memo column raises the buffers of the text
        // columns to 256 KB as well.
        for (size_t i = 0; i < n; ++i)
            if (column(table_, i)->col_type == MDB_MEMO) size = 1 << 18;
        mdb_set_bind_size(mdb_, size);
        // libmdb keeps the addresses of the buffers and of the entries in lengths_, so both
        // vectors get their final size before the binding and must not be resized later.
        buffers_.resize(n);
        lengths_.assign(n, 0);
        for (size_t i = 0; i < n; ++i) {
            if (!boundAsText(column(table_, i)->col_type)) continue;
            // The memory is left unset, which avoids filling large buffers needlessly; the one
            // byte beyond the bind size leaves room after the longest copy.
            buffers_[i] = std::make_unique_for_overwrite<char[]>(size + 1);
            // Makes the buffer a valid empty string until the first row is fetched.
            buffers_[i][0] = '\0';
            // libmdb numbers bound columns from 1, the vectors from 0.
            mdb_bind_column(table_, static_cast<int>(i + 1), buffers_[i].get(), &lengths_[i]);
        }
        rewind();
    }

    void rewind() {
        // The row count starts again together with the table; otherwise rows from before the
        // rewind would hide missing ones in the check at the end.
        mdb_rewind_table(table_);
        fetched_ = 0;
        ended_ = false;
    }

    // Answers one N: a block of rows, or the end of the table.
    void answer() {
        block_.clear();
        // Holds the place of the row count, filled in once the block is complete.
        block_.u32(0);
        uint32_t rows = 0;
        // The size is tested between rows, so a row is never split: a block may exceed the target
        // by part of its last row, and a row larger than the target still goes out whole.
        while (!ended_ && block_.size() < wire::BlockTarget) {
            if (!mdb_fetch_row(table_)) {
                // The end may be met while the block already holds rows. With 5 rows that fit one
                // block, the first N sends those 5 and the second sends End; every further N sends
                // End again until a rewind.
                ended_ = true;
                break;
            }
            ++fetched_;
            ++rows;
            for (size_t i = 0; i < table_->num_cols; ++i) put(i);
        }
        if (rows == 0) {
            // An empty text in the End message stands for a complete table, any other text for the
            // damage found. With 10 rows defined and 7 fetched, the message says that only 7 of 10
            // can be read.
            wire::Writer w;
            // The table's definition counts its rows: fewer means pages are missing.
            if (fetched_ < table_->num_rows)
                w.text(std::string("The table ") + table_->name + " is damaged: only " +
                       std::to_string(fetched_) + " of its " + std::to_string(table_->num_rows) +
                       " rows can be read.");
            else
                w.text("");
            send(wire::End, w);
            return;
        }
        block_.patchU32(0, rows);
        send(wire::Block, block_);
    }

private:
    void put(size_t field) {
        // Every path through this method writes one tag byte and, unless the tag is Null, one
        // value. Leaving a field out would shift all fields after it for the receiver.
        MdbColumn* col = column(table_, field);
        const bool null = col->cur_value_len == 0;
        if (boundAsText(col->col_type)) {
            const char* text = buffers_[field].get();
            const int len = lengths_[field];
            switch (col->col_type) {
                // A boolean is answered before any test for null, so it is always sent as 1 or 0.
                // The comparison with '1' relies on mdb_set_boolean_fmt_numbers having been called
                // on the handle.
                case MDB_BOOL:
                    block_.u8(wire::Whole);
                    block_.i64(text[0] == '1' ? 1 : 0);
                    return;
                case MDB_NUMERIC:
                    if (len == 0) return block_.u8(wire::Null);
                    block_.u8(wire::Real);
                    block_.f64(std::strtod(text, nullptr));
                    return;
                default:
                    // Both must hold for a null: a text of length 0 that has stored bytes is an
                    // empty text and is sent as such.
                    if (len == 0 && null) return block_.u8(wire::Null);
                    block_.u8(wire::Text);
                    // If a zero byte stands at the reported length, the text ends at its first
                    // zero byte; otherwise the reported length limits it.
                    block_.text(text[len] == '\0' ? std::string_view(text)
                                                  : std::string_view(text, len));
                    return;
            }
        }
        if (null) return block_.u8(wire::Null);
        const int at = col->cur_value_start;
        // The offset comes from the file, so it is checked before the page is read. With pages of
        // 4096 bytes, a value of 8 bytes at 4092 would end at 4100 and is sent as Null.
        if (at < 0 || at + col->cur_value_len > static_cast<int>(mdb_->fmt->pg_size))
            return block_.u8(wire::Null);
        const unsigned char* page = reinterpret_cast<const unsigned char*>(mdb_->pg_buf);
        switch (col->col_type) {
            case MDB_BYTE:
                block_.u8(wire::Whole);
                block_.i64(mdb_get_byte(mdb_->pg_buf, at));
                return;
            case MDB_INT:
                block_.u8(wire::Whole);
                // The cast restores the sign: the bytes FF FF are read as 65535 and become -1.
                block_.i64(static_cast<int16_t>(mdb_get_int16(mdb_->pg_buf, at)));
                return;
            case MDB_LONGINT:
            case MDB_COMPLEX:
                block_.u8(wire::Whole);
                block_.i64(static_cast<int32_t>(mdb_get_int32(mdb_->pg_buf, at)));
                return;
            case MDB_MONEY: {
                int64_t v = 0;
                // Copied bytewise because the offset need not be aligned for a 64-bit read. The
                // number is passed on unscaled; Access keeps money in ten-thousandths, so 12.5 is
                // sent as 125000.
                std::memcpy(&v, page + at, sizeof v);
                block_.u8(wire::Money);
                block_.i64(v);
                return;
            }
            case MDB_FLOAT:
                block_.u8(wire::Single);
                block_.f32(mdb_get_single(mdb_->pg_buf, at));
                return;
            case MDB_DOUBLE:
                block_.u8(wire::Real);
                block_.f64(mdb_get_double(mdb_->pg_buf, at));
                return;
            case MDB_DATETIME:
                // The stored form is a double, as for MDB_DOUBLE; only the tag tells the receiver
                // that it counts days.
                block_.u8(wire::AccessDate);
                block_.f64(mdb_get_double(mdb_->pg_buf, at));
                return;
            default:
                block_.u8(wire::Null);  // OLE and binary data are not read
                return;
        }
    }

    // Neither pointer is owned: handle and table belong to rows() and must outlive this object.
    MdbHandle* mdb_;
    MdbTableDef* table_;
    // One entry per column, so that the field number serves as index; columns not bound as text
    // have a null entry.
    std::vector<std::unique_ptr<char[]>> buffers_;
    std::vector<int> lengths_;
    wire::Writer block_;
    // Rows fetched since the last rewind, over all blocks.
    unsigned long fetched_ = 0;
    bool ended_ = false;
};

int rows(const std::string& path, const std::string& name) {
    // The file is opened anew because this mode runs in a process of its own, and it may have
    // changed or gone since the catalogue was read.
    HandlePtr handle(mdb_open(path.c_str(), MDB_NOFLAGS));
    if (!handle || !mdb_read_catalog(handle.get(), MDB_TABLE))
        return failWith("The file " + path + " cannot be read any more.");
    MdbHandle* mdb = handle.get();
    // Must come before the first row is fetched, since put() recognises a true boolean by the text
    // "1".
    mdb_set_boolean_fmt_numbers(mdb);
    // libmdb takes the name as a non-const char pointer, so it gets a copy of its own.
    std::string wanted = name;
    TableDefPtr table(mdb_read_table_by_name(mdb, wanted.data(), MDB_TABLE));
    if (!table || !mdb_read_columns(table.get()))
        return failWith("The table " + name + " cannot be read.");
    wire::Writer header;
    header.fields(fieldsOf(table.get(), mdb->f->jet_version == MDB_VER_JET3));
    // The header goes out before any command is read, so the library can rely on it, or a failure,
    // being the first message.
    send(wire::Header, header);
    RowWriter writer(mdb, table.get());
    for (;;) {
        char command = 0;
        // Commands are single bytes and are handled strictly one after another; the next is read
        // only when the answer to the last has been written completely.
        const ssize_t n = ::read(STDIN_FILENO, &command, 1);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return 0;  // the library closed the cursor
        if (command == wire::NextBlock)
            writer.answer();
        else if (command == wire::Rewind)
            writer.rewind();
        else
            return 2;
    }
}

bool limit(int resource, rlim_t soft, rlim_t hard) {
    // Only the process itself is limited. For 10 CPU seconds main asks for 10 soft and 11 hard:
    // SIGXCPU arrives at 10 and SIGKILL at 11. The file size limit of 0 keeps regular files from
    // growing, so the output has to go to a pipe or socket.
    const rlimit l{soft, hard};
    return ::setrlimit(resource, &l) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 5) return 2;
    char* end = nullptr;
    const unsigned long long memory = std::strtoull(argv[1], &end, 10);
    // Trailing characters as in "512M" are refused, and so is 0, which strtoull also returns for
    // an empty argument.
    if (*end != '\0' || memory == 0) return 2;
    const unsigned long long seconds = std::strtoull(argv[2], &end, 10);
    if (*end != '\0' || seconds == 0) return 2;
    // The limits hold before the file is touched; a damaged file leaves no core.
    if (!limit(RLIMIT_AS, memory, memory) || !limit(RLIMIT_CPU, seconds, seconds + 1) ||
        !limit(RLIMIT_CORE, 0, 0) || !limit(RLIMIT_FSIZE, 0, 0))
        return 4;
    const std::string mode = argv[3];
    // Each mode demands its exact number of arguments; a surplus or missing one ends in code 2,
    // like an unknown mode.
    if (mode == "catalogue" && argc == 5) return catalogue(argv[4]);
    if (mode == "rows" && argc == 6) return rows(argv[4], argv[5]);
    return 2;
}
