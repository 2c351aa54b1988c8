#pragma once
// One field description of a table: name, type letter, length and decimals.

#include <string>

namespace zorv {

struct DbfField {
    /// Upper-case name, at most 10 characters.
    std::string name;
    /// C, N, F, D, L, M (read and write); I, Y, T, B (read only).
    char type = 'C';
    /// Bytes in the record.
    int length = 0;
    int decimals = 0;
};

}  // namespace zorv
