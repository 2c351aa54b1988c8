#include "platform/dbf/ntx_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <vector>

#include "platform/os/file_handle.h"
#include "platform/runtime/clock.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"

#undef emit  // Qt's keyword: a name here

namespace zorv {

namespace {

constexpr uint32_t kPage = 1024;
constexpr int kMaxKey = 250;
constexpr size_t kMaxLevels = 40;
constexpr size_t kCachePages = 512;
constexpr auto kLockWait = std::chrono::seconds(5);

uint16_t get16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t get32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
void put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
void put32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

bool knownSignature(uint16_t sig) {
    return sig == 6 || sig == 3;
}

int maxItemsFor(int keyLength) {
    return static_cast<int>((kPage - 4) / static_cast<uint32_t>(keyLength + 10)) - 1;
}

struct Item {
    uint32_t child = 0;
    uint32_t record = 0;
    std::string key;
};

// A decoded page: its items and the child right of the last one.
struct Page {
    std::vector<Item> items;
    uint32_t right = 0;
    bool leaf() const { return right == 0; }
};

void encodeHeader(uint8_t* h, const NtxIndex::Layout& l, uint16_t counter, uint32_t root,
                  uint32_t freePage) {
    std::memset(h, 0, kPage);
    const int maxItems = maxItemsFor(l.keyLength);
    put16(h, 6);
    put16(h + 2, counter);
    put32(h + 4, root);
    put32(h + 8, freePage);
    put16(h + 12, static_cast<uint32_t>(l.keyLength + 8));
    put16(h + 14, static_cast<uint32_t>(l.keyLength));
    put16(h + 16, static_cast<uint32_t>(l.decimals));
    put16(h + 18, static_cast<uint32_t>(maxItems));
    put16(h + 20, static_cast<uint32_t>(maxItems / 2));
    std::memcpy(h + 22, l.expression.data(), std::min<size_t>(l.expression.size(), 255));
    h[278] = l.unique ? 1 : 0;
}

// Writes items (with their children) and the right-hand child into a page.
void encodePage(uint8_t* p, int keyLength, int maxItems, const Item* items, size_t count,
                uint32_t right) {
    std::memset(p, 0, kPage);
    const size_t itemSize = static_cast<size_t>(keyLength) + 8;
    const size_t base = 2 + 2 * (static_cast<size_t>(maxItems) + 1);
    put16(p, static_cast<uint32_t>(count));
    for (size_t i = 0; i <= static_cast<size_t>(maxItems); ++i) {
        const size_t off = base + i * itemSize;
        put16(p + 2 + 2 * i, static_cast<uint32_t>(off));
        if (i < count) {
            put32(p + off, items[i].child);
            put32(p + off + 4, items[i].record);
            std::memcpy(p + off + 8, items[i].key.data(), static_cast<size_t>(keyLength));
        } else if (i == count) {
            put32(p + off, right);
        }
    }
}

// Takes a lock of a whole index file (the write lock by default), trying
// again in short slices (events run meanwhile) for up to five seconds.
bool lockWaiting(const FileHandle& f, FileHandle::Lock kind = FileHandle::Lock::Write) {
    const auto until = steadyNow() + kLockWait;
    for (;;) {
        if (f.lock(kind, 0, 0)) return true;
        if (steadyNow() >= until) return false;
        waitSlice(std::chrono::milliseconds(5));
    }
}

// A regular file that holds an index header.
bool indexFile(const FileHandle& f) {
    struct stat st {};
    uint8_t h[2];
    return ::fstat(f.descriptor(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= kPage &&
           f.readAt(0, h, sizeof h) == sizeof h && knownSignature(get16(h));
}

// Raises the change counter of an index file that a rebuild has replaced
// (its lock held), so that its openers read its header at their next look
// and find the new file at its path.
void tellRebuilt(const FileHandle& old) {
    uint8_t h[2];
    if (old.readAt(2, h, 2) != 2) return;
    put16(h, get16(h) + 1u);
    old.writeAt(2, h, 2);
}

}  // namespace

class NtxIndex::Private {
public:
    FileHandle file;
    OsPath path;
    Layout layout;
    bool writable = false;
    bool shared = false;
    int maxItems = 0;
    int half = 0;
    uint16_t counter = 0;
    uint32_t root = 0;
    uint32_t freePage = 0;
    int64_t fileSize = 0;
    std::unordered_map<uint32_t, Page> cache;
    // The path to the current entry: (page, index); in pages above the
    // last, the index of the child descended into.
    std::vector<std::pair<uint32_t, int>> stack;
    bool eof = true;
    bool bof = false;
    bool changed = false;  // set when the header showed another opener's change
    int runDepth = 0;
    bool runLooked = false;   // the header was looked at in the current run
    bool moveLooked = false;  // ... since the current move began
    bool stale = false;       // a page read in a run found the file changed since its look
    int reopened = 0;         // times a rebuilt file took the open one's place
    bool held = false;        // the write lock is kept over several changes (hold())
    dev_t fileDev = 0;        // the open file's identity
    ino_t fileIno = 0;
    bool watchPath = false;              // the look also asks whether another file is at the path
    FileHandle::ReadCount earlierReads;  // of the files open before

    DbfStatus fail(const std::string& what) const {
        return DbfStatus::failure(what + ": " + pathFromUtf8(path));
    }

    // The open file's identity, and whether a rebuild could replace it
    // without raising its counter: its maker may not write a file that
    // holds no write right (to us, or to anyone), and a read-only opener
    // has no other sign of it.
    void noteFile() {
        struct stat st {};
        if (::fstat(file.descriptor(), &st) != 0) st = {};
        fileDev = st.st_dev;
        fileIno = st.st_ino;
        watchPath = !writable && (os::access(path, W_OK) != 0 ||
                                  (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0);
    }

    // Another file is at `path`: a rebuild replaced the open one.
    bool replacedAtPath() const {
        struct stat atPath {};
        return os::stat(path, &atPath) == 0 &&
               (atPath.st_ino != fileIno || atPath.st_dev != fileDev);
    }

    // Opens the file now at `path` when a rebuild has put another there.
    DbfStatus followRebuild(bool& replaced) {
        replaced = false;
        if (!replacedAtPath()) return {};
        FileHandle rebuilt;
        if (!rebuilt.open(path, writable))
            return fail("rebuilt index not opened (" + std::string(strerror(errno)) + ")");
        earlierReads += file.readCount();
        file = std::move(rebuilt);
        noteFile();
        ++reopened;
        replaced = true;
        return {};
    }

    // Reads the header: on open (`check`) the layout; later the change
    // counter, root and free list, following a rebuilt file, which must keep
    // the layout.
    DbfStatus readHeader(bool check) {
        bool replaced = false;
        if (!check) {
            if (DbfStatus s = followRebuild(replaced); !s) return s;
        }
        uint8_t h[kPage];
        if (file.readAt(0, h, kPage) != kPage) return fail("index header unreadable");
        if (!knownSignature(get16(h))) return fail("not an NTX index (signature)");
        const int keyLength = get16(h + 14);
        const int itemSize = get16(h + 12);
        if (keyLength < 1 || keyLength > kMaxKey || itemSize != keyLength + 8)
            return fail("index key length out of range");
        const int maxItems = get16(h + 18);
        if (maxItems < 2 || maxItems > maxItemsFor(keyLength))
            return fail("index items per page out of range");
        fileSize = file.size();
        const uint32_t newRoot = get32(h + 4);
        if (!validPage(newRoot)) return fail("index root page outside the file");
        const uint16_t newCounter = get16(h + 2);
        moveLooked = true;
        if (!check && !replaced && newCounter == counter && newRoot == root) return {};
        changed = true;
        const char* e = reinterpret_cast<const char*>(h + 22);
        const std::string expression(e, strnlen(e, 256));
        if (check) {
            layout.keyLength = keyLength;
            layout.decimals = get16(h + 16);
            layout.expression = expression;
            layout.unique = h[278] != 0;
            this->maxItems = maxItems;
            half = get16(h + 20);
        } else if (keyLength != layout.keyLength || maxItems != this->maxItems ||
                   expression != layout.expression || (h[278] != 0) != layout.unique) {
            root = 0;  // no file has it: every later look reads the header and fails again
            return fail("index changed its layout");
        }
        counter = newCounter;
        root = newRoot;
        freePage = get32(h + 8);
        cache.clear();
        return {};
    }

    bool validPage(uint32_t off) const {
        return off >= kPage && off % kPage == 0 && static_cast<int64_t>(off) + kPage <= fileSize;
    }

    // Before a move, once per run, drops the cache when another opener changed
    // the file: it looks at the signature, change counter and root in one
    // small read; every change raises the counter, so the rest of the header
    // is read only when they moved. A change reads it whole (lockForChange).
    // A look is due: shared, and not yet made in the current run.
    bool lookDue() const { return shared && !(runDepth > 0 && runLooked); }

    // A rebuild of a read-only index cannot raise the old file's counter:
    // for such a file the look also asks whether another file is at the path.
    bool headerSame() const {
        uint8_t h[8];
        return file.readAt(0, h, sizeof h) == sizeof h && knownSignature(get16(h)) &&
               get16(h + 2) == counter && get32(h + 4) == root && !(watchPath && replacedAtPath());
    }

    DbfStatus refresh() {
        if (!lookDue()) return {};
        if (runDepth > 0) runLooked = true;
        moveLooked = true;
        if (headerSame()) return {};
        return readHeader(false);
    }

    // A move that must read a page from the file in a run whose look came
    // before the move looks again first: another opener may have split the
    // page since. A change found so marks the move stale (it starts again).
    DbfStatus lookBeforeRead() {
        if (!shared || runDepth == 0 || moveLooked) return {};
        if (!headerSame()) {
            stale = true;
            return fail("index changed by another user during the move");
        }
        moveLooked = true;
        return {};
    }

    // Runs a move that starts from the root, again after a stale look.
    template <class Move>
    DbfStatus restartable(Move fromRoot) {
        moveLooked = false;
        for (int tries = 0;; ++tries) {
            stale = false;
            DbfStatus s = fromRoot();
            if (!stale || tries == 2) return s;
            if (DbfStatus h = readHeader(false); !h) return h;
        }
    }

    // A failed move ends the walk.
    DbfStatus ended(DbfStatus s) {
        if (!s) {
            stack.clear();
            eof = true;
            bof = false;
        }
        return s;
    }

    DbfStatus page(uint32_t off, const Page*& out) {
        auto it = cache.find(off);
        if (it != cache.end()) {
            out = &it->second;
            return {};
        }
        if (!validPage(off)) return fail("index page offset outside the file");
        if (DbfStatus s = lookBeforeRead(); !s) return s;
        uint8_t p[kPage];
        if (file.readAt(off, p, kPage) != kPage) return fail("index page unreadable");
        const int count = get16(p);
        if (count > maxItems) return fail("index page holds too many items");
        const size_t itemSize = static_cast<size_t>(layout.keyLength) + 8;
        const size_t table = 2 + 2 * (static_cast<size_t>(count) + 1);
        Page pg;
        pg.items.resize(static_cast<size_t>(count));
        for (int i = 0; i <= count; ++i) {
            const size_t io = get16(p + 2 + 2 * i);
            if (io < table || io + (i < count ? itemSize : 4) > kPage)
                return fail("index item outside its page");
            const uint32_t child = get32(p + io);
            if (child == off) return fail("index page loop");
            if (child != 0 && !validPage(child)) return fail("index child page outside the file");
            if (i == count) {
                pg.right = child;
                break;
            }
            Item& it2 = pg.items[static_cast<size_t>(i)];
            it2.child = child;
            it2.record = get32(p + io + 4);
            it2.key.assign(reinterpret_cast<const char*>(p + io + 8),
                           static_cast<size_t>(layout.keyLength));
        }
        // A page is a leaf (no children) or an inner page (all children, and
        // a key between each two).
        for (const Item& it2 : pg.items)
            if ((it2.child == 0) != pg.leaf()) return fail("index page mixes leaf and inner items");
        if (!pg.leaf() && pg.items.empty()) return fail("index inner page without keys");
        if (cache.size() >= kCachePages) cache.clear();
        out = &cache.emplace(off, std::move(pg)).first->second;
        return {};
    }

    uint32_t childAt(const Page& pg, int i) const {
        return i < static_cast<int>(pg.items.size()) ? pg.items[static_cast<size_t>(i)].child
                                                     : pg.right;
    }

    DbfStatus push(uint32_t off, int i) {
        if (stack.size() >= kMaxLevels) return fail("index tree too deep (a loop)");
        for (const auto& s : stack)
            if (s.first == off) return fail("index page loop");
        stack.emplace_back(off, i);
        return {};
    }

    // Descends from the stack's top child to the leftmost or rightmost entry.
    DbfStatus descend(uint32_t off, bool leftmost) {
        for (;;) {
            const Page* pg = nullptr;
            if (DbfStatus s = page(off, pg); !s) return s;
            const int n = static_cast<int>(pg->items.size());
            const int i = leftmost ? 0 : (pg->leaf() ? n - 1 : n);
            if (DbfStatus s = push(off, i); !s) return s;
            if (pg->leaf()) {
                if (n == 0) return {};  // empty (only the root may be)
                return {};
            }
            off = childAt(*pg, i);
        }
    }

    bool atEntry() {
        if (stack.empty()) return false;
        const Page* pg = nullptr;
        if (!page(stack.back().first, pg)) return false;
        return stack.back().second >= 0 && stack.back().second < static_cast<int>(pg->items.size());
    }

    DbfStatus edge(bool top) {
        stack.clear();
        bof = false;
        eof = true;
        if (DbfStatus s = refresh(); !s) return s;
        if (DbfStatus s = descend(root, top); !s) {
            stack.clear();
            return s;
        }
        if (!atEntry()) {
            // An inner page's right-hand walk ends at its last key.
            if (!top && !stack.empty()) {
                const Page* pg = nullptr;
                if (DbfStatus s = page(stack.back().first, pg); !s) return s;
                if (!pg->items.empty()) {
                    stack.back().second = static_cast<int>(pg->items.size()) - 1;
                    eof = false;
                    return {};
                }
            }
            stack.clear();
            return {};
        }
        eof = false;
        return {};
    }

    DbfStatus step(bool forward) {
        if (eof || stack.empty()) return {};
        const Page* pg = nullptr;
        if (DbfStatus s = page(stack.back().first, pg); !s) return s;
        if (forward) {
            if (!pg->leaf()) {
                // The entry's right-hand subtree comes next.
                const int i = stack.back().second + 1;
                stack.back().second = i;
                if (DbfStatus s = descend(childAt(*pg, i), true); !s) return s;
                if (atEntry()) return {};
            } else if (++stack.back().second < static_cast<int>(pg->items.size())) {
                return {};
            }
            // Up until a page has an entry right of the child we came from.
            while (!stack.empty()) {
                stack.pop_back();
                if (stack.empty()) break;
                const Page* up = nullptr;
                if (DbfStatus s = page(stack.back().first, up); !s) return s;
                if (stack.back().second < static_cast<int>(up->items.size())) return {};
            }
            eof = true;
            return {};
        }
        const auto saved = stack;
        if (!pg->leaf()) {
            const int i = stack.back().second;
            if (DbfStatus s = descend(childAt(*pg, i), false); !s) return s;
            if (DbfStatus s = settleRight(); !s) return s;
            if (atEntry()) return {};
        } else if (--stack.back().second >= 0) {
            return {};
        }
        while (!stack.empty()) {
            stack.pop_back();
            if (stack.empty()) break;
            if (--stack.back().second >= 0) return {};
        }
        stack = saved;
        bof = true;
        return {};
    }

    // After a rightmost descent the top is a leaf's last entry already;
    // kept apart for clarity of step().
    DbfStatus settleRight() { return {}; }

    static int comparePrefix(const std::string& key, std::string_view prefix) {
        const size_t n = std::min(key.size(), prefix.size());
        int c = std::memcmp(key.data(), prefix.data(), n);
        if (c != 0) return c;
        return key.size() < prefix.size() ? -1 : 0;
    }

    // Positions at the first entry whose key is not below `prefix`.
    DbfStatus lowerBound(std::string_view prefix) {
        stack.clear();
        bof = false;
        eof = true;
        if (DbfStatus s = refresh(); !s) return s;
        std::vector<std::pair<uint32_t, int>> best;
        uint32_t off = root;
        for (;;) {
            const Page* pg = nullptr;
            if (DbfStatus s = page(off, pg); !s) return s;
            const int n = static_cast<int>(pg->items.size());
            int i = 0;
            while (i < n && comparePrefix(pg->items[static_cast<size_t>(i)].key, prefix) < 0) ++i;
            if (DbfStatus s = push(off, i); !s) return s;
            if (i < n) best = stack;
            if (pg->leaf()) break;
            off = childAt(*pg, i);
        }
        stack = best;
        eof = stack.empty();
        return {};
    }

    // Locks the file for a change and reads its header afresh; a rebuilt
    // file found there is locked in its turn (the lock held the old one).
    DbfStatus lockForChange() {
        if (!shared || held) return {};
        for (int tries = 0; tries < 3; ++tries) {
            if (DbfStatus s = lock(true); !s) return s;
            const int before = reopened;
            DbfStatus s = readHeader(false);
            if (!s) lock(false);
            if (!s || reopened == before) return s;
        }
        return fail("index rebuilt again and again");
    }

    DbfStatus lock(bool on) {
        if (!shared) return {};
        if (!on) {
            if (!held) file.lock(FileHandle::Lock::None, 0, 0);
            return {};
        }
        if (lockWaiting(file)) return {};
        return DbfStatus::lockConflict("index locked by another user: " + pathFromUtf8(path));
    }

    DbfStatus writePage(uint32_t off, Page pg) {
        uint8_t p[kPage];
        encodePage(p, layout.keyLength, maxItems, pg.items.data(), pg.items.size(), pg.right);
        if (!file.writeAt(off, p, kPage)) return fail("index page not written");
        if (static_cast<int64_t>(off) + kPage > fileSize)
            fileSize = static_cast<int64_t>(off) + kPage;
        if (cache.size() >= kCachePages) cache.clear();
        cache[off] = std::move(pg);
        return {};
    }

    // A page from the free list, or a new one at the end of the file. A free
    // page holds no items and the next free page where a page's first child
    // is; one that does not look so (the list was damaged after the open)
    // ends the list rather than be written over.
    uint32_t newPage() {
        if (freePage != 0 && validPage(freePage) && freePage != root) {
            uint8_t b[8];
            const uint32_t off = freePage;
            if (file.readAt(off, b, 8) == 8 && get16(b) == 0) {
                freePage = get32(b + 4);
                if (freePage != 0 && !validPage(freePage)) freePage = 0;
                return off;
            }
        }
        freePage = 0;
        // A file that ends part-way through a page gets its new pages at
        // whole pages after its end.
        return static_cast<uint32_t>((fileSize + kPage - 1) / kPage * kPage);
    }

    DbfStatus writeHeader() {
        ++counter;
        uint8_t h[kPage];
        encodeHeader(h, layout, counter, root, freePage);
        if (!file.writeAt(0, h, kPage)) return fail("index header not written");
        return {};
    }

    // Finds key+record; the stack then holds its path.
    DbfStatus locate(std::string_view key, uint32_t record, bool& found) {
        found = false;
        if (DbfStatus s = lowerBound(key); !s) return s;
        while (!eof) {
            const Page* pg = nullptr;
            if (DbfStatus s = page(stack.back().first, pg); !s) return s;
            if (stack.back().second >= static_cast<int>(pg->items.size()))
                return fail("index page changed under the cursor");
            const Item& it = pg->items[static_cast<size_t>(stack.back().second)];
            if (it.key != key) return {};
            if (it.record == record) {
                found = true;
                return {};
            }
            if (DbfStatus s = step(true); !s) return s;
        }
        return {};
    }

    // Moves to the entry of this key and record; not found: EOF.
    bool findEntry(std::string_view key, uint32_t record, DbfStatus& s) {
        bool found = false;
        s = locate(key, record, found);
        if (!found) {
            stack.clear();
            eof = true;
        }
        return found;
    }

    // Checks the tree from the header just read: every page reached once,
    // at one depth; the free list outside it.
    DbfStatus checkTree() {
        // Walk the whole tree once: every page reached once, at one depth.
        std::vector<std::pair<uint32_t, size_t>> todo{{root, 0}};
        std::vector<bool> seen(static_cast<size_t>(fileSize / kPage) + 1);
        size_t leafDepth = SIZE_MAX;
        while (!todo.empty()) {
            auto [off, depth] = todo.back();
            todo.pop_back();
            if (seen[off / kPage]) return fail("index page reached twice (a loop)");
            seen[off / kPage] = true;
            const Page* pg = nullptr;
            DbfStatus s = page(off, pg);
            if (s && depth >= kMaxLevels) s = fail("index tree too deep");
            if (s && pg->leaf() && leafDepth != SIZE_MAX && leafDepth != depth)
                s = fail("index leaves at unequal depths");
            if (s && pg->items.empty() && off != root) s = fail("index page without items");
            if (!s) return s;
            if (pg->leaf()) {
                leafDepth = depth;
                continue;
            }
            for (size_t i = 0; i <= pg->items.size(); ++i)
                todo.emplace_back(childAt(*pg, static_cast<int>(i)), depth + 1);
        }
        // The free list: pages outside the tree, each once, else a split would
        // write over a live page.
        std::vector<bool> listed(seen.size());
        for (uint32_t off = freePage; off != 0;) {
            DbfStatus s;
            uint8_t b[4];
            if (!validPage(off))
                s = fail("index free page outside the file");
            else if (seen[off / kPage])
                s = fail("index free page is a page of the tree");
            else if (listed[off / kPage])
                s = fail("index free page listed twice (a loop)");
            else if (file.readAt(off + 4, b, 4) != 4)
                s = fail("index free page unreadable");
            if (!s) return s;
            listed[off / kPage] = true;
            off = get32(b);
        }
        return {};
    }

    DbfStatus goToPosition(double fraction);

    // The cursor's entry; empty and 0 when there is none.
    const Item* entry() {
        const Page* pg = nullptr;
        if (eof || stack.empty() || !page(stack.back().first, pg)) return nullptr;
        const int i = stack.back().second;
        return i >= 0 && i < static_cast<int>(pg->items.size()) ? &pg->items[size_t(i)] : nullptr;
    }

    // The cursor steps on from its place in the tree. In shared mode, when the
    // run's look is due or a page read found the file changed, it first finds
    // its entry again after another opener's change.
    DbfStatus move(bool forward) {
        const Item* at = entry();
        const std::string k = at ? at->key : std::string();
        const uint32_t r = at ? at->record : 0;
        moveLooked = false;
        bool look = lookDue();
        for (int tries = 0;; ++tries) {
            if (look) {
                changed = false;
                DbfStatus s = tries ? readHeader(false) : refresh();
                if (!s) return ended(s);
                if (changed && !findEntry(k, r, s)) {
                    // The entry went: go on from the first key after it.
                    if (s) s = lowerBound(k);
                    if (forward) {
                        for (const Item* e = entry(); s && e && e->key == k && e->record <= r;
                             e = entry())
                            s = step(true);
                        return ended(s);
                    }
                    if (!s) return ended(s);
                    if (eof) return restartable([&] { return edge(false); });
                }
            }
            stale = false;
            DbfStatus s = step(forward);
            if (!stale || tries == 2) return ended(s);
            look = true;
        }
    }

    DbfStatus insert(const std::string& key, uint32_t record) {
        // Descend to the leaf, right of equal keys.
        std::vector<std::pair<uint32_t, int>> path;
        uint32_t off = root;
        for (;;) {
            const Page* pg = nullptr;
            if (DbfStatus s = page(off, pg); !s) return s;
            const int n = static_cast<int>(pg->items.size());
            int i = 0;
            while (i < n && pg->items[static_cast<size_t>(i)].key <= key) ++i;
            if (path.size() >= kMaxLevels) return fail("index tree too deep (a loop)");
            path.emplace_back(off, i);
            if (pg->leaf()) break;
            off = childAt(*pg, i);
        }
        Item up{0, record, key};
        for (size_t level = path.size(); level-- > 0;) {
            const auto [poff, i] = path[level];
            const Page* pg = nullptr;
            if (DbfStatus s = page(poff, pg); !s) return s;
            Page cp = *pg;
            cp.items.insert(cp.items.begin() + i, up);
            if (static_cast<int>(cp.items.size()) <= maxItems)
                return writePage(poff, std::move(cp));
            // Split: the left half moves to a new page, the middle item goes up.
            const size_t mid = cp.items.size() / 2;
            Page left;
            left.items.assign(cp.items.begin(), cp.items.begin() + static_cast<long>(mid));
            left.right = cp.items[mid].child;
            Item middle = cp.items[mid];
            Page right;
            right.items.assign(cp.items.begin() + static_cast<long>(mid) + 1, cp.items.end());
            right.right = cp.right;
            const uint32_t leftOff = newPage();
            if (DbfStatus s = writePage(leftOff, std::move(left)); !s) return s;
            if (DbfStatus s = writePage(poff, std::move(right)); !s) return s;
            middle.child = leftOff;
            up = middle;
            if (level == 0) {
                Page newRoot;
                newRoot.items.push_back(up);
                newRoot.right = poff;
                const uint32_t rootOff = newPage();
                if (DbfStatus s = writePage(rootOff, std::move(newRoot)); !s) return s;
                root = rootOff;
            }
        }
        return {};
    }

    DbfStatus freeIt(uint32_t off) {
        uint8_t p[kPage] = {};
        put32(p + 4, freePage);
        if (!file.writeAt(off, p, kPage)) return fail("index page not written");
        cache.erase(off);
        freePage = off;
        return {};
    }

    // Mends a page left with too few items, at path[level], by merging with
    // or borrowing from a neighbour through the parent.
    DbfStatus rebalance(std::vector<std::pair<uint32_t, int>> path, size_t level) {
        while (level > 0) {
            const uint32_t off = path[level].first;
            const Page* pg = nullptr;
            if (DbfStatus s = page(off, pg); !s) return s;
            if (static_cast<int>(pg->items.size()) >= std::max(1, half)) return {};
            const uint32_t poff = path[level - 1].first;
            const Page* pp = nullptr;
            if (DbfStatus s = page(poff, pp); !s) return s;
            Page parent = *pp;
            const int ci = path[level - 1].second;  // child index of this page
            if (parent.items.empty() || ci < 0 || ci > static_cast<int>(parent.items.size()) ||
                childAt(parent, ci) != off)
                return fail("index inner page without keys");
            const int sepIndex = ci < static_cast<int>(parent.items.size()) ? ci : ci - 1;
            const uint32_t lOff = childAt(parent, sepIndex);
            const uint32_t rOff = childAt(parent, sepIndex + 1);
            const Page* lp = nullptr;
            if (DbfStatus s = page(lOff, lp); !s) return s;
            Page l = *lp;
            const Page* rp = nullptr;
            if (DbfStatus s = page(rOff, rp); !s) return s;
            Page r = *rp;
            std::vector<Item> all = std::move(l.items);
            Item sep = parent.items[static_cast<size_t>(sepIndex)];
            sep.child = l.right;
            all.push_back(sep);
            all.insert(all.end(), r.items.begin(), r.items.end());
            if (static_cast<int>(all.size()) <= maxItems) {
                Page merged;
                merged.items = std::move(all);
                merged.right = r.right;
                if (DbfStatus s = writePage(lOff, std::move(merged)); !s) return s;
                parent.items.erase(parent.items.begin() + sepIndex);
                if (sepIndex < static_cast<int>(parent.items.size()))
                    parent.items[static_cast<size_t>(sepIndex)].child = lOff;
                else
                    parent.right = lOff;
                if (DbfStatus s = freeIt(rOff); !s) return s;
                if (level - 1 == 0 && parent.items.empty()) {
                    if (DbfStatus s = freeIt(poff); !s) return s;
                    root = lOff;
                    return {};
                }
                if (DbfStatus s = writePage(poff, std::move(parent)); !s) return s;
                --level;
                continue;
            }
            const size_t mid = all.size() / 2;
            Page nl, nr;
            nl.items.assign(all.begin(), all.begin() + static_cast<long>(mid));
            nl.right = all[mid].child;
            nr.items.assign(all.begin() + static_cast<long>(mid) + 1, all.end());
            nr.right = r.right;
            Item newSep = all[mid];
            newSep.child = lOff;
            parent.items[static_cast<size_t>(sepIndex)] = newSep;
            if (DbfStatus s = writePage(lOff, std::move(nl)); !s) return s;
            if (DbfStatus s = writePage(rOff, std::move(nr)); !s) return s;
            return writePage(poff, std::move(parent));
        }
        return {};
    }

    DbfStatus remove(const std::string& key, uint32_t record, bool& found) {
        found = false;
        if (DbfStatus s = locate(key, record, found); !s) return s;
        if (!found) return {};
        auto path = stack;
        const Page* pg = nullptr;
        if (DbfStatus s = page(path.back().first, pg); !s) return s;
        Page cp = *pg;
        const int i = path.back().second;
        if (i < 0 || i >= static_cast<int>(cp.items.size()))
            return fail("index page changed under the cursor");
        if (cp.leaf()) {
            cp.items.erase(cp.items.begin() + i);
            if (DbfStatus s = writePage(path.back().first, std::move(cp)); !s) return s;
            return rebalance(path, path.size() - 1);
        }
        // An inner entry takes the place of its predecessor, the last entry
        // of the leaf at the right end of its left subtree.
        stack = path;
        if (DbfStatus s = descend(childAt(cp, i), false); !s) return s;
        const uint32_t leafOff = stack.back().first;
        const Page* lp = nullptr;
        if (DbfStatus s = page(leafOff, lp); !s) return s;
        Page leaf = *lp;
        if (leaf.items.empty()) return fail("index page empty");
        Item pred = leaf.items.back();
        leaf.items.pop_back();
        pred.child = cp.items[static_cast<size_t>(i)].child;
        cp.items[static_cast<size_t>(i)] = pred;
        if (DbfStatus s = writePage(path.back().first, std::move(cp)); !s) return s;
        if (DbfStatus s = writePage(leafOff, std::move(leaf)); !s) return s;
        const auto leafPath = stack;
        return rebalance(leafPath, leafPath.size() - 1);
    }
};

NtxIndex::NtxIndex() : d(std::make_unique<Private>()) {}
NtxIndex::~NtxIndex() = default;

DbfStatus NtxIndex::create(const OsPath& path, const Layout& layout,
                           const std::function<bool(std::string& key, uint32_t& record)>& next) {
    if (layout.keyLength < 1 || layout.keyLength > kMaxKey)
        return DbfStatus::failure("index key length " + std::to_string(layout.keyLength) +
                                  " out of range: " + pathFromUtf8(path));
    if (layout.expression.empty() || layout.expression.size() > 255)
        return DbfStatus::failure("index key expression empty or too long: " + pathFromUtf8(path));
    // The file it replaces stays locked from before the first key until its
    // openers are told: their changes wait, and then go to the new file.
    FileHandle old;
    if (old.open(path, true) && indexFile(old)) {
        if (!lockWaiting(old))
            return DbfStatus::lockConflict("index locked by another user; not rebuilt: " +
                                           pathFromUtf8(path));
    } else {
        old.close();
    }
    const size_t kl = static_cast<size_t>(layout.keyLength);
    const size_t rowSize = kl + 4;
    // Keys with their record number (big-endian, so one compare orders both).
    std::string rows;
    std::string key;
    uint32_t record = 0;
    while (next(key, record)) {
        key.resize(kl, ' ');
        rows.append(key);
        for (int s = 24; s >= 0; s -= 8) rows.push_back(static_cast<char>((record >> s) & 0xFF));
    }
    const size_t n = rows.size() / rowSize;
    const char* base = rows.data();
    // Sorted on the first 8 bytes of each row as one number, held beside the
    // row number; only rows that agree there are compared further.
    struct SortRow {
        uint64_t head;
        uint32_t row;
    };
    const size_t headBytes = std::min<size_t>(8, rowSize);
    std::vector<SortRow> sorted(n);
    for (size_t i = 0; i < n; ++i) {
        const char* p = base + i * rowSize;
        uint64_t h = 0;
        for (size_t b = 0; b < 8; ++b)
            h = (h << 8) | (b < headBytes ? static_cast<uint8_t>(p[b]) : 0u);
        sorted[i] = {h, static_cast<uint32_t>(i)};
    }
    std::sort(sorted.begin(), sorted.end(), [&](const SortRow& a, const SortRow& b) {
        if (a.head != b.head) return a.head < b.head;
        return std::memcmp(base + size_t(a.row) * rowSize + headBytes,
                           base + size_t(b.row) * rowSize + headBytes, rowSize - headBytes) < 0;
    });
    if (layout.unique) {
        auto last =
            std::unique(sorted.begin(), sorted.end(), [&](const SortRow& a, const SortRow& b) {
                return std::memcmp(base + size_t(a.row) * rowSize, base + size_t(b.row) * rowSize,
                                   kl) == 0;
            });
        sorted.erase(last, sorted.end());
    }
    auto itemOf = [&](uint32_t row) {
        Item it;
        const char* p = base + static_cast<size_t>(row) * rowSize;
        it.key.assign(p, kl);
        const auto* r = reinterpret_cast<const uint8_t*>(p + kl);
        it.record = (static_cast<uint32_t>(r[0]) << 24) | (static_cast<uint32_t>(r[1]) << 16) |
                    (static_cast<uint32_t>(r[2]) << 8) | r[3];
        return it;
    };

    // Written beside the target and renamed at the end: a failed build leaves no file.
    OsPath tmp = path + pathToUtf8(".XXXXXX");
    const int fd = os::mkstemp(tmp);
    if (fd < 0)
        return DbfStatus::failure("index not created (" + std::string(strerror(errno)) +
                                  "): " + pathFromUtf8(path));
    ::close(fd);
    FileHandle f;
    auto failed = [&](const std::string& why) {
        f.close();
        os::unlink(tmp);
        return DbfStatus::failure(why + ": " + pathFromUtf8(path));
    };
    if (!f.open(tmp, true)) return failed("index not created");
    ::fchmod(f.descriptor(), 0644);
    const int maxItems = maxItemsFor(layout.keyLength);
    uint32_t nextOff = kPage;
    std::vector<uint8_t> buf;
    auto flush = [&]() {
        if (buf.empty()) return true;
        const bool ok =
            f.writeAt(nextOff - static_cast<uint32_t>(buf.size()), buf.data(), buf.size());
        buf.clear();
        return ok;
    };
    auto emit = [&](const std::vector<Item>& items, uint32_t right) {
        const size_t at = buf.size();
        buf.resize(at + kPage);
        encodePage(buf.data() + at, layout.keyLength, maxItems, items.data(), items.size(), right);
        const uint32_t off = nextOff;
        nextOff += kPage;
        if (buf.size() >= 256 * kPage && !flush()) return 0u;
        return off;
    };

    // Bottom up: each level's pages are separated by items that form the next level.
    std::vector<Item> level;
    std::vector<uint32_t> children;  // pages below `level`'s items (size + 1), empty for leaves
    bool fromRows = true;
    uint32_t rootOff = 0;
    for (;;) {
        const size_t count = fromRows ? sorted.size() : level.size();
        auto at = [&](size_t i) {
            if (!fromRows) return level[i];
            // The rows are read in key order, all over memory: ask for them early.
            if (i + 16 < sorted.size())
                __builtin_prefetch(base + size_t(sorted[i + 16].row) * rowSize);
            return itemOf(sorted[i].row);
        };
        if (count <= static_cast<size_t>(maxItems)) {
            std::vector<Item> items;
            for (size_t i = 0; i < count; ++i) {
                items.push_back(at(i));
                if (!children.empty()) items.back().child = children[i];
            }
            rootOff = emit(items, children.empty() ? 0 : children[count]);
            if (rootOff == 0) return failed("index not written");
            break;
        }
        const size_t cap = static_cast<size_t>(maxItems);
        const size_t pages = (count + 1 + cap) / (cap + 1);
        const size_t inPages = count - (pages - 1);
        std::vector<Item> nextLevel;
        std::vector<uint32_t> nextChildren;
        size_t pos = 0;
        for (size_t p = 0; p < pages; ++p) {
            const size_t take = inPages / pages + (p < inPages % pages ? 1 : 0);
            std::vector<Item> items;
            for (size_t i = 0; i < take; ++i, ++pos) {
                items.push_back(at(pos));
                if (!children.empty()) items.back().child = children[pos];
            }
            const uint32_t right = children.empty() ? 0 : children[pos];
            const uint32_t off = emit(items, right);
            if (off == 0) return failed("index not written");
            nextChildren.push_back(off);
            if (p + 1 < pages) {
                nextLevel.push_back(at(pos));
                if (!children.empty()) {
                    // The separator's own child moved into this page's right-hand child.
                }
                ++pos;
            }
        }
        level = std::move(nextLevel);
        children = std::move(nextChildren);
        fromRows = false;
    }
    if (!flush()) return failed("index not written");
    uint8_t h[kPage];
    encodeHeader(h, layout, 1, rootOff, 0);
    if (!f.writeAt(0, h, kPage)) return failed("index not written");
    f.close();
    if (os::rename(tmp, path) != 0)
        return failed("index not created (" + std::string(strerror(errno)) + ")");
    if (old.isOpen()) tellRebuilt(old);
    return {};
}

DbfStatus NtxIndex::open(const OsPath& path, bool writable, bool shared) {
    close();
    d->path = path;
    if (!d->file.open(path, writable))
        return d->fail("index not opened (" + std::string(strerror(errno)) + ")");
    d->writable = writable;
    d->shared = shared;
    d->noteFile();
    // Another opener's change during the check would show it pages of two
    // states: it runs under a read lock, which changes wait for. A change
    // under way is waited for when a check without the lock failed; a lock
    // not had in the wait (a rebuild keeps the file as it is while it runs)
    // leaves checks without it, of which the last one counts.
    DbfStatus s;
    for (int tries = 0; tries < 3; ++tries) {
        bool locked = !shared || d->file.lock(FileHandle::Lock::Read, 0, 0);
        if (!locked && tries > 0) locked = lockWaiting(d->file, FileHandle::Lock::Read);
        s = d->readHeader(true);
        if (s) s = d->checkTree();
        if (shared && locked) d->file.lock(FileHandle::Lock::None, 0, 0);
        if (s || locked) break;
    }
    if (!s) {
        close();
        return s;
    }
    d->cache.clear();
    return first();
}

void NtxIndex::close() {
    d->held = false;
    d->file.close();
    d->cache.clear();
    d->stack.clear();
    d->eof = true;
    d->bof = false;
}

bool NtxIndex::isOpen() const {
    return d->file.isOpen();
}
const OsPath& NtxIndex::path() const {
    return d->path;
}
const NtxIndex::Layout& NtxIndex::layout() const {
    return d->layout;
}

DbfStatus NtxIndex::first() {
    return d->restartable([&] { return d->edge(true); });
}
DbfStatus NtxIndex::last() {
    return d->restartable([&] { return d->edge(false); });
}
DbfStatus NtxIndex::next() {
    if (d->eof || d->stack.empty()) return {};
    return d->move(true);
}

DbfStatus NtxIndex::prev() {
    d->bof = false;
    if (d->eof || d->stack.empty()) return last();
    return d->move(false);
}

bool NtxIndex::seek(std::string_view prefix, DbfStatus* status) {
    DbfStatus s = d->restartable([&] { return d->lowerBound(prefix); });
    if (status) *status = s;
    if (!s || d->eof) return false;
    return Private::comparePrefix(key(), prefix) == 0;
}

bool NtxIndex::find(std::string_view k, uint32_t record, DbfStatus* status) {
    bool found = false;
    const std::string fitted = fitKey(k);
    DbfStatus s = d->restartable([&] {
        DbfStatus st;
        found = d->findEntry(fitted, record, st);
        return st;
    });
    if (status) *status = s;
    return found;
}

bool NtxIndex::eof() const {
    return d->eof;
}
bool NtxIndex::bof() const {
    return d->bof;
}

std::string NtxIndex::key() const {
    if (d->eof || d->stack.empty()) return {};
    const Page* pg = nullptr;
    if (!d->page(d->stack.back().first, pg)) return {};
    const int i = d->stack.back().second;
    if (i < 0 || i >= static_cast<int>(pg->items.size())) return {};
    return pg->items[static_cast<size_t>(i)].key;
}

uint32_t NtxIndex::record() const {
    if (d->eof || d->stack.empty()) return 0;
    const Page* pg = nullptr;
    if (!d->page(d->stack.back().first, pg)) return 0;
    const int i = d->stack.back().second;
    if (i < 0 || i >= static_cast<int>(pg->items.size())) return 0;
    return pg->items[static_cast<size_t>(i)].record;
}

std::string NtxIndex::fitKey(std::string_view k) const {
    std::string r(k.substr(0, static_cast<size_t>(d->layout.keyLength)));
    r.resize(static_cast<size_t>(d->layout.keyLength), ' ');
    return r;
}

void NtxIndex::beginRun() {
    if (d->runDepth++ == 0) d->runLooked = false;
}

void NtxIndex::endRun() {
    if (d->runDepth > 0) --d->runDepth;
}

// Each page splits its share of the index evenly among its children, an
// entry standing at the end of the child left of it.
double NtxIndex::position() const {
    if (d->eof || d->stack.empty()) return 1.0;
    double at = 0;
    double width = 1;
    for (size_t level = 0; level < d->stack.size(); ++level) {
        const Page* pg = nullptr;
        if (!d->page(d->stack[level].first, pg)) break;
        const double n = static_cast<double>(pg->items.size());
        const int i = d->stack[level].second;
        if (level + 1 < d->stack.size()) {
            at += width * i / (n + 1);
            width /= n + 1;
        } else if (pg->leaf()) {
            at += n > 0 ? width * i / n : 0;
        } else {
            at += width * (i + 1) / (n + 1);
        }
    }
    return std::clamp(at, 0.0, 1.0);
}

DbfStatus NtxIndex::goToPosition(double fraction) {
    return d->restartable([&] { return d->goToPosition(fraction); });
}

DbfStatus NtxIndex::Private::goToPosition(double fraction) {
    stack.clear();
    bof = false;
    eof = true;
    if (DbfStatus s = refresh(); !s) return s;
    double f = std::clamp(fraction, 0.0, 1.0);
    uint32_t off = root;
    for (;;) {
        const Page* pg = nullptr;
        DbfStatus s = page(off, pg);
        const int n = s ? static_cast<int>(pg->items.size()) : 0;
        if (s && pg->leaf() && n == 0) {
            stack.clear();
            return {};
        }
        const int i = !s           ? 0
                      : pg->leaf() ? std::min(n - 1, static_cast<int>(f * n))
                                   : std::min(n, static_cast<int>(f * (n + 1)));
        if (s) s = push(off, i);
        if (!s) {
            stack.clear();
            return s;
        }
        if (pg->leaf()) {
            eof = false;
            return {};
        }
        f = std::clamp(f * (n + 1) - i, 0.0, 1.0);
        off = childAt(*pg, i);
    }
}

bool NtxIndex::findRecord(uint32_t record, DbfStatus* status) {
    DbfStatus s = first();
    while (s && !eof() && this->record() != record) s = next();
    if (status) *status = s;
    return s && !eof();
}

bool NtxIndex::whileSettled(const std::function<bool()>& check) {
    if (!d->shared) return check();
    if (!d->file.lock(FileHandle::Lock::Read, 0, 0)) return false;
    const bool answer = d->headerSame() && check();
    d->file.lock(FileHandle::Lock::None, 0, 0);
    return answer;
}

DbfStatus NtxIndex::hold() {
    if (!d->writable) return d->fail("index opened read-only");
    DbfStatus s = d->lockForChange();
    if (s) d->held = true;
    // The look under the lock may have found another opener's change: the
    // cursor is found again, as after a change of its own.
    d->stack.clear();
    d->eof = true;
    return s;
}

void NtxIndex::release() {
    if (!d->held) return;
    d->held = false;
    d->lock(false);
}

FileHandle::ReadCount NtxIndex::readCount() const {
    FileHandle::ReadCount r = d->earlierReads;
    r += d->file.readCount();
    return r;
}

DbfStatus NtxIndex::insert(std::string_view k, uint32_t record) {
    if (!d->writable) return d->fail("index opened read-only");
    DbfStatus s = d->lockForChange();
    if (!s) return s;
    const std::string key = fitKey(k);
    // An entry is held once: a change that a rebuild's scan already saw
    // finds its entry in the new file.
    bool present = false;
    if (!d->layout.unique) s = d->locate(key, record, present);
    if (s && present) {
        d->stack.clear();
        d->eof = true;
        d->lock(false);
        return {};
    }
    if (s && d->layout.unique) {
        // One entry per key, on the lowest record that has it.
        const bool exists = seek(key, &s) && this->key() == key;
        const uint32_t holder = exists ? this->record() : 0;
        if (s && exists && holder <= record) {
            d->lock(false);
            return {};
        }
        bool removed = false;
        if (s && exists) s = d->remove(key, holder, removed);
    }
    if (s) s = d->insert(key, record);
    if (s) s = d->writeHeader();
    d->stack.clear();
    d->eof = true;
    d->lock(false);
    return s;
}

DbfStatus NtxIndex::remove(std::string_view k, uint32_t record, bool* removed) {
    if (removed) *removed = false;
    if (!d->writable) return d->fail("index opened read-only");
    DbfStatus s = d->lockForChange();
    if (!s) return s;
    bool found = false;
    if (s) s = d->remove(fitKey(k), record, found);
    if (s && removed) *removed = found;
    if (s) s = d->writeHeader();
    d->stack.clear();
    d->eof = true;
    d->lock(false);
    return s;
}

DbfStatus NtxIndex::clear() {
    if (!d->writable) return d->fail("index opened read-only");
    DbfStatus s = d->lockForChange();
    if (!s) return s;
    if (s && !d->file.truncate(2 * kPage)) s = d->fail("index not emptied");
    if (s) {
        d->cache.clear();
        d->fileSize = 2 * kPage;
        d->root = kPage;
        d->freePage = 0;
        s = d->writePage(kPage, Page{});
    }
    if (s) s = d->writeHeader();
    d->stack.clear();
    d->eof = true;
    d->lock(false);
    return s;
}

}  // namespace zorv
