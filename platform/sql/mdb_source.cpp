/*
 * Reads Access tables through a separate reader process and turns its messages into catalogue
 * entries and rows. The constructor checks the file, then takes the tables from a process-wide
 * cache or has a reader send them. open() starts another reader for one table, compares the fields
 * it reports with the catalogue and hands the process over to a cursor. The cursor stays one block
 * request ahead of its caller and serves cells out of the current block. Failures come back as
 * text, in `error` or in the cursor's error_.
 */
#include "platform/sql/mdb_source.h"

#include <sys/stat.h>

#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/runtime/os_files.h"
#include "platform/sql/mdb_wire.h"
#include "platform/sql/reader_process.h"

namespace zorv::sql {

namespace {

namespace wire = mdbwire;

OsPath& readerProgram() {
    static OsPath program;
    return program;
}

// The last catalogue read, kept while the file is the same file unchanged:
// opening a database, listing its columns and each SELECT's fresh connection
// would otherwise start a reader each for the same answer.
struct CatalogueKey {
    OsPath path, program;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    // The change time is compared too: a file rewritten with its old modification time put back
    // still gets a new change time.
    timespec modified{}, changed{};

    bool operator==(const CatalogueKey& o) const {
        return path == o.path && program == o.program && device == o.device && inode == o.inode &&
               size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
               changed.tv_nsec == o.changed.tv_nsec;
    }
};

// Holds a single catalogue, that of the last file read. `tables` counts only while `key` is set,
// and both are used under `lock`.
struct CatalogueCache {
    std::mutex lock;
    std::optional<CatalogueKey> key;
    std::vector<SourceTable> tables;
};

CatalogueCache& catalogueCache() {
    static CatalogueCache cache;
    return cache;
}

CatalogueKey catalogueKey(const OsPath& path, const struct stat& st) {
    return {path, readerProgram(), st.st_dev, st.st_ino, st.st_size, st.st_mtim, st.st_ctim};
}

// Only prepares the process; the caller starts it with the arguments that choose between a
// catalogue and the rows of a table.
std::unique_ptr<ReaderProcess> newReader(const OsPath& path) {
    const OsPath program = readerProgram().empty()
                               ? ReaderProcess::besideLibrary(pathToUtf8("zorv_mdb_reader"))
                               : readerProgram();
    return std::make_unique<ReaderProcess>(program, path.bytes(), "Access",
                                           ReaderLimits::fromSettings());
}

// The text of a Failure or End message; false when the payload is not one text.
bool messageText(std::string_view payload, std::string& text) {
    wire::Reader r(payload);
    std::string_view t;
    if (!r.text(t) || !r.atEnd()) return false;
    text = t;
    return true;
}

// Order matters, since cells are later found by column position. Differences in typeName, sqlType
// or nullable do not count as a change.
bool sameFields(const std::vector<SourceField>& a, const std::vector<SourceField>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].name != b[i].name || a[i].type != b[i].type || a[i].length != b[i].length ||
            a[i].decimals != b[i].decimals)
            return false;
    return true;
}

// Rows as the reader sends them, a block at a time; the next block is asked
// for as soon as one arrives, so the reader works while the rows are used.
class MdbCursor : public SourceCursor {
public:
    MdbCursor(std::unique_ptr<ReaderProcess> reader, size_t columns)
        : reader_(std::move(reader)), columns_(columns) {
        // Asks for the first block before any next(), so the reader is already working when the
        // first row is wanted.
        request();
    }

    bool next() override {
        // With three rows in the block, row_ goes from 0 to 2 here and the following call fetches.
        // On a fresh cursor rows_ is 0, so the first call fetches and leaves row_ on the first
        // row.
        if (row_ + 1 < rows_) {
            ++row_;
            return true;
        }
        rows_ = row_ = 0;
        if (ended_) return false;
        if (!pending_) request();
        if (!failure_.empty()) return end(failure_);
        char kind = 0;
        std::string_view payload;
        pending_ = false;
        if (!reader_->receive(kind, payload)) return broken();
        if (kind == wire::Block) {
            // Copied before decoding, because text cells stay views into these bytes until the
            // next block replaces them.
            block_.assign(payload);
            size_t rows = 0;
            // An empty block is refused: returning true for it would promise a row that cell()
            // cannot give. The end of the rows has its own message.
            if (!wire::readBlock(block_, columns_, cells_, rows, digits_) || rows == 0) {
                reader_->malformed("a block of rows does not decode");
                return broken();
            }
            rows_ = rows;
            request();  // a failure here shows with the next block
            return true;
        }
        std::string why;
        // An End message with empty text is the normal end; any other text becomes the cursor's
        // error.
        if (kind != wire::End || !messageText(payload, why)) {
            reader_->malformed("a block of rows was expected");
            return broken();
        }
        return end(why);
    }

