#pragma once
// The texts of the table viewer's export files: their names, and values
// and names escaped for CSV and XML.

#include <string>
#include <string_view>

namespace zorv {

/// The export file's path: `dataFile` with its last four characters (the
/// extension) replaced by "_", the table name made safe for a file name, and
/// `extension` (".TXT", ".CSV", ".XML").
std::string exportFileName(std::string_view dataFile, std::string_view tableName,
                           std::string_view extension);
/// The table name with / \ * ? : " < > | and control characters replaced by "_".
std::string safeFileNamePart(std::string_view name);
/// A value as XML element text: & < > escaped; control characters that XML
/// does not allow (below 0x20 other than TAB, LF and CR) dropped.  With
/// `ansi` (a Windows-1252 file), the five bytes that code page leaves
/// undefined are written as character references.
std::string xmlEscaped(std::string_view text, bool ansi = false);
/// Appends xmlEscaped(text) to `out`.
void appendXmlEscaped(std::string& out, std::string_view text, bool ansi = false);
/// A value inside a CDATA section: every "]]>" split over two sections, the
/// same characters dropped, and the undefined bytes as character references
/// between two sections.
std::string cdataSafe(std::string_view text, bool ansi = false);
/// Whether xmlEscaped(text, ansi), or with `cdata` cdataSafe(text, ansi), is
/// the text unchanged.
bool xmlPlain(std::string_view text, bool cdata, bool ansi);
/// Appends cdataSafe(text) to `out`.
void appendCdataSafe(std::string& out, std::string_view text, bool ansi = false);
/// A name as an XML element name: characters that cannot stand in a name
/// become "_", and a name that cannot start as it is gets "_" in front.
/// With `utf8` the name is UTF-8 and keeps its characters outside
/// Windows-1252 (kept as pathFromUtf8 keeps them); without, each becomes "_".
std::string xmlElementName(std::string_view name, bool utf8 = false);
/// Library text for a UTF-8 export: every character as UTF-8, names kept
/// whole (as pathFromUtf8 keeps them); a kept byte that is not UTF-8 as U+FFFD.
std::string utf8ExportText(std::string_view text);
/// A CSV cell: the text between single quotes, with a single quote doubled
/// and NUL bytes dropped.
std::string csvCell(std::string_view text);
/// Appends csvCell(text) to `out`.
void appendCsvCell(std::string& out, std::string_view text);
}  // namespace zorv
