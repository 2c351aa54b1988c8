/*
 * Reads and writes DBF tables with their memo file, index orders and filter, for one opener or
 * several sharing the file. Private holds the state: open checks the header and lays out the
 * fields, a move loads a record into cur, fieldPut changes a copy of it in edit, and flush writes
 * that copy back together with its index keys. The moves flush first, so a pending change is
 * written before the cursor leaves its record. Without an active order records come by number,
 * with one in key order. In shared mode a record must be locked before it is changed.
 */
#include "platform/dbf/dbf_table.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <set>

#include "platform/dbf/code_page.h"
#include "platform/dbf/deleted_setting.h"
#include "platform/dbf/exclusive_setting.h"
#include "platform/dbf/memo_file.h"
#include "platform/dbf/table_orders.h"
#include "platform/os/file_handle.h"
#include "platform/runtime/byte_order.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/numbers.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/text.h"

namespace zorv {

namespace {

// Lock bytes far beyond any table's data: one for the share mode, one that
// serialises appends, then one per record.
constexpr int64_t kShareByte = int64_t(1) << 40;
constexpr int64_t kAppendByte = kShareByte + 1;
// Record n is locked at byte kRecordBase + n. Record numbers have 32 bits, so kAllRecords bytes
// from here cover all of them: a lock on the whole table clashes with another user's lock on one
// record, yet leaves the share and append bytes alone.
constexpr int64_t kRecordBase = kShareByte + 16;
constexpr int64_t kAllRecords = int64_t(1) << 32;

constexpr size_t kBlockBytes = 256 * 1024;
// Stands after the last record. An append overwrites it with the new record and writes it again
// behind that.
constexpr char kEndMark = 0x1A;

// The version bytes that are accepted. openMemo takes the memo format from this byte, and
// readHeader hands out null flags only for 0x30 to 0x32, so a byte added here needs a look at
// both.
bool knownVersion(uint8_t v) {
    switch (v) {
        case 0x03:
        case 0x07:
        case 0x43:
        case 0x63:
        case 0x83:
        case 0x87:
        case 0x8B:
        case 0xCB:
        case 0xF5:
        case 0xFB:
        case 0x30:
        case 0x31:
        case 0x32:
            return true;
        default:
            return false;
    }
}

// B is left out because it has two meanings: with length 8 it is a binary number, otherwise a memo
// block. Callers test for it themselves.
bool isMemoType(char t) {
    return t == 'M' || t == 'G' || t == 'P';
}

std::string hex2(unsigned v) {
    char b[8];
    std::snprintf(b, sizeof b, "%02X", v & 0xFF);
    return b;
}

// Reads errno, so it has to be called before any other call that may change it.
std::string sysError() {
    return std::strerror(errno);
}

OsPath fileName(const OsPath& path) {
    auto slash = path.bytes().find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file name as library text, for messages and expressions.
std::string shownName(const OsPath& path) {
    return pathFromUtf8(fileName(path));
}

// The memo file beside the table: same name, extension DBT or FPT in the
// case of the table's extension, else the other case, else any file of that
// name ignoring case (the first in byte order when there are several).
OsPath memoPathFor(const OsPath& table, const char* upperExt) {
    const std::string& path = table.bytes();
    auto dot = path.find_last_of('.');
    auto slash = path.find_last_of('/');
    // A dot before the last slash belongs to a folder, not to an extension: for "a.b/data" the
    // base is the whole path.
    OsPath base = (dot == std::string::npos || (slash != std::string::npos && dot < slash))
                      ? table
                      : table.substr(0, dot);
    // The last letter of the extension decides which spelling is tried first: "stock.dbf" looks
    // for "stock.dbt" before "stock.DBT".
    bool lower = dot != std::string::npos && dot + 1 < path.size() &&
                 std::islower(static_cast<unsigned char>(path.back()));
    OsPath upper = base + pathToUtf8(std::string(".") + upperExt);
    std::string low = ".";
    for (const char* c = upperExt; *c; ++c)
        low += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    struct stat st {};
    const OsPath first = lower ? base + pathToUtf8(low) : upper;
    const OsPath second = lower ? upper : base + pathToUtf8(low);
    if (os::stat(first, &st) == 0) return first;
    if (os::stat(second, &st) == 0) return second;
    const OsPath folder = slash == std::string::npos ? pathToUtf8(".") : table.substr(0, slash + 1);
    const OsPath wanted = fileName(first);
    std::unique_ptr<DIR, int (*)(DIR*)> dir(os::opendir(folder), ::closedir);
    OsPath found;
    if (dir)
        while (const auto e = os::readdir(dir.get()))
            if (::strcasecmp(e->name.c_str(), wanted.c_str()) == 0 &&
                (found.empty() || found > e->name))
                found = e->name;
    // With no file found the preferred name is returned, so openMemo can name it in its message
    // and create can make the file under it.
    if (found.empty()) return first;
    return slash == std::string::npos ? found : folder + found;
}

// Where a field lies in the record and how it is read. Offsets count from the delete mark at byte
// 0. The entries run parallel to fields: layout[i] belongs to fields[i].
struct Layout {
    size_t offset = 0;
    size_t length = 0;
    char type = 'C';
    int decimals = 0;
    int nullBit = -1;  // bit in the null flags when the field may be NULL
    int sizeBit = -1;  // V, Q: bit in the null flags when the value is shorter than the field
};

bool isVarType(char t) {
    return t == 'V' || t == 'Q';
}

}  // namespace

class DbfTable::Private {
public:
    // State of one opened table. The current record is in one of three buffers, and cur points
    // into it: block while it is only read, edit once it has been changed or appended, blank at
    // EOF. Code that refills or resizes one of these buffers must set cur again, or it points at
    // stale or freed bytes.
    FileHandle file;
    mutable MemoFile memo;
    OsPath path;
    OsPath memoPath;
    OpenMode mode = OpenMode::ReadOnly;
    bool open = false;

    uint8_t version = 0;
    uint8_t codeMark = 0;
    Date updated;
    CodePage cp;
    uint32_t headerLen = 0;
    uint32_t recLen = 0;
    uint32_t count = 0;
    std::vector<DbfField> fields;
    std::vector<Layout> layout;
    size_t nullFlagsOffset = 0;  // the null flags field of Visual FoxPro; 0 when none
    size_t nullFlagsLength = 0;

    // Records [blockFirst, blockFirst + blockCount) in memory.
    std::vector<char> block;
    // A blockCount of 0 means that no record in block may be used, whatever bytes it still holds.
    uint32_t blockFirst = 0;
    uint32_t blockCount = 0;
    uint32_t perBlock = 1;

    std::string edit;   // the current record while it is changed or new
    std::string blank;  // the blank record shown at EOF
    const char* cur = nullptr;
    // True while edit holds a change that the file does not have yet; cur points at edit then.
    bool dirty = false;
    // flush takes the old index keys from this copy and writes it back when the indexes refuse the
    // change.
    std::string before;  // the current record as it was before the change
    // Set by flush. The date in the header is brought up to date at commit or close, not after
    // each record.
    bool headerDirty = false;
    bool countDirty = false;  // appended in exclusive mode, count not yet written
    uint32_t recno = 1;
    bool bof = false;
    bool eof = true;

    // In exclusive mode, or under a lock on the whole table, a number is only noted here, without
    // a lock of its own in the file.
    std::set<uint32_t> locks;
    bool fileLocked = false;
    // Mutable because reading a field is const and can still fail, for example on a missing memo.
    // Several walks clear it first and test it afterwards.
    mutable DbfStatus last;
    uint64_t reads = 0;        // records the cursor has loaded
    int operations = 0;        // depth of the operations under way
    bool countLooked = false;  // the record count was read in the current operation

    DbfStatus set(DbfStatus st) const {
        last = st;
        return st;
    }
    DbfStatus fail(const std::string& what) const {
        return set(DbfStatus::failure(shownName(path) + ": " + what));
    }
    DbfStatus locked(const std::string& what) const {
        return set(DbfStatus::lockConflict(shownName(path) + ": " + what));
    }

    DbfStatus readHeader();
    DbfStatus openMemo();
    // Shared writers read every record afresh; others stream from blocks,
    // which goTo, goTop and goBottom read afresh unless the table is exclusive.
    bool caching() const { return mode != OpenMode::Shared; }
    // Only the count is cleared. The bytes stay, so cur can still be read until the next load. In
    // exclusive mode nobody else writes, and the block stays good.
    void dropBlock() {
        if (mode != OpenMode::Exclusive) blockCount = 0;
    }
    DbfStatus load(uint32_t n, bool backward);
    DbfStatus flush();
    DbfStatus writeHeader(bool withCount);
    void refreshCount(bool always = false);
    bool visible(uint32_t n);
    DbfStatus goEnd(bool backward);
    void toEof();
    DbfStatus needWritable() const;
    DbfStatus needRecordLock() const;
    std::string_view raw(int field) const;
    // The field's bytes: for V and Q the value's own, without the rest of the field.
    std::string_view stored(int field) const;
    bool flagSet(int bit) const;
    bool isNull(int field) const;
    const Layout* layoutOf(int field) const;
    DbfStatus beginEdit();
    DbfStatus mark(char deletedMark);
    std::string blankRecord() const;
    uint32_t memoBlock(std::string_view raw) const;
    std::string memoBytes(int field) const;
    Value decode(int field, bool blankAsNil) const;

    // Index orders and filter.
    TableOrders orders;
    // A record's bytes as the expressions of keys and filters read them.
    class View final : public XbaseRecord {
    public:
        // Keeps a reference and a pointer, no copy: the record's bytes must outlive the view.
        View(const Private& p, const char* rec, uint32_t n) : p_(p), rec_(rec), n_(n) {}
        Value field(int f) const override { return p_.decodeFrom(rec_, f); }
        bool deleted() const override { return rec_[0] == '*'; }
        uint32_t recNo() const override { return n_; }

