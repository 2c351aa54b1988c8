#pragma once
// Field values as the browse window shows and takes them: one text per
// value, and a typed text turned back into a value the field can hold.

#include <string>

#include "platform/dbf/dbf_table.h"
#include "platform/runtime/value.h"

namespace zorv {

/// The current record's field as text (Windows-1252): C and M as held, N
/// as stored, D in the date format, L as T or F.
std::string fieldText(const DbfTable& table, int field);

/// Writes a typed text into the field of the current record; the reason
/// (Windows-1252) in the status when the text is no value of the field's
/// type or does not fit. Nothing is written then.
DbfStatus putFieldText(DbfTable& table, int field, const std::string& text);

}  // namespace zorv
