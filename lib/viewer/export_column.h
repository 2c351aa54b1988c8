#pragma once
// One shown column of a selection as the export writers lay it out.

#include <cstddef>
#include <string>

namespace zorv {

struct ExportColumn {
    std::string name;  ///< Windows-1252, as the result set names it
    char type = 'C';
    int length = 0;
    int decimals = 0;
    size_t width = 0;  ///< the larger of the name's length and the declared length
    int field = 0;     ///< 1-based position in the result set
    bool layoutDeclared = true;
};

}  // namespace zorv