    private:
        const Private& p_;
        const char* rec_;
        uint32_t n_;
    };
    // decode reads through cur, so cur is pointed at rec for the call and then put back. Blanks
    // are not turned into NIL here: for keys and filters an empty number is 0 and an empty logic
    // field is false.
    Value decodeFrom(const char* rec, int field) const {
        auto* self = const_cast<Private*>(this);
        const char* keep = cur;
        self->cur = rec;
        Value v = decode(field, false);
        self->cur = keep;
        return v;
    }
    std::string alias() const;
    TableOrders::Table orderTable() const;
    // The delete mark is tested first, so the filter is not evaluated for a record that is hidden
    // anyway.
    bool passes(const char* rec, uint32_t n) const {
        return (!SetDeleted() || rec[0] != '*') &&
               (!orders.filter || orders.filter->accepts(View(*this, rec, n)));
    }
    DbfStatus loadOne(uint32_t n);
    bool showFirst(NtxIndex& ix, bool backward, DbfStatus& s, std::string_view prefix = {});
    // Puts the order's cursor on the current record's entry (key `key`);
    // false when it has none. `outOfDate` tells that the record's entry is
    // under another key, or that it has none (and the index is not unique).
    bool placeIndex(TableOrders::Order& o, const std::string& key, DbfStatus& s, bool& outOfDate) {
        NtxIndex& ix = o.index;
        s = {};
        outOfDate = false;
        // Still there from the last move: a walk steps on from its place in the
        // tree, whatever the record holds now, so it visits every entry once.
        if (!ix.eof() && ix.record() == recno) {
            // The keys in memory are compared first. Only when they differ does entryDiffers read
            // the record again, since another opener may have changed record and index between the
            // two reads.
            outOfDate = ix.key() != ix.fitKey(key) && entryDiffers(o, recno);
            return true;
        }
        // True when the entry is found, false with the failure in s; only a plain miss goes on
        // below.
        if (ix.find(key, recno, &s) || !s) return s.ok();
        // Not under its key: another record holds the key of a unique index,
        // else the index is out of date and the entry is looked for by record.
        if (o.index.layout().unique && ix.seek(key, &s) && ix.key() == ix.fitKey(key)) return false;
        if (!s) return false;
        outOfDate = true;
        return ix.findRecord(recno, &s);
    }

    // Whether record r's key differs from the key of the cursor's entry, as
    // the files hold them (a shared index unchanged meanwhile by another
    // opener, the record read afresh).
    bool entryDiffers(TableOrders::Order& o, uint32_t r) {
        // In exclusive mode nobody else can have changed the files, so the difference seen in
        // memory is real.
        if (mode == OpenMode::Exclusive) return true;
        return o.index.whileSettled([&] {
            std::string rec(recLen, '\0');
            // A record that cannot be read whole counts as not different, so a failed read does
            // not report the index as out of date.
            return file.readAt(int64_t(headerLen) + int64_t(r - 1) * recLen, rec.data(), recLen) ==
                       int64_t(recLen) &&
                   o.index.fitKey(o.key->of(View(*this, rec.data(), r))) != o.index.key();
        });
    }

