#pragma once
// Handing work to the desktop: open or print a file, open a web address,
// dial a telephone number, the recent documents, what the desktop knows of
// a file type, and showing a text file.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/runtime/value.h"

namespace zorv {

/// Rows {extension, program}: files of that extension (exact case) open with that program.
using ExtensionLinks = std::vector<std::pair<std::string, std::string>>;

/// The links of a runtime array of rows {extension, program}; rows of another shape are left out.
ExtensionLinks extensionLinks(const Value& aLinks);

/// The Dutch text of a shell error code.
std::string ShellExecuteError(int32_t nError);
/// Opens a file (an HTML anchor after "#" allowed) with its program; mode "STIL" shows no message.
bool FileOpen(std::string_view cFile, std::string_view cMode = {},
              const ExtensionLinks& aLinks = {});
/// Prints a file on the default printer.
bool FilePrint(std::string_view cFile);
/// Opens a web address in the browser; "" on success, else the message (shown unless the mode holds
/// "STIL").
std::string SurfWeb(std::string_view cAdres, std::string_view cMode = {});
/// Dials a telephone number by opening a tel: link; the name only appears in the message.
bool BelTapi(std::string_view cNummer, std::string_view cNaam = {}, bool lMetNaam = false);
/// Puts a file on the desktop's list of recently used documents.
void AddToRecentDocs(std::string_view cFile);
/// The desktop's name for the type of a file (by its extension); "" when unknown.
std::string GetAssociatedTypeName(std::string_view cFile);
/// The desktop's icon for the type of a file, an Icon object; NIL when there is none.
Value GetAssociatedIcon(std::string_view cFile, bool lLarge = true);
/// The program the desktop opens the file with; "" when there is none.
std::string GetAssociatedExe(std::string_view cFile);
/// A placeholder: creates nothing.
bool MaakShortCut();
/// Shows a text file in the text viewer.
void ToonTekstBestand(std::string_view cFile);

}  // namespace zorv
