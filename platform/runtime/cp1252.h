#pragma once
// Windows-1252 text at the boundaries: UTF-8 for the OS and libraries, QString for Qt.
// Characters that Windows-1252 cannot hold become "?".

#include <QString>
#include <string>
#include <string_view>

#include "os_path.h"
#include "zorv_alg_export.h"

namespace zorv {

/// The Unicode code point of a Windows-1252 byte (the five unassigned bytes keep their value).
char32_t cp1252ToUnicode(unsigned char byte);
/// The Windows-1252 byte of a code point, or -1 when it has none.
int unicodeToCp1252(char32_t cp);

/// Every byte as its Windows-1252 character: for data and any text that is
/// not a path.  Paths take pathToUtf8().
std::string ansiToUtf8(std::string_view ansi);
/// As above, into `out` (replacing its contents, reusing its storage).
void ansiToUtf8(std::string_view ansi, std::string& out);
/// Invalid UTF-8 sequences and characters outside Windows-1252 become "?".
ZORV_ALG_EXPORT std::string utf8ToAnsi(std::string_view utf8);
/// As above, into `out` (replacing its contents, reusing its storage).
void utf8ToAnsi(std::string_view utf8, std::string& out);

/// A path from a Qt dialog or widget, kept whole the same way.
std::string pathFromQString(const QString& path);
/// A path for a text that holds only Windows-1252: kept characters become "?".
std::string pathForAnsi(std::string_view path);
/// Whether `text` is UTF-8 throughout (no overlong forms, surrogates or stray bytes).
bool isValidUtf8(std::string_view text);

/// Every byte as its Windows-1252 character (data).
QString toQString(std::string_view ansi);
/// A path, or a text that names paths (captions, messages), shown as it is.
QString pathToQString(std::string_view text);
std::string fromQString(const QString& s);
/// For widget texts: CR LF becomes "\n".
QString toWidgetText(std::string_view ansi);
/// As above, with paths shown as they are (pathToQString).
QString pathToWidgetText(std::string_view text);
/// From widget texts: "\n" becomes CR LF.
std::string fromWidgetText(const QString& s);

}  // namespace zorv
