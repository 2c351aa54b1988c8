/*
 * Writes HTML reports to a temporary folder and compares the result on disk, the recorded boxes
 * and the traces with what is expected. FileInit creates the file and opens the HTML element, the
 * Lees calls only build text, the Schrijf calls put text into the file, and FileClose ends it and
 * may ask whether to open it. A box takes its answer while the call is running, so answerBox comes
 * before the call that shows the box.
 */
#include "lib/general/html_out_file.h"

#include <locale.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "lib/general/message.h"
#include "lib/general/xml_element_file.h"
#include "platform/os/locale_info.h"
#include "tests/general/xml_check.h"
#include "tests/support/eventually.h"

namespace zorv {
namespace {

using test::ui;

// Asks for the folder on every call, so the tests rely on tempDir() giving the same folder
// throughout one test.
std::string path(const char* name) {
    return (test::tempDir() / name).string();
}

// Checks one report in three ways: byte for byte against a stored file, through an XML parser, and
// through the project's own reader.
TEST(HtmlOutFile, ReportMatchesExpectedFileAndParses) {
    const std::string name = path("verslag.html");
    HtmlOutFile h;
    ASSERT_TRUE(h.FileInit(name));
    h.SchrijfIndentTekst(h.LeesBold("Titel"));
    // The empty third argument is the size, and an empty attribute is left out of the tag. \xE9
    // and \x80 are e acute and the euro sign in Windows-1252.
    h.SchrijfIndentTekst(h.LeesFont("Caf\xE9 \x80", "arial", "", "red"));
    h.SchrijfIndentTekst(h.LeesLink("link", "http://h.nl/?a=1", "Zo\xEB") + h.LeesSpaties(2) +
                         h.LeesBig2("groot"));
    h.FileClose();
    const std::string written = test::readFile(name);
    EXPECT_EQ(written, test::expectedFile("report.html"));
    EXPECT_TRUE(ui().calls().empty());

    const auto parsed = test::parseXml(written, true);
    ASSERT_EQ(parsed.error, "");
    // The parser files an element's text under its name and an attribute under name@attribute.
    EXPECT_EQ(parsed.values.at("B"), "Titel");
    EXPECT_EQ(parsed.values.at("FONT"), "Caf\xE9 \x80");
    EXPECT_EQ(parsed.values.at("FONT@color"), "red");
    EXPECT_EQ(parsed.values.at("A@title"), "Zo\xEB");
    EXPECT_EQ(parsed.values.at("BIG"), "groot");

    // The braces matter: with round brackets this line would declare a function instead of an
    // object.
    XmlElementFile back{Value(name)};
    EXPECT_EQ(back.LeesElementVanafEerstePositie("font").Waarde(), "Caf\xE9 \x80");
    // The reader skips the first attribute of a one-letter element, so only href comes back.
    EXPECT_EQ(back.LeesElementVanafEerstePositie("A").Attribuut("href"), "http://h.nl/?a=1");
    // FONT stands before A in the file, yet it is found after a search for A, so every search
    // starts again at the beginning. "font" and "Font" both find it, so case is ignored.
    EXPECT_EQ(back.LeesElementVanafEerstePositie("Font").Attribuut("face"), "arial");
}

// No file is opened here, since the builders only return text. Empty text gives no tags at all for
// the bold, small and font builders, but LeesLink then returns just the opening tag.
TEST(HtmlOutFile, TextBuilders) {
    HtmlOutFile h;
    // Accented letters become entities while & and < pass unchanged, so text that already holds
    // tags can be wrapped again. Double quotes inside a font name turn into single ones, as they
    // would otherwise end the attribute. In LeesHtmlIpvHrt a real line break and <.> both give
    // <BR>, and a real tab and <9> both give three hard spaces.
    const std::pair<std::string, std::string> cases[] = {
        {h.LeesBold(""), ""},
        {h.LeesBold("\xE9"), "<B>&eacute;</B>"},
        {h.LeesBold("a&<"), "<B>a&<</B>"},
        {h.LeesCursief("i"), "<I>i</I>"},
        {h.LeesBig3("x"), "<BIG><BIG><BIG>x</BIG></BIG></BIG>"},
        {h.LeesSmall(""), ""},
        {h.LeesSmall2("x"), "<SMALL><SMALL>x</SMALL></SMALL>"},
        {h.LeesSmall3("x"), "<SMALL><SMALL><SMALL>x</SMALL></SMALL></SMALL>"},
        {h.LeesH1("k") + h.LeesH6("k"), "<H1>k</H1><H6>k</H6>"},
        {h.LeesFont("t", "", "", "red"), "<FONT color=\"red\">t</FONT>"},
        {h.LeesFont("t"), "<FONT>t</FONT>"},
        {h.LeesFont(""), ""},
        {h.LeesFont("t", "\"Myriad Pro\", arial", "3"),
         "<FONT face=\"'Myriad Pro', arial\" size=\"3\">t</FONT>"},
        {h.LeesLink("", "x.htm"), "<A href=\"x.htm\">"},
        {h.LeesLink("t", "x.htm"), "<A href=\"x.htm\">t</A>"},
        {h.LeesHr(), "<HR>"},
        {h.LeesHr("center", "50%", "2"), "<HR align=\"center\" width=\"50%\" size=\"2\">"},
        {h.LeesSpaties(2), "&nbsp;&nbsp;"},
        {h.LeesHrt(0), ""},
        {h.LeesHrt(2), "<BR><BR>"},
        {h.LeesHtmlIpvHrt("a\r\nb<.>c\td<9>e"),
         "a<BR>b<BR>c&nbsp;&nbsp;&nbsp;d&nbsp;&nbsp;&nbsp;e"},
    };
    for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
    EXPECT_EQ(h.cXmlSymbolMode(), "*");
}

// An otherwise empty report is just the two HTML tags, with no line break after the last one.
TEST(HtmlOutFile, CloseWithoutArgumentsAsksNothing) {
    const std::string name = path("stil.html");
    HtmlOutFile h;
    ASSERT_TRUE(h.FileInit(name));
    h.FileClose();
    EXPECT_FALSE(h.IsFileOpen());
    EXPECT_EQ(test::readFile(name), "<HTML>\r\n</HTML>");
    EXPECT_EQ(test::parseXml(test::readFile(name), true).error, "");
    EXPECT_TRUE(ui().calls().empty());
}

TEST(HtmlOutFile, QuestionInEnglishOutsideTheNetherlandsAndNoOpensNothing) {
    setenv("LC_ALL", "C", 1);
    const std::string name = path("vraag.html");
    HtmlOutFile h;
    ASSERT_TRUE(h.FileInit(name));
    ui().answerBox(IDNO);
    h.FileClose(false, true);
    const auto boxes = ui().boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Open report file");
    EXPECT_EQ(boxes[0].text, "Would you like to open the file " + name + " in your browser ?");
    // Compares only the bits that choose the buttons, so the test does not depend on the rest of
    // the style.
    EXPECT_EQ(boxes[0].style & MB_TYPEMASK, static_cast<uint32_t>(MB_YESNO));
}

TEST(HtmlOutFile, QuestionInDutchOnADutchLocale) {
    // Only tests whether the system has this locale. The handle is freed at once, because the
    // override below goes by name.
    const locale_t nl = newlocale(LC_ALL_MASK, "nl_NL.UTF-8", nullptr);
    if (!nl) GTEST_SKIP() << "SKIPPED: locale nl_NL.UTF-8 is not generated";
    freelocale(nl);
    setLocaleOverride("nl_NL.UTF-8");
    const std::string name = path("vraag.html");
    HtmlOutFile h;
    ASSERT_TRUE(h.FileInit(name));
    ui().answerBox(IDNO);
    h.FileClose(false, true);
    // The override outlives the test, so it is cleared before the ASSERT below, which would leave
    // the function on failure.
    setLocaleOverride(std::nullopt);
    ASSERT_EQ(ui().boxes().size(), 1u);
    EXPECT_EQ(ui().boxes()[0].caption, "Openen HTML bestand");
    EXPECT_EQ(ui().boxes()[0].text,
              "Wilt U het gemaakte bestand " + name + " openen in U browser ?");
}

// A small shell script plays the browser and writes its first argument to a marker file, which
// shows which name the program was started with.
TEST(HtmlOutFile, YesOpensTheFileWithTheLinkedProgram) {
    const auto dir = test::tempDir();
    const auto marker = dir / "geopend.txt";
    const auto script = test::writeFile(
        dir / "browser.sh", "#!/bin/sh\nprintf '%s' \"$1\" > '" + marker.string() + "'\n");
    // Without execute permission the script could not be started as a program.
    chmod(script.c_str(), 0700);
    const std::string name = path("open.html");
    HtmlOutFile h;
    ASSERT_TRUE(h.FileInit(name));
    ui().answerBox(IDYES);
    // Each pair links an extension to a program. The "htm" row comes first and points to a path
    // that should not exist, so the test only passes if "html" is matched as a whole.
    h.FileClose(
        false, true,
        Value::array({Value::array({"htm", "/nergens"}), Value::array({"html", script.string()})}));
    // The script runs as a process of its own, so the test has to wait. The shell creates the
    // marker before printf fills it, hence the wait for content and not for the file to exist.
    test::eventually([&] { return !test::readFile(marker).empty(); });
    EXPECT_EQ(test::readFile(marker), name);
}

// TABLE is opened and not closed by the caller. FileClose ends one element, the innermost, so
// TABLE gets its end tag, HTML stays open and the depth in the trace is 1. The trace needs test
// mode.
TEST(HtmlOutFile, UnbalancedElementsGiveTraceAndNoHtmlEndTag) {
    TestVersie(true);
    const std::string name = path("scheef.html");
    HtmlOutFile h;
    ASSERT_TRUE(h.FileInit(name));
    h.SchrijfIndentElement("Table");
    h.FileClose();
    EXPECT_EQ(test::readFile(name), "<HTML>\r\n   <TABLE>\r\n   </TABLE>");
    EXPECT_NE(test::parseXml(test::readFile(name), true).error, "");  // HTML is left open
    ASSERT_EQ(ui().traces().size(), 1u);
    EXPECT_NE(ui().traces()[0].text.find(name + "\r\n\r\ndwAantalIndentAktueel staat niet op 0: 1"),
              std::string::npos);
}

// The parent is a regular file, so creation fails. The user gets one box, and the list of open
// elements stays empty.
TEST(HtmlOutFile, CreationFailureWritesNoOpeningTag) {
    test::writeFile(test::tempDir() / "gewoon", "x");
    HtmlOutFile h;
    ui().answerBox(IDOK);
    EXPECT_FALSE(h.FileInit((test::tempDir() / "gewoon" / "r.html").string()));
    EXPECT_TRUE(h.aElementAktueelOpen().empty());
    EXPECT_EQ(ui().boxes().size(), 1u);
}

// NaarString returns false while a file is open. Without one it returns true and switches the flag
// that InhoudNaarString reads.
TEST(HtmlOutFile, ToTextFlagOnlyWithoutOpenFile) {
    HtmlOutFile open;
    ASSERT_TRUE(open.FileInit(path("a.html")));
    EXPECT_FALSE(open.NaarString());
    open.FileClose();
    HtmlOutFile closed;
    EXPECT_FALSE(closed.InhoudNaarString());
    EXPECT_TRUE(closed.NaarString());
    EXPECT_TRUE(closed.InhoudNaarString());
}

}  // namespace
}  // namespace zorv
