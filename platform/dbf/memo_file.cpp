/*
 * Reads and appends memo texts in a file of equal-sized blocks, where a text is known by the
 * number of its first block. open() must come first: it sets the kind, which decides byte order
 * and text framing, and the block size, from which block positions are computed. FoxPro numbers
 * are big-endian, dBASE ones little-endian. append() takes a lock, places the text at the end of
 * the file or beyond, then moves the next-free number in the first four header bytes; existing
 * blocks are not reused until zap() empties the file.
 */
#include "platform/dbf/memo_file.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/runtime/byte_order.h"
#include "platform/runtime/cp1252.h"

namespace zorv {

namespace {

constexpr uint32_t kHeaderBytes = 512;
// Lock byte that serialises appends of several openers; far beyond the data.
constexpr int64_t kAppendLockByte = int64_t(1) << 40;

}  // namespace

DbfStatus MemoFile::create(const OsPath& path) {
    FileHandle f;
    if (!f.create(path, true))
        return DbfStatus::failure("Cannot create memo file " + pathFromUtf8(path) + ": " +
                                  std::strerror(errno));
    unsigned char header[kHeaderBytes] = {};
    // The next free block is 1, the one right after the 512-byte header.
    writeLe32(header, 1);
    header[16] = 0x03;
    if (!f.writeAt(0, header, sizeof header))
        return DbfStatus::failure("Cannot write memo file " + pathFromUtf8(path) + ": " +
                                  std::strerror(errno));
    return {};
}

DbfStatus MemoFile::fail(const std::string& what) const {
    return DbfStatus::failure("Memo file " + pathFromUtf8(path_) + ": " + what);
}

DbfStatus MemoFile::open(const OsPath& path, Kind kind, bool writable) {
    path_ = path;
    kind_ = kind;
    if (!file_.open(path, writable))
        return fail(std::string("cannot be opened: ") + std::strerror(errno));
    unsigned char header[32] = {};
    if (file_.readAt(0, header, sizeof header) != sizeof header) {
        file_.close();
        return fail("too short for a memo file");
    }
    blockSize_ = 512;
    // A zero size field falls back to a default: 512 for dBASE IV, 64 for FoxPro. dBASE III has no
    // such field read and keeps 512.
    if (kind == Kind::Dbt4) {
        uint32_t bs = readLe16(header + 20);
        if (bs != 0) blockSize_ = bs;
    } else if (kind == Kind::Fpt) {
        blockSize_ = readBe16(header + 6);
        if (blockSize_ == 0) blockSize_ = 64;
    }
    if (blockSize_ < 32) {
        // Closed on failure, so that isOpen() does not report a file whose header was rejected.
        file_.close();
        return fail("block size " + std::to_string(blockSize_) + " is not valid");
    }
    return {};
}

DbfStatus MemoFile::read(uint32_t block, std::string& text) {
    text.clear();
    const int64_t size = file_.size();
    const int64_t pos = int64_t(block) * blockSize_;
    if (block == 0 || pos >= size)
        return fail("memo block " + std::to_string(block) + " lies past the end of the file");
    // Blocks smaller than the header make several numbers fall inside it: with 64-byte blocks, 1
    // to 7 do, and 8 is the first usable one.
    if (pos < kHeaderBytes)
        return fail("memo block " + std::to_string(block) + " lies inside the header");
    if (kind_ == Kind::Fpt || kind_ == Kind::Dbt4) {
        unsigned char head[8];
        if (file_.readAt(pos, head, 8) != 8)
            return fail("memo block " + std::to_string(block) + " is cut short");
        // Stays negative when a dBASE IV block lacks the FF FF 08 00 mark; the text is then read
        // up to an end mark, as in dBASE III.
        int64_t len = -1;
        int64_t start = pos + 8;
        if (kind_ == Kind::Fpt)
            len = readBe32(head + 4);
        else if (head[0] == 0xFF && head[1] == 0xFF && head[2] == 0x08 && head[3] == 0x00)
            len = int64_t(readLe32(head + 4)) - 8;
        if (len >= 0) {
            // Checked before the resize, so a damaged length cannot ask for far more memory than
            // the file has bytes.
            if (start + len > size)
                return fail("memo length " + std::to_string(len) + " of block " +
                            std::to_string(block) + " runs past the end of the file");
            text.resize(static_cast<size_t>(len));
            if (file_.readAt(start, text.data(), text.size()) != len) return fail("read error");
            return {};
        }
    }
    // dBASE III: the text ends at the first end mark (1A) or at the end of the file.
    std::vector<char> buf(4096);
    for (int64_t at = pos; at < size;) {
        int64_t n = file_.readAt(
            at, buf.data(), static_cast<size_t>(std::min<int64_t>(int64_t(buf.size()), size - at)));
        if (n <= 0) return fail("read error");
        auto end = std::find(buf.data(), buf.data() + n, '\x1A');
        text.append(buf.data(), end);
        if (end != buf.data() + n) break;
        at += n;
    }
    return {};
}

bool MemoFile::lockHeader() const {
    for (int i = 0; i < 200; ++i) {
        // Tried 200 times with 10 ms between, so a caller waits about two seconds before append()
        // reports the lock.
        if (file_.lock(FileHandle::Lock::Write, kAppendLockByte, 1)) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

uint32_t MemoFile::readNextFree() const {
    unsigned char p[4] = {};
    // An unreadable number counts as 0, which makes append() go by the file size alone.
    if (file_.readAt(0, p, 4) != 4) return 0;
    return kind_ == Kind::Fpt ? readBe32(p) : readLe32(p);
}

bool MemoFile::writeNextFree(uint32_t next) const {
    unsigned char p[4];
    if (kind_ == Kind::Fpt)
        writeBe32(p, next);
    else
        writeLe32(p, next);
    return file_.writeAt(0, p, 4);
}

DbfStatus MemoFile::append(std::string_view text, uint32_t& block) {
    std::string data;
    if (kind_ == Kind::Dbt3) {
        // read() stops at the first 1A, so a text holding one would come back cut.
        if (text.find('\x1A') != std::string_view::npos)
            return fail("a dBASE III memo cannot hold the character 1A");
        data.append(text);
        data.append("\x1A\x1A");
    } else {
        unsigned char head[8];
        if (kind_ == Kind::Fpt) {
            writeBe32(head, 1);
            writeBe32(head + 4, static_cast<uint32_t>(text.size()));
        } else {
            head[0] = head[1] = 0xFF;
            head[2] = 0x08;
            head[3] = 0x00;
            // The dBASE IV length counts these 8 head bytes, and read() takes them off again; the
            // FoxPro length counts the text alone.
            writeLe32(head + 4, static_cast<uint32_t>(text.size() + 8));
        }
        data.assign(reinterpret_cast<char*>(head), 8);
        data.append(text);
        // dBASE IV ends the text with a mark as well, for readers that look for one.
        if (kind_ == Kind::Dbt4) data.append("\x1F\x1F");
    }
    // Rounded up to whole blocks: 602 bytes in 512-byte blocks become 1024, so the next text
    // starts on a block boundary.
    data.resize((data.size() + blockSize_ - 1) / blockSize_ * blockSize_, '\0');

    // Taken before the size and the next-free number are read; otherwise two openers could choose
    // the same block and overwrite each other.
    if (!lockHeader()) return fail("locked by another user");
    const int64_t size = file_.size();
    const auto endBlock = static_cast<uint32_t>(
        (std::max<int64_t>(size, kHeaderBytes) + blockSize_ - 1) / blockSize_);
    // The larger of the two wins, so a header number that lags behind cannot lead into existing
    // data: in a 1300-byte file with 512-byte blocks, a stored 2 gives way to 3.
    block = std::max(readNextFree(), endBlock);
    const uint32_t next = block + static_cast<uint32_t>(data.size() / blockSize_);
    // The text goes first; if that write fails, the next-free number stays as it was.
    const bool ok =
        file_.writeAt(int64_t(block) * blockSize_, data.data(), data.size()) && writeNextFree(next);
    file_.lock(FileHandle::Lock::None, kAppendLockByte, 1);
    if (!ok) return fail(std::string("write error: ") + std::strerror(errno));
    return {};
}

DbfStatus MemoFile::zap() {
    // The first block wholly past the header: 1 for 512-byte blocks, 8 for 64-byte ones. The file
    // is cut there, and numbering starts from it again.
    const auto first = (kHeaderBytes + blockSize_ - 1) / blockSize_;
    if (!file_.truncate(int64_t(first) * blockSize_) || !writeNextFree(first))
        return fail(std::string("write error: ") + std::strerror(errno));
    return {};
}

}  // namespace zorv
