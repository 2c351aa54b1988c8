#pragma once
// One value of a result row in the form an export writes it: a text already
// in the encoding asked for, or a number, logic or date to be formatted.

#include <cstdint>
#include <string_view>

#include "platform/runtime/date.h"

namespace zorv::sql {

struct FieldText {
    enum class Kind : uint8_t { Nil, Text, Number, Logic, Date, Other };
    Kind kind = Kind::Nil;
    /// Kind::Text: the bytes; Kind::Number: the digits as the source stores
    /// them, when it stores text ("" otherwise).  Valid until the row moves
    /// or the same field is read again.
    std::string_view text;
    /// Kind::Number: `text` already has the column's declared layout.
    bool layoutKept = false;
    double number = 0;
    bool logic = false;
    Date date;
};

}  // namespace zorv::sql
