#include "platform/settings/settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

#include "platform/runtime/cp1252.h"
#include "tests/support/outside_ascii.h"
#include "tests/support/zorv_test.h"

using namespace zorv;

TEST(Settings, ParserKeepsCommasSemicolonsAndEightBitBytes) {
    const auto data = Settings::parse(
        "; comment\n[Mail]\r\nSupportMailAddress = a@b.nl, c@d.nl ; e\r\n"
        "Title=Caf\xC3\xA9\n# other comment\n[viewer]\nQuoted=\"  padded  \"\nnoequals\n=empty "
        "key\n");
    EXPECT_EQ(data.at("MAIL").at("SUPPORTMAILADDRESS"), "a@b.nl, c@d.nl ; e");
    EXPECT_EQ(data.at("MAIL").at("TITLE"), "Caf\xE9");  // UTF-8 file, Windows-1252 inside
    EXPECT_EQ(data.at("VIEWER").at("QUOTED"), "  padded  ");
    EXPECT_EQ(data.at("VIEWER").count("NOEQUALS"), 0u);
}

TEST(Settings, AFileThatIsNotUtf8IsTakenAsWindows1252) {
    const auto data = Settings::parse("[a]\nb=Caf\xE9\n");
    EXPECT_EQ(data.at("A").at("B"), "Caf\xE9");
}

TEST(Settings, ReadsTheConfigFolderAndIgnoresCase) {
    const std::string dir = Settings::configDir();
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
    Settings::instance().reload();
    EXPECT_EQ(Settings::instance().secret("Viewer", "DefaultAccessPassword"), "");
    EXPECT_NE(Settings::instance().secretProblem().find("chmod 600"), std::string::npos);
    EXPECT_EQ(Settings::instance().secretProblem().find("s3cret"), std::string::npos);

    ::chmod(path.c_str(), 0600);
    Settings::instance().reload();
    EXPECT_EQ(Settings::instance().secret("Viewer", "DefaultAccessPassword"), "s3cret");
    EXPECT_EQ(Settings::instance().secretProblem(), "");
}

TEST(Settings, FolderAndValuesKeepNamesOutsideAscii) {
    for (const char* name : test::kOutsideAsciiNames) {
        SCOPED_TRACE(name);
        const std::filesystem::path config = test::tempDir() / name;
        test::EnvGuard env("XDG_CONFIG_HOME", config.string());
        const std::string program = std::string("/opt/") + name + "/программа/view";
        test::writeFile(config / "zorv" / "zorv.ini",
                        "[Programs]\nTextViewerProgram=" + program + "\nTitle=Caf\xC3\xA9\n");
        Settings::instance().reload();
        EXPECT_EQ(pathToUtf8(Settings::configDir()).bytes(), (config / "zorv").string());
        EXPECT_EQ(pathToUtf8(Settings::instance().value("Programs", "TextViewerProgram")).bytes(),
                  program);
        EXPECT_EQ(Settings::instance().value("Programs", "Title"), "Caf\xE9");
    }
}
