/*
 * Writes zorv.ini files and checks what Settings makes of them, either by handing text to parse()
 * or through the shared instance(). That instance shows a new file after reload(), so the tests
 * write first, reload next and read last. Values come out as Windows-1252 text, with other
 * characters kept in a form that pathToUtf8 turns back into the file's bytes. Secrets also depend
 * on the file's permissions.
 */
#include "platform/settings/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <map>

#include "platform/runtime/cp1252.h"
#include "tests/support/outside_ascii.h"
#include "tests/support/zorv_test.h"

using namespace zorv;

TEST(Settings, ParserKeepsCommasSemicolonsAndEightBitBytes) {
    // Section and key names come back in capitals, and the carriage return is not part of a value.
    // A semicolon starts a comment at the head of a line but is plain text within a value; quotes
    // keep the blanks inside them.
    const auto data = Settings::parse(
        "; comment\n[Mail]\r\nSupportMailAddress = a@b.nl, c@d.nl ; e\r\n"
        "Title=Caf\xC3\xA9\n# other comment\n[viewer]\nQuoted=\"  padded  \"\nnoequals\n=empty "
        "key\n");
    EXPECT_EQ(data.at("MAIL").at("SUPPORTMAILADDRESS"), "a@b.nl, c@d.nl ; e");
    EXPECT_EQ(data.at("MAIL").at("TITLE"), "Caf\xE9");  // UTF-8 file, Windows-1252 inside
    EXPECT_EQ(data.at("VIEWER").at("QUOTED"), "  padded  ");
    EXPECT_EQ(data.at("VIEWER").count("NOEQUALS"), 0u);
}

TEST(Settings, AValueThatIsNotUtf8IsTakenAsWindows1252) {
    const auto data = Settings::parse("[a]\nb=Caf\xE9\n");
    EXPECT_EQ(data.at("A").at("B"), "Caf\xE9");
}

// Each value is read as UTF-8 or Windows-1252 on its own: a Latin-1 comment or
// value elsewhere in the file leaves a UTF-8 path as it is.
TEST(Settings, EachValueDecidesItsOwnEncoding) {
    const std::string folder =
        "/data/\xD0\xBA\xD0\xB8\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBB\xD0\xB8"
        "\xD1\x86\xD0\xB0/caf\xC3\xA9";  // кириллица/café
    const std::string file = "; commentaar met caf\xE9\n[Mail]\nAttachmentFolder=" + folder +
                             "\nTitle=Caf\xE9\nSmtpHost=mail.example.org\n";
    const std::string dir = Settings::configDir();
    test::writeFile(dir + "/zorv.ini", file);
    Settings::instance().reload();
    const Settings& s = Settings::instance();
    // Comparing the UTF-8 form with the bytes written shows that the Cyrillic letters, which
    // Windows-1252 lacks, survived being held as text. The two stray 0xE9 bytes elsewhere in the
    // file must not change how this value is read.
    EXPECT_EQ(pathToUtf8(s.value("Mail", "AttachmentFolder")).bytes(), folder);
    EXPECT_EQ(pathToUtf8(s.path("Mail", "AttachmentFolder")).bytes(), folder);
    EXPECT_EQ(s.value("Mail", "Title"), "Caf\xE9");
    EXPECT_EQ(s.value("Mail", "SmtpHost"), "mail.example.org");
    EXPECT_EQ(Settings::parse(file).at("MAIL").at("TITLE"), "Caf\xE9");
}

// A path in a folder whose name is not UTF-8 is written in the file as its
// bytes and read back as those bytes; as text the same value is Windows-1252.
TEST(Settings, APathThatIsNotUtf8ComesBackByteForByte) {
    // 0xE9 followed by a slash is not valid UTF-8, so the folder can only be carried as bytes. It
    // is really created, as a path that the file system accepts.
    const std::filesystem::path folder = test::tempDir() / "caf\xE9" / "bijlagen";
    std::filesystem::create_directories(folder);
    test::writeFile(Settings::configDir() + "/zorv.ini",
                    "[Mail]\nAttachmentFolder = \"" + folder.string() + "\"\n[Ftp]\nCaFile=" +
                        (folder / "ca.pem").string() + "\nTitle=\xE4\xB8\x9A\n");
    Settings::instance().reload();
    const Settings& s = Settings::instance();
    EXPECT_EQ(pathToUtf8(s.path("Mail", "AttachmentFolder")).bytes(), folder.string());
    EXPECT_EQ(pathToUtf8(s.path("ftp", "cafile")).bytes(), (folder / "ca.pem").string());
    // The same key read with value() is text, in which the byte 0xE9 is the letter é of
    // Windows-1252.
    EXPECT_NE(s.value("Ftp", "CaFile").find("caf\xE9/bijlagen"), std::string::npos);
    EXPECT_EQ(s.path("Mail", "Absent", "dflt"), "dflt");
    EXPECT_EQ(pathToUtf8(s.value("Ftp", "Title")).bytes(), "\xE4\xB8\x9A");
}