    // An index out of date is told once in a walk: at the first step that
    // meets it, which still moves.
    bool outOfDateTold = false;
    DbfStatus outOfDate(const TableOrders::Order& o, uint32_t r) {
        // Later steps of the same walk succeed. moveTo, orderedEnd, seek and goToPosition clear
        // the flag, as each starts a new walk.
        if (outOfDateTold) return set({});
        outOfDateTold = true;
        return fail("the index " + shownName(o.index.path()) + " is out of date: record " +
                    std::to_string(r) + " is not under its key in it; rebuild the index");
    }
};

// --- opening ---------------------------------------------------------------

DbfStatus DbfTable::Private::readHeader() {
    // Checks the header before anything relies on it: each field must lie inside the record, and
    // the counted records inside the file. Later code takes bytes from cur by these offsets
    // without testing them again.
    const int64_t size = file.size();
    unsigned char h[32];
    if (size < 32 || file.readAt(0, h, 32) != 32)
        return fail("the file is too short for a DBF table");
    version = h[0];
    if (!knownVersion(version)) return fail("not a DBF table (first byte " + hex2(version) + ")");
    // A date out of range leaves the last update empty and does not refuse the table. The year
    // counts from 1900: byte 124 is 2024.
    if (h[2] >= 1 && h[2] <= 12 && h[3] >= 1 && h[3] <= 31)
        updated = Date::fromYmd(1900 + h[1], h[2], h[3]);
    count = readLe32(h + 4);
    headerLen = readLe16(h + 8);
    recLen = readLe16(h + 10);
    codeMark = h[29];
    cp = CodePage::fromMark(codeMark);
    // The least a table can have is 32 bytes of header, one field description of 32 bytes and the
    // end mark 0x0D, together 65.
    if (headerLen < 32 + 32 + 1 || headerLen > size)
        return fail("header length " + std::to_string(headerLen) + " does not fit the file");
    if (recLen < 2) return fail("record length " + std::to_string(recLen) + " is not valid");

    std::vector<unsigned char> desc(headerLen - 32);
    if (file.readAt(32, desc.data(), desc.size()) != int64_t(desc.size()))
        return fail("read error in the header");
    // Byte 0 of a record is the delete mark, so the first field starts at 1.
    size_t offset = 1;
    bool terminated = false;
    int flagBits = 0;  // bits of the null flags given out so far, in field order
    // Descriptions take 32 bytes each, up to the mark 0x0D; header bytes after the mark are not
    // looked at. A header that runs out without the mark is refused after the loop.
    for (size_t at = 0; at < desc.size(); at += 32) {
        if (desc[at] == 0x0D) {
            terminated = true;
            break;
        }
        if (at + 32 > desc.size()) break;
        const unsigned char* f = desc.data() + at;
        std::string name(reinterpret_cast<const char*>(f),
                         strnlen(reinterpret_cast<const char*>(f), 11));
        const char type = static_cast<char>(std::toupper(f[11]));
        const std::string label = "field " + std::to_string(at / 32 + 1) + " (" + name + ")";
        if (name.empty() || std::any_of(name.begin(), name.end(), [](char c) {
                return static_cast<unsigned char>(c) < 0x20;
            }))
            return fail(label + " has no valid name");
        Layout l;
        l.type = type;
        l.length = f[16];
        l.decimals = f[17];
        // A length byte of 44 with a decimals byte of 1 makes 1 * 256 + 44 = 300 characters.
        if (type == 'C') {
            l.length += size_t(f[17]) << 8;  // long texts keep the high byte in the decimals
            l.decimals = 0;
        }
        l.offset = offset;
        bool ok = l.length > 0;
        switch (type) {
            case 'N':
            case 'F':
                ok = l.length <= 32 && l.decimals < int(l.length);
                break;
            case 'D':
                ok = l.length == 8;
                break;
            case 'L':
                ok = l.length == 1;
                break;
            case 'M':
            case 'G':
            case 'P':
                ok = l.length == 10 || l.length == 4;
                break;
            case 'B':
                ok = l.length == 10 || l.length == 4 || l.length == 8;
                break;
            case 'I':
                ok = l.length == 4;
                break;
            case 'Y':
            case 'T':
                ok = l.length == 8;
                break;
            default:
                break;
        }
        if (!ok)
            return fail(label + " of type " + std::string(1, type) + " has length " +
                        std::to_string(l.length) +
                        (l.decimals ? "." + std::to_string(l.decimals) : std::string()) +
                        ", which the format does not allow");
        offset += l.length;
        if (offset > recLen)
            return fail(label + " ends at byte " + std::to_string(offset) +
                        ", beyond the record length " + std::to_string(recLen));
        // The flags take room in the record, so offset has moved past them, but they get no entry
        // in fields: field numbers count only the table's own fields.
        if (type == '0') {  // system field of FoxPro (null flags)
            nullFlagsOffset = l.offset;
            nullFlagsLength = l.length;
            continue;
        }
        // The size bit comes before the null bit. If the first field is a V field that may be
        // NULL, its size bit is 0 and its null bit 1, and the next field that needs a flag gets
        // bit 2.
        if (version >= 0x30 && version <= 0x32) {
            if (isVarType(type)) l.sizeBit = flagBits++;
            if (f[18] & 0x02) l.nullBit = flagBits++;
        }
        layout.push_back(l);
        fields.push_back({name, type, int(l.length), l.decimals});
    }
    if (!terminated) return fail("the header length does not match its field descriptions");
    // flagSet does not test its range; without this check a bit could be read from bytes that
    // belong to another field.
    if (flagBits > 0 && size_t(flagBits) > nullFlagsLength * 8)
        return fail("the null flags hold " + std::to_string(nullFlagsLength * 8) +
                    " bits, the fields need " + std::to_string(flagBits));
    if (fields.empty()) return fail("the table has no fields");
    // Computed in 64 bits, as the product can exceed 32. Bytes after the last counted record are
    // accepted.
    if (int64_t(headerLen) + int64_t(count) * recLen > size)
        return fail("record count " + std::to_string(count) + " goes beyond the end of the file");
    return {};
}

DbfStatus DbfTable::Private::openMemo() {
    bool memoFields = std::any_of(layout.begin(), layout.end(), [](const Layout& l) {
        return isMemoType(l.type) || (l.type == 'B' && l.length != 8);
    });
    // The versions named with a memo format below, other than 0x30 to 0x32, need the memo file
    // even when no field uses it. The rest need it only if there is a memo field.
    MemoFile::Kind kind = MemoFile::Kind::Dbt3;
    switch (version) {
        case 0x83:
        case 0x87:
            kind = MemoFile::Kind::Dbt3;
            break;
        case 0x8B:
        case 0xCB:
            kind = MemoFile::Kind::Dbt4;
            break;
        case 0xF5:
        case 0xFB:
            kind = MemoFile::Kind::Fpt;
            break;
        case 0x30:
        case 0x31:
        case 0x32:
            if (!memoFields) return {};
            kind = MemoFile::Kind::Fpt;
            break;
        default:
            if (!memoFields) return {};
    }
    memoPath = memoPathFor(path, kind == MemoFile::Kind::Fpt ? "FPT" : "DBT");
    struct stat st {};
    if (os::stat(memoPath, &st) != 0)
        return fail("memo file " + shownName(memoPath) + " is missing");
    DbfStatus s = memo.open(memoPath, kind, mode != OpenMode::ReadOnly);
    return s ? s : set(s);
}

DbfStatus DbfTable::open(const OsPath& path, OpenMode mode) {
    if (d->open) close();
    // A new state starts from its defaults, so no order, filter, lock or block of the table opened
    // before lives on. After a failure it stays with open false, and lastStatus still gives the
    // reason.
    d = std::make_unique<Private>();
    d->path = path;
    d->mode = mode;
    struct stat st {};
    if (os::stat(path, &st) != 0) return d->fail("the file does not exist");
    if (!S_ISREG(st.st_mode)) return d->fail("not a file");
    if (!d->file.open(path, mode != OpenMode::ReadOnly))
        return d->fail("cannot be opened: " + sysError());
    const bool exclusive = mode == OpenMode::Exclusive;
    // Normal openers hold a read lock on the share byte, which several can have at once. An
    // exclusive opener asks for a write lock, which is refused while anyone else has the table
    // open and afterwards keeps all others out.
    if (!d->file.lock(exclusive ? FileHandle::Lock::Write : FileHandle::Lock::Read, kShareByte,
                      1)) {
        d->file.close();
        return d->fail(exclusive ? "in use by another user; it cannot be opened exclusively"
                                 : "opened exclusively by another user");
    }
    DbfStatus s = d->readHeader();
    if (s) s = d->openMemo();
    if (!s) {
        d->memo.close();
        d->file.close();
        d->fields.clear();
        return s;
    }
    // In shared mode a block holds one record, because its neighbours could be changed by others
    // before they are used. Otherwise a block holds as many as fit: 262144 / 300 gives 873 records
    // of 300 bytes.
    d->perBlock = d->caching() ? std::max<uint32_t>(1, uint32_t(kBlockBytes / d->recLen)) : 1;
    // Has to be ready before the first move, because toEof points cur at it.
    d->blank = d->blankRecord();
    d->open = true;
    goTop();
    return d->set({});
}

DbfStatus DbfTable::close() {
    if (!d->open) return {};
    // Flushing needs the orders and the file, so it comes first. If writing fails, everything is
    // closed all the same and the failure is returned.
    DbfStatus s = d->flush();
    if (s && d->headerDirty) s = d->writeHeader(d->countDirty);
    d->orders.closeAll();
    d->orders.filter.reset();
    d->memo.close();
    d->file.close();  // also drops every lock of this opener
    d->open = false;
    d->locks.clear();
    d->fileLocked = false;
    return d->set(s);
}

DbfStatus DbfTable::create(const OsPath& path, const std::vector<DbfField>& structure) {
    auto failure = [&](const std::string& what) {
        return DbfStatus::failure(shownName(path) + ": " + what);
    };
    // The whole structure is checked and the header built in memory before a file is made, so a
    // refused structure leaves nothing on disk.
    if (structure.empty()) return failure("a table needs at least one field");
    // 1024 fields make a header of 32 + 1024 * 32 + 1 = 32801 bytes, which still fits its 16-bit
    // length.
    if (structure.size() > 1024) return failure("too many fields");
    bool memo = false;
    uint32_t recLen = 1;
    std::string header(32, '\0');
    std::set<std::string> names;
    for (const DbfField& f : structure) {
        std::string name;
        for (char c : f.name)
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        const char t = static_cast<char>(std::toupper(static_cast<unsigned char>(f.type)));
        // insert(...).second is false for a name already used. Names are compared in upper case,
        // so "Name" and "NAME" clash.
        bool ok = !name.empty() && name.size() <= 10 && names.insert(name).second &&
                  std::all_of(name.begin(), name.end(), [](char c) {
                      return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
                  });
        if (!ok) return failure("field name \"" + f.name + "\" is not valid");
        int len = f.length, dec = f.decimals;
        switch (t) {
            case 'C':
                ok = len >= 1 && len <= 254 && dec == 0;
                break;
            case 'N':
            case 'F':
                // Decimals need room for one digit and the point before them: length 5 allows at
                // most 3, as in 9.999.
                ok = len >= 1 && len <= 20 && dec >= 0 && (dec == 0 || dec <= len - 2);
                break;
            case 'D':
                // D, L and M have a fixed size; the length and decimals given for them are
                // ignored.
                len = 8, dec = 0;
                break;
            case 'L':
                len = 1, dec = 0;
                break;
            case 'M':
                len = 10, dec = 0, memo = true;
                break;
            default:
                return failure("field " + name + ": type " + std::string(1, f.type) +
                               " cannot be created");
        }
        if (!ok)
            return failure("field " + name + ": length " + std::to_string(f.length) + "." +
                           std::to_string(f.decimals) + " is not valid for type " +
                           std::string(1, t));
        std::string desc(32, '\0');
        std::copy(name.begin(), name.end(), desc.begin());
        desc[11] = t;
        desc[16] = static_cast<char>(len);
        desc[17] = static_cast<char>(dec);
        header += desc;
        recLen += uint32_t(len);
    }
    header += '\x0D';
    const Date today = Today();
    auto* h = reinterpret_cast<unsigned char*>(header.data());
    h[0] = memo ? 0x83 : 0x03;
    h[1] = static_cast<unsigned char>(today.year() - 1900);
    h[2] = static_cast<unsigned char>(today.month());
    h[3] = static_cast<unsigned char>(today.day());
    // Header and record length are stored as 16 bits, low byte first.
    h[8] = static_cast<unsigned char>(header.size() & 0xFF);
    h[9] = static_cast<unsigned char>(header.size() >> 8);
    h[10] = static_cast<unsigned char>(recLen & 0xFF);
    h[11] = static_cast<unsigned char>(recLen >> 8);
    h[29] = 0x03;  // Windows ANSI
    // Added after the header length was stored, because it does not belong to the header: with two
    // fields the length is 32 + 2 * 32 + 1 = 97, and the first record will overwrite the mark at
    // offset 97.
    header += kEndMark;
    if (recLen > 65535) return failure("the record is longer than the format allows");

    const OsPath memoPath = memo ? memoPathFor(path, "DBT") : OsPath();
    FileHandle f;
    if (!f.create(path))
        return failure(errno == EEXIST ? "the file exists already"
                                       : "cannot be created: " + sysError());
    if (!f.writeAt(0, header.data(), header.size())) {
        // The message is made before close and unlink, which could change errno.
        DbfStatus s = failure("cannot be written: " + sysError());
        f.close();
        os::unlink(path);
        return s;
    }
    // A table of version 0x83 cannot be opened without its memo file, so when that cannot be made
    // the table is removed again.
    if (memo) {
        DbfStatus s = MemoFile::create(memoPath);
        if (!s) {
            f.close();
            os::unlink(path);
            return s;
        }
    }
    return {};
}

// A new record: blanks, and zeros in binary fields.
std::string DbfTable::Private::blankRecord() const {
    std::string r(recLen, ' ');
    for (const Layout& l : layout) {
        // Spaces would not be empty in a binary field: four of them read as the integer 538976288.
        const bool binary = l.type == 'I' || l.type == 'Y' || l.type == 'T' ||
                            (l.type == 'B' && l.length == 8) ||
                            ((isMemoType(l.type) || l.type == 'B') && l.length == 4);
        if (binary) std::memset(r.data() + l.offset, 0, l.length);
    }
    // no field NULL, no value shorter than its field
    if (nullFlagsLength) std::memset(r.data() + nullFlagsOffset, 0, nullFlagsLength);
    return r;
}

DbfStatus DbfTable::createFromStruct(const OsPath& path, const Array& structure) {
    std::vector<DbfField> fields;
    for (size_t i = 0; i < structure.size(); ++i) {
        const ArrayPtr row = structure[i].asArray();
        if (!row || row->size() < 4 || !(*row)[0].isString() || !(*row)[1].isString() ||
            (*row)[1].asString().size() != 1 || !(*row)[2].isNumber() || !(*row)[3].isNumber())
            return DbfStatus::failure(shownName(path) + ": row " + std::to_string(i + 1) +
                                      " of the structure is not {name, type, length, decimals}");
        const double len = (*row)[2].asNumber(), dec = (*row)[3].asNumber();
        // A coarse check before the numbers become int; create then applies the limits of each
        // type.
        if (len < 0 || len > 65535 || dec < 0 || dec > 255)
            return DbfStatus::failure(shownName(path) + ": row " + std::to_string(i + 1) +
                                      " of the structure has a length out of range");
        fields.push_back({(*row)[0].asString(), (*row)[1].asString()[0], int(len), int(dec)});
    }
    return create(path, fields);
}

Array DbfTable::dbStruct() const {
    Array out;
    for (const DbfField& f : d->fields)
        out.push_back(Value::array(
            {Value(f.name), Value(std::string(1, f.type)), Value(f.length), Value(f.decimals)}));
    return out;
}

// --- records ---------------------------------------------------------------

DbfStatus DbfTable::Private::load(uint32_t n, bool backward) {
    // Makes cur point at record n, which must lie between 1 and count. The counter goes up for a
    // record found in the block too, so it tells how many records were asked for, not how many
    // reads the file saw.
    ++reads;
    if (caching() && n >= blockFirst && n < blockFirst + blockCount) {
        cur = block.data() + size_t(n - blockFirst) * recLen;
        return {};
    }
    uint32_t first = n;
    // Backward, the block ends at n so that the next steps back are already in memory. With 100
    // records to a block, n = 250 loads 151 to 250, and n = 40 starts at record 1.
    if (backward) first = n > perBlock ? n - perBlock + 1 : 1;
    const uint32_t num = std::min(perBlock, count - first + 1);
    block.resize(size_t(num) * recLen);
    const int64_t want = int64_t(block.size());
    if (file.readAt(int64_t(headerLen) + int64_t(first - 1) * recLen, block.data(), block.size()) !=
        want) {
        // The buffer may be half overwritten, so it counts as empty and cur shows the blank
        // record.
        blockCount = 0;
        cur = blank.data();
        return fail("record " + std::to_string(n) + " cannot be read; the file is cut short");
    }
    blockFirst = first;
    blockCount = num;
    cur = block.data() + size_t(n - first) * recLen;
    return {};
}

// Reads another opener's new record count: always, or once per operation.
void DbfTable::Private::refreshCount(bool always) {
    // In exclusive mode only this opener changes the count, and the header may still hold an older
    // one until commit or close.
    if (mode == OpenMode::Exclusive) return;
    if (operations > 0 && !always) {
        if (countLooked) return;
        countLooked = true;
    }
    unsigned char p[4];
    if (file.readAt(4, p, 4) != 4) return;
    const uint32_t n = readLe32(p);
    // A count that the file is not long enough for is not taken over; the known one stays.
    if (n != count && int64_t(headerLen) + int64_t(n) * recLen <= file.size()) {
        count = n;
        blockCount = 0;
    }
}

bool DbfTable::Private::visible(uint32_t n) {
    if (!load(n, false)) return false;
    return !SetDeleted() || cur[0] != '*';
}

// The first (or, backward, the last) visible record; past the end when there is none.
DbfStatus DbfTable::Private::goEnd(bool backward) {
    if (!open) return fail("the table is not open");
    DbfStatus s = flush();
    if (!s) return s;
    // Cleared so that the test of last in the loop sees only a failure of this walk.
    last = {};
    refreshCount();
    dropBlock();
    bof = false;
    for (uint32_t i = 0; i < count; ++i) {
        // For three records, i = 0, 1, 2 gives 3, 2, 1 backward and 1, 2, 3 forward.
        const uint32_t n = backward ? count - i : i + 1;
        if (load(n, backward) && (!SetDeleted() || cur[0] != '*')) {
            recno = n;
            eof = false;
            return set({});
        }
        // A read error ends the walk, a hidden record does not.
        if (!last) break;
    }
    const bool failed = !last;
    DbfStatus err = last;
    toEof();
    // Set after toEof: with nothing to show, the cursor is at both ends at once, and callers know
    // an empty view by bof and eof together.
    bof = true;
    return set(failed ? err : DbfStatus());
}

void DbfTable::Private::toEof() {
    // One past the last record, with blanks in cur, so that reading a field at EOF gives an empty
    // value and not that of the last record.
    recno = count + 1;
    eof = true;
    cur = blank.data();
}

// Writes the changed record and its keys whole or not at all: the indexes
// whose key changes are locked first; a failure leaves the table as it was
// and the change pending, for a later commit to write again.
DbfStatus DbfTable::Private::flush() {
    if (!dirty) return {};
    const bool keyed = orders.size() && before.size() == recLen;
    const View was(*this, before.data(), recno);
    const View now(*this, edit.data(), recno);
    // The indexes are locked before the record is written. If another user holds one, the file has
    // not been touched yet.
    if (keyed) {
        DbfStatus s = orders.hold(&was, now);
        if (!s) return set(s);
    }
    const int64_t pos = int64_t(headerLen) + int64_t(recno - 1) * recLen;
    auto put = [&](const std::string& rec) {
        if (!file.writeAt(pos, rec.data(), recLen)) return false;
        // The block may hold the same record. It is patched too, or a later move would take the
        // old bytes from memory.
        if (recno >= blockFirst && recno < blockFirst + blockCount)
            std::memcpy(block.data() + size_t(recno - blockFirst) * recLen, rec.data(), recLen);
        return true;
    };
    DbfStatus s;
    if (!put(edit)) {
        s = fail("record " + std::to_string(recno) + " cannot be written: " + sysError());
    } else if (keyed) {
        s = orders.changed(&was, now, recno);
        // The keys could not be changed, so the old record goes back into the file. edit and dirty
        // stay as they are for the next try.
        if (!s) put(before);
    }
    // Reached after success and failure alike, so no index stays locked.
    orders.release();
    if (!s) return set(s);
    dirty = false;
    headerDirty = true;
    return {};
}

// The date of the last update and, when `withCount`, the record count;
// a shared table's count is written only under the append lock.
DbfStatus DbfTable::Private::writeHeader(bool withCount) {
    const Date today = Today();
    unsigned char h[8] = {};
    if (file.readAt(0, h, 8) != 8) return fail("read error in the header");
    h[1] = static_cast<unsigned char>(today.year() - 1900);
    h[2] = static_cast<unsigned char>(today.month());
    h[3] = static_cast<unsigned char>(today.day());
    if (withCount) writeLe32(h + 4, count);
    if (!file.writeAt(0, h, 8)) return fail("the header cannot be written: " + sysError());
    updated = today;
    headerDirty = false;
    if (withCount) countDirty = false;
    return {};
}

DbfStatus DbfTable::goTo(uint32_t n) {
    return moveTo(n, true);
}

DbfStatus DbfTable::goToRead(uint32_t n) {
    // A read-only opener may take the record from the block in memory, which spares reads when
    // many records are fetched by number. In the other modes this is the same as goTo.
    return moveTo(n, d->mode != OpenMode::ReadOnly);
}

DbfStatus DbfTable::moveTo(uint32_t n, bool fresh) {
    const Operation operation(*this);
    if (!d->open) return d->fail("the table is not open");
    DbfStatus s = d->flush();
    if (!s) return s;
    d->outOfDateTold = false;
    d->bof = false;
    // The header is read again only for a number beyond the known count, which another opener may
    // have appended meanwhile.
    if (n > d->count) d->refreshCount();
    if (n < 1 || n > d->count) {
        // An invalid number still moves the cursor, to EOF, and is reported as a failure.
        d->toEof();
        return d->fail("record " + std::to_string(n) + " does not exist");
    }
    if (fresh) d->dropBlock();
    // a walk back reads the records before n
    s = d->load(n, !fresh && d->blockCount > 0 && n < d->blockFirst);
    if (!s) {
        d->toEof();
        return s;
    }
    d->recno = n;
    d->eof = false;
    return d->set({});
}

DbfStatus DbfTable::naturalEnd(bool backward) {
    return d->goEnd(backward);
}

DbfStatus DbfTable::naturalSkip(int64_t n) {
    if (!d->open) return d->fail("the table is not open");
    DbfStatus s = d->flush();
    if (!s) return s;
    d->last = {};
    if (!d->caching()) d->blockCount = 0;
    // Skipping 0 reads the current record again, which shows what others have written to it.
    if (n == 0) return d->eof ? d->set({}) : goTo(d->recno);
    d->bof = false;
    if (n > 0) {
        if (d->eof) return d->set({});
        uint32_t at = d->recno;
        while (n > 0) {
            // At the last known record the count is looked at again before the walk ends, since
            // another opener may have added records.
            if (at >= d->count) d->refreshCount();
            if (at >= d->count) {
                d->toEof();
                return d->set({});
            }
            ++at;
            if (!d->load(at, false)) {
                DbfStatus err = d->last;
                d->toEof();
                return d->set(err);
            }
            // Only a visible record counts as a step: with record 5 deleted and hidden, a skip of
            // 1 from 4 lands on 6.
            if (!SetDeleted() || d->cur[0] != '*') --n;
        }
        d->recno = at;
        d->eof = false;
        return d->set({});
    }
    // EOF counts as one past the last record, so one step back from there reaches the last one. A
    // lastVisible of 0 says that no visible record has been met yet.
    uint32_t at = d->eof ? d->count + 1 : d->recno;
    uint32_t lastVisible = d->eof ? 0 : d->recno;
    while (n < 0) {
        if (at <= 1) {
            // Before the first record: stay on the first visible one.
            if (lastVisible == 0) {
                naturalEnd(false);
            } else {
                // The cursor returns to the last visible record it met. With records 1 and 2
                // hidden, a skip of -1 from 3 stays on 3 with bof set.
                d->load(lastVisible, true);
                d->recno = lastVisible;
                d->eof = false;
            }
            // Set last, because naturalEnd clears it when it finds a record.
            d->bof = true;
            return d->set({});
        }
        --at;
        if (!d->load(at, true)) {
            DbfStatus err = d->last;
            d->toEof();
            return d->set(err);
        }
        if (!SetDeleted() || d->cur[0] != '*') {
            ++n;
            lastVisible = at;
        }
    }
    d->recno = at;
    d->eof = false;
    return d->set({});
}

bool DbfTable::isOpen() const {
    return d->open;
}
bool DbfTable::isReadOnly() const {
    return d->mode == OpenMode::ReadOnly;
}
const OsPath& DbfTable::path() const {
    return d->path;
}
const OsPath& DbfTable::memoPath() const {
    return d->memoPath;
}
uint8_t DbfTable::versionByte() const {
    return d->version;
}
int DbfTable::codePage() const {
    return d->cp.number();
}
Date DbfTable::lastUpdate() const {
    return d->updated;
}
const std::vector<DbfField>& DbfTable::fields() const {
    return d->fields;
}
int DbfTable::fieldCount() const {
    return int(d->fields.size());
}
uint32_t DbfTable::recCount() const {
    return d->count;
}
uint32_t DbfTable::recNo() const {
    return d->recno;
}
bool DbfTable::bof() const {
    return d->bof;
}
bool DbfTable::eof() const {
    return d->eof;
}
bool DbfTable::deleted() const {
    return d->open && !d->eof && d->cur[0] == '*';
}
uint64_t DbfTable::recordReads() const {
    return d->reads;
}

FileHandle::ReadCount DbfTable::fileReads() const {
    FileHandle::ReadCount r = d->file.readCount();
    r += d->memo.readCount();
    // Orders are numbered from 1; number 0 stands for no order, here and in setOrder.
    for (size_t n = 1; n <= d->orders.size(); ++n) r += d->orders.at(n).index.readCount();
    return r;
}

DbfTable::Operation::Operation(DbfTable& table) : table_(table) {
    Private& d = *table_.d;
    // Only the outermost operation asks for a new look at the record count. When goToPosition
    // calls goTo and skip, they share the look already taken.
    if (d.operations++ == 0) d.countLooked = false;
    for (size_t n = 1; n <= d.orders.size(); ++n) d.orders.at(n).index.beginRun();
}

DbfTable::Operation::~Operation() {
    Private& d = *table_.d;
    // Pairs with beginRun in the constructor, so orders must not be added or closed while an
    // Operation lives.
    for (size_t n = 1; n <= d.orders.size(); ++n) d.orders.at(n).index.endRun();
    --d.operations;
}

const DbfStatus& DbfTable::lastStatus() const {
    return d->last;
}

int DbfTable::fieldPos(std::string_view name) const {
    // The whole name must match, ignoring case. Numbers start at 1, 0 means no such field, and of
    // two equal names the first is found.
    name = trimView(name, kBlankOrNul);
    for (size_t i = 0; i < d->fields.size(); ++i) {
        const std::string& f = d->fields[i].name;
        if (f.size() == name.size() &&
            std::equal(f.begin(), f.end(), name.begin(), [](char a, char b) {
                return std::toupper(static_cast<unsigned char>(a)) ==
                       std::toupper(static_cast<unsigned char>(b));
            }))
            return int(i) + 1;
    }
    return 0;
}

// --- values ----------------------------------------------------------------

const Layout* DbfTable::Private::layoutOf(int field) const {
    // The one range check for field numbers: raw, stored, isNull, decode and fieldPut go through
    // it and treat null as "no such field".
    if (!open || field < 1 || field > int(layout.size())) return nullptr;
    return &layout[size_t(field) - 1];
}

std::string_view DbfTable::Private::raw(int field) const {
    const Layout* l = layoutOf(field);
    if (!l) return {};
    // A view into the current record, not a copy: it is valid only until the cursor moves or the
    // record changes.
    return {cur + l->offset, l->length};
}

bool DbfTable::Private::flagSet(int bit) const {
    if (bit < 0 || !cur) return false;
    const auto b = static_cast<size_t>(bit);
    // Bits count from the lowest bit of the first flag byte: bit 10 is bit 2 of the second byte.
    return (static_cast<unsigned char>(cur[nullFlagsOffset + b / 8]) >> (b % 8)) & 1;
}

bool DbfTable::Private::isNull(int field) const {
    const Layout* l = layoutOf(field);
    return l && flagSet(l->nullBit);
}

std::string_view DbfTable::Private::stored(int field) const {
    const std::string_view r = raw(field);
    const Layout* l = layoutOf(field);
    // A V field of 10 bytes with its size bit set and 4 in the last byte gives its first 4 bytes.
    // The length is capped at 9, so a damaged one cannot reach past the field.
    if (!l || !isVarType(l->type) || r.empty() || !flagSet(l->sizeBit)) return r;
    // a shorter value keeps its length in the field's last byte
    return r.substr(0, std::min<size_t>(static_cast<unsigned char>(r.back()), r.size() - 1));
}

std::string_view DbfTable::rawField(int field) const {
    return d->raw(field);
}

std::string_view DbfTable::storedField(int field) const {
    return d->stored(field);
}

bool DbfTable::isNull(int field) const {
    return d->isNull(field);
}

const char* DbfTable::record() const {
    return d->cur;
}

size_t DbfTable::fieldOffset(int field) const {
    const Layout* l = d->layoutOf(field);
    // 0 can mean "no such field", because byte 0 of the record is the delete mark.
    return l ? l->offset : 0;
}

uint32_t DbfTable::Private::memoBlock(std::string_view r) const {
    // Fields of 4 bytes hold the block number in binary, longer ones as decimal text between
    // blanks. Text that is not wholly a number gives 0, which means no memo.
    if (r.size() == 4) return readLe32(r.data());
    std::string_view t = trimView(r, kBlankOrNul);
    uint32_t block = 0;
    auto res = std::from_chars(t.data(), t.data() + t.size(), block);
    if (res.ec != std::errc() || res.ptr != t.data() + t.size()) return 0;
    return block;
}

std::string DbfTable::Private::memoBytes(int field) const {
    // An empty memo and a failed read both return an empty text; only last tells them apart.
    const uint32_t b = memoBlock(raw(field));
    std::string text;
    if (b == 0) return text;
    if (!memo.isOpen()) {
        fail("field " + fields[size_t(field) - 1].name + ": the table has no memo file");
        return text;
    }
    DbfStatus s = memo.read(b, text);
    if (!s)
        set(DbfStatus::failure(shownName(path) + ", field " + fields[size_t(field) - 1].name +
                               ": " + s.description()));
    return text;
}

bool DbfTable::isBlank(int field) const {
    const Layout* l = d->layoutOf(field);
    if (!l) return true;
    if (d->isNull(field)) return true;
    std::string_view r = d->stored(field);
    switch (l->type) {
        case 'I':
        case 'Y':
            // These types have no bytes that mean empty, so a stored zero is a value and not a
            // blank.
            return false;
        case 'B':
            if (l->length == 8) return false;
            [[fallthrough]];
        case 'M':
        case 'G':
        case 'P':
            return d->memoBlock(r) == 0;
        case 'T':
            return readLe64(r.data()) == 0;
        case 'L':
            return r[0] == ' ' || r[0] == '?' || r[0] == '\0';
        case 'D': {
            std::string_view t = trimView(r, kBlankOrNul);
            return t.empty() || t == "00000000";
        }
        default:
            return trimView(r, kBlankOrNul).empty();
    }
}

namespace {

std::optional<Value> parseNumber(std::string_view t, int decimals) {
    t = trimView(t, kBlankOrNul);
    if (t.empty()) return std::nullopt;
    // from_chars takes a minus sign but no plus.
    if (t.front() == '+') t.remove_prefix(1);
    // A whole number stays an integer and keeps all its digits, which a double cannot promise
    // beyond 2^53. One too large for 64 bits falls through and becomes a double.
    if (decimals == 0 && t.find_first_of(".eE") == std::string_view::npos) {
        int64_t i = 0;
        auto r = std::from_chars(t.data(), t.data() + t.size(), i);
        if (r.ec == std::errc() && r.ptr == t.data() + t.size()) return Value(i);
    }
    double v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // The number must use up the whole text; trailing characters count as an error and are not
    // dropped.
    if (r.ec != std::errc() || r.ptr != t.data() + t.size()) {
        // A decimal comma, as some writers leave it.
        std::string c(t);
        std::replace(c.begin(), c.end(), ',', '.');
        r = std::from_chars(c.data(), c.data() + c.size(), v);
        if (r.ec != std::errc() || r.ptr != c.data() + c.size()) return std::nullopt;
    }
    return Value(v);
}

// A day number of a T field; the empty date outside the years 1 to 9999.
Date julianDate(const unsigned char* p) {
    const auto j = static_cast<int32_t>(readLe32(p));
    return j >= 1721426 && j <= 5373484 ? Date::fromJulian(j) : Date();
}

}  // namespace

Value DbfTable::Private::decode(int field, bool blankAsNil) const {
    const Layout* l = layoutOf(field);
    if (!l) return {};
    // With blankAsNil an empty or NULL field gives NIL; without it the result is the type's empty
    // value, such as 0, false or an empty text. value uses the first way, fieldGet and index keys
    // the second.
    if (blankAsNil && isNull(field)) return {};
    std::string_view r = stored(field);
    auto u = reinterpret_cast<const unsigned char*>(r.data());
    switch (l->type) {
        case 'C':
            return cp.isAnsi() ? Value(std::string(r)) : Value(cp.toAnsi(r));
        case 'N':
        case 'F': {
            auto v = parseNumber(r, l->decimals);
            if (v) return *v;
            return blankAsNil ? Value() : Value(0);
        }
        case 'D': {
            std::string_view t = trimView(r, kBlankOrNul);
            Date dt = t.size() == 8 ? SToD(t) : Date();
            if (dt.isNull() && blankAsNil) return {};
            return dt;
        }
        case 'L':
            switch (r[0]) {
                case 'T':
                case 't':
                case 'Y':
                case 'y':
                    return true;
                case 'F':
                case 'f':
                case 'N':
                case 'n':
                    return false;
                default:
                    return blankAsNil ? Value() : Value(false);
            }
        case 'I':
            return Value(static_cast<int32_t>(readLe32(u)));
        case 'Y':
            // Y counts ten-thousandths in a 64-bit integer: 12345 is 1.2345.
            return Value(double(static_cast<int64_t>(readLe64(u))) / 10000.0);
        case 'T': {
            // Only the day is returned; the time in the second half of the field is shown by
            // originalText.
            Date dt = julianDate(u);
            if (dt.isNull() && blankAsNil) return {};
            return dt;
        }
        case 'B':
            if (l->length == 8) {
                double v;
                // Copied byte by byte, because a field may start at an address that is not aligned
                // for a double.
                std::memcpy(&v, u, 8);
                return v;
            }
            [[fallthrough]];
        case 'M':
        case 'G':
        case 'P': {
            if (memoBlock(r) == 0) return blankAsNil ? Value() : Value(std::string());
            std::string bytes = memoBytes(field);
            if (!last && blankAsNil) return {};
            // Only M holds text. The bytes of G, P and B come back as they are, since converting
            // them would change binary data.
            if (l->type != 'M') return Value(std::move(bytes));
            return cp.isAnsi() ? Value(std::move(bytes)) : Value(cp.toAnsi(bytes));
        }
        default:
            return Value(cp.toAnsi(r));
    }
}

Value DbfTable::fieldGet(int field) const {
    // Cleared first, so that lastStatus afterwards speaks of this field and not of an earlier
    // operation.
    d->last = {};
    return d->decode(field, false);
}

Value DbfTable::value(int field) const {
    d->last = {};
    return d->decode(field, true);
}

Value DbfTable::fieldGet(std::string_view name) const {
    int f = fieldPos(name);
    if (f == 0) {
        d->fail("no field " + std::string(name));
        return {};
    }
    return fieldGet(f);
}

std::string DbfTable::originalText(int field) const {
    d->last = {};
    const Layout* l = d->layoutOf(field);
    if (!l || d->isNull(field)) return {};
    std::string_view r = d->stored(field);
    auto u = reinterpret_cast<const unsigned char*>(r.data());
    char buf[64];
    switch (l->type) {
        // Goes from the file's code page straight to UTF-8; a detour through Windows-1252 would
        // turn characters it lacks into "?".
        case 'C':
        case 'V':
            return d->cp.toUtf8(r);
        case 'M':
            return d->cp.toUtf8(d->memoBytes(field));
        case 'N':
        case 'F':
        case 'D':
        case 'L':
            return std::string(isBlank(field) ? std::string_view() : trimView(r, kBlankOrNul));
        case 'T': {
            Date dt = julianDate(u);
            if (dt.isNull()) return {};
            // Milliseconds since midnight: 45296000 gives 12:34:56.
            uint32_t ms = readLe32(u + 4);
            std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02u:%02u:%02u", dt.year(), dt.month(),
                          dt.day(), ms / 3600000, ms / 60000 % 60, ms / 1000 % 60);
            return buf;
        }
        default: {
            Value v = d->decode(field, true);
            if (v.isString()) return d->cp.toUtf8(v.asString());
            if (v.isInteger()) return std::to_string(v.asInteger());
            if (v.isFloat()) return NTrim(v.asNumber());
            return {};
        }
    }
}

// --- changes ---------------------------------------------------------------

DbfStatus DbfTable::Private::needWritable() const {
    if (!open) return fail("the table is not open");
    if (mode == OpenMode::ReadOnly) return fail("the table is opened read-only");
    return {};
}

DbfStatus DbfTable::Private::needRecordLock() const {
    if (eof) return fail("there is no current record (end of file)");
    // An exclusive opener needs no lock, and a lock on the whole table stands for one on each
    // record.
    if (mode == OpenMode::Shared && !fileLocked && !locks.count(recno))
        return fail("record " + std::to_string(recno) + " is not locked");
    return {};
}

DbfStatus DbfTable::Private::beginEdit() {
    DbfStatus s = needWritable();
    if (s) s = needRecordLock();
    if (!s) return s;
    // The first change copies the record into before and edit; later ones go on in the same copy,
    // so before keeps what the file holds. After an append or a flush cur already points at edit,
    // and only before has to be filled.
    if (!dirty) {
        before.assign(cur, recLen);
        if (cur != edit.data()) edit.assign(cur, recLen);
        cur = edit.data();
        dirty = true;
    }
    return {};
}

DbfStatus DbfTable::fieldPut(int field, const Value& v) {
    DbfStatus s = d->beginEdit();
    if (!s) return s;
    const Layout* l = d->layoutOf(field);
    if (!l) return d->fail("field number " + std::to_string(field) + " does not exist");
    const std::string& name = d->fields[size_t(field) - 1].name;
    auto typeError = [&] {
        return d->fail("field " + name + " of type " + std::string(1, l->type) +
                       " cannot hold a value of type " + std::string(1, v.typeCode()));
    };
    // The new bytes are made here first and reach edit only at the end, so a refused value leaves
    // the field as it was.
    std::string out(l->length, ' ');
    if (v.isNil()) {
        if (l->length == 4 && l->type == 'M') out.assign(4, '\0');
    } else {
        switch (l->type) {
            case 'C': {
                if (!v.isString()) return typeError();
                // Converted before it is measured, because the field's length counts bytes of the
                // file's code page. Text that is too long is cut, short text keeps the blanks
                // behind it.
                std::string t = d->cp.fromAnsi(v.asString());
                out.replace(0, std::min(t.size(), out.size()), t, 0,
                            std::min(t.size(), out.size()));
                break;
            }
            case 'N':
            case 'F': {
                if (!v.isNumber()) return typeError();
                if (!std::isfinite(v.asNumber()))
                    return d->fail("field " + name + ": the number is not finite");
                out = Str(v.asNumber(), int(l->length), l->decimals);
                // Str shows a number that does not fit as stars. Storing them would lose the
                // value, so the change is refused: 12345 does not go into a field of length 4.
                if (out.find('*') != std::string::npos)
                    return d->fail("field " + name + ": " + NTrim(v.asNumber()) +
                                   " does not fit in " + std::to_string(l->length) + "." +
                                   std::to_string(l->decimals));
                break;
            }
            case 'D':
                if (!v.isDate()) return typeError();
                out = DToS(v.asDate());
                break;
            case 'L':
                if (!v.isLogic()) return typeError();
                out = v.asLogic() ? "T" : "F";
                break;
            case 'M': {
                if (!v.isString()) return typeError();
                // An empty text gets no memo block: the field is left at zero or blanks, which
                // memoBlock reads as no memo.
                if (v.asString().empty()) {
                    if (l->length == 4) out.assign(4, '\0');
                    break;
                }
                if (!d->memo.isOpen())
                    return d->fail("field " + name + ": the table has no memo file");
                uint32_t block = 0;
                // The text goes into the memo file now, while the record with its block number
                // waits for flush. A record in the file thus does not point at text still to be
                // written.
                s = d->memo.append(d->cp.fromAnsi(v.asString()), block);
                if (!s) return d->set(s);
                if (l->length == 4) {
                    writeLe32(out.data(), block);
                } else {
                    std::string digits = std::to_string(block);
                    // The number stands at the right of the field: block 12 in 10 bytes is eight
                    // blanks and "12".
                    out.replace(out.size() - digits.size(), digits.size(), digits);
                }
                break;
            }
            default:
                return d->fail("field " + name + " of type " + std::string(1, l->type) +
                               " cannot be written");
        }
    }
    // Copies the field's full length, so each case above must leave out with that many bytes.
    std::memcpy(d->edit.data() + l->offset, out.data(), l->length);
    if (l->nullBit >= 0) {
        // a nullable field holds NIL as its null flag, a value with the flag off
        char& flags = d->edit[d->nullFlagsOffset + size_t(l->nullBit) / 8];
        const auto bit = static_cast<char>(1 << (l->nullBit % 8));
        flags = static_cast<char>(v.isNil() ? (flags | bit) : (flags & ~bit));
    }
    return d->set({});
}

DbfStatus DbfTable::fieldPut(std::string_view name, const Value& v) {
    int f = fieldPos(name);
    if (f == 0) return d->fail("no field " + std::string(name));
    return fieldPut(f, v);
}

DbfStatus DbfTable::append(bool releaseLocks) {
    DbfStatus s = d->needWritable();
    // A change of the current record is written before the cursor leaves it and while its lock is
    // still held; unlock comes after.
    if (s) s = d->flush();
    if (!s) return s;
    const bool shared = d->mode == OpenMode::Shared;
    if (shared && releaseLocks) unlock();
    // Without this lock two users could append at the same time and both write the same record
    // number.
    if (shared && !d->file.lock(FileHandle::Lock::Write, kAppendByte, 1))
        return d->locked("another user is appending a record");
    // The count must be the one under the append lock, so it is read even if this operation has
    // already looked.
    d->refreshCount(true);
    const uint32_t n = d->count + 1;
    // From here on each return goes through done, which releases the indexes and the append lock,
    // so no path leaves them held for other users.
    auto done = [&](DbfStatus st) {
        d->orders.release();
        if (shared) d->file.lock(FileHandle::Lock::None, kAppendByte, 1);
        return d->set(st);
    };
    // count + 1 wraps round to 0 when the count has reached its 32-bit limit.
    if (n == 0) return done(DbfStatus::failure(shownName(d->path) + ": the table is full"));
    // Every index takes the new record: all are locked before it is written.
    s = d->orders.hold(nullptr, Private::View(*d, d->blank.data(), n));
    if (!s) return done(s);
    // The new record is locked for this opener and stays locked after the append, so its fields
    // can be filled at once.
    if (shared && !d->fileLocked) {
        if (!d->file.lock(FileHandle::Lock::Write, kRecordBase + n, 1))
            return done(DbfStatus::lockConflict(shownName(d->path) +
                                                ": the table is locked by another user"));
        d->locks.insert(n);
    }
    // Record and end mark go out in one write; the record lands on the old end mark.
    std::string rec = d->blank;
    rec += kEndMark;
    const int64_t pos = int64_t(d->headerLen) + int64_t(d->count) * d->recLen;
    if (!d->file.writeAt(pos, rec.data(), rec.size()))
        return done(DbfStatus::failure(shownName(d->path) +
                                       ": the record cannot be written: " + sysError()));
    d->count = n;
    // Other openers learn of the record only from the count in the header, so a shared table
    // writes it at once, still under the append lock. An exclusive one leaves it to commit or
    // close.
    if (shared) {
        s = d->writeHeader(true);
        if (!s) return done(s);
    } else {
        d->headerDirty = d->countDirty = true;
    }
    // Only recLen bytes, without the end mark that rec carries behind the record.
    d->edit.assign(rec, 0, d->recLen);
    d->cur = d->edit.data();
    d->recno = n;
    d->eof = d->bof = false;
    // The record enters the indexes under its blank keys. When its fields are filled later, flush
    // moves it to its real keys.
    if (d->orders.size()) {
        s = d->orders.changed(nullptr, Private::View(*d, d->blank.data(), n), n);
        if (!s) return done(s);
    }
    return done({});
}

DbfStatus DbfTable::Private::mark(char deletedMark) {
    // Deleting and recalling are ordinary edits of byte 0: they need the same lock, wait for the
    // same flush, and update any key that asks for the delete mark.
    DbfStatus s = beginEdit();
    if (!s) return s;
    edit[0] = deletedMark;
    return set({});
}

DbfStatus DbfTable::deleteRecord() {
    return d->mark('*');
}
DbfStatus DbfTable::recall() {
    return d->mark(' ');
}

DbfStatus DbfTable::commit() {
    if (!d->open) return d->fail("the table is not open");
    if (d->mode == OpenMode::ReadOnly) return d->set({});
    // The record goes first, then the header, and the sync last, so that it takes both to disk. A
    // failed step keeps the later ones from running.
    DbfStatus s = d->flush();
    if (s && d->headerDirty) s = d->writeHeader(d->countDirty);
    if (s && !d->file.sync()) s = d->fail("cannot be written to disk: " + sysError());
    return d->set(s);
}

DbfStatus DbfTable::pack() {
    DbfStatus s = d->needWritable();
    if (!s) return s;
    if (d->mode != OpenMode::Exclusive)
        return d->fail("the table must be opened exclusively to pack it");
    s = d->flush();
    if (!s) return s;
    const uint32_t rl = d->recLen;
    const int64_t base = d->headerLen;
    std::vector<char> buf(size_t(d->perBlock) * rl);
    uint32_t kept = 0;
    // The records that stay slide forward in place. No more are written than have been read, so a
    // write cannot reach a record not yet read. With record 2 of 5 deleted, 3 to 5 become 2 to 4.
    for (uint32_t first = 1; first <= d->count; first += d->perBlock) {
        const uint32_t num = std::min(d->perBlock, d->count - first + 1);
        const size_t bytes = size_t(num) * rl;
        if (d->file.readAt(base + int64_t(first - 1) * rl, buf.data(), bytes) != int64_t(bytes))
            return d->fail("read error while packing");
        size_t out = 0;
        for (uint32_t i = 0; i < num; ++i) {
            const char* r = buf.data() + size_t(i) * rl;
            if (r[0] == '*') continue;
            if (out != size_t(i) * rl) std::memmove(buf.data() + out, r, rl);
            out += rl;
        }
        if (out && !d->file.writeAt(base + int64_t(kept) * rl, buf.data(), out))
            return d->fail("write error while packing: " + sysError());
        kept += uint32_t(out / rl);
    }
    const char end = kEndMark;
    const int64_t endPos = base + int64_t(kept) * rl;
    // The mark is written behind the last kept record, and what follows it is cut off, so no old
    // record is left at the end.
    if (!d->file.writeAt(endPos, &end, 1) || !d->file.truncate(endPos + 1))
        return d->fail("write error while packing: " + sysError());
    d->count = kept;
    // The block in memory still has the records under their old numbers.
    d->blockCount = 0;
    s = d->writeHeader(true);
    // Packing changes record numbers, so the entries of every open index point at wrong records
    // until it is rebuilt.
    if (s && d->orders.size()) s = d->set(d->orders.rebuildAll(d->orderTable()));
    if (!s) return s;
    return goTop();
}

DbfStatus DbfTable::zap() {
    DbfStatus s = d->needWritable();
    if (!s) return s;
    if (d->mode != OpenMode::Exclusive)
        return d->fail("the table must be opened exclusively to zap it");
    // A pending change belongs to a record that is about to go, so it is dropped and not flushed.
    d->dirty = false;
    const char end = kEndMark;
    if (!d->file.writeAt(d->headerLen, &end, 1) || !d->file.truncate(int64_t(d->headerLen) + 1))
        return d->fail("write error: " + sysError());
    // Has to be 0 before writeHeader, which stores it in the file.
    d->count = 0;
    d->blockCount = 0;
    s = d->writeHeader(true);
    if (s && d->memo.isOpen()) s = d->set(d->memo.zap());
    if (s && d->orders.size()) s = d->set(d->orders.clearAll());
    if (!s) return s;
    return goTop();
}

// --- index orders and filter ---------------------------------------------

DbfStatus DbfTable::open(const OsPath& path) {
    return this->open(path, SetExclusive() ? OpenMode::Exclusive : OpenMode::Shared);
}

std::string DbfTable::Private::alias() const {
    std::string name = shownName(path);
    // "stock.dbf" gives STOCK. A dot at the very start does not count as an extension, so the name
    // does not become empty.
    if (auto dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name.resize(dot);
    for (char& c : name) c = char(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

TableOrders::Table DbfTable::Private::orderTable() const {
    // Gives the index code what it needs to work out keys. The blank record and the scan refer
    // back to this object, so the result must not outlive it.
    TableOrders::Table t;
    t.fields = fields;
    t.alias = alias();
    t.cp = cp;
    t.blank = std::make_shared<View>(*this, blank.data(), count + 1);
    t.scan = [this] {
        // Reads the records straight from the file in blocks, apart from the cursor.
        struct Pass {
            std::vector<char> buf;
            uint32_t first = 1, num = 0, at = 0;
            std::optional<View> view;
        };
        // Shared, because a std::function can be copied and the copies must go on in the same
        // pass.
        auto pass = std::make_shared<Pass>();
        return std::function<bool(const XbaseRecord*&)>([this, pass](const XbaseRecord*& r) {
            Pass& p = *pass;
            if (p.at >= p.num) {
                // On the first call num is 0 and first stays 1; later it moves past the block just
                // used up.
                p.first += p.num;
                if (p.first > count) return false;
                p.num = std::min(std::max<uint32_t>(1, uint32_t(kBlockBytes / recLen)),
                                 count - p.first + 1);
                p.buf.resize(size_t(p.num) * recLen);
                if (file.readAt(int64_t(headerLen) + int64_t(p.first - 1) * recLen, p.buf.data(),
                                p.buf.size()) != int64_t(p.buf.size()))
                    return false;
                p.at = 0;
            }
            p.view.emplace(*this, p.buf.data() + size_t(p.at) * recLen, p.first + p.at);
            ++p.at;
            // Points into the pass and is valid only until the next call.
            r = &*p.view;
            return true;
        });
    };
    return t;
}

// One record read on its own, for ordered navigation.
DbfStatus DbfTable::Private::loadOne(uint32_t n) {
    // An order jumps about in the table, so a whole block around each record would mostly be read
    // for nothing. A record that is already in the block is still taken from there.
    ++reads;
    if (caching() && n >= blockFirst && n < blockFirst + blockCount) {
        cur = block.data() + size_t(n - blockFirst) * recLen;
        return {};
    }
    block.resize(recLen);
    if (file.readAt(int64_t(headerLen) + int64_t(n - 1) * recLen, block.data(), recLen) !=
        int64_t(recLen)) {
        blockCount = 0;
        cur = blank.data();
        return fail("record " + std::to_string(n) + " cannot be read; the file is cut short");
    }
    blockFirst = n;
    blockCount = 1;
    cur = block.data();
    return {};
}

// Walks the index from its cursor on (back when `backward`), while the keys
// begin with `prefix`, to the first entry whose record shows, and stands on
// that record. False when there is none, or on a failure (then in `s`).
bool DbfTable::Private::showFirst(NtxIndex& ix, bool backward, DbfStatus& s,
                                  std::string_view prefix) {
    while (s && !ix.eof() && (prefix.empty() || ix.key().compare(0, prefix.size(), prefix) == 0)) {
        const uint32_t r = ix.record();
        if (r > count) refreshCount();  // another opener's new record
        // An entry whose record does not exist, even after the new look at the count, is passed
        // over.
        if (r >= 1 && r <= count) {
            s = loadOne(r);
            if (!s) return false;
            if (passes(cur, r)) {
                recno = r;
                eof = false;
                return true;
            }
        }
        s = backward ? ix.prev() : ix.next();
        // At the front prev reports bof and not eof, so the loop condition alone would not stop a
        // walk back.
        if (backward && ix.bof()) return false;
    }
    return false;
}

bool DbfTable::visibleHere() const {
    return !d->eof && d->passes(d->cur, d->recno);
}

bool DbfTable::passesFilter() const {
    // Deleted records are not tested here, because the natural moves that use this have already
    // passed them over.
    return !d->orders.filter || d->orders.filter->accepts(Private::View(*d, d->cur, d->recno));
}

DbfStatus DbfTable::goTop() {
    const Operation operation(*this);
    if (d->orders.current()) return orderedEnd(false);
    DbfStatus s = naturalEnd(false);
    if (!d->orders.filter) return s;
    while (s && !d->eof && !passesFilter()) s = naturalSkip(1);
    // No record passes the filter, which is shown as an empty table: bof and eof together.
    if (d->eof) d->bof = true;
    return d->set(s);
}

DbfStatus DbfTable::goBottom() {
    const Operation operation(*this);
    if (d->orders.current()) return orderedEnd(true);
    DbfStatus s = naturalEnd(true);
    if (!d->orders.filter) return s;
    while (s && !d->eof && !passesFilter()) {
        // At the front naturalSkip stays on a visible record and sets bof. Without this test the
        // loop would go round on that record for ever.
        if (d->bof) {
            d->toEof();
            break;
        }
        s = naturalSkip(-1);
    }
    if (d->eof) d->bof = true;
    return d->set(s);
}

DbfStatus DbfTable::skip(int64_t n) {
    const Operation operation(*this);
    if (d->orders.current()) return orderedSkip(n);
    if (!d->orders.filter || n == 0) return naturalSkip(n);
    DbfStatus s;
    if (n > 0) {
        while (n > 0) {
            s = naturalSkip(1);
            if (!s || d->eof) return s;
            // naturalSkip goes one visible record at a time, and only those that pass the filter
            // count as steps.
            if (passesFilter()) --n;
        }
        return s;
    }
    // The last place to return to; 0 when the walk starts at EOF and no record has passed yet.
    uint32_t lastOk = d->eof ? 0 : d->recno;
    while (n < 0) {
        s = naturalSkip(-1);
        if (!s) return s;
        if (d->bof) {
            // Before the first record that passes: stay on it.
            if (lastOk) {
                s = goTo(lastOk);
            } else {
                s = goTop();
            }
            // goTo and goTop clear bof, so it is set after them.
            d->bof = true;
            return d->set(s);
        }
        if (passesFilter()) {
            ++n;
            lastOk = d->recno;
        }
    }
    return s;
}

DbfStatus DbfTable::orderedEnd(bool backward) {
    if (!d->open) return d->fail("the table is not open");
    DbfStatus s = d->flush();
    if (!s) return s;
    d->outOfDateTold = false;
    d->refreshCount();
    d->dropBlock();
    d->bof = false;
    NtxIndex& ix = d->orders.current()->index;
    s = backward ? ix.last() : ix.first();
    if (d->showFirst(ix, backward, s)) return d->set({});
    // Either no entry shows or the index failed. The cursor goes to EOF both times, and s tells
    // which it was.
    d->toEof();
    d->bof = true;
    return d->set(s);
}

DbfStatus DbfTable::orderedSkip(int64_t n) {
    if (!d->open) return d->fail("the table is not open");
    DbfStatus s = d->flush();
    if (!s) return s;
    if (n == 0) return d->eof ? d->set({}) : goTo(d->recno);
    d->bof = false;
    TableOrders::Order& o = *d->orders.current();
    NtxIndex& ix = o.index;
    // The record count is read when an entry or the end asks for it (another
    // opener's record adds its entry, which the index's look shows), not at
    // every step.
    bool candidate = false;  // the cursor is on an entry not yet looked at
    // An index that fails ends the walk.
    auto failed = [&](const DbfStatus& why) {
        d->toEof();
        return d->set(why);
    };
    // From EOF a step back means the last record that shows, so orderedEnd makes the first step: a
    // skip of -1 ends there, a skip of -3 has two steps left.
    if (d->eof) {
        if (n > 0) return d->set({});
        s = orderedEnd(true);
        if (!s || d->eof) return s;
        if (++n == 0) return s;
    }
    uint32_t at = d->recno;
    const std::string key = o.key->of(Private::View(*d, d->cur, d->recno));
    // The move goes on from an entry out of date, and tells it once.
    bool outOfDate = false;
    const uint32_t from = d->recno;
    auto moved = [&] { return outOfDate ? d->outOfDate(o, from) : d->set({}); };
    // False without a failure means that the record has no entry to start from; the walk then
    // starts from the place of its key.
    if (!d->placeIndex(o, key, s, outOfDate)) {
        if (!s) return failed(s);
        // The record has no entry of its own (a unique index, or one out of
        // date): go on from its key.
        ix.seek(key, &s);
        if (!s) return failed(s);
        // The key lies behind all entries: forward that is the end, backward the last entry is the
        // first one to look at.
        if (ix.eof()) {
            if (n > 0) {
                d->refreshCount();
                d->toEof();
                return moved();
            }
            s = ix.last();
            if (!s) return failed(s);
        } else if (n < 0) {
            // The seek stopped at the key or behind it, so a walk back starts with the entry
            // before.
            s = ix.prev();
            if (!s) return failed(s);
            if (ix.bof()) {
                d->bof = true;
                return moved();
            }
        }
        // The cursor is already on the next entry in the direction of the walk. Stepping before
        // looking at it would leave it out.
        candidate = true;
    }
    const int step = n > 0 ? -1 : 1;
    while (n != 0) {
        if (!candidate) s = n > 0 ? ix.next() : ix.prev();
        candidate = false;
        if (!s) return failed(s);
        if (n > 0 && ix.eof()) {
            d->refreshCount();
            d->toEof();
            return moved();
        }
        if (n < 0 && ix.bof()) {
            // Before the first entry that shows: stay on it.
            s = d->loadOne(at);
            d->recno = at;
            d->eof = false;
            d->bof = true;
            return s ? moved() : d->set(s);
        }
        const uint32_t r = ix.record();
        if (r > d->count) d->refreshCount();
        // An entry without a record is passed over and does not count as a step.
        if (r < 1 || r > d->count) continue;
        s = d->loadOne(r);
        if (!s) {
            d->toEof();
            return d->set(s);
        }
        if (d->passes(d->cur, r)) {
            // Brings n one nearer to 0, from either side; hidden records leave it as it is.
            n += step;
            at = r;
        }
    }
    d->recno = at;
    d->eof = false;
    return moved();
}

DbfStatus DbfTable::createIndex(const OsPath& path, std::string_view key, bool unique) {
    if (!d->open) return d->fail("the table is not open");
    // The index is built from the records in the file, so a pending change has to be there first.
    DbfStatus s = d->flush();
    if (!s) return s;
    d->refreshCount();
    s = TableOrders::build(path, key, unique, d->orderTable());
    if (!s) return d->set(s);
    s = d->orders.add(path, d->orderTable(), d->mode != OpenMode::ReadOnly,
                      d->mode != OpenMode::Exclusive);
    if (!s) return d->set(s);
    // add puts the new order at the end, so its number is the number of orders.
    d->orders.setActive(d->orders.size());
    return goTop();
}

DbfStatus DbfTable::setIndex(const OsPath& path) {
    if (!d->open) return d->fail("the table is not open");
    DbfStatus s = d->flush();
    if (!s) return s;
    s = d->orders.add(path, d->orderTable(), d->mode != OpenMode::ReadOnly,
                      d->mode != OpenMode::Exclusive);
    if (!s) return d->set(s);
    // Only the first index sends the cursor to the top; a further one leaves it where it is.
    if (d->orders.size() == 1) return goTop();
    return d->set({});
}

int DbfTable::indexCount() const {
    return int(d->orders.size());
}

int DbfTable::indexOrd() const {
    return int(d->orders.active());
}

DbfStatus DbfTable::setOrder(int n) {
    // 0 is allowed and means record order. The cursor does not move; the next move follows the new
    // order.
    if (n < 0 || size_t(n) > d->orders.size())
        return d->fail("there is no index order " + std::to_string(n));
    d->orders.setActive(size_t(n));
    return d->set({});
}

std::string DbfTable::indexKey(int n) const {
    // 0 asks for the active order. If none is active n stays 0, and the test below gives an empty
    // answer.
    if (n == 0) n = int(d->orders.active());
    if (n < 1 || size_t(n) > d->orders.size()) return {};
    return d->orders.at(size_t(n)).index.layout().expression;
}

OsPath DbfTable::indexPath(int n) const {
    if (n == 0) n = int(d->orders.active());
    if (n < 1 || size_t(n) > d->orders.size()) return {};
    return d->orders.at(size_t(n)).index.path();
}

Value DbfTable::orderKeyVal() const {
    const TableOrders::Order* o = d->orders.active() ? &d->orders.at(d->orders.active()) : nullptr;
    if (!o) return {};
    return o->key->value(Private::View(*d, d->cur, d->recno));
}

bool DbfTable::seek(const Value& v) {
    const Operation operation(*this);
    if (!d->open) {
        d->fail("the table is not open");
        return false;
    }
    TableOrders::Order* o = d->orders.current();
    // Without an active order nothing can be found. That is no failure, and the cursor stays where
    // it is.
    if (!o) {
        d->set({});
        return false;
    }
    DbfStatus s = d->flush();
    if (!s) return false;
    d->outOfDateTold = false;
    d->refreshCount();
    d->dropBlock();
    d->bof = false;
    const auto text = o->key->seekText(v);
    // A value that gives no key text for this order is not looked for and ends below as not found.
    if (text) {
        NtxIndex& ix = o->index;
        ix.seek(*text, &s);
        // The text only has to begin the key: "SM" finds "SMITH". Records hidden by deletion or
        // the filter are passed over as long as the keys still begin with it.
        if (d->showFirst(ix, false, s, *text)) {
            d->set({});
            return true;
        }
    }
    d->toEof();
    // s is a success when there was simply no match, so lastStatus tells a miss from a failed
    // read.
    d->set(s);
    return false;
}

double DbfTable::orderPosition() {
    const Operation operation(*this);
    if (!d->open || d->eof) return 1.0;
    TableOrders::Order* o = d->orders.current();
    // Of 4 records the first stands at 0.0 and the third at 2 / 4 = 0.5.
    if (!o) return d->count ? double(d->recno - 1) / d->count : 1.0;
    NtxIndex& ix = o->index;
    const std::string key = o->key->of(Private::View(*d, d->cur, d->recno));
    DbfStatus s;
    // A record without an entry of its own (a unique index) stands at its key.
    bool outOfDate = false;
    if (!d->placeIndex(*o, key, s, outOfDate) && s) ix.seek(key, &s);
    return s ? ix.position() : 1.0;
}

DbfStatus DbfTable::goToPosition(double fraction) {
    const Operation operation(*this);
    if (!d->open) return d->fail("the table is not open");
    DbfStatus s = d->flush();
    if (!s) return s;
    d->refreshCount();
    fraction = std::clamp(fraction, 0.0, 1.0);
    TableOrders::Order* o = d->orders.current();
    if (!o) {
        if (d->count == 0) return goTop();
        // For 10 records 0.5 gives 1 + 5 = record 6. A fraction of 1.0 would give 11, hence the
        // limit.
        s = goTo(std::min(d->count, 1 + uint32_t(fraction * d->count)));
        if (s && !visibleHere()) s = skip(1);
        // If nothing from there to the end shows, the last record that does is taken.
        return s && d->eof ? goBottom() : d->set(s);
    }
    d->dropBlock();
    d->bof = false;
    d->outOfDateTold = false;
    NtxIndex& ix = o->index;
    s = ix.goToPosition(fraction);
    if (d->showFirst(ix, false, s)) return d->set({});
    if (!s) {
        d->toEof();
        return d->set(s);
    }
    // No entry from that place on shows, so the last one that does is taken, as without an order.
    return goBottom();
}

std::string DbfTable::filter() const {
    return d->orders.filter ? d->orders.filter->text() : std::string();
}

DbfStatus DbfTable::setFilter(std::string_view text) {
    if (!d->open) return d->fail("the table is not open");
    std::string why;
    auto f =
        XbaseExpression::parse(text, d->fields, d->alias(), XbaseExpression::Use::Filter, &why);
    // The reason first; a long expression is cut.
    auto refused = [&](const std::string& reason) {
        constexpr size_t kShown = 60;
        const std::string shown =
            text.size() > kShown ? std::string(text.substr(0, kShown)) + "..." : std::string(text);
        return d->set(
            DbfStatus::failure(reason + " (filter " + shown + " on " + shownName(d->path) + ")"));
    };
    if (!f) return refused(why);
    // Tried once on the blank record, to refuse an expression that can be read but gives no logic
    // value. Until it is accepted the old filter stays, and the cursor does not move.
    const Value v = f->evaluate(Private::View(*d, d->blank.data(), d->count + 1), &why);
    if (!v.isLogic())
        return refused("the expression gives no logic value" +
                       (why.empty() ? std::string() : ": " + why));
    d->orders.filter = std::move(f);
    return d->set({});
}

void DbfTable::clearFilter() {
    d->orders.filter.reset();
}

// --- locks -----------------------------------------------------------------

DbfStatus DbfTable::rLock(uint32_t n) {
    if (!d->open) return d->fail("the table is not open");
    if (n == 0) {
        if (d->eof) return d->fail("there is no current record to lock");
        n = d->recno;
    }
    // The record is already covered, by exclusive use, the lock on the table or a lock taken
    // before. It is only noted, so that isLocked answers true.
    if (d->mode == OpenMode::Exclusive || d->fileLocked || d->locks.count(n)) {
        d->locks.insert(n);
        return d->set({});
    }
    if (d->mode == OpenMode::ReadOnly) return d->fail("a table opened read-only cannot be locked");
    if (!d->file.lock(FileHandle::Lock::Write, kRecordBase + n, 1))
        return d->locked("record " + std::to_string(n) + " is locked by another user");
    d->locks.insert(n);
    return d->set({});
}

DbfStatus DbfTable::fLock() {
    if (!d->open) return d->fail("the table is not open");
    if (d->mode == OpenMode::ReadOnly) return d->fail("a table opened read-only cannot be locked");
    // This range includes the byte of each record, so it is refused as long as another user has
    // one record locked. An exclusive opener only sets the flag.
    if (d->mode == OpenMode::Shared &&
        !d->file.lock(FileHandle::Lock::Write, kRecordBase, kAllRecords))
        return d->locked("the table is locked by another user");
    d->fileLocked = true;
    return d->set({});
}

DbfStatus DbfTable::unlock() {
    if (!d->open) return d->fail("the table is not open");
    // A change has to be written while the lock still keeps others away from the record.
    DbfStatus s = d->flush();
    // A change that could not be written keeps its lock, to be written later.
    if (d->dirty) return s;
    // Frees the whole range, and with it single record locks and the lock on the table alike. The
    // share byte lies outside, so the table stays open as before.
    if (d->mode == OpenMode::Shared) d->file.lock(FileHandle::Lock::None, kRecordBase, kAllRecords);
    d->locks.clear();
    d->fileLocked = false;
    return d->set(s);
}

bool DbfTable::isLocked(uint32_t n) const {
    return d->open && (d->fileLocked || d->locks.count(n) > 0);
}

DbfTable::DbfTable() : d(std::make_unique<Private>()) {}

DbfTable::~DbfTable() {
    // A failed write cannot be reported from here; a caller that has to know calls close itself
    // first.
    close();
}

}  // namespace zorv
