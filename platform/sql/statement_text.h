#pragma once
// Small readings of an SQL statement's text, quotes and brackets respected.

#include <string>
#include <string_view>

namespace zorv::sql {

/// The first word of the statement in capitals ("SELECT", "WITH", ...).
std::string firstKeyword(std::string_view sql);
/// The first table after the first FROM, as written ("[sheet1$]", "Orders");
/// "" when there is none or it is a subquery.
std::string firstTableName(std::string_view sql);
/// The one table the statement reads, as written; "" when it reads several
/// (a join, a list of tables, a subquery or a union) or none.
std::string soleTableName(std::string_view sql);
/// Whether the statement is only `SELECT * | name, ... FROM name` (names
/// plain or quoted, then nothing but blanks and semicolons).
bool isPlainSelect(std::string_view sql);
/// The statement with `column` added at the end of its select list, for a
/// SELECT whose rows an added column leaves as they are; "" for anything
/// else (DISTINCT, UNION, INTERSECT, EXCEPT, WITH, VALUES, no FROM).
std::string withColumnAdded(std::string_view sql, std::string_view column);

}  // namespace zorv::sql