// Damaged files give what can be read and never more.
TEST(Settings, DamagedFilesReadWhatTheyCan) {
    struct Case {
        const char* what;
        std::string text;
        std::map<std::string, std::map<std::string, std::string>> expected;
    };
    // The case with NUL gives its length, 10 bytes, because a string built from the bare literal
    // would end at the NUL. A single quote mark has no partner and stays in the value. The bytes
    // ED A0 80 would be U+D800, which UTF-8 excludes, so they are kept one by one.
    const Case cases[] = {
        {"byte-order mark", "\xEF\xBB\xBF[Mail]\r\nA=1\r\n", {{"MAIL", {{"A", "1"}}}}},
        {"unclosed section", "[Mail\nA=1", {{"MAIL", {{"A", "1"}}}}},
        {"lone quote and empty key", "[x]\nq=\"\n=v\n", {{"X", {{"Q", "\""}, {"", "v"}}}}},
        {"cut in a character", "[x]\nk=\xD0", {{"X", {{"K", "\xD0"}}}}},
        {"surrogate bytes are not UTF-8", "[x]\nk=\xED\xA0\x80", {{"X", {{"K", "\xED\xA0\x80"}}}}},
        {"NUL inside", std::string("[x]\nk=a\0b\n", 10), {{"X", {{"K", std::string("a\0b", 3)}}}}},
        {"nothing", "", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(Settings::parse(c.text), c.expected) << c.what;
}

TEST(Settings, ReadsTheConfigFolderAndIgnoresCase) {
    const std::string dir = Settings::configDir();
    // XDG_CONFIG_HOME has to be set when this runs, since the expected text is built straight from
    // getenv.
    EXPECT_EQ(dir, std::string(std::getenv("XDG_CONFIG_HOME")) + "/zorv");
    test::writeFile(dir + "/zorv.ini", "[Viewer]\nProductWebPage=https://example.org/p\n");
    Settings::instance().reload();
    EXPECT_EQ(Settings::instance().value("viewer", "productwebpage"), "https://example.org/p");
    EXPECT_EQ(Settings::instance().value("viewer", "absent", "dflt"), "dflt");
    EXPECT_FALSE(Settings::instance().contains("other", "x"));
}

TEST(Settings, SecretsOnlyFromAFileOthersCannotRead) {
    const std::string path = Settings::configDir() + "/zorv.ini";
    test::writeFile(path, "[Viewer]\nDefaultAccessPassword=s3cret\n");
    ::chmod(path.c_str(), 0644);
    // Mode 0644 lets group and others read the file, so the secret comes back empty. The reload
    // follows the chmod here and below, so that the instance sees the new mode.
    Settings::instance().reload();
    EXPECT_EQ(Settings::instance().secret("Viewer", "DefaultAccessPassword"), "");
    // The message gives the command that helps, but must not contain the secret itself.
    EXPECT_NE(Settings::instance().secretProblem().find("chmod 600"), std::string::npos);
    EXPECT_EQ(Settings::instance().secretProblem().find("s3cret"), std::string::npos);

    ::chmod(path.c_str(), 0600);
    Settings::instance().reload();
    EXPECT_EQ(Settings::instance().secret("Viewer", "DefaultAccessPassword"), "s3cret");
    // The problem reported earlier has to be gone after the reload with mode 0600.
    EXPECT_EQ(Settings::instance().secretProblem(), "");
}

TEST(Settings, FolderAndValuesKeepNamesOutsideAscii) {
    for (const char* name : test::kOutsideAsciiNames) {
        SCOPED_TRACE(name);
        const std::filesystem::path config = test::tempDir() / name;
        // The guard lives for one pass of the loop; configDir() has to follow the variable each
        // time rather than remember the first folder.
        test::EnvGuard env("XDG_CONFIG_HOME", config.string());
        const std::string program = std::string("/opt/") + name + "/программа/view";
        test::writeFile(config / "zorv" / "zorv.ini",
                        "[Programs]\nTextViewerProgram=" + program + "\nTitle=Caf\xC3\xA9\n");
        Settings::instance().reload();
        EXPECT_EQ(pathToUtf8(Settings::configDir()).bytes(), (config / "zorv").string());
        EXPECT_EQ(pathToUtf8(Settings::instance().value("Programs", "TextViewerProgram")).bytes(),
                  program);
        // In the same file as the Cyrillic path, é is still turned into its single Windows-1252
        // byte.
        EXPECT_EQ(Settings::instance().value("Programs", "Title"), "Caf\xE9");
    }
}
