#pragma once
// One export format: a header, one row of cells at a time, a footer, all
// written to one output file.

#include <span>
#include <string_view>

namespace zorv {

/// One cell of a row: its text as shown (not trimmed).
struct ExportCell {
    std::string_view text;
    bool whole = false;  ///< never cut to the column's width (numbers, dates)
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