    // Works after the end as well as in mid-table, since the same reader process is kept. The read
    // error is cleared, but failure_ stays, because a reader that failed cannot be started over.
    void rewind() override {
        rows_ = row_ = 0;
        ended_ = false;
        error_.clear();
        if (!failure_.empty()) return;  // next() gives it again
        // The block already asked for belongs to the old position. It has to be received and
        // dropped before Rewind goes out, or next() would take it for the first block of the new
        // pass.
        if (pending_) {
            char kind = 0;
            std::string_view payload;
            pending_ = false;
            if (!reader_->receive(kind, payload)) {
                failure_ = reader_->why();
                return;
            }
        }
        if (!reader_->send(wire::Rewind)) {
            failure_ = reader_->why();
            return;
        }
        request();
    }

    // Gives null for a field out of range or when there is no current row. Cells lie row after
    // row: with 5 columns, field 1 of row 2 is cell 11.
    Cell cell(int field) override {
        if (field < 0 || static_cast<size_t>(field) >= columns_ || row_ >= rows_)
            return Cell::null();
        return cells_[row_ * columns_ + static_cast<size_t>(field)];
    }

private:
    // A failed send is only remembered in failure_, so rows already decoded can still be used
    // before next() reports it.
    void request() {
        if (!failure_.empty()) return;
        if (reader_->send(wire::NextBlock))
            pending_ = true;
        else
            failure_ = reader_->why();
    }

    bool broken() {
        failure_ = reader_->why();
        return end(failure_);
    }

    bool end(const std::string& why) {
        ended_ = true;
        rows_ = row_ = 0;
        error_ = why;
        return false;
    }

    std::unique_ptr<ReaderProcess> reader_;
    size_t columns_;
    std::string block_;  // the current block; the texts of cells_ point into it
    std::vector<Cell> cells_;
    // A deque, because adding to its end does not move the strings already there, and cells_ hold
    // views of them.
    std::deque<std::string> digits_;  // the currency digits of cells_
    size_t rows_ = 0, row_ = 0;
    bool pending_ = false;  // a block was asked for and has not been read
    bool ended_ = false;
    std::string failure_;  // why the reader cannot go on
};

}  // namespace

// The cached catalogue is dropped so that the next source really starts the new program, even for
// an unchanged file.
void MdbSource::setReaderProgram(OsPath program) {
    CatalogueCache& cache = catalogueCache();
    std::lock_guard<std::mutex> hold(cache.lock);
    readerProgram() = std::move(program);
    cache.key.reset();
}

MdbSource::MdbSource(const OsPath& path, std::string& error) : path_(path) {
    struct stat st {};
    if (os::stat(path, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = "The file " + path.bytes() + " cannot be read.";
        return;
    }
    // Taken before the reader runs: if the file changes during the read, the stored key shows the
    // older state and the next open reads again.
    const CatalogueKey key = catalogueKey(path, st);
    CatalogueCache& cache = catalogueCache();
    {
        // The lock is not held while a reader runs, so a slow file does not block other sources.
        // Two threads may then read the same catalogue, and the later one's result is kept.
        std::lock_guard<std::mutex> hold(cache.lock);
        if (cache.key == key) {
            tables_ = cache.tables;
            return;
        }
    }
    auto reader = newReader(path);
    char kind = 0;
    std::string_view payload;
    if (!reader->start({"catalogue", path.bytes()}) || !reader->receive(kind, payload)) {
        error = reader->why();
        return;
    }
    if (kind == wire::Failure && messageText(payload, error)) return;
    if (kind != wire::Catalogue || !wire::readCatalogue(payload, tables_)) {
        // Decoding may have stopped halfway, with some tables already added.
        tables_.clear();
        reader->malformed("the catalogue does not decode");
        error = reader->why();
        return;
    }
    std::lock_guard<std::mutex> hold(cache.lock);
    cache.key = key;
    cache.tables = tables_;
}

MdbSource::~MdbSource() = default;

std::unique_ptr<SourceCursor> MdbSource::open(size_t index, std::string& error) {
    // An index outside the catalogue throws std::out_of_range.
    const SourceTable& table = tables_.at(index);
    auto reader = newReader(path_);
    char kind = 0;
    std::string_view payload;
    if (!reader->start({"rows", path_.bytes(), table.name}) || !reader->receive(kind, payload)) {
        error = reader->why();
        return nullptr;
    }
    if (kind == wire::Failure && messageText(payload, error)) return nullptr;
    std::vector<SourceField> fields;
    wire::Reader r(payload);
    if (kind != wire::Header || !r.fields(fields) || !r.atEnd()) {
        reader->malformed("the table's fields do not decode");
        error = reader->why();
        return nullptr;
    }
    // The file may have changed since its catalogue was read.
    if (!sameFields(fields, table.fields)) {
        error = "The table " + table.name + " cannot be read.";
        return nullptr;
    }
    return std::make_unique<MdbCursor>(std::move(reader), fields.size());
}

}  // namespace zorv::sql
