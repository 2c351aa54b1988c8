/*
 * Passes files, web addresses and telephone numbers to the desktop and turns its result codes into
 * Dutch messages. The open and print calls follow the ShellExecute convention: a result above 32
 * is success, a lower one goes through ShellExecuteError for its text. FileOpen, FilePrint and
 * BelTapi answer with a bool, while SurfWeb answers with the message itself, so there "" means
 * success. The file type functions and the recent documents list pass straight on to the platform
 * calls.
 */
#include "lib/general/shell.h"

#include <QString>
#include <QUrl>

#include "lib/general/message.h"
#include "lib/general/paths.h"
#include "platform/os/desktop.h"
#include "platform/os/file_types.h"
#include "platform/os/recent_documents.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/os_files.h"
#include "platform/runtime/os_qt_files.h"
#include "platform/runtime/text.h"
#include "platform/ui/ui_service.h"

namespace zorv {
namespace {

Value shellOwner() {
    return Value(AlgShellWindow());
}

bool fileExists(const std::string& name) {
    // The empty name is ruled out first, so the file system is not asked about it.
    return !name.empty() && os::exists(pathToUtf8(name));
}

// A file with an anchor as a file: address that keeps the anchor.
std::string fileUrl(const std::string& name, const std::string& anchor) {
    // The path is made absolute first, since a file: address has no current folder to start from.
    // Setting the anchor as the fragment keeps its "#" a separator, while a "#" inside a path
    // would be encoded.
    QUrl url = os::fileUrl(os::absolute(pathToUtf8(name)));
    url.setFragment(toQString(anchor));
    return fromQString(url.toString(QUrl::FullyEncoded));
}

bool isWebAddress(std::string_view a) {
    return StartsWith(a, "http://") || StartsWith(a, "https://");
}

// A path of this machine, a file: address or a drive path.
bool isLocalAddress(std::string_view a) {
    // The last test looks at the second and third characters: in "C:\data" these are ":\",
    // whatever the drive letter.
    return StartsWith(a, "/") || StartsWith(a, "file:") || SubStr(a, 2, 2) == ":\\";
}

}  // namespace

ExtensionLinks extensionLinks(const Value& aLinks) {
    ExtensionLinks links;
    // A value that is no array gives no links, so FileOpen then leaves the choice of program to
    // the desktop.
    if (!aLinks.isArray()) return links;
    for (const Value& row : *aLinks.asArray()) {
        const ArrayPtr link = row.asArray();
        // The order of the tests matters: the row must be an array with two elements before those
        // are looked at. Elements after the second are ignored.
        if (link && link->size() >= 2 && (*link)[0].isString() && (*link)[1].isString())
            links.emplace_back((*link)[0].asString(), (*link)[1].asString());
    }
    return links;
}

std::string ShellExecuteError(int32_t nError) {
    // Holds just failure codes, all below the success limit of 32. A code without a row, such as
    // the -1 of ToonTekstBestand, gets the general text at the end.
    static const std::pair<int32_t, const char*> table[] = {
        {0, "Systeem heeft onvoldoende geheugen of applicatie is corrupt"},
        {2, "Bestand niet gevonden"},
        {3, "Pad niet gevonden"},
        {5, "Poging om dynamisch te linken naar taak, probleem bij delen of netwerkfout"},
        {6, "Bibliotheek vereist aparte data segmenten voor iedere taak"},
        {8, "Er is onvoldoende geheugen om applicatie te starten"},
        {10, "Windows versie is onjuist"},
        {11, "Applicatie was onjuist"},
        {12, "Applicatie is ontworpen voor ander operating system"},
        {13, "Applicatie is ontworpen voor MS-DOS 4.0"},
        {14, "Applicatie bestandstype is onbekend"},
        {15, "Poging om een programma voor oude Windows versie te laden"},
        {16, "Poging om een tweede instantie van een programma te laden"},
        {19, "Poging om een ingepakt programma te laden"},
        {20, "Programma gebruikt onjuist DLL bestand"},
        {21, "Programma vereist 32 bits MS Windows extensies"},
        {31, "Geen associatie met opgegeven bestandsextensie"},
    };
    for (const auto& [code, text] : table)
        if (code == nError) return text;
    return "Geen aanvullende foutinformatie te vinden";
}

bool FileOpen(std::string_view cFile, std::string_view cMode, const ExtensionLinks& aLinks) {
    ZORV_ROUTINE("FILEOPEN");
    const std::string file(cFile);
    // The first "#" ends the file name: "help.html#top" is checked on disk as "help.html" with
    // anchor "top". Without a "#", find gives npos and substr keeps the whole text.
    const size_t hash = file.find('#');
    const std::string name = file.substr(0, hash);
    const std::string anchor = hash == std::string::npos ? std::string() : file.substr(hash + 1);
    // Taken from the name without the anchor; otherwise "html#top" would match no link.
    const std::string ext = LeesAlleenFileExt(name);
    std::string program;
    for (const auto& [linkExt, linkProgram] : aLinks)
        if (linkExt == ext) {
            // The first matching row wins, so with a repeated extension the order of the links
            // decides.
            program = linkProgram;
            break;
        }
    const bool silent = Contains(cMode, "STIL");
    // Tested before anything is started, so a missing file gets its own message instead of a
    // remark about linked programs. The silent mode still returns false.
    if (!fileExists(name)) {
        ZORV_LINE();
        if (!silent)
            ToonMelding(TestVersie() ? "SU" : "W", "Bestand " + name + " bestaat niet.",
                        shellOwner());
        return false;
    }
    int result;
    // Without a linked program a plain name goes to the desktop as it is, and a name with an
    // anchor goes as a file: address. A linked program gets the caller's text unchanged, anchor
    // included.
    if (program.empty())
        result = desktopOpen(hash == std::string::npos ? name : fileUrl(name, anchor));
    else
        result = desktopOpenWith(program, file);
    if (result > 32) return true;
    if (!silent) {
        ZORV_LINE();
        // The two messages point to different causes: no program linked on the desktop, or an
        // unsuitable program in the caller's own links.
        if (program.empty())
            ToonMelding(
                "W",
                "Bestand " + file +
                    " kon niet geopend worden.<.><.>Waarschijnlijk komt dit omdat U geen programma "
                    "heeft gekoppeld aan "
                    "het openen van dit soort bestanden bestanden.<.><.>Windows foutmelding: " +
                    ShellExecuteError(result),
                shellOwner());
        else
            ToonMelding(
                "W",
                "Bestand " + file +
                    " kon niet geopend worden.<.><.>Wellicht is de ingevoerde koppeling van ." +
                    ext + " bestanden met " + program +
                    " onterecht gemaakt.<.><.>Windows foutmelding: " + ShellExecuteError(result),
                shellOwner());
    }
    return false;
}

bool FilePrint(std::string_view cFile) {
    ZORV_ROUTINE("FILEPRINT");
    const std::string file(cFile);
    // A missing file gives false without a message, unlike in FileOpen. The whole text counts as
    // the name here, so a "#" is not split off.
    if (!fileExists(file)) return false;
    const int result = desktopPrint(file);
    if (result > 32) return true;
    ToonMelding("W",
                "Bestand " + file +
                    " kon niet geprint worden.<.><.>Waarschijnlijk komt dit omdat U geen programma "
                    "heeft gekoppeld aan het "
                    "openen van dit soort bestanden bestanden.<.><.>Windows foutmelding:<.><9>" +
                    ShellExecuteError(result),
                shellOwner());
    return false;
}

std::string SurfWeb(std::string_view cAdres, std::string_view cMode) {
    ZORV_ROUTINE("SURFWEB");
    std::string address(cAdres);
    int result;
    if (isLocalAddress(address)) {
        result = desktopOpen(address);
    } else {
        if (!isWebAddress(address)) address = "http://" + address;
        result = desktopOpenUrl(address);
    }
    // Success gives the empty text, so a caller must not read a filled result as a good outcome.
    if (result > 32) return {};
    std::string message = "Webbrowser niet goed opgestart: " + ShellExecuteError(result);
    // A test version adds the matching ShellExecute call for diagnosis. This longer text is also
    // what the caller gets back.
    if (TestVersie()) {
        const WindowPtr shell = AlgShellWindow();
        const QWidget* w = shell ? shell->widget() : nullptr;
        // internalWinId reads the handle without forcing Qt to create a native window, which winId
        // would do. Without a window or a handle the text shows 0.
        const std::string handle =
            std::to_string(w ? static_cast<unsigned long long>(w->internalWinId()) : 0ULL);
        message += "<.><.>obv<.>ShellExecute(" + handle + ", \"open\", \"" + address +
                   "\", \"\", \"\", SW_NORMAL)";
    }
    ZORV_LINE();
    // The silent mode holds back just the display; the message is still returned.
    if (!Contains(cMode, "STIL")) ToonMelding("W", message, shellOwner());
    return message;
}

bool BelTapi(std::string_view cNummer, std::string_view cNaam, bool lMetNaam) {
    ZORV_ROUTINE("BELTAPI");
    (void)lMetNaam;  // a tel: link carries no called party
    // In the link built from this number "%" must be encoded before the other two signs, or the
    // "%" of a fresh "%23" would be encoded again into "%2523". So "*21#" becomes "tel:*21%23".
    const std::string number = AllTrim(cNummer);
    // "#" and "?" belong to the number, not to the link's structure.
    const std::string link =
        "tel:" + StrTran(StrTran(StrTran(number, "%", "%25"), "#", "%23"), "?", "%3F");
    // An empty number never reaches the desktop, but ends in the same message as a failed call.
    // True means that the desktop took the link, not that a connection was made.
    if (!number.empty() && desktopOpenUrl(link) > 32) return true;
    ZORV_LINE();
    ToonMelding("W",
                "Bellen naar " + AllTrim(cNaam) + " met " + number +
                    " is mislukt<.><.>Kijk na of telefoonnummer juist is en/of Uw modem juist is "
                    "aangesloten.",
                shellOwner());
    return false;
}

void AddToRecentDocs(std::string_view cFile) {
    addRecentDocument(std::string(cFile));
}

std::string GetAssociatedTypeName(std::string_view cFile) {
    return fileTypeName(std::string(cFile));
}

Value GetAssociatedIcon(std::string_view cFile, bool lLarge) {
    auto icon = fileTypeIcon(std::string(cFile), lLarge);
    // No icon gives an empty Value instead of one that wraps a null pointer, so the caller can
    // test for NIL.
    if (!icon) return {};
    return Value(std::move(icon));
}

std::string GetAssociatedExe(std::string_view cFile) {
    return fileTypeProgram(std::string(cFile));
}

bool MaakShortCut() {
    return true;
}

void ToonTekstBestand(std::string_view cFile) {
    ZORV_ROUTINE("TOONTEKSTBESTAND");
    // The viewer gets the name unchecked; a false answer from it leads to the message below, and
    // the caller is told nothing.
    if (ui().openTextViewer(std::string(cFile))) return;
    // The viewer tells no reason: the table's text for an unknown code.
    ToonMelding(
        "W", "Bestand kon niet ingezien worden.<.><.>Windows foutmelding: " + ShellExecuteError(-1),
        shellOwner());
}

}  // namespace zorv
