#pragma once
// One export format: a header, one row of cells at a time, a footer, all
// written to one output file.

#include <cstddef>
#include <span>
#include <string_view>

namespace zorv {

/// One cell of a row: its text as shown (not trimmed), `lead` blanks and then `text`.
struct ExportCell {
    std::string_view text;
    /// A number or date: never cut to the column's width, and only digits,
    /// signs, points and blanks (nothing any format escapes).
    bool whole = false;
    size_t lead = 0;  ///< blanks before `text` (a number right-aligned in its width)
};

class ExportWriter {
public:
    virtual ~ExportWriter() = default;
    virtual void header() = 0;
    /// One cell per shown column, in their order.
    virtual void row(std::span<const ExportCell> cells) = 0;
    virtual void footer() = 0;
};

}  // namespace zorv
