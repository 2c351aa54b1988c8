/*
 * Checks how files, web addresses and phone numbers are handed to the desktop, and what the user
 * is told when that fails. Files go to xdg-open or lp, for which SetUp puts small scripts on the
 * PATH that note their arguments and exit with a chosen code. Web and tel addresses go through
 * QDesktopServices and end up in UrlRecorder instead of a browser. Messages are caught by the test
 * UI, where a test queues the answer before the call that opens a box. The last tests look up file
 * types, default programs, icons and recent documents in the test's own folders.
 */
#include "lib/general/shell.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDesktopServices>
#include <QIcon>
#include <QImage>
#include <QObject>
#include <QStandardPaths>
#include <QUrl>
#include <cstdlib>

#include "lib/general/message.h"
#include "lib/general/times.h"
#include "platform/gui/icon.h"
#include "platform/os/recent_documents.h"
#include "platform/runtime/cp1252.h"
#include "platform/runtime/text.h"
#include "tests/support/outside_ascii.h"
#include "tests/support/zorv_test.h"

using namespace zorv;

// Records the addresses the desktop is asked to open.
class UrlRecorder : public QObject {
    Q_OBJECT
public:
    std::vector<QUrl> urls;
    // Q_INVOKABLE lets QDesktopServices find this method by the name "open" that is passed to
    // setUrlHandler.
    Q_INVOKABLE void open(const QUrl& url) { urls.push_back(url); }
};

