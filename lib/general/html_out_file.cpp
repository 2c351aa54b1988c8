/*
 * Writes an HTML report on top of XmlOutFile and builds pieces of markup for it. FileInit writes
 * the start tag and enters it in the inherited list of open elements; FileClose has the end tag
 * written, closes the file and can offer to open it. The builders in between are const and write
 * nothing: they return text, which the caller can nest in another builder or write to the file.
 */
#include "lib/general/html_out_file.h"

#include "lib/general/locale_texts.h"
#include "lib/general/message.h"
#include "lib/general/shell.h"
#include "lib/general/xml_symbols.h"
#include "platform/runtime/activation.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/text.h"
#include "platform/ui/ui_service.h"

namespace zorv {
namespace {

// A yes/no question; TRUE unless the answer is No.
bool askYesNo(const std::string& caption, const std::string& text) {
    // The owner window is held in a variable during the call, because the message box receives
    // only the raw pointer.
    const WindowPtr owner = AlgShellWindow();
    return ui().messageBox({caption, LeesHrtString(text),
                            MB_YESNO | MB_ICONQUESTION | kQuestionBoxFlags, owner.get()}) != IDNO;
}

}  // namespace

HtmlOutFile::HtmlOutFile() {
    // Set at construction and not in FileInit, so builders that use XmlKar2Symbols, such as
    // LeesSpaties, can also be called without an open file.
    cXmlSymbolMode("*");
}

bool HtmlOutFile::FileInit(std::string_view cFileNm) {
    if (!OutFile::FileInit(cFileNm)) return false;
    dwAantalIndentAktueel(0);
    Schrijf("<HTML>");
    // Schrijf puts the tag out as plain text, so the element is added to the open list by hand for
    // the end tag written in FileClose. The tag itself stands at depth 0, what follows at depth 1.
    std::vector<std::string> open = aElementAktueelOpen();
    open.emplace_back("HTML");
    aElementAktueelOpen(std::move(open));
    dwAantalIndentAktueel(1);
    return true;
}

HtmlOutFile& HtmlOutFile::FileClose(std::optional<bool> lShow) {
    return FileClose(lShow, {}, {});
}

HtmlOutFile& HtmlOutFile::FileClose(std::optional<bool> lShow, std::optional<bool> lVraagOpenen,
                                    const Value& aExtensieLinks) {
    ZORV_ROUTINE("HTMLOUTFILE:FILECLOSE");
    // The end tag has to be written while the file is still open. A depth other than 0 after it
    // means that elements were opened and closed unevenly; this is reported, and the file is
    // closed all the same.
    SchrijfIndentElementEindTag();
    if (dwAantalIndentAktueel() != 0)
        ToonMelding("SU", FileNm() + "<.><.>dwAantalIndentAktueel staat niet op 0: " +
                              std::to_string(dwAantalIndentAktueel()));
    // Copied first, so the question and FileOpen below do not depend on what closing does to the
    // name.
    const std::string name = FileNm();
    // The class name in front is essential: a plain FileClose(lShow) would pick the overload
    // above, which calls this method again without end.
    OutFile::FileClose(lShow);
    // The choice goes by country and not by language: every country other than "NLD", Belgium
    // included, gets the English texts.
    const bool dutch = Locale_AbbreviatedEnglishCountryRegion() == "NLD";
    const std::string caption = dutch ? "Openen HTML bestand" : "Open report file";
    const std::string text = dutch
                                 ? "Wilt U het gemaakte bestand " + name + " openen in U browser ?"
                                 : "Would you like to open the file " + name + " in your browser ?";
    // The question is put only when asked for, and after closing, so the browser gets a complete
    // file.
    if (lVraagOpenen.value_or(false) && askYesNo(caption, text))
        FileOpen(name, "", extensionLinks(aExtensieLinks));
    return *this;
}

// Empty in, empty out keeps nested calls clean: LeesBig3("") stays "" and does not become a set of
// empty tags.
std::string HtmlOutFile::wrap(std::string_view tag, std::string_view text) const {
    return text.empty() ? std::string() : LeesInhoudElement(tag, text);
}

std::string HtmlOutFile::LeesFont(std::string_view cText, std::string_view cFace,
                                  std::string_view cSize, std::string_view cColor) const {
    if (cText.empty()) return {};
    std::string attributes;
    // With no attributes given, the text is still put in a FONT element.
    if (!cFace.empty()) attributes += LeesInhoudAttribuut("face", cFace);
    if (!cSize.empty()) attributes += LeesInhoudAttribuut("size", cSize);
    if (!cColor.empty()) attributes += LeesInhoudAttribuut("color", cColor);
    return LeesInhoudElementAttribuut("FONT", attributes, cText);
}

std::string HtmlOutFile::LeesBold(std::string_view cText) const {
    return wrap("B", cText);
}
std::string HtmlOutFile::LeesCursief(std::string_view cText) const {
    return wrap("I", cText);
}
std::string HtmlOutFile::LeesBig(std::string_view cText) const {
    return wrap("BIG", cText);
}
// Browsers enlarge the text one step further for each BIG inside another, hence the nesting.
std::string HtmlOutFile::LeesBig2(std::string_view cText) const {
    return LeesBig(LeesBig(cText));
}
std::string HtmlOutFile::LeesBig3(std::string_view cText) const {
    return LeesBig(LeesBig2(cText));
}
std::string HtmlOutFile::LeesSmall(std::string_view cText) const {
    return wrap("SMALL", cText);
}
std::string HtmlOutFile::LeesSmall2(std::string_view cText) const {
    return LeesSmall(LeesSmall(cText));
}
std::string HtmlOutFile::LeesSmall3(std::string_view cText) const {
    return LeesSmall(LeesSmall2(cText));
}
std::string HtmlOutFile::LeesH1(std::string_view cText) const {
    return wrap("H1", cText);
}
std::string HtmlOutFile::LeesH2(std::string_view cText) const {
    return wrap("H2", cText);
}
std::string HtmlOutFile::LeesH3(std::string_view cText) const {
    return wrap("H3", cText);
}
std::string HtmlOutFile::LeesH4(std::string_view cText) const {
    return wrap("H4", cText);
}
std::string HtmlOutFile::LeesH5(std::string_view cText) const {
    return wrap("H5", cText);
}
std::string HtmlOutFile::LeesH6(std::string_view cText) const {
    return wrap("H6", cText);
}

std::string HtmlOutFile::LeesHr(std::string_view cAlign, std::string_view cWidth,
                                std::string_view cSize) const {
    std::string attributes;
    if (!cAlign.empty()) attributes += LeesInhoudAttribuut("align", cAlign);
    if (!cWidth.empty()) attributes += LeesInhoudAttribuut("width", cWidth);
    if (!cSize.empty()) attributes += LeesInhoudAttribuut("size", cSize);
    return LeesInhoudElementAttribuut("HR", attributes);
}

std::string HtmlOutFile::LeesSpaties(uint32_t nCount) const {
    // Browsers show a row of ordinary blanks as one, so the symbol text for a blank is repeated.
    return Replicate(XmlKar2Symbols(" "), nCount);
}

std::string HtmlOutFile::LeesHrt(uint32_t nCount) const {
    return Replicate("<BR>", nCount);
}

std::string HtmlOutFile::LeesHtmlIpvHrt(std::string_view cText) const {
    // Both the real characters and the program's own marks are replaced, so "A<.>B" becomes
    // "A<BR>B". The text must still have its plain "<", or the marks are not found. A line feed
    // without a carriage return stays as it is.
    std::string text = StrTran(StrTran(cText, CRLF, LeesHrt(1)), "<.>", LeesHrt(1));
    return StrTran(StrTran(text, "\t", LeesSpaties(3)), "<9>", LeesSpaties(3));
}

std::string HtmlOutFile::LeesLink(std::string_view cText, std::string_view cAdres,
                                  std::string_view cTitle) const {
    std::string attributes;
    if (!cTitle.empty()) attributes += LeesInhoudAttribuut("title", cTitle);
    // Unlike the title, the href is written even when the address is empty.
    attributes += LeesInhoudAttribuut("href", cAdres);
    return LeesInhoudElementAttribuut("A", attributes, cText);
}

bool HtmlOutFile::NaarString() {
    // Once set, the mark stays for the life of the object, also when a file is opened later. With
    // a file open, the call only reports it.
    if (!IsFileOpen()) naarString_ = true;
    return naarString_;
}

}  // namespace zorv
