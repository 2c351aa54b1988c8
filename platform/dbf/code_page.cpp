/*
 * Converts table text between a file's code page, Windows-1252 and UTF-8 with iconv. For a
 * single-byte code page fromNumber works out two tables of 256 entries once, and toAnsi and
 * fromAnsi then only look bytes up. The pages 932, 936, 949 and 950 have characters of two bytes
 * and go through UTF-8 on each call. A page that iconv cannot open stays Windows-1252, whose text
 * toAnsi and fromAnsi return unchanged.
 */
#include "platform/dbf/code_page.h"

#include <iconv.h>

#include <cerrno>
#include <memory>

#include "platform/runtime/cp1252.h"

namespace zorv {

namespace {

struct MarkEntry {
    uint8_t mark;
    int number;
};

// Language marks of byte 29 of the header.
constexpr MarkEntry kMarks[] = {
    {0x01, 437},  {0x02, 850},  {0x03, 1252}, {0x04, 10000}, {0x08, 865},   {0x09, 437},
    {0x0A, 850},  {0x0B, 437},  {0x0D, 437},  {0x0E, 850},   {0x0F, 437},   {0x10, 850},
    {0x11, 437},  {0x12, 850},  {0x13, 932},  {0x14, 850},   {0x15, 437},   {0x16, 850},
    {0x17, 865},  {0x18, 437},  {0x19, 437},  {0x1A, 850},   {0x1B, 437},   {0x1C, 863},
    {0x1D, 850},  {0x1F, 852},  {0x22, 852},  {0x23, 852},   {0x24, 860},   {0x25, 850},
    {0x26, 866},  {0x37, 850},  {0x40, 852},  {0x4D, 936},   {0x4E, 949},   {0x4F, 950},
    {0x50, 874},  {0x57, 1252}, {0x58, 1252}, {0x59, 1252},  {0x64, 852},   {0x65, 866},
    {0x66, 865},  {0x67, 861},  {0x6A, 737},  {0x6B, 857},   {0x6C, 863},   {0x78, 950},
    {0x79, 949},  {0x7A, 936},  {0x7B, 932},  {0x7C, 874},   {0x7D, 1255},  {0x7E, 1256},
    {0x86, 737},  {0x87, 852},  {0x88, 857},  {0x96, 10007}, {0x97, 10029}, {0x98, 10006},
    {0xC8, 1250}, {0xC9, 1251}, {0xCA, 1254}, {0xCB, 1253},  {0xCC, 1257},
};

// The Macintosh pages go by names of their own in iconv; other numbers become "CP" and the number,
// such as CP850.
std::string iconvName(int number) {
    switch (number) {
        case 10000:
            return "MACINTOSH";
        case 10006:
            return "MACGREEK";
        case 10007:
            return "MAC-CYRILLIC";
        case 10029:
            return "MAC-CENTRALEUROPE";
        default:
            return "CP" + std::to_string(number);
    }
}

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};
using IconvHandle = std::unique_ptr<void, IconvCloser>;

IconvHandle openIconv(const char* to, const std::string& from) {
    iconv_t cd = iconv_open(to, from.c_str());
    // iconv_open reports failure as -1, not as null. Turning it into null lets callers test the
    // handle and keeps iconv_close away from it.
    if (cd == reinterpret_cast<iconv_t>(-1)) return nullptr;
    return IconvHandle(cd);
}

// Converts with iconv; a sequence it cannot convert becomes "?".
std::string convert(const std::string& from, const char* to, std::string_view text) {
    IconvHandle h = openIconv(to, from);
    if (!h) return std::string(text);
    auto cd = static_cast<iconv_t>(h.get());
    std::string out;
    out.reserve(text.size() * 2);
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char buf[1024];
    // E2BIG only means that buf is full, so the loop goes on with the rest of the input. On
    // another error one input byte is skipped, so each round makes progress and the loop ends.
    while (inLeft > 0) {
        char* o = buf;
        size_t oLeft = sizeof buf;
        size_t r = iconv(cd, &in, &inLeft, &o, &oLeft);
        out.append(buf, static_cast<size_t>(o - buf));
        if (r == static_cast<size_t>(-1) && errno != E2BIG) {
            out += '?';
            ++in;
            --inLeft;
            // Null pointers put the converter back into its initial state, so the next bytes are
            // read afresh after the error.
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return out;
}

bool isSingleByte(int number) {
    return number != 932 && number != 936 && number != 949 && number != 950;
}

}  // namespace

CodePage::CodePage() {
    for (int b = 0; b < 256; ++b) toAnsi_[b] = fromAnsi_[b] = static_cast<char>(b);
}

CodePage CodePage::fromMark(uint8_t mark) {
    for (const MarkEntry& e : kMarks)
        if (e.mark == mark) return fromNumber(e.number);
    return CodePage();
}

CodePage CodePage::fromNumber(int number) {
    CodePage cp;
    // cp is still Windows-1252 here, so returning it is the fallback.
    if (number == 1252 || !openIconv("UTF-8", iconvName(number))) return cp;
    cp.number_ = number;
    cp.singleByte_ = isSingleByte(number);
    if (!cp.singleByte_) return cp;
    for (int b = 0; b < 256; ++b) cp.fromAnsi_[b] = '?';
    for (int b = 0; b < 128; ++b) cp.fromAnsi_[b] = static_cast<char>(b);
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        std::string ansi =
            b < 128 ? std::string(1, c) : utf8ToAnsi(convert(iconvName(number), "UTF-8", {&c, 1}));
        cp.toAnsi_[b] = ansi.size() == 1 ? ansi[0] : '?';
        auto a = static_cast<unsigned char>(cp.toAnsi_[b]);
        // The first byte that gives a character keeps it, and characters without a byte stay "?".
        // In code page 437, 0x81 is a small u with two dots, 0xFC in Windows-1252: toAnsi_[0x81]
        // becomes 0xFC and fromAnsi_[0xFC] becomes 0x81.
        if (b >= 128 && a >= 128 && cp.fromAnsi_[a] == '?') cp.fromAnsi_[a] = c;
    }
    return cp;
}

std::string CodePage::toAnsi(std::string_view text) const {
    if (isAnsi()) return std::string(text);
    if (!singleByte_) return utf8ToAnsi(toUtf8(text));
    std::string out(text.size(), '\0');
    for (size_t i = 0; i < text.size(); ++i) out[i] = toAnsi_[static_cast<unsigned char>(text[i])];
    return out;
}

std::string CodePage::fromAnsi(std::string_view ansi) const {
    if (isAnsi()) return std::string(ansi);
    if (!singleByte_) return convert("UTF-8", iconvName(number_).c_str(), ansiToUtf8(ansi));
    std::string out(ansi.size(), '\0');
    for (size_t i = 0; i < ansi.size(); ++i)
        out[i] = fromAnsi_[static_cast<unsigned char>(ansi[i])];
    return out;
}

std::string CodePage::toUtf8(std::string_view text) const {
    if (isAnsi()) return ansiToUtf8(text);
    return convert(iconvName(number_), "UTF-8", text);
}

}  // namespace zorv
