#pragma once
// A CSV output file: rows of fields, every field in double quotes,
// separated by commas, rows ended by CR LF.

#include <cstdint>
#include <string_view>

#include "lib/general/out_file.h"
#include "platform/runtime/value.h"

namespace zorv {

class CsvOutFile : public OutFile {
public:
    /// Writes one field (a text or a number) of the current row; "HRT" in
    /// the options ends the row.
    CsvOutFile& SchrijfElement(const Value& uWaarde, std::string_view cOptions = {});

    /// The number of the row being written (from 1).
    uint32_t dwRegelNr() const { return regelNr_; }
    void dwRegelNr(uint32_t n) { regelNr_ = n; }
    /// The number of fields written so far in the current row.
    uint32_t dwElementNr() const { return elementNr_; }
    void dwElementNr(uint32_t n) { elementNr_ = n; }
    /// The largest number of fields seen in one row.
    uint32_t dwMaxElementNr() const { return maxElementNr_; }
    void dwMaxElementNr(uint32_t n) { maxElementNr_ = n; }

private:
    uint32_t regelNr_ = 1;
    uint32_t elementNr_ = 0;
    uint32_t maxElementNr_ = 0;
};

}  // namespace zorv
