/*
 * Decodes the record stream of a BIFF5 or BIFF8 workbook into sheets of compact cells, and turns a
 * cell into a value on demand. load() runs a Loader, which reads the workbook globals first (date
 * system, formats, shared strings, sheet places) because the sheets after them depend on these.
 * RecordReader cuts the stream into length-checked records and Pieces joins a record with its
 * continuations. Texts are brought to UTF-8 in one shared buffer that cells point into by offset.
 * Broken structure throws Damaged, upon which load() leaves no sheets and gives the reason.
 */
#include "platform/sql/xls_workbook.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <stdexcept>
#include <unordered_map>

#include "platform/runtime/byte_order.h"

namespace zorv::sql {

namespace {

// Record types of BIFF5 to BIFF8.
enum RecordType : uint16_t {
    recFormula = 0x0006,
    recEof = 0x000A,
    recDateMode = 0x0022,
    recFilePass = 0x002F,
    // Holds what did not fit in the record before it. The loader joins it to an SST or STRING
    // record; after other records it is passed over.
    recContinue = 0x003C,
    recCodePage = 0x0042,
    recBoundSheet = 0x0085,
    recMulRk = 0x00BD,
    recMulBlank = 0x00BE,
    recRString = 0x00D6,
    recXf = 0x00E0,
    recSst = 0x00FC,
    recLabelSst = 0x00FD,
    recBlank = 0x0201,
    recNumber = 0x0203,
    recLabel = 0x0204,
    recBoolErr = 0x0205,
    recString = 0x0207,
    recArray = 0x0221,
    recTable = 0x0236,
    recRk = 0x027E,
    recFormat = 0x041E,
    recSharedFormula = 0x04BC,
    recBof = 0x0809,
};

// The second word of a BOF record's data tells what kind of substream it opens.
constexpr uint16_t bofGlobals = 0x0005;
constexpr uint16_t bofWorksheet = 0x0010;
// Columns run from 0 to 255; place() refuses a cell beyond them, which also keeps the number
// within the 16 bits add() narrows it to.
constexpr uint32_t maxColumns = 256;
// Columns over all sheets: each becomes a catalogue field and a column of the
// engine, so a small file with many wide sheets must not take the memory.
constexpr size_t maxListedColumns = size_t{1} << 18;

// Thrown inside the loader only; `load` turns it into the error text.
struct Damaged : std::runtime_error {
    using std::runtime_error::runtime_error;
};

uint16_t u16(const char* p) {
    return readLe16(p);
}

uint32_t u32(const char* p) {
    return readLe32(p);
}

double f64(const char* p) {
    double d;
    std::memcpy(&d, p, sizeof d);  // the stream is little-endian, as is this machine
    return d;
}

// An RK number: a 30-bit integer or the high 30 bits of a double, maybe times 100.
double rkValue(uint32_t rk, bool& whole) {
    // Bit 0 asks for a division by 100 and bit 1 marks an integer in the upper 30 bits. 0x134B has
    // both set: 0x134B >> 2 = 1234, and 1234 / 100 = 12.34. The shift is done on a signed value so
    // that negative numbers keep their sign.
    const bool div100 = rk & 1;
    double v;
    if (rk & 2) {
        v = static_cast<double>(static_cast<int32_t>(rk) >> 2);
    } else {
        // The 30 bits are the top of the double and the rest is zero: 0x3FF00000 becomes
        // 0x3FF0000000000000, which is 1.0.
        const uint64_t bits = static_cast<uint64_t>(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    // Only an undivided integer counts as whole; 1200 / 100 is still handed on as a real number.
    whole = (rk & 2) && !div100;
    return div100 ? v / 100 : v;
}

void appendUtf8(std::string& out, char32_t cp) {
    // The range picks the length: U+00E9 takes two bytes, C3 A9, and U+20AC takes three, E2 82 AC.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | cp >> 6);
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | cp >> 12);
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | cp >> 18);
        out += static_cast<char>(0x80 | (cp >> 12 & 0x3F));
        out += static_cast<char>(0x80 | (cp >> 6 & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// UTF-16 code units to UTF-8; a surrogate without its partner becomes U+FFFD.
class Utf16Decoder {
public:
    // `out` must outlive the decoder, because the destructor still writes to it when the text ends
    // on a high surrogate.
    explicit Utf16Decoder(std::string& out) : out_(out) {}
    ~Utf16Decoder() { flush(); }
    void add(uint16_t unit) {
        if (unit >= 0xD800 && unit < 0xDC00) {
            // A second high surrogate in a row means that the first one has no partner, so that
            // one is written as U+FFFD before the new one is kept.
            flush();
            high_ = unit;
        } else if (unit >= 0xDC00 && unit < 0xE000) {
            if (high_) {
                // Each half carries 10 bits: D83D and DE00 give 0x10000 + (0x3D << 10) + 0x200 =
                // 0x1F600.
                appendUtf8(out_, 0x10000 + ((high_ - 0xD800) << 10) + (unit - 0xDC00));
                high_ = 0;
            } else {
                appendUtf8(out_, 0xFFFD);
            }
        } else {
            flush();
            appendUtf8(out_, unit);
        }
    }

private:
    void flush() {
        if (high_) appendUtf8(out_, 0xFFFD);
        high_ = 0;
    }
    std::string& out_;
    char32_t high_ = 0;
};

// 8-bit texts of a BIFF5 workbook in the code page its CODEPAGE record names.
class CodePage {
public:
    // Copying is disabled because the object owns an iconv descriptor, which must be closed
    // exactly once.
    CodePage() = default;
    CodePage(const CodePage&) = delete;
    CodePage& operator=(const CodePage&) = delete;
    ~CodePage() { close(); }

    void select(unsigned number) {
        close();
        std::string name;
        // Some numbers need a name other than "CP" plus the number. 1200 is UTF-16, which cannot
        // describe 8-bit texts, so it reads as 1252, as does a number iconv does not know.
        if (number == 367)
            name = "ASCII";
        else if (number == 10000 || number == 32768)
            name = "MACINTOSH";
        else if (number == 1200 || number == 32769 || number == 0)
            name = "CP1252";
        else
            name = "CP" + std::to_string(number);
        cd_ = iconv_open("UTF-8", name.c_str());
        if (cd_ == reinterpret_cast<iconv_t>(-1)) cd_ = iconv_open("UTF-8", "CP1252");
    }

    void decode(std::string_view in, std::string& out) {
        // Pure ASCII is copied straight through, without needing a converter at all.
        if (std::all_of(in.begin(), in.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
            out.append(in);
            return;
        }
        if (cd_ == reinterpret_cast<iconv_t>(-1)) select(1252);
        // Returns the converter to its initial state, so that a sequence cut off in an earlier
        // text cannot affect this one.
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char* src = const_cast<char*>(in.data());
        size_t left = in.size();
        char buf[256];
        while (left > 0) {
            char* dst = buf;
            size_t room = sizeof buf;
            const size_t r = iconv(cd_, &src, &left, &dst, &room);
            out.append(buf, static_cast<size_t>(dst - buf));
            // E2BIG means only that `buf` is full; its content is already appended and the loop
            // goes on. Any other failure uses up one input byte, so the loop ends even on a text
            // made of bad bytes.
            if (r == static_cast<size_t>(-1) && errno != E2BIG) {
                out += '?';  // a byte the code page does not define, or a cut sequence
                ++src;
                --left;
            }
        }
    }

private:
    void close() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
        cd_ = reinterpret_cast<iconv_t>(-1);
    }
    iconv_t cd_ = reinterpret_cast<iconv_t>(-1);
};

// The data of a record and the CONTINUE records after it, read as one run.
// Characters split over two records start again with an options byte.
class Pieces {
public:
    // The parts are views into the stream, not copies, so the stream must stay in place while they
    // are read.
    void reset(std::string_view first) {
        parts_.clear();
        parts_.push_back(first);
        part_ = 0;
        pos_ = 0;
    }
    void add(std::string_view more) { parts_.push_back(more); }

    size_t remaining() const {
        // Counts from the current part on, then takes off what has been read of it. The options
        // bytes of continued texts are included, so this is an upper bound for characters.
        size_t n = 0;
        for (size_t i = part_; i < parts_.size(); ++i) n += parts_[i].size();
        return n - pos_;
    }

    uint8_t byte() {
        if (!ready()) throw Damaged("a record is cut short");
        return static_cast<uint8_t>(parts_[part_][pos_++]);
    }
    uint16_t word() {
        // The low byte is read in a statement of its own because the order of two byte() calls in
        // one expression is not fixed. The bytes may lie in different parts.
        const uint16_t lo = byte();
        return static_cast<uint16_t>(lo | byte() << 8);
    }
    uint32_t dword() {
        const uint32_t lo = word();
        return lo | static_cast<uint32_t>(word()) << 16;
    }
    void skip(size_t n) {
        while (n > 0) {
            if (!ready()) throw Damaged("a record is cut short");
            const size_t step = std::min(n, parts_[part_].size() - pos_);
            pos_ += step;
            n -= step;
        }
    }

    // `count` characters, 16-bit when `wide`, appended as UTF-8.
    void chars(size_t count, bool wide, std::string& out) {
        // One decoder serves the whole text, so a surrogate pair whose halves end one record and
        // start the next is still joined.
        Utf16Decoder utf16(out);
        while (count > 0) {
            if (part_ >= parts_.size()) throw Damaged("a text is cut short");
            // ready() would cross the border without a trace, but here the crossing has to consume
            // an options byte. With 10 characters, 6 of them 8-bit in the first record, a next
            // record starting with 1 supplies the other 4 as 16-bit.
            if (pos_ == parts_[part_].size()) {
                if (++part_ >= parts_.size()) throw Damaged("a text is cut short");
                pos_ = 0;
                wide = byte() & 1;  // the options byte of the continued characters
                continue;
            }
            const std::string_view p = parts_[part_];
            const size_t width = wide ? 2 : 1;
            // Takes as many whole characters as this part still holds. Zero here means that a
            // 16-bit character has a single byte left before the border.
            const size_t n = std::min(count, (p.size() - pos_) / width);
            if (n == 0) throw Damaged("a character is split between records");
            const char* s = p.data() + pos_;
            if (wide) {
                for (size_t i = 0; i < n; ++i) utf16.add(u16(s + 2 * i));
            } else {
                for (size_t i = 0; i < n; ++i) {
                    const auto c = static_cast<unsigned char>(s[i]);
                    if (c < 0x80)
                        out += static_cast<char>(c);
                    else
                        appendUtf8(out, c);  // compressed characters are Latin-1
                }
            }
            pos_ += n * width;
            count -= n;
        }
    }

    // `count` bytes of an 8-bit text, as they stand.
    std::string_view rawBytes(size_t count) {
        // The result is one view, so the text has to lie whole within the current part.
        if (!ready() || parts_[part_].size() - pos_ < count) throw Damaged("a text is cut short");
        const std::string_view s = parts_[part_].substr(pos_, count);
        pos_ += count;
        return s;
    }

private:
    bool ready() {
        // A loop and not a single step, because a CONTINUE record may be empty.
        while (part_ < parts_.size() && pos_ == parts_[part_].size()) {
            ++part_;
            pos_ = 0;
        }
        return part_ < parts_.size();
    }
    std::vector<std::string_view> parts_;
    size_t part_ = 0;
    size_t pos_ = 0;
};

struct Record {
    uint16_t type = 0;
    std::string_view data;
};

// Walks the records of the stream from an offset, checking every length.
class RecordReader {
public:
    RecordReader(std::string_view stream, size_t offset) : s_(stream), pos_(offset) {}

    // False at the end of the stream.
    bool next(Record& r) {
        if (pos_ >= s_.size()) return false;
        // A header is 4 bytes, type and length. Both checks subtract from the size, which cannot
        // overflow as pos_ never passes the end.
        if (s_.size() - pos_ < 4) throw Damaged("a record header is cut short");
        r.type = u16(s_.data() + pos_);
        const size_t len = u16(s_.data() + pos_ + 2);
        if (s_.size() - pos_ - 4 < len)
            throw Damaged("a record runs past the end of the workbook stream");
        r.data = s_.substr(pos_ + 4, len);
        pos_ += 4 + len;
        return true;
    }
    // The type of the next record, or 0 at the end.
    uint16_t peekType() const { return s_.size() - pos_ >= 4 ? u16(s_.data() + pos_) : 0; }
    size_t position() const { return pos_; }

private:
    std::string_view s_;
    size_t pos_;
};

// Built-in number formats that show a date or time, with the East Asian
// date and time formats 27-36 and 50-58.
bool builtInMoment(unsigned id) {
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) ||
           (id >= 50 && id <= 58);
}

// A number format shows a date or time when it holds d, m, y, h or s outside
// quoted texts, brackets, escaped characters and padding or fill characters.
bool momentFormat(std::string_view f) {
    for (size_t i = 0; i < f.size(); ++i) {
        const char c = f[i];
        // The d in [Red]0.00 and the letters in 0.0"days" are skipped, so both are plain numbers.
        // In [h]:mm the bracket is skipped too, but the m after it decides.
        if (c == '"') {
            const size_t end = f.find('"', i + 1);
            if (end == std::string_view::npos) return false;
            i = end;
        } else if (c == '[') {
            const size_t end = f.find(']', i + 1);
            if (end == std::string_view::npos) return false;
            i = end;
        } else if (c == '\\' || c == '_' || c == '*') {
            ++i;
        } else if (std::strchr("dDmMyYhHsS", c) && c != '\0') {
            // strchr also finds the terminating zero of its set, hence the test against a zero
            // character in the format.
            return true;
        }
    }
    return false;
}

// Days since 1970-01-01 of a civil date, and back.
int64_t daysFromCivil(int64_t y, unsigned m, unsigned d) {
    // Years are counted from March, which puts the leap day last. 1970-01-01 is then day 306 of
    // year 1969: era 4, yoe 369, doe 369 * 365 + 92 - 3 + 306 = 135080, and 4 * 146097 + 135080 -
    // 719468 = 0.
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void civilFromDays(int64_t z, int& y, int& m, int& d) {
    // Undoes the steps of daysFromCivil: shift to the March-based count, split off 400-year eras
    // of 146097 days, then find year, month and day. January and February (mp 10 and 11) belong to
    // the next calendar year, which the last line adds.
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(static_cast<int64_t>(yoe) + era * 400 + (m <= 2));
}

}  // namespace

// Holds the working state of a single load: formats, shared strings and sheet places are dropped
// with it, while sheets, texts and the date system go into the workbook. The stream must stay
// valid throughout.
class XlsWorkbook::Loader {
public:
    Loader(XlsWorkbook& wb, std::string_view stream) : wb_(wb), s_(stream) {}

    void run() {
        readGlobals();
        readSheets();
    }

private:
    struct SheetPlace {
        size_t offset = 0;
        std::string name;
        // The place among the listed worksheets, used to restore their order after reading them by
        // offset.
        size_t order = 0;
    };

    void readGlobals() {
        RecordReader rr(s_, 0);
        Record r;
        if (!rr.next(r)) throw Damaged("the workbook stream is empty");
        if (r.type == 0x0009 || r.type == 0x0209 || r.type == 0x0409)
            throw Damaged("a workbook of Excel 4 or older");
        if (r.type != recBof || r.data.size() < 4)
            throw Damaged("the workbook stream does not start with a BOF record");
        const uint16_t version = u16(r.data.data());
        if (u16(r.data.data() + 2) != bofGlobals)
            throw Damaged("the workbook stream does not start with the workbook globals");
        // Set before any text is read, since readString() lays out a text by this version.
        if (version == 0x0600)
            wb_.biff_ = 8;
        else if (version == 0x0500)
            wb_.biff_ = 5;
        else
            throw Damaged("unknown BIFF version");
        // Holds until a CODEPAGE record changes it; texts decoded before that record keep this
        // reading.
        codePage_.select(1252);
        for (;;) {
            if (!rr.next(r)) throw Damaged("the workbook globals have no end");
            const char* p = r.data.data();
            const size_t n = r.data.size();
            switch (r.type) {
                case recEof:
                    return;
                case recFilePass:
                    throw Damaged("the workbook is encrypted");
                case recCodePage:
                    if (n >= 2) codePage_.select(u16(p));
                    break;
                case recDateMode:
                    if (n >= 2) wb_.dates1904_ = u16(p) == 1;
                    break;
                case recXf:
                    if (n < 4) throw Damaged("an XF record is too short");
                    // Cells name an XF record by its position in the stream, so each one must be
                    // pushed, whatever its format.
                    xfFormats_.push_back(u16(p + 2));
                    break;
                case recFormat:
                    readFormat(r.data);
                    break;
                case recBoundSheet:
                    readBoundSheet(r.data);
                    break;
                case recSst:
                    // The type is peeked at first, so that the record after the last CONTINUE is
                    // left for the main loop.
                    pieces_.reset(r.data);
                    while (rr.peekType() == recContinue && rr.next(r)) pieces_.add(r.data);
                    readSst();
                    break;
                default:
                    break;
            }
        }
    }

    void readFormat(std::string_view data) {
        if (data.size() < 3) throw Damaged("a FORMAT record is too short");
        const uint16_t id = u16(data.data());
        std::string text;
        pieces_.reset(data.substr(2));
        // The length of a format text takes two bytes in BIFF8 and one in BIFF5.
        readString(wb_.biff_ == 8 ? 2 : 1, text);
        // Only the verdict is kept. An entry here outranks the built-in meaning of the same number
        // in xfIsMoment().
        momentFormats_[id] = momentFormat(text);
    }

    void readBoundSheet(std::string_view data) {
        if (data.size() < 7) throw Damaged("a BOUNDSHEET record is too short");
        SheetPlace place;
        place.offset = u32(data.data());
        place.order = places_.size();
        const auto type = static_cast<uint8_t>(data[5]);
        // Bytes 0 to 3 hold the offset and byte 5 the sheet type; the name starts at byte 6 with a
        // one-byte length.
        pieces_.reset(data.substr(6));
        readString(1, place.name);
        if (place.offset >= s_.size()) throw Damaged("a sheet lies past the end of the stream");
        if (type == 0)
            places_.push_back(std::move(place));  // worksheets only, not charts or macros
    }

    // A text at the reading position of `pieces_`: its length in `lengthBytes`
    // bytes, then (BIFF8) options, rich-text and phonetic sizes and characters.
    void readString(int lengthBytes, std::string& out) {
        // The caller must have set `pieces_` first. `out` is appended to, not cleared.
        const size_t count = lengthBytes == 1 ? pieces_.byte() : pieces_.word();
        if (wb_.biff_ != 8) {
            codePage_.decode(pieces_.rawBytes(count), out);
            return;
        }
        const uint8_t options = pieces_.byte();
        // Both sizes stand before the characters but the data they measure stands after them, so
        // they are read now and skipped later. Without the skips the next string of the shared
        // table would start at the wrong byte.
        const size_t runs = (options & 0x08) ? pieces_.word() : 0;
        const size_t phonetic = (options & 0x04) ? pieces_.dword() : 0;
        pieces_.chars(count, options & 0x01, out);
        pieces_.skip(runs * 4);
        pieces_.skip(phonetic);
    }

    void readSst() {
        pieces_.skip(4);
        const uint32_t count = pieces_.dword();
        // Every string takes at least three bytes: its length and options.
        if (count > pieces_.remaining() / 3)
            throw Damaged("the shared string table counts more strings than it holds");
        // Reserved only once the count is checked against the bytes present: 30 remaining bytes
        // allow at most 10 strings, so a false count cannot claim memory.
        sst_.reserve(count);
        std::string text;
        for (uint32_t i = 0; i < count; ++i) {
            text.clear();
            readString(2, text);
            sst_.push_back(addText(text));
        }
    }

    std::pair<uint32_t, uint32_t> addText(std::string_view text) {
        // Offsets and lengths are kept in 32 bits to keep cells small, so the shared buffer must
        // not outgrow them. With 2 bytes stored, adding "cde" returns {2, 3}.
        if (wb_.texts_.size() + text.size() > std::numeric_limits<uint32_t>::max())
            throw Damaged("the workbook holds too much text");
        const auto at = static_cast<uint32_t>(wb_.texts_.size());
        wb_.texts_.append(text);
        return {at, static_cast<uint32_t>(text.size())};
    }

    bool xfIsMoment(uint16_t xf) const {
        // An XF number beyond the table makes the cell an ordinary number instead of failing the
        // load.
        if (xf >= xfFormats_.size()) return false;
        const uint16_t id = xfFormats_[xf];
        const auto it = momentFormats_.find(id);
        // The file's own format for a number comes first; the built-in list answers for numbers
        // the file does not define.
        return it != momentFormats_.end() ? it->second : builtInMoment(id);
    }

    void readSheets() {
        // In stream order, so that no record is read twice: sheets may not overlap.
        std::vector<SheetPlace> places = places_;
        std::sort(places.begin(), places.end(),
                  [](const SheetPlace& a, const SheetPlace& b) { return a.offset < b.offset; });
        std::vector<std::pair<size_t, XlsSheet>> read;
        size_t end = 0;
        for (auto& place : places) {
            // `end` is where the previous sheet stopped. Two entries with one offset fail here as
            // well, so a small file cannot have the same cells loaded over and over.
            if (place.offset < end) throw Damaged("two sheets share records");
            XlsSheet sheet;
            sheet.name = std::move(place.name);
            if (readSheet(place.offset, sheet, end))
                read.emplace_back(place.order, std::move(sheet));
        }
        // Back to the order of the BOUNDSHEET records, which is the order the tables are listed
        // in.
        std::sort(read.begin(), read.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
        // An empty sheet counts as one column because its table gets one. The limit of 262144
        // leaves room for 1024 sheets of the full 256 columns.
        size_t listed = 0;
        for (const auto& entry : read) listed += std::max<uint32_t>(entry.second.columnCount, 1);
        if (listed > maxListedColumns)
            throw Damaged("the sheets hold more columns than can be listed");
        for (auto& [order, sheet] : read) wb_.sheets_.push_back(std::move(sheet));
    }

    // False for a substream that is not a worksheet (a dialog sheet).
    bool readSheet(size_t offset, XlsSheet& sheet, size_t& end) {
        RecordReader rr(s_, offset);
        Record r;
        if (!rr.next(r) || r.type != recBof || r.data.size() < 4)
            throw Damaged("a sheet does not start with a BOF record");
        const bool worksheet = u16(r.data.data() + 2) == bofWorksheet;
        // The helpers below write through these pointers, so they and the ordering state are set
        // anew for each sheet.
        cells_ = &sheet.cells;
        sheet_ = &sheet;
        sorted_ = true;
        pendingString_ = npos;
        int depth = 1;  // charts embedded in a sheet have BOF and EOF of their own
        while (depth > 0) {
            if (!rr.next(r)) throw Damaged("a sheet has no end");
            // Records of a nested substream are only counted through, not read, so cell records
            // inside an embedded chart do not land in the sheet.
            if (r.type == recBof) {
                ++depth;
            } else if (r.type == recEof) {
                --depth;
            } else if (depth == 1 && worksheet) {
                if (r.type == recString) {
                    pieces_.reset(r.data);
                    while (rr.peekType() == recContinue && rr.next(r)) pieces_.add(r.data);
                    readFormulaText();
                } else {
                    readCell(r);
                }
            }
        }
        // Set for a dialog sheet too, so that the overlap check covers its records.
        end = rr.position();
        if (!worksheet) return false;
        finishSheet(sheet);
        return true;
    }

    static constexpr size_t npos = static_cast<size_t>(-1);

    // Widens the sheet to take in the cell. Called on its own for blank cells, which count towards
    // the size but are not stored and so read as null.
    void place(uint32_t row, uint32_t col) {
        if (col >= maxColumns) throw Damaged("a cell lies beyond the last column");
        sheet_->rowCount = std::max(sheet_->rowCount, row + 1);
        sheet_->columnCount = std::max(sheet_->columnCount, col + 1);
    }

    void add(uint32_t row, uint32_t col, XlsCell::Kind kind, double number,
             std::pair<uint32_t, uint32_t> text = {}) {
        place(row, col);
        if (!cells_->empty()) {
            const XlsCell& last = cells_->back();
            // An equal place also clears the flag, since finishSheet() removes duplicates only
            // when it sorts.
            if (row < last.row || (row == last.row && col <= last.col)) sorted_ = false;
        }
        XlsCell c;
        c.row = row;
        c.col = static_cast<uint16_t>(col);
        c.kind = kind;
        c.number = number;
        c.textOffset = text.first;
        c.textLength = text.second;
        cells_->push_back(c);
    }

    void addNumber(uint32_t row, uint32_t col, uint16_t xf, double v, bool whole) {
        // The format outranks the kind of number: a whole 45292 in a cell with format 14 is a
        // moment, not an integer.
        if (xfIsMoment(xf))
            add(row, col, XlsCell::Kind::Moment, v);
        else
            add(row, col, whole ? XlsCell::Kind::Integer : XlsCell::Kind::Number, v);
    }

    void readCell(const Record& r) {
        const char* p = r.data.data();
        const size_t n = r.data.size();
        // These records may stand between a formula and its STRING record. Any other record ends
        // the wait, so a stray STRING later cannot fill the wrong cell.
        if (r.type != recSharedFormula && r.type != recArray && r.type != recTable &&
            r.type != recContinue)
            pendingString_ = npos;
        // Each case states its smallest length before it touches `p`, as the reader has checked
        // only that the record lies within the stream.
        auto need = [&](size_t bytes) {
            if (n < bytes) throw Damaged("a cell record is too short");
        };
        switch (r.type) {
            case recNumber:
                need(14);
                addNumber(u16(p), u16(p + 2), u16(p + 4), f64(p + 6), false);
                break;
            case recRk: {
                need(10);
                bool whole = false;
                const double v = rkValue(u32(p + 6), whole);
                addNumber(u16(p), u16(p + 2), u16(p + 4), v, whole);
                break;
            }
            case recMulRk: {
                need(12);
                const uint32_t row = u16(p), first = u16(p + 2);
                // Row, first and last column take 6 bytes and each entry 6 more, a format and an
                // RK number: 24 bytes hold (24 - 6) / 6 = 3 cells. The last column is not read;
                // columns are counted from the first.
                const size_t count = (n - 6) / 6;
                for (size_t i = 0; i < count; ++i) {
                    const char* e = p + 4 + 6 * i;
                    bool whole = false;
                    const double v = rkValue(u32(e + 2), whole);
                    addNumber(row, first + static_cast<uint32_t>(i), u16(e), v, whole);
                }
                break;
            }
            case recLabelSst: {
                need(10);
                const uint32_t index = u32(p + 6);
                if (index >= sst_.size())
                    throw Damaged("a cell names a shared string that is missing");
                // Cells with the same shared string point at the same stretch of the text buffer,
                // so repeated texts take no extra room.
                add(u16(p), u16(p + 2), XlsCell::Kind::Text, 0, sst_[index]);
                break;
            }
            case recLabel:
            case recRString: {
                need(8);
                text_.clear();
                pieces_.reset(r.data.substr(6));
                readString(2, text_);
                add(u16(p), u16(p + 2), XlsCell::Kind::Text, 0, addText(text_));
                break;
            }
            case recBoolErr: {
                need(8);
                const auto v = static_cast<uint8_t>(p[6]);
                // Byte 7 tells whether byte 6 is an error code or a logic value.
                if (p[7])
                    add(u16(p), u16(p + 2), XlsCell::Kind::Error, v);
                else
                    add(u16(p), u16(p + 2), XlsCell::Kind::Logic, v ? 1 : 0);
                break;
            }
            case recBlank:
                need(6);
                place(u16(p), u16(p + 2));
                break;
            case recMulBlank: {
                need(8);
                // Like the RK run but with 2 bytes per cell, the format alone: 12 bytes cover 3
                // blanks.
                const size_t count = (n - 6) / 2;
                for (size_t i = 0; i < count; ++i)
                    place(u16(p), u16(p + 2) + static_cast<uint32_t>(i));
                break;
            }
            case recFormula:
                need(14);
                readFormula(p);
                break;
            default:
                break;
        }
    }

    // The result the file keeps with a formula: a number, or a text in the
    // STRING record that follows, a logic or an error value, or nothing.
    void readFormula(const char* p) {
        const uint32_t row = u16(p), col = u16(p + 2);
        const char* res = p + 6;
        // The result is 8 bytes. With both top bytes 0xFF it would be a NaN as a double, so that
        // pattern is free to mark results that are not numbers, and byte 0 then tells which kind.
        if (static_cast<uint8_t>(res[6]) != 0xFF || static_cast<uint8_t>(res[7]) != 0xFF) {
            addNumber(row, col, u16(p + 4), f64(res), false);
            return;
        }
        switch (static_cast<uint8_t>(res[0])) {
            case 0:
                // The text is not here yet: an empty text holds the place and readFormulaText()
                // fills it in. Without a STRING record the cell stays an empty text.
                add(row, col, XlsCell::Kind::Text, 0);
                pendingString_ = cells_->size() - 1;
                break;
            case 1:
                add(row, col, XlsCell::Kind::Logic, res[2] ? 1 : 0);
                break;
            case 2:
                add(row, col, XlsCell::Kind::Error, static_cast<uint8_t>(res[2]));
                break;
            default:
                // Any other tag stores no value; the cell only counts towards the sheet's size.
                place(row, col);
                break;
        }
    }

    void readFormulaText() {
        // A STRING record that no formula is waiting for is ignored.
        if (pendingString_ == npos) return;
        text_.clear();
        readString(2, text_);
        const auto at = addText(text_);
        // The index is still right because cells are only appended until finishSheet() sorts them.
        XlsCell& c = (*cells_)[pendingString_];
        c.textOffset = at.first;
        c.textLength = at.second;
        pendingString_ = npos;
    }

    // Row and column order, the last of two cells at one place winning.
    void finishSheet(XlsSheet& sheet) {
        auto& cells = sheet.cells;
        // The usual file has its cells in order already and needs neither the sort nor the pass
        // for duplicates.
        if (sorted_) return;
        // Stable, so that two cells at one place keep their stream order and the later one can be
        // told apart.
        std::stable_sort(cells.begin(), cells.end(), [](const XlsCell& a, const XlsCell& b) {
            return a.row != b.row ? a.row < b.row : a.col < b.col;
        });
        // Compacts in place, with cells before `w` kept. (0,0), (2,1), (2,1) ends with w = 2, the
        // second (2,1) having overwritten the first.
        size_t w = 0;
        for (size_t i = 0; i < cells.size(); ++i) {
            if (w > 0 && cells[w - 1].row == cells[i].row && cells[w - 1].col == cells[i].col)
                cells[w - 1] = cells[i];
            else
                cells[w++] = cells[i];
        }
        cells.resize(w);
        cells.shrink_to_fit();
    }

    XlsWorkbook& wb_;
    std::string_view s_;
    CodePage codePage_;
    Pieces pieces_;
    // Number format of each XF record, by position.
    std::vector<uint16_t> xfFormats_;
    std::unordered_map<uint16_t, bool> momentFormats_;
    // Offset and length in the workbook's text buffer for each shared string.
    std::vector<std::pair<uint32_t, uint32_t>> sst_;
    std::vector<SheetPlace> places_;
    // Reused for each label and formula text to save allocations.
    std::string text_;
    std::vector<XlsCell>* cells_ = nullptr;
    XlsSheet* sheet_ = nullptr;
    bool sorted_ = true;
    // Index of the formula cell whose text is still to come, or npos.
    size_t pendingString_ = npos;
};

bool XlsWorkbook::load(std::string_view stream, std::string& error) {
    // Starts from an empty workbook, so an object can be loaded again. Views of texts from an
    // earlier load end here.
    sheets_.clear();
    texts_.clear();
    dates1904_ = false;
    biff_ = 8;
    try {
        Loader(*this, stream).run();
        return true;
    } catch (const Damaged& e) {
        error = e.what();
    } catch (const std::bad_alloc&) {
        error = "not enough memory";
    }
    // Drops the sheets and texts read before the failure, so that a caller never sees half a
    // workbook.
    sheets_.clear();
    texts_.clear();
    return false;
}

std::string_view XlsWorkbook::errorText(int code) {
    switch (code) {
        case 0x00:
            return "#NULL!";
        case 0x07:
            return "#DIV/0!";
        case 0x0F:
            return "#VALUE!";
        case 0x17:
            return "#REF!";
        case 0x1D:
            return "#NAME?";
        case 0x24:
            return "#NUM!";
        // Any code not listed reads as #N/A too.
        default:
            return "#N/A";
    }
}

// The returned Cell may view `timeText`, so the caller must keep that buffer as long as it uses
// the value.
Cell XlsWorkbook::value(const XlsCell& cell, char (&timeText)[9]) const {
    switch (cell.kind) {
        case XlsCell::Kind::Integer:
            return Cell::whole(static_cast<int64_t>(cell.number));
        case XlsCell::Kind::Number:
            // Infinity and NaN have no place in a table and become null.
            return std::isfinite(cell.number) ? Cell::real(cell.number) : Cell::null();
        case XlsCell::Kind::Logic:
            return Cell::whole(cell.number != 0);
        case XlsCell::Kind::Error:
            return Cell::utf8(errorText(static_cast<int>(cell.number)));
        case XlsCell::Kind::Text:
            return Cell::utf8(text(cell));
        case XlsCell::Kind::Moment:
            break;
        default:
            return Cell::null();
    }
    const double v = cell.number;
    if (!std::isfinite(v)) return Cell::null();
    if (!(v >= 0 && v < 2958466)) return Cell::real(v);  // before day 0 or after 9999
    // Rounded to whole seconds before splitting, so the carry reaches the date: 0.999999 * 86400 =
    // 86399.91 rounds to 86400, which is day 1 at 0 seconds and not 23:59:60.
    const int64_t total = std::llround(v * 86400);
    const int64_t days = total / 86400;
    const int seconds = static_cast<int>(total % 86400);
    // Day 0 holds a time without a date: 0.5 gives 43200 seconds and "12:00:00". Hours stay below
    // 24, so two digits suffice and the zero lands in the ninth character.
    if (days == 0) {
        const int parts[3] = {seconds / 3600, seconds / 60 % 60, seconds % 60};
        for (int i = 0; i < 3; ++i) {
            timeText[3 * i] = static_cast<char>('0' + parts[i] / 10);
            timeText[3 * i + 1] = static_cast<char>('0' + parts[i] % 10);
            timeText[3 * i + 2] = i < 2 ? ':' : '\0';
        }
        return Cell::utf8(std::string_view(timeText, 8));
    }
    // 1900 dates count the nonexistent 1900-02-29 as day 60.
    const int64_t base = dates1904_  ? daysFromCivil(1904, 1, 1)
                         : days < 61 ? daysFromCivil(1899, 12, 31)
                                     : daysFromCivil(1899, 12, 30);
    int y = 0, m = 0, d = 0;
    // 45292.5 is day 45292 with 43200 seconds, which gives 2024-01-01 12:00:00. Counted from
    // 1899-12-31, day 59 is 1900-02-28 and day 60 is 1900-03-01; day 61, counted from 1899-12-30,
    // is 1900-03-01 again.
    civilFromDays(base + days, y, m, d);
    // Still possible after the range check, as the 1904 base lies about four years later and
    // rounding can carry the last second of 9999 over. The plain number is returned then.
    if (y > 9999) return Cell::real(v);
    return seconds == 0 ? Cell::date(y, m, d) : Cell::dateTime(y, m, d, seconds);
}

}  // namespace zorv::sql