namespace {

// Stand-ins for xdg-open and lp on the PATH: each writes its arguments, one
// per line, to <name>.args and exits with the code in <name>.exit (0 when absent).
struct ShellTest : ::testing::Test {
    void SetUp() override {
        bin = test::tempDir() / "bin";
        for (const char* tool : {"xdg-open", "lp"}) {
            const std::string log = (test::tempDir() / tool).string();
            const auto p = test::writeFile(bin / tool, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" +
                                                           log + ".args'\nexit $(cat '" + log +
                                                           ".exit' 2>/dev/null || echo 0)\n");
            ::chmod(p.c_str(), 0755);
        }
        // The value is copied before setenv, because the pointer from getenv may no longer hold
        // the old text afterwards.
        oldPath = std::getenv("PATH");
        // The scripts' folder comes first, so they win over installed tools. The old PATH stays
        // behind it because the scripts themselves need cat.
        setenv("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
        for (const char* scheme : {"http", "https", "tel"})
            QDesktopServices::setUrlHandler(scheme, &recorder, "open");
    }
    void TearDown() override {
        // The handlers are set for the whole process while the recorder belongs to one test, so
        // they are removed while it still exists.
        for (const char* scheme : {"http", "https", "tel"})
            QDesktopServices::unsetUrlHandler(scheme);
        setenv("PATH", oldPath.c_str(), 1);
        TestVersie(false);
    }
    // Gives the arguments of the latest run only, since a script overwrites its file each time. A
    // tool that has not run gives an empty text.
    std::string argsOf(const char* tool) {
        return test::readFile(test::tempDir() / (std::string(tool) + ".args"));
    }
    // The code stays in force for later calls in the same test, until it is written again.
    void failWith(const char* tool, int code) {
        test::writeFile(test::tempDir() / (std::string(tool) + ".exit"), std::to_string(code));
    }

    std::filesystem::path bin;
    std::string oldPath;
    UrlRecorder recorder;
};

}  // namespace

TEST(ShellErrors, TableTexts) {
    struct Case {
        int code;
        // Codes 4, 26, 42 and -1 have no text of their own and share the general one.
        const char* text;
    } cases[] = {
        {0, "Systeem heeft onvoldoende geheugen of applicatie is corrupt"},
        {2, "Bestand niet gevonden"},
        {3, "Pad niet gevonden"},
        {21, "Programma vereist 32 bits MS Windows extensies"},
        {31, "Geen associatie met opgegeven bestandsextensie"},
        {4, "Geen aanvullende foutinformatie te vinden"},
        {26, "Geen aanvullende foutinformatie te vinden"},
        {42, "Geen aanvullende foutinformatie te vinden"},
        {-1, "Geen aanvullende foutinformatie te vinden"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShellExecuteError(c.code), c.text) << c.code;
}

TEST(ShellLinks, RuntimeArrayRows) {
    const Value rows = Value::array({Value::array({"txt", "/usr/bin/view"}), Value::array({"csv"}),
                                     Value("x"), Value::array({"HTM", "/usr/bin/browse", 3})});
    // A row needs an extension and a program, so {"csv"} and the loose "x" are dropped. A third
    // field is ignored, and "HTM" keeps its capitals.
    EXPECT_EQ(extensionLinks(rows),
              (ExtensionLinks{{"txt", "/usr/bin/view"}, {"HTM", "/usr/bin/browse"}}));
    EXPECT_TRUE(extensionLinks(Value()).empty());
}

TEST_F(ShellTest, FileOpenHandsTheFileToTheDesktop) {
    const auto page = test::writeFile(test::tempDir() / "page one.html", "<html/>");
    EXPECT_TRUE(FileOpen(page.string()));
    // The name contains a space and still arrives as one line, which shows that it was passed as a
    // single argument.
    EXPECT_EQ(argsOf("xdg-open"), page.string() + "\n");

    // An anchor: the file is tested without it and opened as a file: address with it.
    EXPECT_TRUE(FileOpen(page.string() + "#sec2"));
    // With an anchor the path becomes a file address, so the space has to be written as %20.
    EXPECT_EQ(argsOf("xdg-open"), "file://" + StrTran(page.string(), " ", "%20") + "#sec2\n");
    // A name that is not UTF-8 (Latin-1 on disk) keeps its byte in the address.
    const auto latin1 = test::writeFile(test::tempDir() / "caf\xE9.html", "<html/>");
    EXPECT_TRUE(FileOpen(pathFromUtf8(latin1.string()) + "#sec2"));
    EXPECT_EQ(argsOf("xdg-open"), "file://" + test::tempDir().string() + "/caf%E9.html#sec2\n");
    EXPECT_TRUE(test::ui().calls().empty());
}

TEST_F(ShellTest, FileOpenWithALinkedProgram) {
    const auto out = test::tempDir() / "viewer.args";
    const auto viewer = test::writeFile(
        bin / "viewer", "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + out.string() + "'\n");
    ::chmod(viewer.c_str(), 0755);
    const auto file = test::writeFile(test::tempDir() / "notes.txt", "x");
    // Extensions are compared with their case, so "TXT" is passed over. Of the two "txt" rows the
    // first one wins, and /second/match is not tried.
    const ExtensionLinks links{
        {"TXT", "/no/such/program"}, {"txt", viewer.string()}, {"txt", "/second/match"}};

    EXPECT_TRUE(FileOpen(file.string() + "#top", "", links));
    // The linked program runs on its own and FileOpen does not wait for it, so the test looks for
    // its output for about two seconds (200 times 0.01).
    for (int i = 0; i < 200 && test::readFile(out).empty(); ++i) Wacht(0.01);
    EXPECT_EQ(test::readFile(out), file.string() + "#top\n") << "the whole text, anchor included";
    EXPECT_TRUE(argsOf("xdg-open").empty());

    // A link in capitals does not match a lower-case extension: the desktop opens it.
    EXPECT_TRUE(FileOpen(file.string(), "", {{"TXT", "/no/such/program"}}));
    EXPECT_EQ(argsOf("xdg-open"), file.string() + "\n");
}

TEST_F(ShellTest, FileOpenOfAMissingFile) {
    const std::string missing = (test::tempDir() / "gone.pdf").string();
    // "STIL" suppresses the message box, but the answer is still false.
    EXPECT_FALSE(FileOpen(missing, "STIL"));
    EXPECT_TRUE(test::ui().calls().empty());

    test::ui().answerBox(IDOK);
    EXPECT_FALSE(FileOpen(missing));
    ASSERT_EQ(test::ui().boxes().size(), 1u);
    EXPECT_EQ(test::ui().boxes()[0].caption, "Zorv waarschuwing");
    EXPECT_EQ(test::ui().boxes()[0].text, "Bestand " + missing + " bestaat niet.");

    TestVersie(true);
    EXPECT_FALSE(FileOpen(missing + "#a"));
    ASSERT_EQ(test::ui().traces().size(), 1u);
    // In test mode the warning also appears as a trace. It names the file without the anchor "#a",
    // because that is the name that was looked for.
    EXPECT_EQ(test::ui().traces()[0].text.rfind("Bestand " + missing + " bestaat niet.", 0), 0u);
    // None of the three calls got as far as the desktop, since the file is tested before anything
    // is started.
    EXPECT_TRUE(argsOf("xdg-open").empty());
}

TEST_F(ShellTest, FileOpenFailures) {
    const auto file = test::writeFile(test::tempDir() / "data.xyz", "x");
    // Exit code 3 of xdg-open is not looked up as code 3 of the error table. The message below
    // shows the text of code 31, that no program is linked to the extension.
    failWith("xdg-open", 3);
    EXPECT_FALSE(FileOpen(file.string(), "STIL"));
    EXPECT_TRUE(test::ui().calls().empty());

    test::ui().answerBox(IDOK);
    EXPECT_FALSE(FileOpen(file.string()));
    ASSERT_EQ(test::ui().boxes().size(), 1u);
    EXPECT_EQ(test::ui().boxes()[0].text,
              "Bestand " + file.string() +
                  " kon niet geopend worden.\r\n\r\nWaarschijnlijk komt dit omdat U geen programma "
                  "heeft gekoppeld aan het "
                  "openen van dit soort bestanden bestanden.\r\n\r\nWindows foutmelding: Geen "
                  "associatie met opgegeven "
                  "bestandsextensie");

    test::ui().answerBox(IDOK);
    // When a linked program cannot be started, the message points at the link and names both the
    // extension and the program. There is no second try through the desktop.
    EXPECT_FALSE(FileOpen(file.string(), "", {{"xyz", "/no/such/viewer"}}));
    ASSERT_EQ(test::ui().boxes().size(), 2u);
    EXPECT_EQ(
        test::ui().boxes()[1].text,
        "Bestand " + file.string() +
            " kon niet geopend worden.\r\n\r\nWellicht is de ingevoerde koppeling van .xyz "
            "bestanden met "
            "/no/such/viewer onterecht gemaakt.\r\n\r\nWindows foutmelding: Bestand niet gevonden");
}

TEST_F(ShellTest, FilePrint) {
    // A missing file gives false without a message, unlike FileOpen, and lp is not started.
    EXPECT_FALSE(FilePrint((test::tempDir() / "missing.txt").string()));
    EXPECT_TRUE(argsOf("lp").empty());
    EXPECT_TRUE(test::ui().calls().empty());

    const auto file = test::writeFile(test::tempDir() / "-report.txt", "x");
    EXPECT_TRUE(FilePrint(file.string()));
    // The "--" ends the options of lp, so that a file name beginning with a hyphen cannot be read
    // as one.
    EXPECT_EQ(argsOf("lp"), "--\n" + file.string() + "\n");

    // Exit code 1 has no text of its own, so the message ends with the general one.
    failWith("lp", 1);
    test::ui().answerBox(IDOK);
    EXPECT_FALSE(FilePrint(file.string()));
    ASSERT_EQ(test::ui().boxes().size(), 1u);
    EXPECT_NE(test::ui().boxes()[0].text.find(" kon niet geprint worden."), std::string::npos);
    EXPECT_NE(test::ui().boxes()[0].text.find(
                  "Windows foutmelding:\r\n\tGeen aanvullende foutinformatie te vinden"),
              std::string::npos);
}

// A machine without a print client: the file is reported as not printed.
TEST_F(ShellTest, FilePrintWithoutAPrintClient) {
    std::filesystem::remove(bin / "lp");
    // The PATH now holds only the scripts' folder, from which lp was just removed, so an installed
    // lp is not found either. TearDown restores the full PATH.
    setenv("PATH", bin.c_str(), 1);
    const auto file = test::writeFile(test::tempDir() / "report.txt", "x");
    test::ui().answerBox(IDOK);
    EXPECT_FALSE(FilePrint(file.string()));
    ASSERT_EQ(test::ui().boxes().size(), 1u);
    EXPECT_NE(test::ui().boxes()[0].text.find(file.string() + " kon niet geprint worden."),
              std::string::npos);
    // A print client that cannot be found is reported with the text of a missing association, not
    // with that of a missing file.
    EXPECT_NE(test::ui().boxes()[0].text.find("Geen associatie met opgegeven bestandsextensie"),
              std::string::npos);
}

TEST_F(ShellTest, SurfWebAddresses) {
    struct Case {
        const char* address;
        const char* opened;
    } cases[] = {
        {"www.example.nl/a?b=c", "http://www.example.nl/a?b=c"},
        {"http://example.nl", "http://example.nl"},
        {"https://example.nl/x#y", "https://example.nl/x#y"},
    };
    for (const auto& c : cases) {
        // The recorder is emptied in each round, so the count of one belongs to this address
        // alone.
        recorder.urls.clear();
        EXPECT_EQ(SurfWeb(c.address), "") << c.address;
        ASSERT_EQ(recorder.urls.size(), 1u) << c.address;
        EXPECT_EQ(recorder.urls[0].toString().toStdString(), c.opened);
    }
    EXPECT_TRUE(argsOf("xdg-open").empty());
}

TEST_F(ShellTest, SurfWebOpensLocalPathsAsFiles) {
    const auto page = test::writeFile(test::tempDir() / "help.html", "<html/>");
    recorder.urls.clear();
    // A path and a file address both reach xdg-open exactly as given. The check stands inside the
    // loop because the second call overwrites the arguments of the first.
    for (const std::string& address : {page.string(), "file://" + page.string()}) {
        EXPECT_EQ(SurfWeb(address, "STIL"), "") << address;
        EXPECT_EQ(argsOf("xdg-open"), address + "\n");
    }
    // A drive path is no web address either; here it names no file.
    failWith("xdg-open", 2);
    EXPECT_EQ(SurfWeb("C:\\help\\index.html", "STIL"),
              "Webbrowser niet goed opgestart: Bestand niet gevonden");
    EXPECT_EQ(argsOf("xdg-open"), "C:\\help\\index.html\n");
    EXPECT_TRUE(recorder.urls.empty()) << "no local path became a web address";
    EXPECT_TRUE(test::ui().calls().empty());
}

TEST_F(ShellTest, SurfWebFailureMessage) {
    failWith("xdg-open", 2);
    const std::string address = "/nowhere/page.html";
    test::ui().answerBox(IDOK);
    // An empty answer means success. On failure the message is both returned and shown, so the
    // caller can use it as well.
    EXPECT_EQ(SurfWeb(address), "Webbrowser niet goed opgestart: Bestand niet gevonden");
    ASSERT_EQ(test::ui().boxes().size(), 1u);
    EXPECT_EQ(test::ui().boxes()[0].text, "Webbrowser niet goed opgestart: Bestand niet gevonden");

    TestVersie(true);
    test::ui().answerBox(IDOK);
    // Test mode adds the call that failed to the message. The returned text still has the markup
    // <.>, while the box shows it as line breaks.
    const std::string message = SurfWeb(address);
    EXPECT_EQ(message,
              "Webbrowser niet goed opgestart: Bestand niet gevonden<.><.>obv<.>ShellExecute(0, "
              "\"open\", \"" +
                  address + "\", \"\", \"\", SW_NORMAL)");
    ASSERT_EQ(test::ui().boxes().size(), 2u);
    EXPECT_NE(test::ui().boxes()[1].text.find("\r\n\r\nobv\r\nShellExecute("), std::string::npos);
}

TEST_F(ShellTest, BelTapiOpensATelLink) {
    // Blanks around the number are cut off and those inside it stay.
    EXPECT_TRUE(BelTapi("  +31 20 123 45 67 ", "Jan Jansen", true));
    // The "#" must be encoded as part of the path. Read as the start of a fragment, it would cut
    // the number down to 0201234567.
    EXPECT_TRUE(BelTapi("0201234567#12", "Piet", false));
    ASSERT_EQ(recorder.urls.size(), 2u);
    EXPECT_EQ(recorder.urls[0].scheme(), "tel");
    EXPECT_EQ(recorder.urls[0].path(QUrl::FullyDecoded).toStdString(), "+31 20 123 45 67");
    EXPECT_EQ(recorder.urls[1].path(QUrl::FullyDecoded).toStdString(), "0201234567#12");
    EXPECT_TRUE(recorder.urls[1].fragment().isEmpty());
    EXPECT_EQ(recorder.urls[0].toString().toStdString().find("Jan"), std::string::npos)
        << "the name is not dialled";
    EXPECT_TRUE(test::ui().calls().empty());

    // Failure names the person, also without "with name".
    test::ui().answerBox(IDOK);
    // A number of blanks alone is empty after trimming, so the call fails. That also explains the
    // two spaces after "met" in the message, where the number would stand. The name is trimmed as
    // well.
    EXPECT_FALSE(BelTapi("   ", " Piet ", false));
    ASSERT_EQ(test::ui().boxes().size(), 1u);
    EXPECT_EQ(test::ui().boxes()[0].text,
              "Bellen naar Piet met  is mislukt\r\n\r\nKijk na of telefoonnummer juist is en/of Uw "
              "modem juist is "
              "aangesloten.");
}

TEST_F(ShellTest, ToonTekstBestand) {
    ToonTekstBestand("/tmp/log.txt");
    ASSERT_EQ(test::ui().callsOf(UiCall::Kind::TextViewer).size(), 1u);
    // The viewer receives the path itself, not the content of the file.
    EXPECT_EQ(test::ui().callsOf(UiCall::Kind::TextViewer)[0].text, "/tmp/log.txt");
    EXPECT_TRUE(test::ui().boxes().empty());

    // From here on the viewer reports failure, which must lead to a message box.
    test::ui().setTextViewerResult(false);
    test::ui().answerBox(IDOK);
    ToonTekstBestand("/tmp/log.txt");
    ASSERT_EQ(test::ui().boxes().size(), 1u);
    EXPECT_EQ(test::ui().boxes()[0].text,
              "Bestand kon niet ingezien worden.\r\n\r\nWindows foutmelding: Geen aanvullende "
              "foutinformatie te vinden");
}

TEST_F(ShellTest, FileTypeNamesAndPrograms) {
    EXPECT_FALSE(GetAssociatedTypeName("report.pdf").empty());
    // The type follows from the extension alone, whatever its case, and the files need not exist.
    // The name itself can differ per machine, so the test compares two answers instead of
    // expecting a fixed text.
    EXPECT_EQ(GetAssociatedTypeName("report.pdf"), GetAssociatedTypeName("/elsewhere/OTHER.PDF"));
    EXPECT_EQ(GetAssociatedTypeName("data.zorvunknown"), "");
    EXPECT_EQ(GetAssociatedTypeName(""), "");

    // The default program from mimeapps.list and its desktop entry.
    const std::string dataHome = std::getenv("XDG_DATA_HOME");
    const std::string configHome = std::getenv("XDG_CONFIG_HOME");
    EXPECT_EQ(GetAssociatedExe("readme.csv"), "");
    test::writeFile(dataHome + "/applications/zorv-viewer.desktop",
                    "[Desktop Entry]\nType=Application\nName=Viewer\nExec=sh -c true %f\n");
    // The first entry in the list has no desktop file, so the search has to go on to
    // zorv-viewer.desktop.
    test::writeFile(configHome + "/mimeapps.list",
                    "[Default Applications]\ntext/csv=missing.desktop;zorv-viewer.desktop;\n");
    // Of the Exec line "sh -c true %f" only the program counts. It is looked up on the PATH and
    // returned with its full path.
    EXPECT_EQ(GetAssociatedExe("readme.csv"), QStandardPaths::findExecutable("sh").toStdString());
    EXPECT_EQ(GetAssociatedExe("data.zorvunknown"), "");
}

TEST_F(ShellTest, AnAssociatedProgramInAFolderOutsideAscii) {
    const std::string dataHome = std::getenv("XDG_DATA_HOME");
    const std::string configHome = std::getenv("XDG_CONFIG_HOME");
    test::writeFile(configHome + "/mimeapps.list",
                    "[Default Applications]\ntext/csv=zorv-viewer.desktop;\n");
    for (const char* name : test::kOutsideAsciiNames) {
        SCOPED_TRACE(name);
        const auto program =
            test::writeFile(test::tempDir() / name / "программа" / "view", "#!/bin/sh\n");
        ::chmod(program.c_str(), 0755);
        // The entry is rewritten for each name under the same file name, so the answer must follow
        // the file as it is now. The quotes keep a path with special characters together as one
        // word.
        test::writeFile(dataHome + "/applications/zorv-viewer.desktop",
                        "[Desktop Entry]\nType=Application\nName=Viewer\nExec=\"" +
                            program.string() + "\" %f\n");
        // The answer is turned back into the bytes used on disk before it is compared, since
        // program.string() holds those.
        EXPECT_EQ(pathToUtf8(GetAssociatedExe("readme.csv")).bytes(), program.string());
    }
}

TEST_F(ShellTest, FileTypeIconsFromTheIconTheme) {
    const auto themes = test::tempDir() / "icons";
    // The theme declares its folder as scalable from 8 to 256 pixels, so the single picture of 32
    // pixels can serve both the large and the small icon.
    test::writeFile(themes / "zorvtest/index.theme",
                    "[Icon "
                    "Theme]\nName=zorvtest\nDirectories=mimetypes\n\n[mimetypes]\nSize=32\nType="
                    "Scalable\nMinSize=8\nMaxSize=256\n");
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::red);
    std::filesystem::create_directories(themes / "zorvtest/mimetypes");
    ASSERT_TRUE(image.save(
        QString::fromStdString((themes / "zorvtest/mimetypes/application-pdf.png").string())));
    QIcon::setThemeSearchPaths({QString::fromStdString(themes.string())});
    QIcon::setThemeName("zorvtest");

    const Value large = GetAssociatedIcon("manual.pdf", true);
    ASSERT_TRUE(large.isObject());
    EXPECT_EQ(large.asObject()->className(), "ICON");
    EXPECT_EQ(large.as<Icon>()->qicon().availableSizes().at(0), QSize(32, 32));
    // False asks for the small icon, which must come out at 16 by 16 although the theme holds no
    // picture of that size.
    const Value small = GetAssociatedIcon("manual.pdf", false);
    ASSERT_TRUE(small.isObject());
    EXPECT_EQ(small.as<Icon>()->qicon().availableSizes().at(0), QSize(16, 16));
    // An unknown extension gives nil, not an object with an empty icon.
    EXPECT_TRUE(GetAssociatedIcon("manual.zorvunknown", true).isNil());
}

TEST_F(ShellTest, RecentDocumentsAndShortcuts) {
    const auto file = test::writeFile(test::tempDir() / "Overzicht \xE9\xE9n.txt", "x");
    AddToRecentDocs(file.string());
    // Adding the same file twice must leave one bookmark. The check below proves that by finding
    // the first and the last "href=" at the same place.
    AddToRecentDocs(file.string());
    const std::string xbel = test::readFile(recentDocumentsFile());
    // The byte E9 in the name is read as é and written in the address as UTF-8, %C3%A9. The space
    // becomes %20.
    const std::string href =
        "file://" + StrTran(StrTran(file.string(), " ", "%20"), "\xE9", "%C3%A9");
    EXPECT_NE(xbel.find("href=\"" + href + "\""), std::string::npos) << xbel;
    EXPECT_EQ(xbel.find("href=\""), xbel.rfind("href=\"")) << "one bookmark per file";
    EXPECT_NE(xbel.find("text/plain"), std::string::npos);

    // Bookmarks of other programs stay.
    test::writeFile(recentDocumentsFile(),
                    "<?xml version=\"1.0\"?>\n<xbel version=\"1.0\"><bookmark "
                    "href=\"file:///other\" added=\"x\"/></xbel>\n");
    // The file now holds a bookmark of another program, so this call has to add to it rather than
    // write the list anew.
    AddToRecentDocs(file.string());
    const std::string again = test::readFile(recentDocumentsFile());
    EXPECT_NE(again.find("file:///other"), std::string::npos);
    EXPECT_NE(again.find(href), std::string::npos);

    // A name that is not UTF-8 (Latin-1 on disk) keeps its byte in the address.
    const auto latin1 = test::writeFile(test::tempDir() / "caf\xE9.txt", "x");
    AddToRecentDocs(pathFromUtf8(latin1.string()));
    EXPECT_NE(test::readFile(recentDocumentsFile())
                  .find("href=\"file://" + test::tempDir().string() + "/caf%E9.txt\""),
              std::string::npos);

    EXPECT_TRUE(MaakShortCut());
}

#include "shell_test.moc"
