#pragma once
// A table's code page, from the header's language mark, and the conversion of
// its text to and from Windows-1252 and to UTF-8.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zorv {

class CodePage {
public:
    /// Windows-1252.
    CodePage();
    /// The code page a header mark names; Windows-1252 for 0 and unknown marks.
    static CodePage fromMark(uint8_t mark);
    /// The code page with this number (437, 850, 1252, ...); Windows-1252 when iconv lacks it.
    static CodePage fromNumber(int number);

    int number() const { return number_; }
    bool isAnsi() const { return number_ == 1252; }

    /// File text as Windows-1252 ("?" for characters it cannot hold).
    std::string toAnsi(std::string_view text) const;
    /// Windows-1252 text in the file's code page ("?" for characters it cannot hold).
    std::string fromAnsi(std::string_view ansi) const;
    /// File text as UTF-8, losing nothing.
    std::string toUtf8(std::string_view text) const;

private:
    int number_ = 1252;
    bool singleByte_ = true;
    std::array<char, 256> toAnsi_{};
    std::array<char, 256> fromAnsi_{};
};

}  // namespace zorv
