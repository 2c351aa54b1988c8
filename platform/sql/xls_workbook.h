#pragma once
// The cells of an Excel workbook stream (BIFF8, and BIFF5/7), decoded from
// its records: shared strings, inline texts, numbers, formula results, logic
// and error values, with the number formats that mark dates and times.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/sql/data_source.h"

namespace zorv::sql {

/// One cell of a sheet as the stream holds it.
struct XlsCell {
    enum class Kind : uint8_t {
        Blank,    ///< a formatted empty cell, or a formula with an empty result
        Integer,  ///< a whole number stored as one (`number`)
        Number,   ///< a floating number (`number`)
        Moment,   ///< a number formatted as a date and/or time (`number`, in days)
        Logic,    ///< TRUE or FALSE (`number` 1 or 0)
        Error,    ///< an error value (`number` holds its code)
        Text,     ///< UTF-8 text at `textOffset`, `textLength` in the workbook's texts
    };
    uint32_t row = 0;
    uint16_t col = 0;
    Kind kind = Kind::Blank;
    double number = 0;
    uint32_t textOffset = 0;
    uint32_t textLength = 0;
};

/// One worksheet: its cells in row and column order, one per position.
struct XlsSheet {
    std::string name;  ///< UTF-8
    std::vector<XlsCell> cells;
    uint32_t rowCount = 0;     ///< the last used row + 1
    uint32_t columnCount = 0;  ///< the last used column + 1
};

/// The decoded worksheets of one workbook stream.
class XlsWorkbook {
public:
    /// Decodes the workbook stream `stream`; false with `error` set to the
    /// reason when it is damaged or not a workbook stream.
    bool load(std::string_view stream, std::string& error);

    const std::vector<XlsSheet>& sheets() const { return sheets_; }
    /// True when the workbook counts its dates from 1904.
    bool dates1904() const { return dates1904_; }
    /// The BIFF version: 8 or 5.
    int biffVersion() const { return biff_; }

    /// The value of `cell`: a number, a date or date-time, or text.  A time
    /// without a day is "HH:MM:SS", written into `timeText`, which the
    /// result's text points at.
    Cell value(const XlsCell& cell, char (&timeText)[9]) const;
    /// The text of a Text cell.
    std::string_view text(const XlsCell& cell) const {
        return std::string_view(texts_).substr(cell.textOffset, cell.textLength);
    }
    /// Text for an error code as the workbook shows it ("#DIV/0!").
    static std::string_view errorText(int code);

private:
    class Loader;
    std::vector<XlsSheet> sheets_;
    std::string texts_;
    bool dates1904_ = false;
    int biff_ = 8;
};

}  // namespace zorv::sql
